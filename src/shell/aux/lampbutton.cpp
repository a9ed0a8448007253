/*
 * A display-only lamp built on a checkable tool button. The checked state is the lamp's on/off
 * state, and only SetLit changes it, because mouse presses are ignored and the button takes no
 * focus. paintEvent draws the style's button frame without text or icon, then a radial-gradient
 * circle, and for program lamps a digit on top.
 */
#include "lampbutton.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace korvan {

// The object name is derived from the tag, for example tbLamp81. With no focus, the keyboard
// cannot toggle the button either.
TLampButton::TLampButton(int tag, const QString &hint, QWidget *parent)
    : QToolButton(parent), tag_(tag)
{
    setObjectName(QStringLiteral("tbLamp%1").arg(tag));
    setToolTip(hint);
    setCheckable(true);
    setChecked(false);
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
}

// Tag 81 gives 81 − 32 = 49, the character '1', and tag 88 gives '8'.
QString TLampButton::Digit() const
{
    return IsProgramLamp() ? QString(QChar(tag_ - 32)) : QString();
}

// update schedules a repaint so that the lamp's colour follows the new state.
void TLampButton::SetLit(bool on)
{
    setChecked(on);
    update();
}

// Ignoring the event passes it on to the parent, so the button never enters its pressed state
// under the mouse.
void TLampButton::mousePressEvent(QMouseEvent *event)
{
    // Shows, never pressed by hand.
    event->ignore();
}

void TLampButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}

QSize TLampButton::sizeHint() const
{
    return {LampSize + 6, LampSize + 4};
}

// At the hinted size of 28 × 26, d is 20 and the circle's top-left corner is at (4, 3). A checked
// lamp is shifted one pixel down and right so it looks pressed in, and the gradient's centre sits
// up and to the left, at d/5.
void TLampButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    painter.setRenderHint(QPainter::Antialiasing);
    const int d = std::min(width(), height()) - 6;
    QRectF lamp((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    if (isChecked()) lamp.translate(1, 1);
    const bool on = Lit();
    // Outputs glow amber, inputs green; an unlit lamp is dark grey.
    const QColor lit = IsOutputLamp() ? QColor(0xFF, 0xA0, 0x20) : QColor(0x40, 0xE0, 0x40);
    const QColor base = on ? lit : QColor(0x70, 0x70, 0x70);
    QRadialGradient glow(lamp.center() - QPointF(d / 5.0, d / 5.0), d * 0.7);
    glow.setColorAt(0, base.lighter(on ? 160 : 130));
    glow.setColorAt(1, base.darker(on ? 110 : 140));
    painter.setPen(QPen(base.darker(200), 1));
    painter.setBrush(glow);
    painter.drawEllipse(lamp);

    if (IsProgramLamp()) {
        // The digit one pixel in from the edges, plain when lit, in the disabled colour when
        // dark.
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(on ? palette().color(QPalette::Active, QPalette::ButtonText)
                          : palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(rect().adjusted(1, 1, -1, -1), Qt::AlignCenter, Digit());
    }
}

} // namespace korvan
