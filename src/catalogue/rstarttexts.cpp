/*
 * Formats the remote-start sliders' values as labels. Numbers go through FixedText, which pads a
 * locale-formatted number like printf, and the tachometer and engine-speed texts convert a period
 * count into milliseconds and revolutions per minute.
 */
#include "rstarttexts.h"

#include <QLocale>

#include "slidertexts.h"

namespace korvan {

QString FixedText(double value, int width, int precision)
{
    QLocale locale;
    // Without group separators a speed such as 3750 prints as one block of digits.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString number = locale.toString(value, 'f', precision);
    // Width -6 with "8.00" leaves 2 spaces, added on the right; a longer number is never cut.
    const int pad = std::abs(width) - static_cast<int>(number.size());
    if (pad <= 0) return number;
    const QString spaces(pad, QLatin1Char(' '));
    return width < 0 ? number + spaces : spaces + number;
}

QString DayWord(int days)
{
    const int tens = days / 10 % 10;
    const int units = days % 10;
    // 11..14 take "дней" because of their tens, 21 takes "день", 23 "дня" and 25 "дней".
    if (tens == 1 || units == 0 || units > 4) return QString::fromUtf16(u"дней");
    if (units == 1) return QString::fromUtf16(u"день");
    return QString::fromUtf16(u"дня");
}

QString EngineRunTimeText(int position)
{
    return SliderText(EngineRunTimes(), position);
}

QString DailyTimerText(int position)
{
    return QStringLiteral("%1 %2").arg(position).arg(DayWord(position));
}

QString TurboTimeText(int position)
{
    return SliderText(TurboTimes(), position);
}

QString TachoLevelText(int position)
{
    return FixedText(position / 25.0, -3, 2) + QString::fromUtf16(u" В");
}

QString SpeedPeriodText(int position)
{
    return FixedText(position * 0.08, -6, 2) + QString::fromUtf16(u" мс");
}

QString ChargeToleranceText(int position)
{
    return FixedText(position * 0.1, -4, 1) + QString::fromUtf16(u" с");
}

double TachoUnitMs(bool doublePulse)
{
    return doublePulse ? 0.16 : 0.08;
}

int TachoPeriodOf(int value)
{
    return value & 0x7FFF;
}

QString TachoPeriodText(int period, bool doublePulse)
{
    // A zero period would divide by zero below, so it shows only zero.
    if (period == 0) return FixedText(0, -5, 2);
    const double ms = period * TachoUnitMs(doublePulse);
    // Period 100 counted on single edges is 8 ms, so 30000 / 8 = 3750 per minute.
    return FixedText(ms, -6, 2) + QString::fromUtf16(u" мс [") + FixedText(30000 / ms, 5, 0) +
           QString::fromUtf16(u" об/мин]");
}

QString EngineSpeedText(int position, int period, bool doublePulse)
{
    const double coefficient = position / 16.0;
    if (period == 0) return FixedText(coefficient, 3, 2);
    const double ms = period * TachoUnitMs(doublePulse);
    // Position 32 gives coefficient 2; with period 100 on single edges, 2 × 30000 / 8 = 7500 per
    // minute.
    return QStringLiteral("T x ") + FixedText(coefficient, -3, 2) + QLatin1Char('=') +
           FixedText(coefficient * 30000 / ms, 5, 0) + QString::fromUtf16(u" об/мин");
}

QString SpeedCoefficientText(int position)
{
    return EngineSpeedText(position, 0, false);
}

} // namespace korvan
