/*
 * Turns stored colour integers into colours and back, and shows the current colour as a bordered
 * swatch on a button. A click opens the colour dialog; a picked colour that differs from the shown
 * one replaces the value with a plain blue-green-red integer and emits valueChanged.
 */
#include "colorbox.h"

#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace korvan {

namespace {

// A top byte of all ones marks a system colour code, and its low byte picks the palette role.
constexpr unsigned SystemColorFlag = 0xFF000000u;

// The desktop colours a stored system colour code may name, by index.
QPalette::ColorRole SystemRole(int index)
{
    switch (index) {
    case 5: // window background
        return QPalette::Base;
    case 8: // window text
        return QPalette::Text;
    case 13: // highlight
        return QPalette::Highlight;
    case 14: // highlighted text
        return QPalette::HighlightedText;
    case 18: // button text
        return QPalette::ButtonText;
    case 15: // button face
        return QPalette::Button;
    default:
        return QPalette::Window;
    }
}

} // namespace

TColorBox::TColorBox(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setIconSize(QSize(32, 14));
    setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
    connect(this, &QPushButton::clicked, this, &TColorBox::Pick);
    UpdateSwatch();
}

QColor TColorBox::ToColor(int bgr)
{
    const auto value = static_cast<unsigned>(bgr);
    // Example: 0x00332211 gives red 0x11, green 0x22 and blue 0x33, while 0xFF00000D gives the
    // palette's highlight colour.
    if ((value & SystemColorFlag) == SystemColorFlag)
        return QApplication::palette().color(SystemRole(static_cast<int>(value & 0xFFu)));
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>(value >> 8 & 0xFFu),
                  static_cast<int>(value >> 16 & 0xFFu));
}

int TColorBox::ToBgr(const QColor &color)
{
    return color.red() | color.green() << 8 | color.blue() << 16;
}

void TColorBox::SetValue(int bgr)
{
    // An equal value neither redraws the swatch nor emits valueChanged.
    if (value_ == bgr) return;
    value_ = bgr;
    UpdateSwatch();
    emit valueChanged(value_);
}

QColor TColorBox::Color() const
{
    return ToColor(value_);
}

void TColorBox::SetColor(const QColor &color)
{
    // Comparing with the shown colour keeps a system code when the user picks the colour it
    // already shows.
    if (color.isValid() && color != Color()) SetValue(ToBgr(color));
}

void TColorBox::Pick()
{
    const QColor color = QColorDialog::getColor(Color(), this, text());
    SetColor(color);
}

void TColorBox::UpdateSwatch()
{
    QPixmap swatch(iconSize());
    swatch.fill(Color());
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    setIcon(QIcon(swatch));
}

} // namespace korvan
