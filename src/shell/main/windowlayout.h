#pragma once

#include <functional>
#include <vector>

#include <QRect>
#include <QString>

class QDockWidget;
class QMainWindow;
class QWidget;

namespace korvan {

class TRegDef;

// The docked tool windows of the main window, by their component names ElementsForm,
// LogForm and IndicatorForm.
struct TLayoutForms
{
    QDockWidget *Elements = nullptr;
    QDockWidget *Log = nullptr;
    QDockWidget *Indicator = nullptr;
    // The modules window's category states (true: collapsed), kept as `Selector`.
    std::function<std::vector<bool>()> CategoryStates;
    std::function<void(const std::vector<bool> &)> SetCategoryStates;
    // The log window's own values.
    std::function<void(TRegDef &)> RestoreLogValues;
    std::function<void(TRegDef &)> SaveLogValues;
    // The component name of the page shown (empty: none), kept as `Page`.
    std::function<QString()> CurrentPage;
};

// Size and position of the main window (Width, Height, Left, Top), the docking layout
// (dockData), one window info per tool window (<name>Info), the modules window's category
// states (Selector), the log window's own values and the page shown (Page).
class TWindowLayout
{
public:
    // The size of a first start on a screen that has room for it.
    static constexpr int FirstStartWidth = 1280;
    static constexpr int FirstStartHeight = 800;

    // Restores the layout; with defaultRequested the default docking layout and window infos
    // are applied whatever is stored (size and position still come from the store). Without
    // a stored size the window takes its first-start place; without stored category states
    // the modules window keeps its own.
    static void Restore(QMainWindow &window, const TLayoutForms &forms, TRegDef &reg,
                        bool defaultRequested);
    static void Save(const QMainWindow &window, const TLayoutForms &forms, TRegDef &reg);
    // The page shown when the layout was saved (empty: none).
    static QString StoredPage(TRegDef &reg);
    // The layout of a first start: the first-start place and the default docking.
    static void ApplyDefault(QMainWindow &window, const TLayoutForms &forms);
    // Where the window opens at the first start on a screen with that available area:
    // 1280 x 800 in the middle of a larger screen, most of a smaller one (19/20 of each side).
    static QRect FirstStartGeometry(const QRect &available);

    static QString DefaultInfo(const QString &formName);
    // Moves (and if needed shrinks) the window so that it lies fully on a screen.
    static void MoveOntoScreen(QWidget &window);
};

} // namespace korvan
