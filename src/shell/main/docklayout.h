#pragma once

#include <QList>
#include <QString>
#include <Qt>

class QDockWidget;
class QMainWindow;

namespace korvan {

// The docking layout of the main window's tool windows as one stored string (`dockData`):
// a comma list of FloatingDockForms (form name = form info of each floating window),
// DockPanels (DockLeft, DockRight, DockBottom = DockClients, Width, Height, iWidth),
// OtherHosts, Version and State (the window's own dock state in hexadecimal, which keeps
// tabs and splits exactly). Tool windows are found by their object names.
class TDockLayout
{
public:
    // Log window at the bottom, modules window left 204 pixels wide, indicator window right
    // 68 pixels wide.
    static QString DefaultLayout();

    // Docks, floats, shows and hides the windows as the string says. False when the string
    // holds no layout (then nothing was changed).
    static bool Apply(QMainWindow &window, const QList<QDockWidget *> &forms, const QString &text);
    static QString Capture(const QMainWindow &window, const QList<QDockWidget *> &forms);

    static QString PanelName(Qt::DockWidgetArea area);
    // Qt::NoDockWidgetArea for an unknown name.
    static Qt::DockWidgetArea PanelArea(const QString &name);
};

} // namespace korvan
