/*
 * A fixed-size, non-modal, stay-on-top window showing a text line and a bar. SetText keeps the
 * full text and shows it shortened to the label's fixed width. SetProgress clamps the bar's
 * values. ShowCentered and RepaintNow paint synchronously, so the window updates even while its
 * caller blocks the event loop.
 */
#include "progress.h"

#include <algorithm>

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace korvan {

TProgress::TProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      text_(new QLabel(this)), bar_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Подождите, пожалуйста..."));
    setModal(false);
    text_->setObjectName(QStringLiteral("lbText"));
    // This fixed width is the space the text is shortened to fit; the window's fixed size, taken
    // from the layout's hint, depends on it as well.
    text_->setFixedWidth(360);
    text_->setTextFormat(Qt::PlainText);
    bar_->setObjectName(QStringLiteral("pbProgress"));
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    setFixedSize(sizeHint());
}

void TProgress::SetText(const QString &text)
{
    // The window keeps its size; a long item name is shortened in the middle.
    fullText_ = text;
    // Text returns fullText_, so callers see the whole string even when the label shows it
    // shortened.
    text_->setText(text_->fontMetrics().elidedText(text, Qt::ElideMiddle, text_->width()));
}

QString TProgress::Text() const
{
    return fullText_;
}

// A negative maximum becomes 0, and the position is clamped into range. For example, (10, 15)
// gives a range of 0..10 at 10. A range of 0..0 makes QProgressBar show a busy indicator.
void TProgress::SetProgress(int maximum, int position)
{
    maximum = std::max(maximum, 0);
    bar_->setRange(0, maximum);
    bar_->setValue(std::clamp(position, 0, maximum));
}

int TProgress::Maximum() const
{
    return bar_->maximum();
}

int TProgress::Position() const
{
    return bar_->value();
}

void TProgress::Reset()
{
    bar_->setValue(0);
}

// The window is centred on the parent's top-level window when that is visible, and otherwise on
// the primary screen's available area. If neither gives a valid area, the window stays where it
// is.
void TProgress::ShowCentered()
{
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (host && host->isVisible())
        area = host->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid()) {
        QRect frame = geometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    show();
    raise();
    RepaintNow();
}

void TProgress::RepaintNow()
{
    // repaint paints immediately, where update would wait for the event loop.
    if (isVisible()) repaint();
}

} // namespace korvan
