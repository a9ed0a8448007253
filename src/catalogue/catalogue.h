#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QAnyStringView>

#include "pagetables.h"
#include "setting.h"

namespace korvan {

// Every setting by name: the settings of the program's page tables, in page order, within a
// page by category (panel order) and within a category in table order. The pages build themselves
// from the same tables, so the catalogue and the pages cannot tell a setting differently;
// korvan-cli (show, diff, write) and the compare view read their settings from here.
//
//     const TCatalogue &catalogue = TCatalogue::Program();
//     for (const TSetting *s : catalogue.SettingsOf(2, mlExt))
//         print(s->PageCaption(), s->Category(), s->Caption(), s->Value(image).Text);
class TCatalogue
{
public:
    explicit TCatalogue(std::span<const TPageTable *const> pages);

    // The catalogue of the program's pages (PageTables()).
    static const TCatalogue &Program();

    std::span<const TPageTable *const> Pages() const { return pages_; }
    const TPageTable *Page(QAnyStringView componentName) const;
    // Any row of a page table by page and component name, setting or not.
    const TControlRow *Row(QAnyStringView page, QAnyStringView component) const;

    // Every setting, in that order.
    const std::vector<TSetting> &Settings() const { return settings_; }
    // The setting of a page's control; for a control that shows another page's setting,
    // that setting.
    const TSetting *Find(QAnyStringView page, QAnyStringView component) const;
    // The settings of one memory of one module.
    std::vector<const TSetting *> SettingsOf(std::uint8_t lanAddr, TMemoryLocation mem) const;
    // The modules that have settings, by bus address (ascending), and the memories of one.
    std::vector<std::uint8_t> Modules() const;
    std::vector<TMemoryLocation> MemoriesOf(std::uint8_t lanAddr) const;

    // For each byte of a memory of `size` bytes, the bits that some setting covers.
    std::vector<std::uint8_t> CoveredBits(std::uint8_t lanAddr, TMemoryLocation mem,
                                          int size) const;
    // Bytes whose differing bits lie outside every setting of the memory.
    int UncoveredDifferences(std::uint8_t lanAddr, TMemoryLocation mem, const TMemoryImage &a,
                             const TMemoryImage &b) const;

private:
    std::span<const TPageTable *const> pages_;
    std::vector<TSetting> settings_;
};

} // namespace korvan
