#pragma once

#include <QString>

namespace korvan {

// The texts of the remote-start page's sliders: engine run, daily timer, turbo times, the
// tachometer period and the engine speeds it gives, voltages and times. Numbers use the
// decimal separator of the current locale.

// printf's "%W.Pf" (a negative width: "%-W.Pf", padded on the right) with the locale's decimal
// separator.
QString FixedText(double value, int width, int precision);

// "день", "дня" or "дней" after a number of days.
QString DayWord(int days);

// The engine run time of a remote start, from the slider list.
QString EngineRunTimeText(int position);
// Validity of the daily timers: "%d %s" with the number of days and its word.
QString DailyTimerText(int position);
// Cooling time of the turbo timer, from the slider list.
QString TurboTimeText(int position);
// The signal level of the tachometer input: position / 25 volts.
QString TachoLevelText(int position);
// The speedometer's pulse period: position × 0.08 ms.
QString SpeedPeriodText(int position);
// Tolerance of the charge lamp's flicker: position × 0.1 s.
QString ChargeToleranceText(int position);

// Length of one period step of the tachometer in ms: 0.08, or 0.16 when only every second
// pulse edge is counted.
double TachoUnitMs(bool doublePulse);
// The tachometer period field of bytes 224/225: the 15 low bits of the big-endian pair; bit 15
// is the double-pulse flag.
int TachoPeriodOf(int value);
constexpr int DoublePulseBit = 0x8000;

// The tachometer period T as its page labels it: "%-6.2f мс [%5.0f об/мин]" with T × unit ms
// and the engine speed 30000 / (T × unit) per minute; "%-5.2f" of 0 when T is 0.
QString TachoPeriodText(int period, bool doublePulse);
// An engine speed threshold: the coefficient position / 16, with T = 0 alone ("%3.2f"),
// otherwise "T x %-3.2f=%5.0f об/мин" with the coefficient and coefficient × 30000 / (T × unit).
QString EngineSpeedText(int position, int period, bool doublePulse);
// The coefficient alone: what the threshold shows whatever the period.
QString SpeedCoefficientText(int position);

} // namespace korvan
