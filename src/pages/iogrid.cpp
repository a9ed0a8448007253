/*
 * Paints and drives the owner-drawn grid. A cell delegate and a header subclass both hand painting
 * to PaintCell, so the body rows and the fixed row 0 share one painter. The header also maps its
 * mouse events into the grid's viewport coordinates and calls HoverAt, PressAt and ReleaseAt. The
 * grid keeps hover_, pressed_, button_, shift_ and hint_, and each change is followed by
 * UpdateCell on the old and new cell, so only those repaint. SetRows sums the column widths into
 * the minimum width, so the constructor sets the widths before calling it.
 */
#include "iogrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include "bound/controls/controlhelpers.h"

namespace korvan {

namespace {

// Hands every cell's painting to the grid's page.
class TCellDelegate : public QStyledItemDelegate
{
public:
    // Parented to the grid, so Qt deletes the delegate with it.
    explicit TCellDelegate(TIoGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The option's state and the model's data are not used; the hover and pressed look comes
        // from the grid's own fields inside PaintCell.
        grid_->PaintCell(*painter, option.rect, index.row(), index.column());
    }

private:
    TIoGrid *grid_;
};

// The fixed row 0: a header whose sections are the grid's columns, painted by the grid's
// painter, its mouse handed to the grid.
class TFixedRow : public QHeaderView
{
public:
    // Fixed, non-clickable sections leave the widths to the grid's setColumnWidth. Mouse tracking
    // on the header and its viewport lets moves without a pressed button reach mouseMoveEvent,
    // which gives row 0 its hover.
    explicit TFixedRow(TIoGrid *grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid)
    {
        setObjectName(QStringLiteral("FixedRow"));
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setMinimumSectionSize(1);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        // Keyboard focus stays with the grid, which handles the keys.
        setFocusPolicy(Qt::NoFocus);
    }

    // The band is one cell high, the same as every body row.
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), Height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The section's rect is in the header's own coordinates; the cell look is the same one the
        // body rows get.
        grid_->PaintCell(*painter, rect, 0, logicalIndex);
        // The grid's lines continue along the fixed row.
        QStyleOptionViewItem option;
        option.initFrom(grid_);
        const QColor line = static_cast<QRgb>(
            grid_->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid_));
        painter->save();
        painter->setPen(line);
        // Only the right and bottom edges are drawn; a section's left edge is the previous
        // section's right edge.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }
    void mouseMoveEvent(QMouseEvent *event) override { grid_->HoverAt(ToGrid(event)); }
    void mousePressEvent(QMouseEvent *event) override
    {
        grid_->PressAt(ToGrid(event), event->button(), event->modifiers());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The global position is passed on unchanged for the CellReleased signal.
        grid_->ReleaseAt(ToGrid(event), event->modifiers(), event->globalPosition().toPoint());
        event->accept();
    }
    // A double click is a second press; leaving the grid is the grid's own leave event.
    void mouseDoubleClickEvent(QMouseEvent *event) override { mousePressEvent(event); }

private:
    static int Height() { return TIoGrid::CellSize; }
    // Header viewport to grid widget to grid viewport. Because the header sits above the viewport,
    // the result has a negative y, which CellAt maps to row 0.
    QPoint ToGrid(QMouseEvent *event) const
    {
        const QPoint inGrid = viewport()->mapTo(grid_, event->position().toPoint());
        return grid_->viewport()->mapFrom(grid_, inGrid);
    }

    TIoGrid *grid_;
};

} // namespace

TIoGrid::TIoGrid(int columns, QWidget *parent) : TKVGrid(1, columns, parent)
{
    // The fixed row replaces the default header. The vertical header is hidden, so column 0 starts
    // at the viewport's left edge.
    setHorizontalHeader(new TFixedRow(this));
    horizontalHeader()->show();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    // Cells are neither edited nor selected; clicks reach the page only through CellReleased.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Strong focus lets keyPressEvent receive Space, Insert and Delete after a click or a Tab.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setShowGrid(true);
    // By pixels, a row a step: per item, the hidden row 0 would count as a step and keep the
    // last row out of reach.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setItemDelegate(new TCellDelegate(this));
    // For columns = 5 the widths are 56, 26, 26, 26, 26.
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, c == 0 ? FirstColumnWidth : CellSize);
    // Only the hidden row 0 exists until the page sets its rows.
    SetRows(1);
}

QHeaderView *TIoGrid::FixedRow() const
{
    return horizontalHeader();
}

void TIoGrid::PaintCell(QPainter &painter, const QRect &rect, int row, int column) const
{
    const TCell cell{row, column};
    painter.save();
    // The base fill clears the previous look before DrawCell paints over it.
    painter.fillRect(rect, palette().base());
    if (DrawCell) {
        io::TButtonState state = io::TButtonState::Normal;
        if (hover_ == cell) {
            // Pressed only while the mouse is still over the pressed cell and the press was the
            // left button. A right press shows Hot, and a pressed cell the mouse has left shows
            // Normal.
            state = pressed_ == cell && button_ == Qt::LeftButton ? io::TButtonState::Pressed
                                                                  : io::TButtonState::Hot;
        }
        DrawCell(painter, rect, row, column, state);
    }
    // The frame is drawn after DrawCell so it lies on top, inset by one pixel so the 2-px pen
    // stays inside the rect.
    if (CellUnwritten && CellUnwritten(row, column)) {
        painter.setPen(QPen(UnwrittenColor(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    }
    painter.restore();
}

void TIoGrid::SetRows(int rows)
{
    // At least one row is kept, because row 0 backs the fixed row.
    if (rows < 1) rows = 1;
    if (rowCount() != rows) setRowCount(rows);
    for (int r = 1; r < rows; ++r)
        setRowHeight(r, CellSize);
    // The fixed row draws row 0.
    setRowHidden(0, true);
    // A hover or pressed cell past the new row count is dropped, so no later paint or UpdateCell
    // refers to a row that is gone; invalid cells (-1) are untouched.
    if (hover_.Row >= rows) hover_ = {};
    if (pressed_.Row >= rows) pressed_ = {};
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    // The scroll bar's width is included, so a shown scroll bar never forces horizontal scrolling.
    // For example, 5 columns give 160 plus both frames and the bar.
    setMinimumWidth(width + verticalScrollBar()->sizeHint().width());
    // The grid takes the height its panel gives; it keeps a few rows in view.
    setMinimumHeight(horizontalHeader()->sizeHint().height() +
                     std::min(rows - 1, MinimumRows) * CellSize + 2 * frameWidth());
    updateGeometry();
    UpdateAll();
}

QSize TIoGrid::sizeHint() const
{
    // Every row, so that a panel with room to spare shows them all without scrolling.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    // rowCount() - 1 excludes the hidden row 0; with a single row only the header and frames
    // count.
    const int height = horizontalHeader()->sizeHint().height() +
                       std::max(rowCount() - 1, 0) * CellSize + 2 * frameWidth();
    return {width, height};
}

namespace {

// The fixed row's band in viewport coordinates (just above the viewport).
QRect FixedBand(const TIoGrid &grid)
{
    const QHeaderView *header = grid.horizontalHeader();
    // This is negative when the header lies above the viewport. For example, a header at y 1 with
    // height 26 and a viewport at y 27 give a band from -26 to -1.
    const int top = header->geometry().top() - grid.viewport()->geometry().top();
    return {0, top, grid.viewport()->width(), header->height()};
}

} // namespace

QRect TIoGrid::CellRect(int row, int column) const
{
    // Out-of-range cells, including the invalid (-1, -1), give an empty rect, which UpdateCell
    // skips.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    if (row == 0) {
        const QRect band = FixedBand(*this);
        // The x comes from the body's column position, so row 0 follows horizontal scrolling.
        return {columnViewportPosition(column), band.top(), columnWidth(column), band.height()};
    }
    return visualRect(model()->index(row, column));
}

TIoGrid::TCell TIoGrid::CellAt(const QPoint &pos) const
{
    // The column is found first for any y, so a point left or right of every column is no cell,
    // even in the band.
    const int column = columnAt(pos.x());
    if (column < 0) return {};
    if (pos.y() < 0) {
        const QRect band = FixedBand(*this);
        if (pos.y() >= band.top() && pos.y() <= band.bottom()) return {0, column};
        return {};
    }
    const int row = rowAt(pos.y());
    // This rejects -1 (below the last row) and 0, since a point inside the viewport is never the
    // hidden row 0.
    if (row <= 0) return {};
    return {row, column};
}

void TIoGrid::UpdateCell(int row, int column)
{
    if (row == 0) {
        QHeaderView *header = horizontalHeader();
        if (column < 0 || column >= columnCount()) return;
        // Row 0 is repainted in the header's viewport, in its own coordinates, because the band
        // lies outside the grid's viewport.
        header->viewport()->update(QRect(header->sectionViewportPosition(column), 0,
                                         header->sectionSize(column), header->height()));
        return;
    }
    const QRect r = CellRect(row, column);
    if (!r.isEmpty()) viewport()->update(r);
}

void TIoGrid::UpdateAll()
{
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TIoGrid::SetHover(TCell cell)
{
    if (cell == hover_) return;
    const TCell old = hover_;
    hover_ = cell;
    // Both the old and the new cell repaint, so the Hot look moves.
    UpdateCell(old.Row, old.Column);
    UpdateCell(cell.Row, cell.Column);
}

void TIoGrid::HoverAt(const QPoint &pos)
{
    const TCell cell = CellAt(pos);
    SetHover(cell);
    // An invalid cell or a missing CellHint gives an empty hint.
    const QString text = cell.Valid() && CellHint ? CellHint(cell.Row, cell.Column) : QString();
    SetHint(text);
    // HintChanged fires only when the text differs, not on every move.
    if (text != hint_) {
        hint_ = text;
        emit HintChanged(text);
    }
}

void TIoGrid::mouseMoveEvent(QMouseEvent *event)
{
    HoverAt(event->position().toPoint());
}

void TIoGrid::mousePressEvent(QMouseEvent *event)
{
    PressAt(event->position().toPoint(), event->button(), event->modifiers());
    event->accept();
}

void TIoGrid::PressAt(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    const TCell cell = CellAt(pos);
    // The earlier pressed cell is repainted too, in case this press lands elsewhere. pressed_ is
    // set even to an invalid cell.
    const TCell old = pressed_;
    pressed_ = cell;
    button_ = button;
    shift_ = (modifiers & Qt::ShiftModifier) != 0;
    SetHover(cell);
    UpdateCell(old.Row, old.Column);
    UpdateCell(cell.Row, cell.Column);
    // The fixed row is no current cell (the table's row 0 is hidden).
    if (cell.Valid() && cell.Row > 0)
        setCurrentCell(cell.Row, cell.Column, QItemSelectionModel::NoUpdate);
    setFocus(Qt::MouseFocusReason);
}

void TIoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    ReleaseAt(event->position().toPoint(), event->modifiers(), event->globalPosition().toPoint());
}

void TIoGrid::ReleaseAt(const QPoint &pos, Qt::KeyboardModifiers modifiers, const QPoint &global)
{
    const TCell cell = CellAt(pos);
    const TCell pressed = pressed_;
    const Qt::MouseButton button = button_;
    // The pressed state is cleared before CellReleased, so a handler that repaints sees no pressed
    // cell.
    pressed_ = {};
    button_ = Qt::NoButton;
    shift_ = (modifiers & Qt::ShiftModifier) != 0;
    UpdateCell(pressed.Row, pressed.Column);
    SetHover(cell);
    // Releasing over another cell or outside the grid cancels the click. The button is the press's
    // button, while Shift comes from the release.
    if (cell.Valid() && cell == pressed) emit CellReleased(cell.Row, cell.Column, button, shift_, global);
    // The click may have changed what the cell under the mouse says.
    if (cell.Valid() && CellHint) {
        const QString text = CellHint(cell.Row, cell.Column);
        SetHint(text);
        if (text != hint_) {
            hint_ = text;
            emit HintChanged(text);
        }
    }
}

void TIoGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is a second press.
    mousePressEvent(event);
}

void TIoGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Insert || key == Qt::Key_Delete) {
        // These keys go to the page and are not passed to the base class.
        emit KeyAction(key, (event->modifiers() & Qt::ShiftModifier) != 0);
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    TKVGrid::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    // The cells the current index left and reached are repainted.
    if (before != after) {
        UpdateCell(before.row(), before.column());
        UpdateCell(after.row(), after.column());
    }
}

void TIoGrid::wheelEvent(QWheelEvent *event)
{
    // One row per notch; at the ends the event goes on to the page.
    QScrollBar *bar = verticalScrollBar();
    const int delta = event->angleDelta().y();
    if (delta < 0 && bar->value() < bar->maximum()) {
        // Scrolling is per pixel, so CellSize pixels move one row per wheel event, whatever the
        // delta's size.
        bar->setValue(bar->value() + CellSize);
        event->accept();
    } else if (delta > 0 && bar->value() > 0) {
        bar->setValue(bar->value() - CellSize);
        event->accept();
    } else {
        // An ignored event propagates to the parent, so the page scrolls when the grid is at
        // either end.
        event->ignore();
    }
}

void TIoGrid::leaveEvent(QEvent *event)
{
    Leave();
    TKVGrid::leaveEvent(event);
}

void TIoGrid::Leave()
{
    const TCell old = hover_;
    hover_ = {};
    const TCell pressed = pressed_;
    // Leaving cancels a press, so a later release outside the grid emits nothing.
    pressed_ = {};
    button_ = Qt::NoButton;
    UpdateCell(old.Row, old.Column);
    UpdateCell(pressed.Row, pressed.Column);
    if (!hint_.isEmpty()) {
        hint_.clear();
        emit HintChanged(QString());
    }
    SetHint(QString());
}

} // namespace korvan
