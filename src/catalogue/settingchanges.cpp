/*
 * Works out which catalogue settings a write to a module memory would change, and words them for
 * lists. SettingChanges compares two copies of one memory under each setting's bit masks, then by
 * value texts, so only changes a page would show count. The WriteChanges forms build both copies
 * from a device item overlaid with written bytes, and pass the module's other valid memories for
 * values that read across memories. The rest name settings, cap the change lines, and collect and
 * count settings whose bytes are changed but not written.
 */
#include "settingchanges.h"

#include <algorithm>

#include "catalogue.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "common/plural.h"

namespace korvan {

namespace {

QString Shown(const QString &text)
{
    return text.isEmpty() ? QString::fromUtf16(u"—") : text;
}

// A copy of an item's memory: its image, or what its module holds where the program knows it.
TMemoryImage ImageOf(const TDeviceMemoryItem &item, bool moduleBytes)
{
    TMemoryImage image;
    // Only the first Size() bytes are taken; known module bytes then override them address by
    // address, and unknown ones keep the image.
    image.Bytes.assign(item.Image().begin(), item.Image().begin() + item.Size());
    if (moduleBytes)
        for (int a = 0; a < item.Size(); ++a)
            if (item.ModuleKnows(a)) image.Bytes[std::size_t(a)] = item.ModuleByte(a);
    return image;
}

// The module's other memories as the program holds them.
TMemoryImages OtherImages(const TDeviceMemoryItem &item)
{
    TMemoryImages images;
    TLanDevice *device = item.Device();
    if (!device) return images;
    for (int i = 0; i < device->Count(); ++i) {
        const TDeviceMemoryItem *other = device->Item(i);
        // The item itself is left out, as its bytes are the before and after copies.
        if (other == &item || !other->IsValid()) continue;
        images[{device->Addr(), int(other->MemID())}] = ImageOf(*other, true);
    }
    return images;
}

// After starts as before; each (address, count) range is clipped to the copy, so range (10, 4) in
// a 12-byte copy touches 10 and 11 only. Addresses past the end of a byte vector keep before's
// byte. Without a device there is no bus address, so nothing changes.
std::vector<TSettingChange> ChangesBetween(const TDeviceMemoryItem &item, TMemoryImage before,
                                           const std::vector<std::pair<int, int>> &ranges,
                                           const std::vector<std::uint8_t> *beforeBytes,
                                           const std::vector<std::uint8_t> &afterBytes)
{
    TMemoryImage after = before;
    for (const auto &[address, count] : ranges) {
        for (int a = std::max(0, address); a < std::min(address + count, before.Size()); ++a) {
            const auto i = std::size_t(a);
            if (i < afterBytes.size()) after.Bytes[i] = afterBytes[i];
            if (beforeBytes && i < beforeBytes->size()) before.Bytes[i] = (*beforeBytes)[i];
        }
    }
    if (!item.Device()) return {};
    const TMemoryImages others = OtherImages(item);
    return SettingChanges(item.Device()->Addr(), item.MemID(), before, after,
                          OtherMemories(others, item.Device()->Addr()));
}

} // namespace

// A setting counts when any bit under one of its masks differs: mask 0x0C with bytes 0x04 and 0x0C
// differs by 0x08. A setting already listed at the same place makes later ones skip, so the first
// in SettingsOf order stands for that place.
std::vector<TSettingChange> SettingChanges(std::uint8_t lanAddr, TMemoryLocation mem,
                                           const TMemoryImage &before, const TMemoryImage &after,
                                           const TOtherMemory &other)
{
    std::vector<TSettingChange> changes;
    for (const TSetting *setting : TCatalogue::Program().SettingsOf(lanAddr, mem)) {
        bool differs = false;
        for (const auto &[address, mask] : setting->Bits())
            differs = differs || ((before.At(address) ^ after.At(address)) & mask) != 0;
        if (!differs) continue;
        if (std::any_of(changes.begin(), changes.end(), [&](const TSettingChange &c) {
                return c.Setting->SamePlace(*setting);
            }))
            continue;
        const TSettingValue was = setting->Value(before, other);
        const TSettingValue now = setting->Value(after, other);
        // Bits the page shows alike (a byte without an item of its own) change nothing shown.
        if (was.SameAs(now)) continue;
        changes.push_back({setting, Shown(was.Text), Shown(now.Text)});
    }
    return changes;
}

std::vector<TSettingChange> WriteChanges(const TDeviceMemoryItem &item,
                                         const std::vector<std::pair<int, int>> &ranges,
                                         const std::vector<std::uint8_t> &bytes)
{
    return ChangesBetween(item, ImageOf(item, true), ranges, nullptr, bytes);
}

std::vector<TSettingChange> WriteChanges(const TDeviceMemoryItem &item,
                                         const std::vector<std::pair<int, int>> &ranges,
                                         const std::vector<std::uint8_t> &before,
                                         const std::vector<std::uint8_t> &after)
{
    // Before is the bare image here: inside the ranges the given before bytes replace it, and
    // outside them both copies must read alike.
    return ChangesBetween(item, ImageOf(item, false), ranges, &before, after);
}

QString SettingListName(const TSetting &setting)
{
    // The category prefix is added only when another setting at a different place on the same page
    // has the same raw caption and this one has a category.
    const QString caption = setting.Caption().isEmpty() ? setting.Name() : setting.Caption();
    for (const TSetting &other : TCatalogue::Program().Settings()) {
        if (&other != &setting && !other.SamePlace(setting) &&
            other.PageName() == setting.PageName() && other.Caption() == setting.Caption() &&
            !setting.Category().isEmpty())
            return QStringLiteral("%1: %2").arg(setting.Category(), caption);
    }
    return caption;
}

QString ChangeText(const TSettingChange &change, bool withPage)
{
    const TSetting &s = *change.Setting;
    QString name = SettingListName(s);
    if (withPage) name += QStringLiteral(" (%1)").arg(s.PageCaption());
    return QStringLiteral("%1: %2 → %3").arg(name, change.Before, change.After);
}

QStringList ChangeLines(const std::vector<TSettingChange> &changes, int shown, bool withPage)
{
    QStringList lines;
    for (const TSettingChange &c : changes) {
        // With 7 changes and shown 5, five lines follow, then «и ещё» with 2 in the form CountText
        // picks.
        if (lines.size() == shown) break;
        lines << ChangeText(c, withPage);
    }
    const int rest = static_cast<int>(changes.size()) - static_cast<int>(lines.size());
    if (rest > 0)
        lines << QString::fromUtf16(u"и ещё %1").arg(
                     CountText(rest, u"настройка", u"настройки", u"настроек"));
    return lines;
}

std::vector<const TSetting *> UnwrittenSettings(const TLanDevices &devices)
{
    std::vector<const TSetting *> unwritten;
    for (int i = 0; i < devices.Count(); ++i) {
        TLanDevice *device = devices.Device(i);
        for (int j = 0; j < device->Count(); ++j) {
            const TDeviceMemoryItem *item = device->Item(j);
            if (!item->IsValid() || !item->AnyDirty()) continue;
            for (const TSetting *setting :
                 TCatalogue::Program().SettingsOf(device->Addr(), item->MemID())) {
                for (const auto &[address, mask] : setting->Bits()) {
                    // The break adds a setting once per item even when several of its masks are
                    // unwritten.
                    if (item->IsUnwritten(address, mask)) {
                        unwritten.push_back(setting);
                        break;
                    }
                }
            }
        }
    }
    return unwritten;
}

// Counts first occurrences: [A, B, A'] with A and A' at one place gives 2.
int DistinctSettings(const std::vector<const TSetting *> &settings)
{
    int n = 0;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = settings[j]->SamePlace(*settings[i]);
        if (!seen) ++n;
    }
    return n;
}

} // namespace korvan
