/*
 * Snaps a floating window's position to the main window's frame, each axis on its own.
 */
#include "floatsnap.h"

#include <cstdlib>

namespace korvan {

namespace {

// The new start of a span [start, start + length) snapped to [frameStart, frameEnd).
int Snap(int start, int length, int frameStart, int frameEnd, int tolerance)
{
    // The start edge is tried first, so a span within tolerance of both edges aligns to the start.
    // With tolerance 15, start 10 and frameStart 0 gives 0; start 500, length 300 and frameEnd 810
    // gives 510.
    if (std::abs(start - frameStart) <= tolerance) return frameStart;
    if (std::abs(start + length - frameEnd) <= tolerance) return frameEnd - length;
    return start;
}

} // namespace

QPoint SnapFloatingPosition(const QRect &proposed, const QRect &mainFrame, int tolerance)
{
    if (!mainFrame.isValid() || !proposed.isValid()) return proposed.topLeft();
    const int x = Snap(proposed.x(), proposed.width(), mainFrame.x(),
                       mainFrame.x() + mainFrame.width(), tolerance);
    const int y = Snap(proposed.y(), proposed.height(), mainFrame.y(),
                       mainFrame.y() + mainFrame.height(), tolerance);
    return {x, y};
}

} // namespace korvan
