#pragma once

#include <cstdint>

#include <QString>

namespace korvan {

// The two-range duration byte of the main unit's time settings. A slider shows it as a
// position 0..210: positions 0..100 are steps of 0.05 s (0 to 5 s), positions 101..210 steps
// of 0.5 s (5.5 s to 60 s). Codes 0..127 stand for the position itself, codes 128..255 for
// code - 27, so encoding never produces 101..127.
constexpr int TimeCodeMaxPosition = 210;

constexpr int TimeCodeToPosition(std::uint8_t code)
{
    return code < 128 ? code : code - 27;
}

// Positions outside 0..210 are clamped first.
constexpr std::uint8_t PositionToTimeCode(int position)
{
    if (position < 0) position = 0;
    if (position > TimeCodeMaxPosition) position = TimeCodeMaxPosition;
    return static_cast<std::uint8_t>(position <= 100 ? position : position + 27);
}

constexpr double TimeCodeSeconds(int position)
{
    return position <= 100 ? position * 0.05 : (position - 100) * 0.5 + 5.0;
}

// The same as conversions of a slider's value (a code outside 0..255 counts as its low byte).
int TimeCodePosition(int code);
int TimeCodeOfPosition(int position);

// "%4.2f c" with the locale's decimal separator.
QString TimeCodeText(int position);

// printf-style fixed-point text with the locale's decimal separator in place of the point.
QString LocalFixed(const char *format, double value);

} // namespace korvan
