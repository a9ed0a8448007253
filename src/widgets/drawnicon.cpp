/*
 * Makes icons that run a drawing function each time they are painted. Make hands the function and
 * an accent colour to QIcon inside this engine. paint takes its colours from the application
 * palette for the icon's mode and centres and scales a 24-unit square in the rectangle. pixmap
 * renders the same picture through paint onto a transparent image.
 */
#include "drawnicon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace korvan {

QIcon TDrawnIcon::Make(TDraw draw, const QColor &accent)
{
    return QIcon(new TDrawnIcon(std::move(draw), accent));
}

void TDrawnIcon::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    const QPalette palette = QGuiApplication::palette();
    TIconInk ink;
    // A disabled icon draws its accent in the disabled text grey, so Accent and TIconInk::Or agree
    // whichever one a drawing uses.
    ink.Enabled = mode != QIcon::Disabled;
    ink.Line = ink.Enabled ? palette.color(QPalette::Active, QPalette::ButtonText)
                           : palette.color(QPalette::Disabled, QPalette::ButtonText);
    ink.Accent = ink.Enabled ? accent_ : ink.Line;
    ink.Paper = ink.Enabled ? palette.color(QPalette::Active, QPalette::Base)
                            : palette.color(QPalette::Disabled, QPalette::Button);

    // A square box in the middle of the rectangle, the picture scaled from 24 units.
    const int side = std::min(rect.width(), rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // For a 32 x 20 rectangle at 0,0, side is 20, the box starts at x 6, and the scale 20/24 maps
    // unit 24 to pixel 20.
    painter->translate(rect.x() + (rect.width() - side) / 2.0,
                       rect.y() + (rect.height() - side) / 2.0);
    painter->scale(side / 24.0, side / 24.0);
    draw_(*painter, ink);
    painter->restore();
}

QPixmap TDrawnIcon::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return image;
}

QIconEngine *TDrawnIcon::clone() const
{
    // The copy keeps the same drawing function and accent, so it paints the same picture.
    return new TDrawnIcon(draw_, accent_);
}

} // namespace korvan
