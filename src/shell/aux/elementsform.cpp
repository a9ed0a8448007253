/*
 * Builds the modules window from a fixed table: each row becomes a collapsible category holding a
 * column of buttons for the named actions that exist, and addresses_ records each category's
 * module address in the same order. All buttons share one minimum width that grows with the
 * longest caption. Select moves the single selected mark and scrolls to it, and MarkUnwritten
 * colours buttons and categories from (address, action name) pairs. The collapsed states can be
 * read and restored by category index.
 */
#include "elementsform.h"

#include <algorithm>
#include <set>

#include <QAction>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "actionbutton.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

namespace korvan {

namespace {

struct TButtonDef
{
    const char *Action;
    const char16_t *Caption; // nullptr: the action's own caption
};

// Address tells categories apart in MarkUnwritten, since several rows list the same actions.
struct TCategoryDef
{
    int Address; // the module's bus address; 0 for pages of no single module
    const char16_t *Caption;
    bool Collapsed;
    std::initializer_list<TButtonDef> Buttons;
};

// The shock actions appear in three rows; Select and ButtonOf reach only the first such button,
// the one in Датчик удара.
const TCategoryDef Categories[] = {
    {0, u"Информация", false, {{"aVersionInfo", nullptr}}},
    {2, u"Главный модуль",
     true,
     {{"aMainProperties", nullptr},
      {"aMainOptions", nullptr},
      {"aMainTimes", nullptr},
      {"aMainSensors", nullptr},
      {"aMainInputs", nullptr},
      {"aMainOutputs", nullptr},
      {"aMainTX", nullptr},
      {"aMainRStart", nullptr},
      {"aMainLearn", u"Управление"},
      {"aMainDiag", nullptr}}},
    {3, u"GSM ",
     false,
     {{"aGSMProperties", nullptr},
      {"aGSMOptions", nullptr},
      {"aGSMTimes", nullptr},
      {"aGSMMessages", nullptr},
      {"aGSMDiag", nullptr}}},
    {4, u"Slave-модуль",
     true,
     {{"aSlaveProperties", nullptr}, {"aSlaveOptions", nullptr}, {"aSlaveData", nullptr}}},
    {20, u"Датчик удара", true, {{"aShockProperties", nullptr}, {"aShockDiag", nullptr}}},
    {21, u"МКВ датчик 1", true, {{"aShockProperties", nullptr}, {"aShockDiag", nullptr}}},
    {22, u"МКВ датчик 2", true, {{"aShockProperties", nullptr}, {"aShockDiag", nullptr}}},
    {23, u"Датчик наклона", true, {{"aTiltOptions", nullptr}}},
    {14, u"Validator", false, {{"aValidatorProperties", nullptr}}},
    // Last, so that the collapsed states saved before it existed still fit their categories.
    {5, u"Трансивер", true, {{"aTSProperties", nullptr}}},
};

// Returns the first action with that object name; null entries in the list are skipped.
QAction *FindAction(const QList<QAction *> &actions, const QString &name)
{
    for (QAction *action : actions)
        if (action && action->objectName() == name) return action;
    return nullptr;
}

} // namespace

TElementsForm::TElementsForm(const QList<QAction *> &actions, QWidget *parent)
    : QDockWidget(QStringLiteral("Модули"), parent), selector_(new TCategoryPanels(this))
{
    setObjectName(QStringLiteral("ElementsForm"));
    selector_->setObjectName(QStringLiteral("Selector"));
    selector_->SetOptions(TCategoryPanels::coGradientFill | TCategoryPanels::coShowCaptions |
                          TCategoryPanels::coBoldCaptions | TCategoryPanels::coPlusMinus);
    selector_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    for (const TCategoryDef &def : Categories) {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const TButtonDef &buttonDef : def.Buttons) {
            QAction *action = FindAction(actions, QLatin1String(buttonDef.Action));
            // A missing action drops only its button; the category is still added, even if it ends
            // up empty.
            if (!action) continue;
            auto *button = new TActionButton(
                action, buttonDef.Caption ? QString::fromUtf16(buttonDef.Caption) : QString(),
                content);
            column->addWidget(button);
            buttons_.append(button);
        }
        TCategoryPanel *category = selector_->AddCategory(QString::fromUtf16(def.Caption), content);
        category->SetCollapsed(def.Collapsed);
        // addresses_[i] belongs to the i-th category, and MarkUnwritten relies on this.
        addresses_.push_back(def.Address);
    }

    // One column: every button as wide as the widest caption plus a margin.
    for (const TActionButton *button : std::as_const(buttons_))
        buttonWidth_ = std::max(
            buttonWidth_, button->fontMetrics().horizontalAdvance(button->text()) + CaptionMargin);
    // Example: a widest caption of 88 pixels gives every button a minimum width of 100.
    for (TActionButton *button : std::as_const(buttons_)) {
        button->setMinimumWidth(buttonWidth_);
        // A caption that changes later still fits.
        connect(button->Action(), &QAction::changed, button, [this, button] {
            const int needed =
                button->fontMetrics().horizontalAdvance(button->text()) + CaptionMargin;
            // The width only grows: a caption that becomes shorter leaves all buttons as wide as
            // before.
            if (needed > buttonWidth_) {
                buttonWidth_ = needed;
                for (TActionButton *b : std::as_const(buttons_))
                    b->setMinimumWidth(buttonWidth_);
            }
        });
    }
    setWidget(selector_);
}

// Cuts each button's link to its action so that later action changes no longer reach it.
TElementsForm::~TElementsForm()
{
    for (TActionButton *button : std::as_const(buttons_))
        button->Detach();
}

void TElementsForm::MarkUnwritten(const std::set<std::pair<int, QString>> &pages)
{
    // Bounded by both counts, so a category beyond addresses_ is left untouched.
    for (int i = 0; i < selector_->Count() && i < int(addresses_.size()); ++i) {
        TCategoryPanel *category = selector_->Category(i);
        const int address = addresses_[std::size_t(i)];
        bool any = false;
        for (TActionButton *button : std::as_const(buttons_)) {
            if (selector_->CategoryOf(button) != category) continue;
            // Buttons match by module address and action name: (21, aShockProperties) marks only
            // the button in МКВ датчик 1, not the same action's buttons in the other shock
            // categories.
            const bool marked = pages.count({address, button->Action()->objectName()}) > 0;
            button->SetUnwritten(marked);
            any = any || marked;
        }
        // Settings of the module that no button's page shows still mark the module.
        for (const auto &page : pages)
            any = any || page.first == address;
        // Address 0 pages, such as Информация, never mark their category, though their buttons can
        // still be marked.
        category->SetMarked(any && address != 0);
    }
}

// Returns the first button bound to the action, in table order.
TActionButton *TElementsForm::ButtonOf(const QAction *action) const
{
    if (!action) return nullptr;
    for (TActionButton *button : buttons_)
        if (button->Action() == action) return button;
    return nullptr;
}

bool TElementsForm::Select(const QAction *action)
{
    TActionButton *button = ButtonOf(action);
    // The page shown has no button: no other page's button stays selected.
    if (selected_ && selected_ != button) selected_->SetSelected(false);
    selected_ = nullptr;
    // Without a button, nothing is left selected and nothing is scrolled.
    if (!button) return false;
    selected_ = button;
    button->SetSelected(true);
    // The category is expanded before the layout pass so that the button has a real position to
    // scroll to.
    if (TCategoryPanel *category = selector_->CategoryOf(button)) category->SetCollapsed(false);
    // Expanding posts the new geometry; lay the list out now so that the button's place is
    // known before scrolling to it (each pass settles one level of nesting).
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    selector_->ensureWidgetVisible(button);
    return true;
}

void TElementsForm::SetCategoryColors(const QColor &color, const QColor &gradient)
{
    selector_->SetCategoryColor(color);
    selector_->SetGradientColor(gradient);
    // The viewport is repainted so that captions already drawn take the new colours.
    selector_->viewport()->update();
}

std::vector<bool> TElementsForm::CollapsedStates() const
{
    std::vector<bool> states;
    // Indexes follow category order, which is the table order.
    for (int i = 0; i < selector_->Count(); ++i)
        states.push_back(selector_->Category(i)->Collapsed());
    return states;
}

void TElementsForm::SetCollapsedStates(const std::vector<bool> &collapsed)
{
    for (int i = 0; i < selector_->Count(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Example: nine saved entries for ten categories leave Трансивер, the tenth, collapsed.
        selector_->Category(i)->SetCollapsed(index >= collapsed.size() || collapsed[index]);
    }
}

} // namespace korvan
