#pragma once

#include <cstdint>

#include "buslink/lanmsg.h"

namespace korvan {

// The state decoding depends on besides the record itself.
struct TDecodeState
{
    // First data byte of the most recent broadcast mode report (command 7) before the record.
    std::uint8_t LastMode = 0;
    // Set by a mode report that ends the car-service mode; the next diagnostics record
    // then shows the counts of remotes and tags, and clears it.
    bool ServiceExit = false;

    // Takes LastMode from a broadcast mode report; other messages change nothing.
    void Follow(const TLanMsg &msg);
    // Moves the state past one record in arrival order exactly as decoding it would, without
    // building its text: a mode report sets ServiceExit from the mode before it and becomes
    // LastMode; the diagnostics that read ServiceExit clear it. Program records (source 0)
    // change nothing.
    void Advance(const TLanMsg &msg);
};

} // namespace korvan
