#pragma once

// Waits in tests stretched by the factor CTest sets for loaded machines and sanitizer builds
// (KORVAN_TIMEOUT_SCALE, 1 to 20, read as the bus link reads it for its own time-outs).

#include <QtGlobal>

namespace korvan::test {

inline int TimeoutScale()
{
    static const int scale = [] {
        bool ok = false;
        const int v = qEnvironmentVariableIntValue("KORVAN_TIMEOUT_SCALE", &ok);
        return ok && v >= 1 && v <= 20 ? v : 1;
    }();
    return scale;
}

// A duration in milliseconds, stretched by the scale.
inline int Scaled(int ms)
{
    return ms * TimeoutScale();
}

} // namespace korvan::test
