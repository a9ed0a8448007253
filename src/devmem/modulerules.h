#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "bound/boundtypes.h"

namespace korvan {

// What the catalogue of settings knows that a write needs: which settings a module locks and
// how its main unit's models are called. The memory layer writes through it without knowing
// the catalogue; the catalogue provides the one implementation (TCatalogueRules).
class IModuleRules
{
public:
    virtual ~IModuleRules() = default;

    // A setting the module locks: "caption (page)" and its bits as (address, mask).
    struct TLockedSetting
    {
        QString Name;
        std::vector<std::pair<int, std::uint8_t>> Bits;
    };
    struct TLocks
    {
        // Address -> the bits the module keeps; 0xFF keeps the whole byte (the flag bytes
        // always).
        std::map<int, std::uint8_t> Kept;
        std::vector<TLockedSetting> Settings;
    };

    // The flag bytes the read-only rules of a memory's settings read, ascending.
    virtual std::vector<int> LockFlags(std::uint8_t lanAddr, TMemoryLocation mem) const = 0;
    // The locks of a memory judged by the module's bytes (only its flag bytes are looked at).
    virtual TLocks Locks(std::uint8_t lanAddr, TMemoryLocation mem,
                         const std::vector<std::uint8_t> &module) const = 0;
    // "Brenmar 3 (0x24)": the main unit's model a model byte names.
    virtual QString ModelName(std::uint8_t modelByte) const = 0;
};

// The read-only flag bytes of a memory as a configuration file gives them (flags: the
// memory's flag addresses). A flag byte the file does not hold locks nothing; neither do flag
// bytes that are all 00, which is how earlier versions saved them without recording the
// module's flags (a module does not lock every setting it has). Such bytes become 0xFF.
inline void OpenUnrecordedLockFlags(std::vector<std::uint8_t> &bytes, const std::vector<bool> &held,
                                    const std::vector<int> &flags)
{
    const auto inside = [&](int flag) {
        return flag >= 0 && static_cast<std::size_t>(flag) < bytes.size();
    };
    const auto holds = [&](int flag) {
        return held.empty() || (static_cast<std::size_t>(flag) < held.size() &&
                                held[static_cast<std::size_t>(flag)]);
    };
    bool anyHeld = false;
    bool allZero = true;
    for (int flag : flags) {
        if (!inside(flag) || !holds(flag)) continue;
        anyHeld = true;
        allZero = allZero && bytes[static_cast<std::size_t>(flag)] == 0;
    }
    for (int flag : flags) {
        if (!inside(flag)) continue;
        if (!holds(flag) || (anyHeld && allZero)) bytes[static_cast<std::size_t>(flag)] = 0xFF;
    }
}

} // namespace korvan
