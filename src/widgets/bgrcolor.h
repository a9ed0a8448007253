#pragma once

#include <QColor>

namespace korvan {

// Colours are kept as blue-green-red integers (red in the low byte), as the settings store
// them.
inline QColor ColorFromBgr(int bgr)
{
    return QColor(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF);
}

inline int BgrFromColor(const QColor &color)
{
    return color.red() | color.green() << 8 | color.blue() << 16;
}

} // namespace korvan
