/*
 * Base page frame: the constructor gives it a styled category list, and FinishCreate, run once,
 * lays the page out, colours it and calls AfterCreate. BuildCategories takes the first category
 * list among the children (or adds a plain one), moves each captioned TKVPanel without a side into
 * it as a category and docks the sided panels around it. MarkUnwritten walks the bound components,
 * has each show whether its setting is unwritten, and marks the categories holding them. SetStatus
 * forwards texts to the main window's StatusText label.
 */
#include "kvframe.h"

#include <QBoxLayout>
#include <QLabel>

#include "bound/controls/controlhelpers.h"
#include "bound/controls/kvdata.h"
#include "bound/iboundcontrol.h"
#include "devmem/devicememoryitem.h"
#include "kvpanel.h"
#include "widgets/bgrcolor.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"
#include "widgets/statustext.h"

namespace korvan {

namespace {

// The category list every page starts with.
constexpr int BodyColor = 14672864;
constexpr int GradientColor = 16640976;
constexpr int CategoryColor = 16765369;

} // namespace

TKVFrame::TKVFrame(QWidget *owner, std::uint8_t deviceAddress)
    : QFrame(owner), deviceAddress_(deviceAddress)
{
    // A starting size only, before any layout exists.
    resize(320, 240);
    auto *list = new TCategoryPanels(this);
    list->setObjectName(QStringLiteral("CategoryPanels1"));
    list->SetOptions(TCategoryPanels::coGradientFill | TCategoryPanels::coShowCaptions |
                     TCategoryPanels::coBoldCaptions | TCategoryPanels::coPlusMinus |
                     TCategoryPanels::coCaptionBorder);
    list->SetGradientDirection(TCategoryPanels::gdVertical);
    list->SetBodyColor(ColorFromBgr(BodyColor));
    list->SetGradientColor(ColorFromBgr(GradientColor));
    list->SetCategoryColor(ColorFromBgr(CategoryColor));
    // A QPointer: once the list is deleted it reads null, and Activate and MarkUnwritten then
    // leave it out.
    categoryPanels_ = list;
}

TKVFrame::~TKVFrame() = default;

void TKVFrame::FinishCreate(const QColor &color)
{
    // A second call does nothing, so categories are never built twice.
    if (finished_) return;
    finished_ = true;
    BuildCategories();
    SetColor(color);
    AfterCreate();
}

void TKVFrame::BuildCategories()
{
    // The page's own list, or a plain one when the page has done without it.
    TCategoryPanels *list = nullptr;
    // The first TCategoryPanels child in child order, normally the one the constructor made.
    for (QObject *child : children()) {
        if ((list = qobject_cast<TCategoryPanels *>(child))) break;
    }
    if (!list) {
        list = new TCategoryPanels(this);
        list->setObjectName(QStringLiteral("CategoryPanels1"));
        // Plain, but its categories still carry their names.
        list->SetOptions(TCategoryPanels::coPlusMinus | TCategoryPanels::coShowCaptions);
        list->SetGradientDirection(TCategoryPanels::gdHorizontal);
    }
    categoryPanels_ = list;

    // The list fills the client area; panels with a side sit around it.
    delete layout();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    QList<QWidget *> tops;
    QList<QWidget *> bottoms;
    QList<QWidget *> lefts;
    QList<QWidget *> rights;
    QList<QWidget *> clients;

    const QObjectList kids = children();
    for (QObject *child : kids) {
        auto *panel = qobject_cast<TKVPanel *>(child);
        if (!panel) continue;
        switch (panel->Align()) {
        case alNone:
            // The caption moves to the category and the frame goes, so neither shows twice;
            // StartCollapsed sets the category's first state.
            if (!panel->Caption().isEmpty()) {
                const QString caption = panel->Caption();
                panel->SetCaption(QString());
                panel->setFrameStyle(QFrame::NoFrame);
                list->AddCategory(caption, panel)->SetCollapsed(panel->StartCollapsed());
                panel->show();
            }
            // An uncaptioned panel keeps its place.
            break;
        case alTop:
            tops << panel;
            break;
        case alBottom:
            bottoms << panel;
            break;
        case alLeft:
            lefts << panel;
            break;
        case alRight:
            rights << panel;
            break;
        case alClient:
            clients << panel;
            break;
        }
    }
    for (QWidget *w : std::as_const(tops))
        outer->addWidget(w);
    for (QWidget *w : std::as_const(lefts))
        middle->addWidget(w);
    // The list and each alClient panel share the spare width (stretch 1 each); left and right
    // panels keep their own widths.
    middle->addWidget(list, 1);
    for (QWidget *w : std::as_const(clients))
        middle->addWidget(w, 1);
    for (QWidget *w : std::as_const(rights))
        middle->addWidget(w);
    // The middle row takes all the spare height between the top and bottom panels, which stack in
    // child order.
    outer->addLayout(middle, 1);
    for (QWidget *w : std::as_const(bottoms))
        outer->addWidget(w);
    // A widget created after its parent is visible stays hidden until shown, so the list is shown
    // explicitly.
    list->show();
}

void TKVFrame::SetColor(const QColor &color)
{
    // findChildren searches all descendants, so nested panels take the colour too.
    for (TKVPanel *panel : findChildren<TKVPanel *>())
        panel->SetColor(color);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    // Without auto-fill the Window colour is not painted behind the page.
    setAutoFillBackground(true);
}

void TKVFrame::Activate()
{
    // Nothing happens when the list is gone.
    if (categoryPanels_) categoryPanels_->setFocus(Qt::OtherFocusReason);
}

void TKVFrame::SetStatus(const QString &text)
{
    // Kept even when no StatusText label exists, so Status() still returns it.
    status_ = text;
    QLabel *label = window()->findChild<QLabel *>(QStringLiteral("StatusText"));
    if (auto *status = qobject_cast<TStatusText *>(label))
        status->Show(text);
    else if (label)
        label->setText(text);
}

int TKVFrame::MarkUnwritten()
{
    int marked = 0;
    QList<QWidget *> markedWidgets;
    // BoundComponents returns only objects that are IBoundControl, so the cast below never yields
    // null.
    for (QObject *object : BoundComponents()) {
        auto *control = dynamic_cast<IBoundControl *>(object);
        const bool unwritten = IsUnwritten(*control);
        // Called for every control, so one written since the last call loses its mark.
        ShowUnwritten(*control, unwritten);
        if (!unwritten) continue;
        ++marked;
        // A data item sits in the category of the widget it draws in.
        QWidget *widget = qobject_cast<QWidget *>(object);
        // For example, dRecords is no widget; its Control(), gridRecords, is what a category can
        // contain.
        if (!widget)
            if (auto *data = dynamic_cast<TKVData *>(control)) widget = data->Control();
        if (widget) markedWidgets << widget;
    }
    // Marked cells add a widget for the categories but nothing to the count.
    if (MarkUnwrittenCells())
        if (QWidget *cells = UnwrittenCellsWidget()) markedWidgets << cells;
    if (categoryPanels_) {
        // Every category is set again: marked only when it is an ancestor of some marked widget,
        // which clears marks left from earlier calls.
        for (int i = 0; i < categoryPanels_->Count(); ++i) {
            TCategoryPanel *category = categoryPanels_->Category(i);
            bool any = false;
            for (QWidget *w : markedWidgets)
                any = any || category->isAncestorOf(w);
            category->SetMarked(any);
        }
    }
    return marked;
}

QList<QObject *> TKVFrame::BoundComponents() const
{
    QList<QObject *> bound;
    // A recursive search, so data items (plain objects) and controls nested in categories are
    // included.
    for (QObject *object : findChildren<QObject *>())
        if (dynamic_cast<IBoundControl *>(object)) bound << object;
    return bound;
}

} // namespace korvan
