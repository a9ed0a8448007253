#pragma once

#include <QStyledItemDelegate>

namespace korvan {

// Paints the log's cells the way a dense log wants them: a colour box in the first column,
// texts from the cell's top-left corner without padding or eliding, the whole row in the
// highlight colours when selected.
class TLogDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace korvan
