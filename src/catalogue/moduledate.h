#pragma once

#include <array>
#include <cstdint>

#include <QDate>
#include <QDateTime>

namespace korvan {

// The main unit's dates and clock keep the year in four bits counted from 2003, so only the
// years 2003..2018 come back as they were sent. A date takes two bytes: the day of the month
// - 1, then (year - 2003) × 16 + (month - 1). Both bytes 0 mean that no date is set.
constexpr int ModuleFirstYear = 2003;
constexpr int ModuleLastYear = 2018;

constexpr bool ModuleYearFits(int year)
{
    return year >= ModuleFirstYear && year <= ModuleLastYear;
}

// The year-and-month byte of a date (the year offset cut to its four bits).
std::uint8_t ModuleYearMonth(const QDate &date);

// The date of a byte pair; an invalid date when no date is set or the bytes name none.
QDate ModuleDate(std::uint8_t day, std::uint8_t yearMonth);
inline bool ModuleDateUnset(std::uint8_t day, std::uint8_t yearMonth)
{
    return day == 0 && yearMonth == 0;
}

// The data of the set-time command: minute, hour, day - 1 and the year-and-month byte.
std::array<std::uint8_t, 4> ModuleClockBytes(const QDateTime &time);

// The year the module gives back for a year it was sent.
int ModuleYearReadBack(const QDate &date);

} // namespace korvan
