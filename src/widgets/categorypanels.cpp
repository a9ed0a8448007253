/*
 * A scroll area holding a column of TCategoryPanel widgets in a vertical layout that always ends
 * with one stretch item. categories_ keeps the categories in display order and drives indexing,
 * focus moves and restyling. Connections made in AddCategory keep that list and the focus proxy
 * right when a category is destroyed. They also recompute the stretch and emit CategoryToggled
 * when a category collapses. The style setters store a value and call Restyle, which passes it on
 * to every category.
 */
#include "categorypanels.h"

#include <algorithm>
#include <utility>

#include <QFrame>
#include <QScrollBar>
#include <QVBoxLayout>

#include "categoryheader.h"
#include "categorypanel.h"

namespace korvan {

TCategoryPanels::TCategoryPanels(QWidget *parent)
    : QScrollArea(parent), column_(new QWidget), bodyColor_(palette().color(QPalette::Window)),
      gradientColor_(palette().color(QPalette::Midlight)),
      categoryColor_(palette().color(QPalette::Button))
{
    setFrameShape(QFrame::NoFrame);
    // Keeps the column as wide as the viewport, so categories fill the width.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The 1 pixel gaps between categories show the column's background colour.
    layout->setSpacing(1);
    layout->addStretch(1);
    setWidget(column_);
    // Focus given to the list goes to the first category's header through the focus proxy set in
    // AddCategory.
    setFocusPolicy(Qt::StrongFocus);
}

TCategoryPanels::~TCategoryPanels()
{
    // The categories die after this object's members; they must not report back to it.
    for (TCategoryPanel *category : std::as_const(categories_))
        disconnect(category, nullptr, this, nullptr);
}

TCategoryPanel *TCategoryPanels::AddCategory(const QString &caption, QWidget *content)
{
    auto *category = new TCategoryPanel(this, caption, content);
    auto *layout = static_cast<QVBoxLayout *>(column_->layout());
    // Before the closing stretch, so the categories stay packed at the top.
    layout->insertWidget(layout->count() - 1, category);
    categories_.append(category);
    connect(category, &TCategoryPanel::CollapsedChanged, this, [this, category](bool collapsed) {
        UpdateStretch();
        const int index = IndexOf(category);
        if (index >= 0) emit CategoryToggled(index, collapsed);
    });
    // Runs during QObject's destructor, so only the pointer value is compared and the category
    // itself is not used.
    connect(category, &QObject::destroyed, this, [this, category] {
        categories_.removeAll(category);
        setFocusProxy(categories_.isEmpty() ? nullptr : categories_.first()->Header());
    });
    if (categories_.size() == 1) setFocusProxy(category->Header());
    // A widget added to a parent that is already visible stays hidden until it is shown.
    if (column_->isVisible()) category->show();
    UpdateStretch();
    return category;
}

void TCategoryPanels::UpdateStretch()
{
    auto *layout = static_cast<QVBoxLayout *>(column_->layout());
    bool any = false;
    for (TCategoryPanel *category : std::as_const(categories_)) {
        const QWidget *content = category->Content();
        const bool fills = !category->Collapsed() && content &&
                           (content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
        layout->setStretchFactor(category, fills ? 1 : 0);
        any = any || fills;
    }
    // The closing stretch keeps the categories packed at the top unless one fills the rest.
    layout->setStretch(layout->count() - 1, any ? 0 : 1);
}

TCategoryPanel *TCategoryPanels::Category(int index) const
{
    return index >= 0 && index < categories_.size() ? categories_.at(index) : nullptr;
}

int TCategoryPanels::IndexOf(const TCategoryPanel *category) const
{
    for (int i = 0; i < categories_.size(); ++i)
        if (categories_.at(i) == category) return i;
    return -1;
}

TCategoryPanel *TCategoryPanels::CategoryOf(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *category = qobject_cast<const TCategoryPanel *>(w))
            return IndexOf(category) >= 0 ? const_cast<TCategoryPanel *>(category) : nullptr;
        // Stopping at this widget keeps an enclosing list's category from being returned.
        if (w == this) break;
    }
    return nullptr;
}

void TCategoryPanels::CollapseAll()
{
    // Each category that changes state emits CategoryToggled on its own.
    for (TCategoryPanel *category : std::as_const(categories_))
        category->SetCollapsed(true);
}

void TCategoryPanels::ExpandAll()
{
    for (TCategoryPanel *category : std::as_const(categories_))
        category->SetCollapsed(false);
}

void TCategoryPanels::SetOptions(TOptions options)
{
    options_ = options;
    Restyle();
}

void TCategoryPanels::SetGradientDirection(TGradientDirection direction)
{
    direction_ = direction;
    Restyle();
}

void TCategoryPanels::SetBodyColor(const QColor &color)
{
    bodyColor_ = color;
    Restyle();
}

void TCategoryPanels::SetGradientColor(const QColor &color)
{
    gradientColor_ = color;
    Restyle();
}

void TCategoryPanels::SetCategoryColor(const QColor &color)
{
    categoryColor_ = color;
    Restyle();
}

void TCategoryPanels::FocusCategory(const TCategoryPanel *from, int offset)
{
    if (categories_.isEmpty()) return;
    const int index =
        std::clamp(IndexOf(from) + offset, 0, static_cast<int>(categories_.size()) - 1);
    TCategoryPanel *target = categories_.at(index);
    target->Header()->setFocus(Qt::OtherFocusReason);
    RevealVertically(target->Header());
}

void TCategoryPanels::RevealVertically(const QWidget *widget)
{
    if (!widget || !column_->isAncestorOf(widget)) return;
    const int top = widget->mapTo(column_, QPoint(0, 0)).y();
    const int bottom = top + widget->height();
    // The column moves up as the area scrolls, so its negative y is the scroll offset.
    const int shownTop = -column_->y();
    const int shownBottom = shownTop + viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    if (top < shownTop)
        bar->setValue(top);
    else if (bottom > shownBottom)
        bar->setValue(std::min(top, bottom - viewport()->height()));
}

bool TCategoryPanels::focusNextPrevChild(bool next)
{
    // The scroll area's own version reveals the new focus sideways as well.
    if (!QWidget::focusNextPrevChild(next)) return false;
    QWidget *focused = focusWidget();
    if (qobject_cast<TCategoryHeader *>(focused))
        RevealVertically(focused);
    else if (focused && column_->isAncestorOf(focused))
        ensureWidgetVisible(focused);
    return true;
}

void TCategoryPanels::Restyle()
{
    QPalette pal = column_->palette();
    pal.setColor(QPalette::Window, bodyColor_);
    column_->setPalette(pal);
    // The column's fill is what shows in the gaps between categories and below the last one.
    column_->setAutoFillBackground(true);
    for (TCategoryPanel *category : std::as_const(categories_))
        category->Restyle();
}

} // namespace korvan
