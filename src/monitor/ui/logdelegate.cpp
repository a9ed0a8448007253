/*
 * Paints each log cell itself from the record the model returns for its row, instead of using the
 * style's item painting.
 */
#include "logdelegate.h"

#include <QPainter>

#include "logmodel.h"

namespace korvan {

void TLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TLogModel *>(index.model());
    const QPalette &palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QRect cell = option.rect;
    const TLogData *record = model ? model->RecordAt(index.row()) : nullptr;

    // A row without a record is painted as plain background, the box column inset by one pixel
    // like a filled box.
    if (!record) {
        painter->fillRect(index.column() == TLogModel::ColBox ? cell.adjusted(1, 1, -1, -1) : cell,
                          palette.base());
        return;
    }
    if (index.column() == TLogModel::ColBox) {
        painter->fillRect(cell, palette.base());
        // The colour box keeps a one-pixel margin of background on every side; a selected row
        // shows the highlight colour instead of the record's colour.
        painter->fillRect(cell.adjusted(1, 1, -1, -1),
                          selected ? palette.highlight().color() : model->RecordColor(*record));
        return;
    }

    painter->fillRect(cell, selected ? palette.highlight() : palette.base());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    QFont font = option.font;
    const QVariant fontData = index.data(Qt::FontRole);
    // A font the model gives for the cell overrides only the attributes it sets; the rest come
    // from the view's font.
    if (fontData.isValid()) font = fontData.value<QFont>().resolve(font);
    painter->save();
    painter->setFont(font);
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

} // namespace korvan
