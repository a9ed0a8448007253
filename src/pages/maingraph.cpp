/*
 * Plots the main unit's tachometer stream. TGraphBox keeps an off-screen pixmap and copies only
 * the damaged part of it when painted. On a resize it builds a new pixmap in the window colour,
 * keeps the old picture at its top-left and emits Resized. Showing TMainGraph calls Start, which
 * installs its message hook, resets the scale to 16:1 and sends the start command with mode_.
 * Hiding or destroying it calls Stop, which sends a zero byte and restores the hook it saved. Each
 * stream message goes through Hook to Plot, which draws one column, moves the cursor and wraps at
 * the right edge.
 */
#include "maingraph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "buslink/lanmsg.h"

namespace korvan {

namespace {

// Used for the start and stop commands and for matching the incoming data frames.
constexpr std::uint8_t CmdTacho = 4;
// Width of one plotted column and of the cursor.
constexpr int ColumnWidth = 2;

} // namespace

TGraphBox::TGraphBox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pb"));
    // Every pixel is copied from the canvas, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(400, 258);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TGraphBox::paintEvent(QPaintEvent *event)
{
    ++repaints_;
    lastPainted_ = event->rect();
    QPainter painter(this);
    painter.drawPixmap(event->rect(), canvas_, event->rect());
}

void TGraphBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QPixmap canvas(size());
    canvas.fill(palette().color(QPalette::Window));
    // Growing leaves a window-coloured margin at the right and bottom; shrinking crops the picture
    // there.
    if (!canvas_.isNull()) {
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, canvas_);
    }
    canvas_ = canvas;
    emit Resized();
}

TMainGraph::TMainGraph(TAdapter &adapter, std::uint8_t mode, QWidget *parent)
    : QDialog(parent), adapter_(adapter), mode_(mode), box_(new TGraphBox(this)),
      status_(new QLabel(this)), scale16_(nullptr)
{
    setObjectName(QStringLiteral("MainGraph"));
    setWindowTitle(QString::fromUtf16(u"Данные тахометра"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box_, 1);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    const std::pair<const char16_t *, int> scales[] = {
        {u"1:1", Scale1}, {u"8:1", Scale8}, {u"16:1", Scale16}};
    for (const auto &[caption, scale] : scales) {
        auto *button = new QRadioButton(QString::fromUtf16(caption), this);
        // The scale is copied for the lambda capture.
        const int s = scale;
        connect(button, &QRadioButton::clicked, this, [this, s] { SetScale(s); });
        row->addWidget(button);
        // Scale16 is in the list, so scale16_ is set before it is checked.
        if (scale == Scale16) scale16_ = button;
    }
    scale16_->setChecked(true);
    auto *find = new QPushButton(QString::fromUtf16(u"Найти сигнал"), this);
    find->setObjectName(QStringLiteral("FindSignal"));
    connect(find, &QPushButton::clicked, this, &TMainGraph::FindSignal);
    row->addWidget(find);
    status_->setObjectName(QStringLiteral("GraphStatus"));
    row->addWidget(status_, 1);

    connect(box_, &TGraphBox::Resized, this, [this] {
        Recompute();
        // A cursor past the new width restarts at the left edge.
        if (x_ >= box_->width()) x_ = 0;
    });
    OnReport = [this](const QString &text) {
        QMessageBox::warning(parentWidget(), windowTitle(), text);
    };
    Recompute();
}

TMainGraph::~TMainGraph()
{
    // Stop restores the replaced hook and stops the stream; it does nothing when not running.
    Stop();
}

QString TMainGraph::StatusText() const
{
    return status_->text();
}

void TMainGraph::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Start();
}

void TMainGraph::hideEvent(QHideEvent *event)
{
    Stop();
    QDialog::hideEvent(event);
}

void TMainGraph::Start()
{
    // A second Start would save this dialog's own hook as the one to restore.
    if (running_) return;
    running_ = true;
    saved_ = adapter_.MessageHook();
    adapter_.SetMessageHook([this](TAdapter &adapter, const TLanMsg &msg, bool &handled) {
        Hook(adapter, msg, handled);
    });
    scale16_->setChecked(true);
    SetScale(Scale16);
    // Without a link nothing would ever arrive: say so instead of waiting.
    startSent_ = false;
    // Offline, no start is sent and startSent_ stays false, so Stop sends no stop either.
    if (adapter_.IsOffline()) {
        status_->setText(QString::fromUtf16(u"нет связи"));
        return;
    }
    adapter_.Send(AddrPC, AddrMain, CmdTacho, 1, &mode_, false, false);
    startSent_ = true;
    // The status depends on whether the start frame was acknowledged.
    status_->setText(adapter_.LastFrameAcknowledged() ? QString()
                                                      : QString::fromUtf16(u"нет связи"));
}

void TMainGraph::Stop()
{
    if (!running_) return;
    running_ = false;
    if (startSent_) {
        startSent_ = false;
        const std::uint8_t off = 0;
        adapter_.Send(AddrPC, AddrMain, CmdTacho, 1, &off, false, false);
        // The main unit would go on streaming: the user must know.
        if (!adapter_.LastFrameAcknowledged() && OnReport)
            OnReport(QString::fromUtf16(u"Не удалось передать главному модулю команду "
                                        u"остановки: он может продолжать передавать данные "
                                        u"тахометра."));
    }
    // The saved hook is put back even when it was empty.
    adapter_.SetMessageHook(saved_);
    saved_ = nullptr;
}

void TMainGraph::Hook(TAdapter &adapter, const TLanMsg &msg, bool &handled)
{
    // Only main-to-PC tachometer frames are taken. The value is low byte first, so 0x34, 0x02
    // gives 52 + 512 = 564.
    if (msg.Src == AddrMain && msg.Dst == AddrPC && msg.Cmd == CmdTacho) {
        handled = true;
        Plot(msg.Data[0] + 256 * msg.Data[1]);
        return;
    }
    // Every other message reaches the replaced hook, if there was one.
    if (saved_) saved_(adapter, msg, handled);
}

void TMainGraph::SetScale(int scale)
{
    scale_ = scale;
    Recompute();
}

void TMainGraph::FindSignal()
{
    // Full scale becomes twice the last value, which puts that value at mid-height; for example, a
    // last value of 300 gives scale 600. A last value of 0 leaves the scale alone.
    if (last_ != 0) SetScale(2 * last_);
}

void TMainGraph::Recompute()
{
    // Pixels per unit, e.g. a box 258 high at scale 512 gives 256 / 512 = 0.5. The y coordinate
    // grows downward, so larger values plot lower.
    factor_ = (box_->height() - 2) / static_cast<double>(scale_);
}

void TMainGraph::Plot(int value)
{
    const int width = box_->width();
    const int height = box_->height();
    // Wraps first when the new column and the cursor beside it would not both fit.
    if (x_ + ColumnWidth >= width) x_ = 0;
    {
        QPainter painter(&box_->Canvas());
        // Clears the column, draws the value's dot, then draws the cursor in the next column.
        painter.fillRect(x_, 0, ColumnWidth, height, palette().color(QPalette::Window));
        const int y = static_cast<int>(std::lround(value * factor_));
        painter.fillRect(x_, y, ColumnWidth, ColumnWidth, QColor::fromRgb(PlotColor));
        painter.fillRect(x_ + ColumnWidth, 0, ColumnWidth, height, QColor::fromRgb(CursorColor));
    }
    // Only the new column and the cursor are repainted.
    box_->update(QRect(x_, 0, 2 * ColumnWidth, height));
    x_ += ColumnWidth;
    // Also wraps after moving on, so Column() never reaches the width.
    if (x_ >= width) x_ = 0;
    last_ = value;
    ++plotted_;
}

} // namespace korvan
