/*
 * A table widget with mouse tracking on, so cellEntered fires while hovering; SetHint swaps the
 * tooltip, and leaving emits MouseLeave.
 */
#include "kvgrid.h"

#include <QToolTip>

namespace korvan {

TKVGrid::TKVGrid(QWidget *parent) : TKVGrid(0, 0, parent) {}

TKVGrid::TKVGrid(int rows, int columns, QWidget *parent) : QTableWidget(rows, columns, parent)
{
    setMouseTracking(true);
}

void TKVGrid::SetHint(const QString &text)
{
    if (text == toolTip()) return;
    QToolTip::hideText();
    setToolTip(text);
}

void TKVGrid::leaveEvent(QEvent *event)
{
    QTableWidget::leaveEvent(event);
    emit MouseLeave();
}

} // namespace korvan
