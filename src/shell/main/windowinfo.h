#pragma once

#include <vector>

#include <QRect>
#include <QString>

namespace korvan {

// Where a docked tool window is: "Left=..,Top=..,Width=..,Height=..,Visible=TRUE,
// Floating=FALSE,DockSite=DockLeft". Booleans read as TRUE unless exactly FALSE.
struct TWindowInfo
{
    int Left = 0;
    int Top = 0;
    int Width = 200;
    int Height = 200;
    bool Visible = true;
    bool Floating = true;
    // Name of the dock panel hosting the window, empty when it floats.
    QString DockSite;

    QRect Rect() const { return QRect(Left, Top, Width, Height); }
    void SetRect(const QRect &rect);

    static TWindowInfo Parse(const QString &text);
    // withDockSite false gives the form info of the docking layout (no DockSite item).
    QString ToString(bool withDockSite = true) const;
};

// The modules window's category states, "Cat0=TRUE,Cat1=FALSE,...": TRUE is collapsed; a
// category is collapsed unless its value is exactly FALSE, so a missing value collapses it.
std::vector<bool> ParseSelector(const QString &text, int count);
QString FormatSelector(const std::vector<bool> &collapsed);

} // namespace korvan
