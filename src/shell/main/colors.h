#pragma once

#include <QColor>

namespace korvan {

// Stored colours are integers in blue-green-red order (red in the low byte), or system colour
// codes (0xFF0000nn, negative as a signed integer) that follow the desktop's palette.
using TBgrColor = int;

constexpr TBgrColor BgrColor(int red, int green, int blue)
{
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

// System colour codes used by the program.
constexpr TBgrColor SysWindowColor = static_cast<int>(0xFF000005u);
constexpr TBgrColor SysButtonFaceColor = static_cast<int>(0xFF00000Fu);

bool IsSystemColor(TBgrColor color);
// The colour as Qt draws it; system codes map to the application palette.
QColor ToQColor(TBgrColor color);
TBgrColor FromQColor(const QColor &color);

// Hue, luminance and saturation on the 0..240 scale of the desktop's colour picker.
struct THls
{
    int Hue = 0;
    int Luminance = 0;
    int Saturation = 0;
};
constexpr int HlsMax = 240;

THls RgbToHls(TBgrColor color);
TBgrColor HlsToRgb(const THls &hls);

// The colour with its luminance shifted by the given amount (clamped to the scale), hue and
// saturation kept.
TBgrColor ShiftLuminance(TBgrColor color, int luminance);

} // namespace korvan
