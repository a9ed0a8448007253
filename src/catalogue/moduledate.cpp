/*
 * Converts dates to and from the main unit's two date bytes and builds the set-time data; the year
 * offset is cut to four bits, so later years wrap.
 */
#include "moduledate.h"

namespace korvan {

std::uint8_t ModuleYearMonth(const QDate &date)
{
    // Example: March 2020 gives (17 × 16 + 2) & 0xFF = 18, which reads back as March 2004.
    return static_cast<std::uint8_t>(((date.year() - ModuleFirstYear) * 16 + date.month() - 1) &
                                     0xFF);
}

QDate ModuleDate(std::uint8_t day, std::uint8_t yearMonth)
{
    if (ModuleDateUnset(day, yearMonth)) return {};
    // QDate refuses a month or day that does not exist.
    return QDate(ModuleFirstYear + (yearMonth >> 4), (yearMonth & 0x0F) + 1, day + 1);
}

std::array<std::uint8_t, 4> ModuleClockBytes(const QDateTime &time)
{
    const QDate d = time.date();
    return {static_cast<std::uint8_t>(time.time().minute()),
            static_cast<std::uint8_t>(time.time().hour()), static_cast<std::uint8_t>(d.day() - 1),
            ModuleYearMonth(d)};
}

int ModuleYearReadBack(const QDate &date)
{
    return ModuleFirstYear + (ModuleYearMonth(date) >> 4);
}

} // namespace korvan
