/*
 * Formats the TS module's slider texts and the radio read-outs computed from register fields. Each
 * read-out first checks every field with In against its range or its table's size and returns "?"
 * on any miss, which also covers the -1 of an unset field. Otherwise it evaluates the formula on
 * the 26000 kHz crystal and formats the result through Fixed.
 */
#include "tstexts.h"

#include <array>
#include <cmath>

#include <QLocale>

#include "rstarttexts.h"

namespace korvan::tstexts {

namespace {

// The transceiver's crystal, kHz, and the divider of its wake-on-radio oscillator.
constexpr double CrystalKHz = 26000.0;
constexpr double WorDivider = 750.0;

// Receive time-out factors by RX_TIME (row, 0..6) and WOR_RES (column).
constexpr std::array<std::array<double, 4>, 7> RxTimeoutFactors = {{
    {3.6058, 18.0288, 32.4519, 46.875},
    {1.8029, 9.0144, 16.226, 23.4375},
    {0.9014, 4.5072, 8.113, 11.7188},
    {0.4507, 2.2536, 4.0565, 5.8594},
    {0.2254, 1.1268, 2.0282, 2.9297},
    {0.1127, 0.5634, 1.0141, 1.4648},
    {0.0563, 0.2817, 0.5071, 0.7324},
}};

// Event 1 in oscillator periods by EVENT1, without and with WOR_AUTOSYNC.
constexpr std::array<std::array<int, 8>, 2> Event1Periods = {{
    {4, 6, 8, 12, 16, 24, 32, 48},
    {16, 24, 32, 48, 64, 96, 128, 192},
}};

bool In(int value, int count)
{
    return value >= 0 && value < count;
}

// printf's "%W.Pf" with the locale's decimal separator and no group separators.
QString Fixed(double value, int width, int precision)
{
    return FixedText(value, width, precision);
}

QString Unknown()
{
    return QStringLiteral("?");
}

} // namespace

// Integer arithmetic truncates: position 39 is 1950 ms, shown as "1 сек".
QString SecondsText(int position)
{
    return QString::fromUtf16(u"%1 сек").arg(position * 50 / 1000);
}

QString HexText(int position)
{
    return QStringLiteral("0x") +
           QString::number(position, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString TwoDigitsText(int position)
{
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

QString BandwidthText(int exponent, int mantissa)
{
    if (!In(exponent, 4) || !In(mantissa, 4)) return Unknown();
    // The crystal is divided by 2^exponent * (mantissa + 4) * 8, so exponent 0, mantissa 0 gives
    // 26000/32 = 812.50 kHz.
    const double khz = CrystalKHz / (std::ldexp(1.0, exponent) * (mantissa + 4) * 8);
    return QStringLiteral("= ") + Fixed(khz, 6, 2) + QStringLiteral(" kHz");
}

QString DataRateText(int exponent, int mantissa)
{
    if (!In(exponent, 16) || !In(mantissa, 256)) return Unknown();
    // Exponent 10, mantissa 0 gives 2^10 * 256 / 2^28 = 2^-10, times 26000 = 25.39 kbps.
    const double kbps =
        std::ldexp(1.0, exponent) * (mantissa + 256) / std::ldexp(1.0, 28) * CrystalKHz;
    return QStringLiteral("= ") + Fixed(kbps, 8, 2) + QStringLiteral(" kbps");
}

QString SpacingText(int exponent, int mantissa)
{
    if (!In(exponent, 4) || !In(mantissa, 256)) return Unknown();
    const double khz =
        CrystalKHz / std::ldexp(1.0, 18) * (mantissa + 256) * std::ldexp(1.0, exponent);
    return QStringLiteral("= ") + Fixed(khz, 8, 2) + QStringLiteral(" kHz");
}

QString RxTimeoutText(int rxTime, int worRes)
{
    // The table has seven rows, so an RX_TIME of 7 or more gives "?". rxTime 0 with worRes 0 gives
    // "3.61".
    if (!In(rxTime, static_cast<int>(RxTimeoutFactors.size())) || !In(worRes, 4)) return Unknown();
    return Fixed(
        RxTimeoutFactors[static_cast<std::size_t>(rxTime)][static_cast<std::size_t>(worRes)], 4, 2);
}

QString Event0Text(int event0, int event0Low, int worRes)
{
    if (!In(event0, 256) || !In(event0Low, 256) || !In(worRes, 4)) return Unknown();
    // event0 is the high byte of a 16-bit period count, and each worRes step multiplies the result
    // by 32. For example, 135 and 107 give 34667 periods, and 34667 * 750 / 26e6 is about 1.0000
    // s.
    const double seconds =
        WorDivider / 26000000.0 * (event0 * 256 + event0Low) * std::ldexp(1.0, 5 * worRes);
    return Fixed(seconds, 10, 4) + QLatin1Char('c');
}

QString Event1Text(int event1, int autoSync)
{
    if (!In(event1, 8) || !In(autoSync, 2)) return Unknown();
    // The table counts oscillator periods of 750/26000 ms each. event1 0 without autosync is 4
    // periods, 0.1154 ms; event1 7 with autosync is 192 periods, 5.5385 ms.
    const double ms =
        Event1Periods[static_cast<std::size_t>(autoSync)][static_cast<std::size_t>(event1)] *
        WorDivider / CrystalKHz;
    return QStringLiteral("Event1=") + Fixed(ms, 10, 4) + QStringLiteral(" ms");
}

} // namespace korvan::tstexts
