/*
 * Draws one 10 by 10 antialiased round lamp per colour, filled with that colour and outlined in a
 * darker shade of it.
 */
#include "lampimages.h"

#include <QPainter>

namespace korvan {

QList<QPixmap> LampImages(std::initializer_list<QColor> colors)
{
    QList<QPixmap> images;
    for (const QColor &color : colors) {
        QPixmap pixmap(10, 10);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color.darker(150));
        painter.setBrush(color);
        // The half-pixel offset and 9-pixel size keep the one-pixel outline inside the pixmap.
        painter.drawEllipse(QRectF(0.5, 0.5, 9, 9));
        images << pixmap;
    }
    return images;
}

} // namespace korvan
