#include "iogrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace korvan {

namespace {

// Hands every cell's painting to the grid's page.
class TCellDelegate : public QStyledItemDelegate
{
public:
    explicit TCellDelegate(TIoGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const TIoGrid::TCell cell{index.row(), index.column()};
        painter->save();
        painter->fillRect(option.rect, grid_->palette().base());
        if (grid_->DrawCell) {
            io::TButtonState state = io::TButtonState::Normal;
            if (grid_->Hover() == cell) {
                state = grid_->Pressed() == cell && grid_->PressButton() == Qt::LeftButton
                            ? io::TButtonState::Pressed
                            : io::TButtonState::Hot;
            }
            grid_->DrawCell(*painter, option.rect, cell.Row, cell.Column, state);
        }
        painter->restore();
    }

private:
    TIoGrid *grid_;
};

} // namespace

TIoGrid::TIoGrid(int columns, QWidget *parent) : TKVGrid(1, columns, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setShowGrid(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemDelegate(new TCellDelegate(this));
    for (int c = 0; c < columns; ++c)
        setColumnWidth(c, c == 0 ? FirstColumnWidth : CellSize);
    SetRows(1);
}

void TIoGrid::SetRows(int rows)
{
    if (rows < 1) rows = 1;
    if (rowCount() != rows) setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        setRowHeight(r, CellSize);
    if (hover_.Row >= rows) hover_ = {};
    if (pressed_.Row >= rows) pressed_ = {};
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    setMinimumWidth(width + verticalScrollBar()->sizeHint().width());
    // Up to 16 rows at once: the grid takes most of the page's height and scrolls the rest.
    setMinimumHeight(std::min(rows, 16) * CellSize + 2 * frameWidth());
    updateGeometry();
    UpdateAll();
}

QRect TIoGrid::CellRect(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return visualRect(model()->index(row, column));
}

TIoGrid::TCell TIoGrid::CellAt(const QPoint &pos) const
{
    const int row = rowAt(pos.y());
    const int column = columnAt(pos.x());
    if (row < 0 || column < 0) return {};
    return {row, column};
}

void TIoGrid::UpdateCell(int row, int column)
{
    const QRect r = CellRect(row, column);
    if (!r.isEmpty()) viewport()->update(r);
}

void TIoGrid::UpdateAll()
{
    viewport()->update();
}

void TIoGrid::SetHover(TCell cell)
{
    if (cell == hover_) return;
    const TCell old = hover_;
    hover_ = cell;
    UpdateCell(old.Row, old.Column);
    UpdateCell(cell.Row, cell.Column);
}

void TIoGrid::HoverAt(const QPoint &pos)
{
    const TCell cell = CellAt(pos);
    SetHover(cell);
    const QString text = cell.Valid() && CellHint ? CellHint(cell.Row, cell.Column) : QString();
    SetHint(text);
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
    const TCell cell = CellAt(event->position().toPoint());
    const TCell old = pressed_;
    pressed_ = cell;
    button_ = event->button();
    shift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
    SetHover(cell);
    UpdateCell(old.Row, old.Column);
    UpdateCell(cell.Row, cell.Column);
    if (cell.Valid()) setCurrentCell(cell.Row, cell.Column, QItemSelectionModel::NoUpdate);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void TIoGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const TCell cell = CellAt(event->position().toPoint());
    const TCell pressed = pressed_;
    const Qt::MouseButton button = button_;
    pressed_ = {};
    button_ = Qt::NoButton;
    shift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
    UpdateCell(pressed.Row, pressed.Column);
    SetHover(cell);
    event->accept();
    if (cell.Valid() && cell == pressed)
        emit CellReleased(cell.Row, cell.Column, button, shift_, event->globalPosition().toPoint());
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
        emit KeyAction(key, (event->modifiers() & Qt::ShiftModifier) != 0);
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    TKVGrid::keyPressEvent(event);
    const QModelIndex after = currentIndex();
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
        bar->setValue(bar->value() + 1);
        event->accept();
    } else if (delta > 0 && bar->value() > 0) {
        bar->setValue(bar->value() - 1);
        event->accept();
    } else {
        event->ignore();
    }
}

void TIoGrid::leaveEvent(QEvent *event)
{
    const TCell old = hover_;
    hover_ = {};
    const TCell pressed = pressed_;
    pressed_ = {};
    button_ = Qt::NoButton;
    UpdateCell(old.Row, old.Column);
    UpdateCell(pressed.Row, pressed.Column);
    if (!hint_.isEmpty()) {
        hint_.clear();
        emit HintChanged(QString());
    }
    SetHint(QString());
    TKVGrid::leaveEvent(event);
}

} // namespace korvan
