#pragma once

#include <set>
#include <utility>
#include <vector>

#include <QDockWidget>
#include <QList>
#include <QString>

class QAction;

namespace korvan {

class TActionButton;
class TCategoryPanels;

// The modules window ("Модули", component name ElementsForm): a dockable index of all pages,
// one category per module with a column of buttons bound to the main window's page actions.
//
// Wiring: construct it with the main window's actions (found by object name, e.g.
// "aMainOptions"; an action that does not exist gets no button), call SetCategoryColors with
// the ModuleNameColor and ModuleNameGrColor options at creation and after the settings
// dialog, call Select(action) whenever a page is shown, and persist CollapsedStates() as
// `Selector` with the window layout (SetCollapsedStates on restore).
class TElementsForm : public QDockWidget
{
    Q_OBJECT

public:
    // Extra width of a button beyond its widest caption.
    static constexpr int CaptionMargin = 12;

    explicit TElementsForm(const QList<QAction *> &actions, QWidget *parent = nullptr);
    ~TElementsForm() override;

    // Makes the first button of the action the selected one, expands its category and
    // scrolls it into view. False when no button shows the action (then none is selected).
    bool Select(const QAction *action);
    TActionButton *SelectedButton() const { return selected_; }
    TActionButton *ButtonOf(const QAction *action) const;
    const QList<TActionButton *> &Buttons() const { return buttons_; }

    // Marks the buttons of pages with settings changed but not written, and their modules'
    // categories: pages holds (module bus address, page action name such as "aMainOptions").
    void MarkUnwritten(const std::set<std::pair<int, QString>> &pages);

    void SetCategoryColors(const QColor &color, const QColor &gradient);

    // One entry per category, true for collapsed. Categories without an entry collapse.
    std::vector<bool> CollapsedStates() const;
    void SetCollapsedStates(const std::vector<bool> &collapsed);

    TCategoryPanels *Selector() const { return selector_; }
    int ButtonWidth() const { return buttonWidth_; }

private:
    TCategoryPanels *selector_;
    QList<TActionButton *> buttons_;
    TActionButton *selected_ = nullptr;
    int buttonWidth_ = 0;
    std::vector<int> addresses_;
};

} // namespace korvan
