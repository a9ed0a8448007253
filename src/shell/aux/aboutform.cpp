/*
 * A frameless, fixed-size dialog that paints its own picture (gradient, a stylised bus with six
 * nodes, title and subtitle) and overlays a bold white version label in the lower-right corner. A
 * click anywhere accepts it.
 */
#include "aboutform.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace korvan {

namespace {
constexpr int PictureWidth = 420;
constexpr int PictureHeight = 240;
} // namespace

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), version_(new QLabel(this))
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    // The fixed size matches the painted picture's constants, which the label's placement below
    // also uses.
    setFixedSize(PictureWidth, PictureHeight);
    version_->setObjectName(QStringLiteral("lbVersion"));
    version_->setText(VersionText());
    QFont font = version_->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    version_->setFont(font);
    QPalette pal = version_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    version_->setPalette(pal);
    version_->adjustSize();
    // adjustSize must run first so that width and height reflect the enlarged bold text. The label
    // then sits 16 px from the right edge and 12 px from the bottom.
    version_->move(PictureWidth - version_->width() - 16, PictureHeight - version_->height() - 12);
}

QString TAboutForm::VersionText()
{
    // Built from the two version macros; for example, 3 and 7 give "3.7".
    return QStringLiteral("%1.%2").arg(KORVAN_VERSION_MAJOR).arg(KORVAN_VERSION_MINOR);
}

void TAboutForm::RepaintNow()
{
    // repaint draws synchronously, and only while the form is visible.
    if (isVisible()) repaint();
}

void TAboutForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(0x1B, 0x3A, 0x6B));
    fill.setColorAt(1, QColor(0x0A, 0x16, 0x2C));
    painter.fillRect(rect(), fill);

    // A stylised bus: a line with module nodes on it.
    painter.setPen(QPen(QColor(0x6F, 0x9C, 0xD8), 2));
    const int busY = height() / 2 + 28;
    painter.drawLine(24, busY, width() - 24, busY);
    painter.setBrush(QColor(0xF0, 0xB4, 0x29));
    for (int i = 0; i < 6; ++i) {
        // The nodes are spread evenly from 48 to width-48. With the width 420 the integer steps
        // give x = 48, 112, 177, 242, 307, 372.
        const int x = 48 + i * (width() - 96) / 5;
        painter.drawLine(x, busY, x, busY - 14);
        painter.drawEllipse(QPoint(x, busY - 20), 6, 6);
    }

    QFont title = font();
    title.setBold(true);
    title.setPointSize(28);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 24, width(), 56), Qt::AlignCenter, QStringLiteral("Korvan"));

    QFont subtitle = font();
    subtitle.setPointSize(10);
    painter.setFont(subtitle);
    painter.setPen(QColor(0xC8, 0xD6, 0xEA));
    painter.drawText(QRect(0, 80, width(), 24), Qt::AlignCenter,
                     QStringLiteral("программа настройки охранных систем Brenmar"));

    painter.setPen(QColor(0x6F, 0x9C, 0xD8));
    painter.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel so that the border is drawn inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TAboutForm::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // As the splash screen it is not modal; close() ends both uses.
    accept();
}

} // namespace korvan
