/*
 * Shows a small always-on-top tool window with a text line above a progress bar, for owner code to
 * drive through the setters and then place with ShowCentred. The bar starts at 0 of 100, and its
 * value is always held inside the bar's range.
 */
#include "waitwindow.h"

#include <algorithm>

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace korvan {

TWaitWindow::TWaitWindow(QWidget *owner)
    : QWidget(owner,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      owner_(owner), text_(new QLabel(this)), bar_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("WaitWindow"));
    setWindowTitle(QString::fromUtf16(u"Подождите, пожалуйста..."));
    auto *layout = new QVBoxLayout(this);
    text_->setMinimumWidth(320);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    layout->addWidget(text_);
    layout->addWidget(bar_);
}

void TWaitWindow::SetText(const QString &text)
{
    text_->setText(text);
}

QString TWaitWindow::Text() const
{
    return text_->text();
}

void TWaitWindow::SetMaximum(int maximum)
{
    // A negative maximum becomes 0, so the bar's range never runs below its minimum of 0.
    bar_->setMaximum(maximum > 0 ? maximum : 0);
}

void TWaitWindow::SetPosition(int position)
{
    // The position is kept in range, e.g. with a maximum of 50, SetPosition(70) shows 50 and
    // SetPosition(-3) shows 0.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

int TWaitWindow::Maximum() const
{
    return bar_->maximum();
}

int TWaitWindow::Position() const
{
    return bar_->value();
}

void TWaitWindow::ResetBar()
{
    bar_->setValue(0);
}

void TWaitWindow::ShowCentred()
{
    // The size must be final before centring, since rect() gives the size used for the offset.
    adjustSize();
    if (owner_) {
        const QRect frame = owner_->frameGeometry();
        // Without an owner the window keeps whatever place it has.
        move(frame.center() - rect().center());
    }
    show();
    raise();
}

} // namespace korvan
