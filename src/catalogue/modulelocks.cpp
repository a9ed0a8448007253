#include "modulelocks.h"

#include <algorithm>

namespace korvan {

std::vector<int> LockFlagAddresses(const TCatalogue &catalogue, std::uint8_t lanAddr,
                                   TMemoryLocation mem)
{
    std::vector<int> flags;
    for (const TSetting *s : catalogue.SettingsOf(lanAddr, mem)) {
        const int flag = s->Row().ReadOnlyAddr;
        if (flag != 0 && std::find(flags.begin(), flags.end(), flag) == flags.end())
            flags.push_back(flag);
    }
    std::sort(flags.begin(), flags.end());
    return flags;
}

TModuleLocks ModuleLocks(const TCatalogue &catalogue, std::uint8_t lanAddr, TMemoryLocation mem,
                         const TMemoryImage &module)
{
    TModuleLocks locks;
    locks.Flags = LockFlagAddresses(catalogue, lanAddr, mem);
    for (int flag : locks.Flags)
        locks.Kept[flag] = 0xFF;
    for (const TSetting *s : catalogue.SettingsOf(lanAddr, mem)) {
        if (!s->IsLocked(module)) continue;
        const bool listed =
            std::any_of(locks.Settings.begin(), locks.Settings.end(),
                        [s](const TSetting *other) { return other->SamePlace(*s); });
        if (!listed) locks.Settings.push_back(s);
        for (const auto &[address, mask] : s->Bits())
            locks.Kept[address] |= mask;
    }
    return locks;
}

} // namespace korvan
