#pragma once

#include <span>
#include <vector>

#include "monitor/filterdata.h"

namespace korvan {

// One filter switch of the log window. Switched on, it puts its filters on the logger;
// switched off, it passes the same filters again so that the logger removes them.
struct TLogSwitch
{
    const char *Name;           // the action's object name
    const char16_t *Caption;    // menu text
    const char16_t *Hint;       // tool tip
    const char16_t *ButtonText; // tool button text where it differs from the caption
    const char16_t *Glyph;      // short mark drawn on the tool button
    std::vector<TFilterData> (*Filters)();
};

// The switches in tool bar order.
std::span<const TLogSwitch> LogSwitches();
// The switch of that action name, or null.
const TLogSwitch *FindLogSwitch(const char *name);

} // namespace korvan
