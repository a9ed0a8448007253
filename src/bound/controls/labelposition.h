#pragma once

namespace korvan {

// Where a caption or an attached label sits relative to its control.
enum TLabelPosition {
    lpAbove,
    lpBelow,
    lpLeft,
    lpRight,
};

// Vertical placement of a label beside its control.
enum TTextLayout {
    tlTop,
    tlCenter,
    tlBottom,
};

} // namespace korvan
