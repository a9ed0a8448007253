#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "memoryimage.h"
#include "pagetable.h"
#include "setting.h"

namespace korvan {

class TDeviceMemoryItem;
class TLanDevices;

// A setting whose value differs between two copies of its memory, with both values as its
// page shows them.
struct TSettingChange
{
    const TSetting *Setting = nullptr;
    QString Before;
    QString After;
};

// The settings of one memory of a module whose shown value differs between two copies, each
// place once (the first page that shows it). A value that depends on another memory of the
// module reads it through `other` in both copies.
std::vector<TSettingChange> SettingChanges(std::uint8_t lanAddr, TMemoryLocation mem,
                                           const TMemoryImage &before, const TMemoryImage &after,
                                           const TOtherMemory &other = {});

// What writing bytes (indexed by address) in ranges (address, count) to an item's module would
// change: from what the module holds as far as the program knows (the item's image where it
// does not know) to those bytes. The module's other memories are taken from their items.
std::vector<TSettingChange> WriteChanges(const TDeviceMemoryItem &item,
                                         const std::vector<std::pair<int, int>> &ranges,
                                         const std::vector<std::uint8_t> &bytes);
// The same between two sets of bytes of the item's memory in the ranges (a snapshot's bytes
// before a write and the bytes it wrote); elsewhere both read as the item's image.
std::vector<TSettingChange> WriteChanges(const TDeviceMemoryItem &item,
                                         const std::vector<std::pair<int, int>> &ranges,
                                         const std::vector<std::uint8_t> &before,
                                         const std::vector<std::uint8_t> &after);

// The setting's name in lists: its caption; a caption several settings of its page share
// ("СМС" for each telephone) is told by its category ("Телефон №2: СМС").
QString SettingListName(const TSetting &setting);

// "Клаксон: нет → да"; the setting's page in brackets when asked for.
QString ChangeText(const TSettingChange &change, bool withPage = false);
// One line per change, at most `shown` of them and then "и ещё N".
QStringList ChangeLines(const std::vector<TSettingChange> &changes, int shown,
                        bool withPage = false);

// Every catalogue entry whose bits are changed but not written in the device list's valid
// settings memories (TDeviceMemoryItem::IsUnwritten); a setting shown on two pages comes
// once per page. The items' controls must have stored their values.
std::vector<const TSetting *> UnwrittenSettings(const TLanDevices &devices);
// The number of settings among them, each place once.
int DistinctSettings(const std::vector<const TSetting *> &settings);

} // namespace korvan
