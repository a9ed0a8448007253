/*
 * Shows the tilt sensor's page with six lamps driven by the state byte it reports. A Load handler
 * per lamp is registered before the builder runs, so each lamp's item passes the byte to LampLoad
 * with that lamp's index. After building, each lamp gets the three shared images and its own 4000
 * ms timer, started at once. LampLoad lights the lamp when its bit is set, and starts the timer
 * only if it is idle. It puts the lamp out and stops the timer when the bit is clear. TimerFired
 * and ModuleAvailability put lamps out and stop their timers.
 */
#include "tiltoptions.h"

#include "bound/controls/kvlabel.h"
#include "catalogue/pagetables.h"
#include "lampimages.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

struct TLampRow
{
    const char *Name;
    int Bit;
};

// The lamps with the bit of the state byte each shows, in page order.
constexpr std::array<TLampRow, TTiltOptions::LampCount> LampRows = {{
    {"LCrash", 4},
    {"LTilt", 5},
    {"LTiltX", 0},
    {"LTiltY", 1},
    {"LMovement", 2},
    {"LMovementX", 3},
}};

} // namespace

TTiltOptions::TTiltOptions(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    for (int i = 0; i < LampCount; ++i) {
        handlers_.Add<TLoadDataEvent>(
            std::string(LampRows[static_cast<std::size_t>(i)].Name) + "Load",
            [this, i](QObject *, std::uint8_t src, int) { LampLoad(i, src); });
    }
    TPageBuilder builder(*this, handlers_);
    builder.Build(TiltOptionsTable());

    // Lamps: 0 a dark lamp, 1 a dim one, 2 a lit one.
    const QList<QPixmap> images =
        LampImages({QColor(0x80, 0x80, 0x80), QColor(0xC0, 0xA0, 0x40), QColor(0xE0, 0x30, 0x20)});
    for (int i = 0; i < LampCount; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        lamps_[n] = qobject_cast<TKVLabel *>(builder.Component(LampRows[n].Name));
        lamps_[n]->SetImages(images, 2);
        auto *timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("Timer%1").arg(i + 1));
        timer->setInterval(LampPeriodMs);
        connect(timer, &QTimer::timeout, this, [this, i] { TimerFired(i); });
        timer->start();
        timers_[n] = timer;
    }
}

void TTiltOptions::LampLoad(int index, std::uint8_t state)
{
    const std::size_t n = static_cast<std::size_t>(index);
    // For example, a state of 0x21 sets bits 0 and 5, which light LTiltX and LTilt and put the
    // others out.
    if ((state >> LampRows[n].Bit & 1) != 0) {
        // A timer already running keeps its period: a repeated bit does not prolong the lamp.
        if (!timers_[n]->isActive()) timers_[n]->start();
        lamps_[n]->SetActive(true);
    } else {
        lamps_[n]->SetActive(false);
        // A lamp put out by the state also stops its timer, so the next set bit starts a full
        // period.
        timers_[n]->stop();
    }
}

void TTiltOptions::ModuleAvailability(std::uint8_t address, bool available)
{
    if (available || address != DeviceAddress()) return;
    for (std::size_t n = 0; n < lamps_.size(); ++n) {
        lamps_[n]->SetActive(false);
        timers_[n]->stop();
    }
}

void TTiltOptions::TimerFired(int index)
{
    const std::size_t n = static_cast<std::size_t>(index);
    // The timer stops itself after firing, so it acts as a one-shot until LampLoad starts it
    // again.
    if (lamps_[n]->Active()) lamps_[n]->SetActive(false);
    timers_[n]->stop();
}

} // namespace korvan
