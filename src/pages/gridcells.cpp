/*
 * Paints grid cells that carry a wire, image or turned-text role, and leaves every other cell to
 * the stock delegate. paint reads the roles, fills the cell's background brush and draws a button
 * face if asked. It then sets the pen and font and draws either turned text, shrunk by TurnedFont
 * to fit the cell height, or text above a wire strip, and lays the task image over that. The
 * painter is saved and restored around all of it.
 */
#include "gridcells.h"

#include <QFontInfo>
#include <QPainter>

#include "ioicons.h"

namespace korvan {

QFont TGridCellDelegate::TurnedFont(const QFont &font, const QString &text, int room)
{
    QFont f = font;
    // QFontInfo gives the resolved pixel size even when the font was set in points. The loop steps
    // down one pixel at a time: a 14-pixel text 120 wide in a room of 100 tries 13, 12 and so on.
    // It stops at the first size that fits, or at MinTextPixels even if the text still overflows.
    int pixels = QFontInfo(f).pixelSize();
    while (QFontMetrics(f).horizontalAdvance(text) > room && pixels > MinTextPixels)
        f.setPixelSize(--pixels);
    return f;
}

void TGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const QVariant wire = index.data(WireRole);
    const QVariant image = index.data(ImageRole);
    const bool vertical = index.data(VerticalTextRole).toBool();
    // ButtonRole alone does not lead here, so a cell with only a button flag is painted as a plain
    // item.
    if (!wire.isValid() && !image.isValid() && !vertical) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect cell = option.rect;
    painter->save();
    if (const QVariant fill = index.data(Qt::BackgroundRole); fill.canConvert<QBrush>())
        painter->fillRect(cell, fill.value<QBrush>());
    if (index.data(ButtonRole).toBool()) io::DrawButton(*painter, cell, io::TButtonState::Normal);
    const QVariant pen = index.data(Qt::ForegroundRole);
    painter->setPen(pen.canConvert<QBrush>() ? pen.value<QBrush>().color()
                                             : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (vertical) {
        const int room = cell.height() - 2 * TextPadding;
        painter->setFont(TurnedFont(option.font, text, room));
        // QRect::bottomLeft is one pixel above the outer edge, hence the +1. After the -90 turn x
        // runs up the cell and y runs right, so the rectangle below spans the cell's height less
        // TextPadding at both ends.
        painter->translate(cell.bottomLeft() + QPoint(0, 1));
        painter->rotate(-90);
        painter->drawText(QRect(TextPadding, 0, room, cell.width()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    } else if (wire.isValid()) {
        // The text keeps 8 pixels free at the bottom for the 6-pixel wire strip drawn under it.
        painter->drawText(cell.adjusted(1, 1, -1, -8), Qt::AlignHCenter | Qt::AlignTop, text);
        io::DrawWire(*painter, QRect(cell.left(), cell.bottom() - 6, cell.width(), 6),
                     wire.toInt());
    }
    if (image.isValid()) {
        const QVariant enabled = index.data(ImageEnabledRole);
        // A cell without ImageEnabledRole counts as enabled.
        io::DrawTaskImage(*painter, cell, image.toInt(), !enabled.isValid() || enabled.toBool());
    }
    painter->restore();
}

} // namespace korvan
