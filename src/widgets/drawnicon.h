#pragma once

#include <functional>

#include <QIcon>
#include <QIconEngine>

namespace korvan {

// The colours a drawn icon uses: the enabled set, or one grey for every part when the icon
// is drawn for a disabled control.
struct TIconInk
{
    bool Enabled = true;
    QColor Line;   // outlines and text
    QColor Accent; // the picture's own colour
    QColor Paper;  // light fills

    // The accent when enabled, the disabled grey otherwise.
    QColor Or(const QColor &enabled) const { return Enabled ? enabled : Line; }
};

// An icon drawn by a function when it is painted, at the size asked: nothing is loaded or
// decoded when it is made, so a window full of them costs nothing until it is shown. The
// function draws into a 24 x 24 box; the painter is scaled to the size asked.
class TDrawnIcon : public QIconEngine
{
public:
    using TDraw = std::function<void(QPainter &, const TIconInk &)>;

    static QIcon Make(TDraw draw, const QColor &accent = QColor(0x2F, 0x6D, 0xB5));

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override { return QStringLiteral("korvan-drawn"); }

private:
    TDrawnIcon(TDraw draw, const QColor &accent) : draw_(std::move(draw)), accent_(accent) {}

    TDraw draw_;
    QColor accent_;
};

} // namespace korvan
