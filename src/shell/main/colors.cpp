/*
 * Converts stored blue-green-red colour integers to and from Qt colours, and to and from hue,
 * luminance and saturation on the 0..240 scale. All arithmetic is integer, with rounding at each
 * division. System colour codes are resolved through the application palette at the moment of the
 * call. ShiftLuminance chains RgbToHls and HlsToRgb to lighten or darken a colour while keeping
 * its hue and saturation.
 */
#include "colors.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPalette>

namespace korvan {

namespace {

constexpr int RgbMax = 255;
// Hue of a grey: none.
constexpr int UndefinedHue = HlsMax * 2 / 3;

int Red(TBgrColor c)
{
    return c & 0xFF;
}
int Green(TBgrColor c)
{
    return c >> 8 & 0xFF;
}
int Blue(TBgrColor c)
{
    return c >> 16 & 0xFF;
}

// Computes one channel of the HLS-to-RGB step as a piecewise linear ramp between n1 and n2 around
// the hue circle, with the hue wrapped once into 0..HlsMax. The + HlsMax / 12 terms round the
// division by 40 to the nearest value.
int HueToRgb(int n1, int n2, int hue)
{
    if (hue < 0) hue += HlsMax;
    if (hue > HlsMax) hue -= HlsMax;
    if (hue < HlsMax / 6) return n1 + ((n2 - n1) * hue + HlsMax / 12) / (HlsMax / 6);
    if (hue < HlsMax / 2) return n2;
    if (hue < HlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
    return n1;
}

int ToChannel(int value)
{
    // Scales 0..240 to 0..255 with rounding. For example, 120 gives (120*255+120)/240 = 128.
    return std::clamp((value * RgbMax + HlsMax / 2) / HlsMax, 0, RgbMax);
}

} // namespace

bool IsSystemColor(TBgrColor color)
{
    // A top byte of all ones marks a system code. Colours built by BgrColor always have a zero top
    // byte, because it masks each channel to 8 bits.
    return (static_cast<unsigned>(color) & 0xFF000000u) == 0xFF000000u;
}

QColor ToQColor(TBgrColor color)
{
    if (IsSystemColor(color)) {
        const QPalette palette = QGuiApplication::palette();
        // The low byte selects a palette role. Codes not listed here, including
        // SysButtonFaceColor's 0x0F, fall back to the button colour.
        switch (color & 0xFF) {
        case 5:
            return palette.color(QPalette::Base);
        case 8:
            return palette.color(QPalette::Text);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 18:
            return palette.color(QPalette::ButtonText);
        default:
            return palette.color(QPalette::Button);
        }
    }
    return QColor(Red(color), Green(color), Blue(color));
}

TBgrColor FromQColor(const QColor &color)
{
    // toRgb first converts colours held in other specs; the alpha channel is dropped.
    const QColor rgb = color.toRgb();
    return BgrColor(rgb.red(), rgb.green(), rgb.blue());
}

THls RgbToHls(TBgrColor color)
{
    const int r = Red(color);
    const int g = Green(color);
    const int b = Blue(color);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});
    THls hls;
    // Takes the mean of the largest and smallest channel, scaled to 240 and rounded. For example,
    // white gives (510*240+255)/510 = 240.
    hls.Luminance = ((cMax + cMin) * HlsMax + RgbMax) / (2 * RgbMax);
    if (cMax == cMin) {
        hls.Saturation = 0;
        hls.Hue = UndefinedHue;
        return hls;
    }
    const int sum = cMax + cMin;
    const int span = cMax - cMin;
    // For darker colours, saturation divides the span by the sum; for lighter ones it divides by
    // the sum's distance from 510. Either way full chroma reaches 240: pure red has L = 120 and S
    // = (255*240+127)/255 = 240.
    if (hls.Luminance <= HlsMax / 2)
        hls.Saturation = (span * HlsMax + sum / 2) / sum;
    else
        hls.Saturation = (span * HlsMax + (2 * RgbMax - sum) / 2) / (2 * RgbMax - sum);
    // Each delta is how far a channel lies below the maximum, as a fraction of the span measured
    // in sixths of the circle (40 units each).
    const int rDelta = ((cMax - r) * (HlsMax / 6) + span / 2) / span;
    const int gDelta = ((cMax - g) * (HlsMax / 6) + span / 2) / span;
    const int bDelta = ((cMax - b) * (HlsMax / 6) + span / 2) / span;
    int hue;
    // The hue is centred at 0 when red is the maximum, 80 for green and 160 for blue. For example,
    // pure green gives 80 + 40 - 40 = 80.
    if (r == cMax)
        hue = bDelta - gDelta;
    else if (g == cMax)
        hue = HlsMax / 3 + rDelta - bDelta;
    else
        hue = 2 * HlsMax / 3 + gDelta - rDelta;
    if (hue < 0) hue += HlsMax;
    if (hue > HlsMax) hue -= HlsMax;
    hls.Hue = hue;
    return hls;
}

TBgrColor HlsToRgb(const THls &hls)
{
    // Luminance and saturation are clamped to the scale before use.
    const int l = std::clamp(hls.Luminance, 0, HlsMax);
    const int s = std::clamp(hls.Saturation, 0, HlsMax);
    // With zero saturation the colour is a grey, whatever the hue.
    if (s == 0) {
        const int v = ToChannel(l);
        return BgrColor(v, v, v);
    }
    int magic2;
    // magic1 and magic2 are the low and high channel levels on the 0..240 scale. Sampling HueToRgb
    // at hues a third of the circle apart gives red, green and blue.
    if (l <= HlsMax / 2)
        magic2 = (l * (HlsMax + s) + HlsMax / 2) / HlsMax;
    else
        magic2 = l + s - (l * s + HlsMax / 2) / HlsMax;
    const int magic1 = 2 * l - magic2;
    return BgrColor(ToChannel(HueToRgb(magic1, magic2, hls.Hue + HlsMax / 3)),
                    ToChannel(HueToRgb(magic1, magic2, hls.Hue)),
                    ToChannel(HueToRgb(magic1, magic2, hls.Hue - HlsMax / 3)));
}

TBgrColor ShiftLuminance(TBgrColor color, int luminance)
{
    THls hls = RgbToHls(color);
    hls.Luminance = std::clamp(hls.Luminance + luminance, 0, HlsMax);
    return HlsToRgb(hls);
}

} // namespace korvan
