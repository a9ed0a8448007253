/*
 * Finds which flag bytes and setting bits a write must leave as the module holds them, and offers
 * this through the memory layer's rules interface. LockFlagAddresses collects the flag bytes.
 * ModuleLocks keeps each flag byte whole and adds the bits of every setting that the module's copy
 * locks. TCatalogueRules applies both to the program's catalogue and names models.
 */
#include "modulelocks.h"

#include <algorithm>

#include "versiontexts.h"

namespace korvan {

std::vector<int> LockFlagAddresses(const TCatalogue &catalogue, std::uint8_t lanAddr,
                                   TMemoryLocation mem)
{
    std::vector<int> flags;
    for (const TSetting *s : catalogue.SettingsOf(lanAddr, mem)) {
        const int flag = s->Row().ReadOnlyAddr;
        // Flag 0 means no read-only rule, and a flag shared by several settings is listed once.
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

const TCatalogueRules &TCatalogueRules::Program()
{
    static const TCatalogueRules rules;
    return rules;
}

std::vector<int> TCatalogueRules::LockFlags(std::uint8_t lanAddr, TMemoryLocation mem) const
{
    return LockFlagAddresses(TCatalogue::Program(), lanAddr, mem);
}

IModuleRules::TLocks TCatalogueRules::Locks(std::uint8_t lanAddr, TMemoryLocation mem,
                                            const std::vector<std::uint8_t> &module) const
{
    // Held stays empty, so the copy counts as holding every byte.
    TMemoryImage image;
    image.Bytes = module;
    const TModuleLocks locks = ModuleLocks(TCatalogue::Program(), lanAddr, mem, image);
    TLocks result;
    result.Kept = locks.Kept;
    for (const TSetting *s : locks.Settings)
        result.Settings.push_back(
            {QStringLiteral("%1 (%2)").arg(s->Caption(), s->PageCaption()), s->Bits()});
    return result;
}

QString TCatalogueRules::ModelName(std::uint8_t modelByte) const
{
    const QString text = versiontext::MainModel(modelByte).Text;
    // " (name)" without its brackets; byte 0 names no model.
    const QString model = text.isEmpty() ? QString::fromUtf16(u"модель не задана")
                                         : text.mid(2, text.size() - 3);
    return QStringLiteral("%1 (0x%2)").arg(model).arg(int(modelByte), 2, 16, QLatin1Char('0'));
}

} // namespace korvan
