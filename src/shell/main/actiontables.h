#pragma once

#include <vector>

#include <QString>

#include "bound/boundtypes.h"

namespace korvan {

// What a registered device action does with its module's memories.
enum class TDeviceActionKind {
    Read,
    Write,
    Defaults,
};

// One read, write or defaults action of a single module: its tag holds the bus address in
// the top byte and the memory set in the low byte.
struct TDeviceActionRow
{
    const char *Name;
    const char16_t *Caption;
    int Address;
    TMemorySet Memories;
    TDeviceActionKind Kind;
};

// The registered device actions in registration order.
const std::vector<TDeviceActionRow> &DeviceActionRows();
// The caption a device action shows in menus ("Validator" and "GSM" for those modules).
QString MenuCaption(const TDeviceActionRow &row);

// A page action: shows the page whose component name is the action's name without its
// leading "a". Group is the module heading of the page menu.
struct TPageActionRow
{
    const char *Name;
    const char16_t *Caption;
    const char16_t *Group;
    const char *Shortcut;
};

// Every page action, grouped by module in menu order.
const std::vector<TPageActionRow> &PageActionRows();

// Tag of a registered device action.
constexpr int DeviceTag(int address, TMemorySet memories)
{
    return static_cast<int>(static_cast<unsigned>(address & 0xFF) << 24 | memories);
}
constexpr int TagAddress(int tag)
{
    return static_cast<int>(static_cast<unsigned>(tag) >> 24);
}
constexpr TMemorySet TagMemories(int tag)
{
    return static_cast<TMemorySet>(tag & 0xFF);
}

} // namespace korvan
