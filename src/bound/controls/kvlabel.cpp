/*
 * An indicator label with a square marker left of its caption. The marker is drawn from a pixmap
 * when images are set; otherwise it is a bordered box, filled with the marker colour while active.
 * LoadData reads the byte at the address and either hands it to OnLoad or lights the marker from
 * the start bit. The marker's size is the font's width of 'W', and sizeHint leaves room for the
 * marker, the offset and the trailing space.
 */
#include "kvlabel.h"

#include <algorithm>

#include <QPainter>

#include "bound/boundcodec.h"
#include "controlhelpers.h"
#include "devmem/basedevicememoryitem.h"

namespace korvan {

namespace {

// Offsets below this are raised to it, so at least this gap separates the marker from the caption.
constexpr int MinMarkerOffset = 2;
// Room right of the caption.
constexpr int TrailingSpace = 8;

} // namespace

TKVLabel::TKVLabel(QWidget *parent) : TKVLabel(QString(), parent) {}

TKVLabel::TKVLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent), markerColor_(palette().color(QPalette::Highlight))
{
    setTextFormat(Qt::PlainText);
}

void TKVLabel::SetActive(bool active)
{
    if (active_ == active) return;
    active_ = active;
    update();
}

void TKVLabel::SetMarkerOffset(int offset)
{
    markerOffset_ = std::max(offset, MinMarkerOffset);
    updateGeometry();
    update();
}

void TKVLabel::SetMarkerColor(const QColor &color)
{
    markerColor_ = color;
    update();
}

void TKVLabel::SetImages(const QList<QPixmap> &images, int activeIndex)
{
    images_ = images;
    activeImage_ = activeIndex;
    update();
}

int TKVLabel::MarkerSize() const
{
    return fontMetrics().horizontalAdvance(QLatin1Char('W'));
}

QRect TKVLabel::MarkerRect() const
{
    const int m = MarkerSize();
    // Centred vertically and shifted one pixel down and right. For example, height 20 and marker
    // 12 give a top of (20-12)/2+1 = 5.
    return {1, (height() - m) / 2 + 1, m, m};
}

QSize TKVLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(text()) + markerOffset_ + MarkerSize() + TrailingSpace,
            fm.height()};
}

QColor TKVLabel::AdjustLuma(const QColor &color, int delta)
{
    float h = 0;
    float s = 0;
    float l = 0;
    float a = 0;
    color.toHsl().getHslF(&h, &s, &l, &a);
    // Lightness is scaled to 0..240 so that delta works in that range. For example, l 0.5 gives
    // 120, and a delta of -50 gives 70, which becomes about 0.29 again.
    const float luma = std::clamp(l * 240.0f + static_cast<float>(delta), 0.0f, 240.0f);
    QColor result;
    // Achromatic colours report a hue of -1, so it is raised to 0 before setHslF.
    result.setHslF(std::max(h, 0.0f), s, luma / 240.0f, a);
    return result.toRgb();
}

void TKVLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect marker = MarkerRect();
    const QPixmap *image = nullptr;
    if (!images_.isEmpty()) {
        // Inactive shows the first image. An active index out of range falls back to the drawn
        // box.
        const int index = active_ ? activeImage_ : 0;
        if (index >= 0 && index < images_.size()) image = &images_.at(index);
    }
    if (image) {
        p.drawPixmap(marker.topLeft(), *image);
    } else {
        // The border is 50 darker than the background.
        const QColor base = palette().color(backgroundRole());
        p.fillRect(marker, AdjustLuma(base, -50));
        // The face is inset one pixel: slightly lighter while active, plain otherwise. The marker
        // colour is inset one pixel more.
        marker.adjust(1, 1, -1, -1);
        p.fillRect(marker, active_ ? AdjustLuma(base, 19) : base);
        if (active_) {
            marker.adjust(1, 1, -1, -1);
            p.fillRect(marker, AdjustLuma(markerColor_, 19));
        }
    }
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    // The caption starts after the marker width plus the offset, matching the width that sizeHint
    // reserves.
    const int x = MarkerSize() + markerOffset_;
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignTop, text());
}

void TKVLabel::LoadData()
{
    GuardInit(*this, [this] {
        const std::uint8_t b = RequireMem(*this).GetByte(GetAddr());
        // With a handler set, the whole byte goes to it and the start bit is not decoded.
        if (OnLoad)
            OnLoad(this, b, 0);
        else
            SetActive(DecodeBit(b, GetStartBit()) != 0);
    });
}

} // namespace korvan
