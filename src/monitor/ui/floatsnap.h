#pragma once

#include <QPoint>
#include <QRect>

namespace korvan {

// Where a floating tool window moved to proposed should go: each of its edges that comes
// within tolerance of the matching edge of the main window's frame (left, top, right, bottom)
// is aligned with it; the size never changes.
QPoint SnapFloatingPosition(const QRect &proposed, const QRect &mainFrame, int tolerance = 15);

} // namespace korvan
