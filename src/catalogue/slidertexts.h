#pragma once

#include <QString>
#include <QStringList>

namespace korvan {

// Texts that sliders show in their value label, one per position (position 0 first).
const QStringList &PulseTimes();
const QStringList &EngineRunTimes();
const QStringList &SelfArmIntervals();
const QStringList &RearmIntervals();
const QStringList &CutOffDelays();
const QStringList &TurboTimes();
const QStringList &DayWords();

// The entry of the list at that position, or "?" when the list has none there.
QString SliderText(const QStringList &list, int position);

// The value label texts of the sliders that show an entry of those lists.
QString PulseTimeText(int position);
QString SelfArmIntervalText(int position);
QString RearmIntervalText(int position);
QString CutOffDelayText(int position);

// The siren melody number: "#" followed by position + 1.
QString MelodyText(int position);

// A sensor sensitivity: "выкл" at 0, "макимум" at 15, otherwise position + 1.
QString SensitivityText(int position);

} // namespace korvan
