#pragma once

#include <array>

#include <QTimer>

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

namespace korvan {

class TKVLabel;

// The tilt sensor: its thresholds and six lamps of the state byte it reports. A lamp lights
// when a state byte with its bit arrives and goes out when one without it arrives, or at the
// latest when its 4000 ms timer ends; a repeated bit does not prolong the lit time.
class TTiltOptions : public TKVFrame
{
    Q_OBJECT

public:
    static constexpr int LampCount = 6;
    static constexpr int LampPeriodMs = 4000;

    TTiltOptions(QWidget *owner, std::uint8_t deviceAddress);

    TKVLabel *Lamp(int index) const { return lamps_.at(static_cast<std::size_t>(index)); }
    QTimer *Timer(int index) const { return timers_.at(static_cast<std::size_t>(index)); }

    // The sensor cannot be asked: its lamps go out and their timers stop.
    void ModuleAvailability(std::uint8_t address, bool available) override;

private:
    void LampLoad(int index, std::uint8_t state);
    void TimerFired(int index);

    TPageHandlers handlers_;
    std::array<TKVLabel *, LampCount> lamps_{};
    std::array<QTimer *, LampCount> timers_{};
};

} // namespace korvan
