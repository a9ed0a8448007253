/*
 * Paints the grids' pictures with QPainter. DrawTaskImage renders each image index once into a
 * cached transparent pixmap per enabled state and device pixel ratio. It uses a dedicated painter
 * for the mark, polarity and trigger images and a lettered badge from the Look table for the rest.
 * DrawButton lays a raised or sunk face under a cell. DrawMark and DrawPin build cells from it,
 * the images, the pin's name and a wire from DrawWire, and DrawNumber overlays a program number in
 * the box NumberBox places. DrawButton, DrawNumber and DrawWire save and restore the painter;
 * DrawPin leaves its font and pen changed.
 */
#include "ioicons.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "catalogue/iomodel.h"

namespace korvan::io {

namespace {

struct TIconLook
{
    // A null Text means the index has no badge.
    const char16_t *Text;
    QRgb Colour;
};

// Function icons: a coloured badge with a short Russian abbreviation. Colours group the
// functions: signalling orange, locks blue, blocking red, engine green, sensors teal.
TIconLook Look(int index)
{
    static const TIconLook looks[] = {
        {u"Пр", 0x6A4FB0},  // 0 user program (its number is drawn over it)
        {u"ЛБ", 0xE08A00},  // 1 left side
        {u"ПБ", 0xE08A00},  // 2 right side
        {u"ЗЗ", 0x2F6DB5},  // 3 lock doors
        {u"ОЗ", 0x5A9BE0},  // 4 unlock doors
        {u"Си", 0xC8402E},  // 5 siren
        {u"Пж", 0x8A5A2B},  // 6 pager
        {u"Ба", 0x2F8F8F},  // 7 trunk
        {u"Б1", 0xA82020},  // 8 blocking 1
        {u"Б2", 0xA82020},  // 9 blocking 2
        {u"Сп", 0x4F7F3A},  // 10 windows
        {u"Заж", 0x2E8B3A}, // 11 ignition
        {u"Ст", 0x1F6B2A},  // 12 starter
        {u"ЗК", 0x2F6DB5},  // 13 lock hood
        {u"ОК", 0x5A9BE0},  // 14 unlock hood / hood sensor
        {u"ДП", 0x5A9BE0},  // 15 passenger doors
        {nullptr, 0},       // 16 not-allowed mark
        {nullptr, 0},       // 17 free mark
        {u"Дв", 0x2F8F8F},  // 18 door sensor
        {u"P", 0x2F8F8F},   // 19 park / hand brake
        {u"Ак", 0x2F8F8F},  // 20 battery charge
        {u"км", 0x2F8F8F},  // 21 vehicle speed
        {u"об", 0x2F8F8F},  // 22 engine speed
        {u"ЦЗ", 0x2F6DB5},  // 23 central lock button
        {u"Сн", 0x2F8F8F},  // 24 disarm signal
        {u"АХ", 0xA82020},  // 25 hijack protection
    };
    // Out-of-range indices and the null entries give no badge, so DrawTaskImage's default case
    // leaves that pixmap transparent.
    if (index < 0 || index >= int(std::size(looks))) return {nullptr, 0};
    return looks[index];
}

QColor Grey(QColor colour)
{
    const int g = qGray(colour.rgb());
    // Every colour becomes a light grey from its luminance: qGray 0..255 maps to 160..223, so for
    // example 100 gives 185.
    return QColor(160 + g / 4, 160 + g / 4, 160 + g / 4);
}

void PaintBadge(QPainter &p, const QRectF &r, const TIconLook &look, bool enabled)
{
    const QColor fill = enabled ? QColor(look.Colour) : Grey(QColor(look.Colour));
    p.setPen(QPen(fill.darker(140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont font = p.font();
    font.setBold(true);
    // Texts longer than two characters get 7 px so they fit the badge; the others get 9 px.
    font.setPixelSize(QString::fromUtf16(look.Text).size() > 2 ? 7 : 9);
    p.setFont(font);
    // Disabled text is off-white, so it still reads on the grey fill.
    p.setPen(enabled ? Qt::white : QColor(0xF4, 0xF4, 0xF4));
    p.drawText(r, Qt::AlignCenter, QString::fromUtf16(look.Text));
}

void PaintNotAllowed(QPainter &p, const QRectF &r, bool enabled)
{
    const QColor red = enabled ? QColor(0xD0, 0x30, 0x30) : QColor(0xB0, 0xB0, 0xB0);
    // On the 20-px icon the circle is 12 px across; the slash runs from lower left to upper right,
    // 2 px inside its box.
    const QRectF c = r.adjusted(4, 4, -4, -4);
    p.setPen(QPen(red, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c);
    p.drawLine(QPointF(c.left() + 2, c.bottom() - 2), QPointF(c.right() - 2, c.top() + 2));
}

void PaintFree(QPainter &p, const QRectF &r)
{
    // This has no disabled look; the enabled and disabled cache entries are drawn alike.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.center(), 3.5, 3.5);
}

void PaintPolarity(QPainter &p, const QRectF &r, bool positive, bool enabled)
{
    const QColor colour = !enabled   ? QColor(0xA8, 0xA8, 0xA8)
                          : positive ? QColor(0xC8, 0x30, 0x30)
                                     : QColor(0x20, 0x50, 0xB0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::FlatCap));
    const QPointF c = r.center();
    p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    // The horizontal bar is 10 px long; only the positive sign adds the vertical bar, which turns
    // it into a plus.
    if (positive) p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
}

// A switch symbol: closed (the lever touches the contact) or open.
void PaintTrigger(QPainter &p, const QRectF &r, bool open, bool enabled)
{
    const QColor colour = enabled ? QColor(0x30, 0x30, 0x30) : QColor(0xA8, 0xA8, 0xA8);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(colour);
    const qreal y = r.center().y() + 3;
    // On a 20-px icon a, b, c and d sit at x 3, 7, 13 and 17. The lead lines are a–b and c–d, and
    // b and c are the contacts.
    const QPointF a(r.left() + 3, y), b(r.left() + 7, y), c(r.right() - 7, y), d(r.right() - 3, y);
    p.drawLine(a, b);
    p.drawLine(c, d);
    p.drawEllipse(b, 1.5, 1.5);
    p.drawEllipse(c, 1.5, 1.5);
    if (open)
        p.drawLine(b, QPointF(c.x(), y - 7));
    else
        p.drawLine(b, QPointF(c.x(), y - 1.5));
}

} // namespace

void DrawButton(QPainter &painter, const QRect &cell, TButtonState state)
{
    // The face is inset one pixel, so neighbouring buttons keep a gap.
    const QRect r = cell.adjusted(1, 1, -1, -1);
    QColor face(0xF2, 0xF2, 0xF2);
    if (state == TButtonState::Hot) face = QColor(0xDC, 0xEA, 0xFA);
    if (state == TButtonState::Pressed) face = QColor(0xC4, 0xD8, 0xF0);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawRect(r);
    const QColor light(0xFF, 0xFF, 0xFF), dark(0x9A, 0x9A, 0x9A);
    const bool sunk = state == TButtonState::Pressed;
    // Light top and left with dark bottom and right look raised; Pressed swaps them, so the face
    // looks sunk.
    painter.setPen(sunk ? dark : light);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(sunk ? light : dark);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (state == TButtonState::Hot) {
        painter.setPen(QColor(0x3A, 0x7B, 0xD5));
        painter.setBrush(Qt::NoBrush);
        // The outline is shrunk by one pixel so its stroke stays inside r.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

void DrawMark(QPainter &painter, const QRect &cell, const QRect &content, TIoModel::TMark mark,
              int image, bool available, TButtonState state)
{
    switch (mark) {
    case TIoModel::TMark::NotAllowed:
        // The not-allowed mark has no button and is always drawn enabled.
        DrawTaskImage(painter, content, ImageNotAllowed, true);
        break;
    case TIoModel::TMark::Free:
        DrawButton(painter, cell, state);
        DrawTaskImage(painter, content, ImageFree, true);
        break;
    case TIoModel::TMark::Assigned:
        DrawButton(painter, cell, state);
        // Only an assigned function is drawn disabled, when it is not available.
        DrawTaskImage(painter, content, image, available);
        break;
    case TIoModel::TMark::None:
        break;
    }
}

void DrawPin(QPainter &painter, const QRect &cell, const QRect &content, TButtonState state,
             const TInOut &pin, int defaultImage, bool defaultAvailable, const QColor &text)
{
    DrawButton(painter, cell, state);
    if (pin.WireImage >= 0)
        DrawWire(painter, QRect(content.left(), content.top() + 18, 30, 6), pin.WireImage);
    DrawTaskImage(painter,
                  QRect(content.left() + 32, content.top(), IconSize + 2, content.height()),
                  defaultImage, defaultAvailable);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(text);
    // The pin name is a single line in the top-left 34 × 16 box, over the wire.
    painter.drawText(QRect(content.left() + 2, content.top() + 1, 34, 16),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, pin.PinName);
}

void DrawTaskImage(QPainter &painter, const QRect &rect, int index, bool enabled)
{
    // ImageTriggerOpen is the highest index with a picture; other indices draw nothing and are not
    // cached.
    if (index < 0 || index > ImageTriggerOpen) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The ratio is kept in hundredths, so 1.25 and 1.5 get separate pixmaps. For example, index 5
    // enabled at ratio 1.5 gives 20 + 1 + 150000 = 150021.
    const int key = index * 4 + (enabled ? 1 : 0) + int(ratio * 100) * 1000;
    // One cache serves every call for the program's lifetime and grows by one pixmap for each
    // index, state and ratio drawn.
    static QHash<int, QPixmap> cache;
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The pixmap has physical-pixel size, and its device pixel ratio makes the painting below
        // use logical 20 × 20 coordinates.
        QPixmap pixmap(QSize(IconSize, IconSize) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(0, 0, IconSize, IconSize);
        switch (index) {
        case ImageNotAllowed:
            PaintNotAllowed(p, r, enabled);
            break;
        case ImageFree:
            PaintFree(p, r);
            break;
        case ImagePolarityPositive:
            PaintPolarity(p, r, true, enabled);
            break;
        case ImagePolarityNegative:
            PaintPolarity(p, r, false, enabled);
            break;
        case ImageTriggerClose:
            PaintTrigger(p, r, false, enabled);
            break;
        case ImageTriggerOpen:
            PaintTrigger(p, r, true, enabled);
            break;
        default: {
            const TIconLook look = Look(index);
            if (look.Text) PaintBadge(p, r.adjusted(1, 1, -1, -1), look, enabled);
        }
        }
        p.end();
        it = cache.insert(key, pixmap);
    }
    // This is centred by integer halves; a rect narrower than IconSize gives a negative offset, so
    // the icon spills over both sides.
    const QPoint at(rect.left() + (rect.width() - IconSize) / 2,
                    rect.top() + (rect.height() - IconSize) / 2);
    painter.drawPixmap(at, *it);
}

QRect NumberBox(const QRect &rect)
{
    constexpr int Side = 12;
    const QPoint icon(rect.left() + (rect.width() - IconSize) / 2,
                      rect.top() + (rect.height() - IconSize) / 2);
    // The box uses the same centring as DrawTaskImage. For a 26-px rect at (0,0) the icon spans
    // 3..22 and the box spans 12..23, one pixel past the icon's corner.
    return {icon.x() + IconSize - Side + 1, icon.y() + IconSize - Side + 1, Side, Side};
}

void DrawNumber(QPainter &painter, const QRect &rect, int number, bool enabled)
{
    const QRect box = NumberBox(rect);
    painter.save();
    // With antialiasing off, the box edges stay sharp; the -1 keeps the 1-px outline inside the 12
    // × 12 box.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(QColor(0xFF, 0xFF, 0xF0));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(10);
    painter.setFont(font);
    // Dark on light whether the program is there or not; an absent one a little lighter.
    painter.setPen(enabled ? QColor(0x10, 0x10, 0x10) : QColor(0x50, 0x50, 0x50));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::number(number));
    painter.restore();
}

void DrawWire(QPainter &painter, const QRect &rect, int index)
{
    // Base colour and stripe of each wire picture.
    static const struct
    {
        QRgb Base;
        QRgb Stripe; // 0: plain
    } wires[] = {
        {0xF2D22E, 0},        // 0 yellow
        {0x202020, 0},        // 1 black
        {0xF4F4F4, 0x202020}, // 2 white with black
        {0x2850C8, 0},        // 3 blue
        {0x8A5A2B, 0},        // 4 brown
        {0x9A9A9A, 0},        // 5 grey
        {0x9A9A9A, 0x202020}, // 6 grey with black
        {0x2EA040, 0},        // 7 green
        {0x2EA040, 0x9A9A9A}, // 8 green with grey
        {0xF08A20, 0},        // 9 orange
        {0xF08A20, 0x9A9A9A}, // 10 orange with grey
        {0xF090B0, 0},        // 11 pink
        {0x8040B0, 0},        // 12 violet
        {0xF4F4F4, 0},        // 13 white
        {0x9AD840, 0},        // 14 light green
        {0xD02020, 0xF090B0}, // 15 red with pink
        // 16..21: the six lines of the slave module and the validator
        {0x8040B0, 0x202020}, // 16 violet with black
        {0x2850C8, 0x202020}, // 17 blue with black
        {0x8A5A2B, 0xF4F4F4}, // 18 brown with white
        {0x2EA040, 0x202020}, // 19 green with black
        {0xF2D22E, 0x202020}, // 20 yellow with black
        {0xF4F4F4, 0xD02020}, // 21 white with red
    };
    if (index < 0 || index >= int(std::size(wires))) return;
    // The wire starts 3 px in and is at most 24 px wide and 5 px high, whatever the rect's height.
    const QRectF r(rect.left() + 3, rect.top(), std::min(24, rect.width() - 6), 5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 0.8));
    painter.setBrush(QColor(wires[index].Base));
    painter.drawRoundedRect(r, 2.5, 2.5);
    // A zero Stripe means a plain wire.
    if (wires[index].Stripe) {
        painter.setPen(QPen(QColor(wires[index].Stripe), 1.6));
        // Slanted stripes every 5 px start 4 px in; a 24-px wire gets four.
        for (qreal x = r.left() + 4; x < r.right() - 1; x += 5)
            painter.drawLine(QPointF(x, r.top() + 0.8), QPointF(x - 2, r.bottom() - 0.8));
    }
    painter.restore();
}

} // namespace korvan::io
