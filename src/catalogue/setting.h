#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "memoryimage.h"
#include "pagetable.h"

namespace korvan {

// A setting's value as its page shows it. Two values are the same when the page shows them
// alike: a byte a radio group has no item for shows as its last item, an unknown key-fob
// command as the button's default, and so on.
struct TSettingValue
{
    // False when the memory holding it is not known (not read, not in the file).
    bool Known = false;
    // Check box 0/1, radio group item, track bar position; 0 for texts and data items.
    int Number = 0;
    // A data item's bytes, as the page would hand them to its handlers.
    QByteArray Bytes;
    QString Text;

    bool SameAs(const TSettingValue &other) const
    {
        return Known == other.Known && Text == other.Text;
    }
};

// One setting as one page shows it: a bound row of a page table on a settings memory of its
// module, whose value the catalogue reads from a copy of that memory exactly as the page's
// control would load it. A setting shown on two pages has two entries with one place.
class TSetting
{
public:
    TSetting(const TPageTable &page, const TControlRow &row);

    // Whether a row describes a setting: a check box, radio group, track bar or text memo
    // whose value the row alone decodes, or a data item with a value text and factory bytes,
    // on a settings memory (mlInt, mlExt, mlFlash).
    static bool IsSetting(const TPageTable &page, const TControlRow &row);

    const TPageTable &Page() const { return *page_; }
    const TControlRow &Row() const { return *row_; }
    QString PageName() const { return QLatin1String(page_->ComponentName); }
    QString PageCaption() const { return QString::fromUtf16(page_->Caption); }
    // The component name on its page.
    QString Name() const { return QLatin1String(row_->Name); }
    // The category (panel caption) and the caption that name it on its page.
    const QString &Category() const { return category_; }
    const QString &Caption() const { return caption_; }
    // Radio group items.
    const QStringList &Items() const { return items_; }

    std::uint8_t LanAddr() const { return lanAddr_; }
    TMemoryLocation Mem() const { return row_->Mem; }
    int Addr() const { return row_->Addr; }
    // Bytes covered from Addr.
    int Size() const;
    // The same place in the same memory (Addr, type, bit and length) as another entry.
    bool SamePlace(const TSetting &other) const;
    // The bits of each covered byte: (address, mask).
    std::vector<std::pair<int, std::uint8_t>> Bits() const;

    // The value in a copy of the setting's memory; a few values also depend on another memory
    // of the module (the main unit's assignments in its flash memory on the board
    // configuration byte of its settings memory).
    TSettingValue Value(const TMemoryImage &memory, const TOtherMemory &other = {}) const;
    // The factory default; some depend on the module's configuration in a copy of its memories
    // (the main unit's factory assignments on its board).
    TSettingValue DefaultValue(const TMemoryImage &memory = {},
                               const TOtherMemory &other = {}) const;
    // False for a value without a factory default of its own (a radio chip's register), which
    // restoring defaults leaves as the module has it.
    bool HasDefault() const { return !row_->KeepOnClear; }
    // The module's read-only flag of the setting is set (its enable bit reads 0) in the copy.
    // A copy that does not hold the flag byte locks nothing.
    bool IsLocked(const TMemoryImage &memory) const;

private:
    TSettingValue FromNumber(int number) const;
    TSettingValue FromBytes(const QByteArray &bytes) const;
    int Clamped(int number) const;

    const TPageTable *page_;
    const TControlRow *row_;
    std::uint8_t lanAddr_;
    QString category_;
    QString caption_;
    QStringList items_;
};

// Copies of memories by (bus address, memory).
using TMemoryImages = std::map<std::pair<int, int>, TMemoryImage>;
// The memories of one module among the copies, for a setting's value that depends on them.
TOtherMemory OtherMemories(const TMemoryImages &images, int lanAddr);

} // namespace korvan
