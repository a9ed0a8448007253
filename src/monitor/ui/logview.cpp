#include "logview.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "logdelegate.h"

namespace korvan {

TLogView::TLogView(TLogModel *model, QWidget *parent) : QTableView(parent), model_(model)
{
    setModel(model_);
    setItemDelegate(new TLogDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    // A dense log: the small window font, one line per row.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    const int rowHeight = std::max(14, fontMetrics().height() + 1);
    QHeaderView *rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);

    QHeaderView *columns = horizontalHeader();
    columns->setMinimumSectionSize(8);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setFixedHeight(rowHeight + 2);
    for (int c = 0; c < TLogModel::ColumnCount; ++c)
        columns->resizeSection(c, DefaultWidths[c]);
    columns->viewport()->installEventFilter(this);
    connect(columns, &QHeaderView::sectionResized, this, [this](int section) {
        if (section != TLogModel::ColText) FitMessageColumn();
    });
}

void TLogView::DropSelection()
{
    referenceRow_ = -1;
    if (QItemSelectionModel *selection = selectionModel()) {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
    TLogger *logger = model_->Logger();
    if (logger && (logger->RelativeTime() || logger->ReferenceIndex() != -1))
        logger->SetReference(-1);
}

void TLogView::PressRow(int gridRow)
{
    const bool onRow = gridRow == 0 || (gridRow > 0 && model_->RecordAt(gridRow - 1));
    if (onRow && gridRow != referenceRow_) {
        referenceRow_ = gridRow;
        if (TLogger *logger = model_->Logger()) logger->SetReference(gridRow - 1);
        return;
    }
    DropSelection();
}

void TLogView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button selects; the right one opens the context menu.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    QTableView::mousePressEvent(event);
    PressRow(row < 0 ? -1 : row + 1);
}

void TLogView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click counts as a press of its own.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0 && model_->RecordAt(row) && row + 1 != referenceRow_) selectRow(row);
    PressRow(row < 0 ? -1 : row + 1);
    event->accept();
}

void TLogView::keyPressEvent(QKeyEvent *event)
{
    const int top = verticalScrollBar()->value();
    QTableView::keyPressEvent(event);
    // A key that brings the newest record into view drops the selection, including the one
    // the key itself made after the view had moved.
    if (verticalScrollBar()->value() != top && NewestInView()) DropSelection();
}

void TLogView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (referenceRow_ == -1) DropSelection();
}

void TLogView::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    const int delta = event->angleDelta().y();
    if (delta > 0) {
        emit wheelUp();
        if (bar->value() > bar->minimum()) bar->setValue(bar->value() - 1);
    } else if (delta < 0) {
        if (bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
    }
    event->accept();
}

bool TLogView::viewportEvent(QEvent *event)
{
    const bool result = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) FitMessageColumn();
    return result;
}

bool TLogView::OnResizeHandle(int x) const
{
    const QHeaderView *columns = horizontalHeader();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, columns);
    for (int c = 0; c < TLogModel::ColumnCount; ++c) {
        const int edge = columns->sectionViewportPosition(c) + columns->sectionSize(c);
        if (std::abs(x - edge) <= margin) return true;
    }
    return false;
}

bool TLogView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                !OnResizeHandle(mouse->position().toPoint().x()))
                PressRow(0);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (referenceRow_ == -1) DropSelection();
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TLogView::doItemsLayout()
{
    if (quietLayout_) {
        // Rows were only appended: the rows in view keep their places, so nothing needs
        // repainting beyond what the caller asks for.
        updateGeometries();
        return;
    }
    QTableView::doItemsLayout();
}

void TLogView::RepaintRows(int first, int last)
{
    if (first > last || first < 0) return;
    const int top = rowViewportPosition(first);
    const int bottom = rowViewportPosition(last) + rowHeight(last);
    const QRect band = QRect(0, top, viewport()->width(), bottom - top) & viewport()->rect();
    if (!band.isEmpty()) viewport()->update(band);
}

void TLogView::ShowAppendedRows(bool follow)
{
    const TLogger *logger = model_->Logger();
    if (!logger || logger->VisibleCount() < model_->Published()) {
        ShowAllRows(follow);
        return;
    }
    // Any layout still pending from earlier changes runs in full first.
    executeDelayedItemsLayout();
    const int offset = verticalHeader()->offset();
    quietLayout_ = true;
    const int before = model_->Sync();
    executeDelayedItemsLayout();
    quietLayout_ = false;
    // The new scroll range can move the rows in view without scrolling the pixels (a view
    // at its end keeps the last row flush with the bottom edge): then nothing on the screen
    // is where it was, and all of it is painted again.
    if (verticalHeader()->offset() != offset) {
        viewport()->update();
        if (follow) scrollToBottom();
        return;
    }
    if (follow && !NewestInView())
        scrollToBottom(); // moves the pixels; only the strip it exposes is repainted
    const int last = model_->Published() - 1;
    RepaintRows(std::min(before, last), last);
}

void TLogView::ShowAllRows(bool follow)
{
    model_->Sync();
    viewport()->update();
    if (follow) scrollToBottom();
}

bool TLogView::NewestInView() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void TLogView::FitMessageColumn()
{
    QHeaderView *columns = horizontalHeader();
    int used = 0;
    for (int c = 0; c < TLogModel::ColText; ++c)
        used += columns->sectionSize(c);
    const int width = std::max(MinMessageWidth, viewport()->width() - used);
    if (columns->sectionSize(TLogModel::ColText) != width)
        columns->resizeSection(TLogModel::ColText, width);
}

} // namespace korvan
