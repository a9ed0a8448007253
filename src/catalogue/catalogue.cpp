/*
 * Gathers the settings of the page tables into one ordered list and answers lookups on it. The
 * constructor walks each page and keeps the rows TSetting::IsSetting accepts. It stable-sorts them
 * by the index of their panel in the page's Panels list and stores a TSetting for each. The span
 * of pages is held, not copied. The static array in PageTables gives Program's catalogue a span
 * that lasts for the whole program. Name lookups compare Latin-1 table names, and the per-module
 * queries scan the whole list on each call.
 */
#include "catalogue.h"

#include <algorithm>
#include <cstring>

namespace korvan {

namespace {

// Exact, case-sensitive comparison of a table's Latin-1 name with a name in any Qt string
// encoding.
bool Named(const char *name, QAnyStringView text)
{
    return QAnyStringView::equal(text, QLatin1String(name));
}

} // namespace

std::span<const TPageTable *const> PageTables()
{
    // Static, so every call returns a span over the same array, and its order becomes the
    // catalogue's page order.
    static const TPageTable *const tables[] = {
        &MainPropertiesTable(),  &MainOptionsTable(), &MainTimesTable(),
        &MainSensorsTable(),     &MainOutputsTable(), &MainInputsTable(),
        &MainTXTable(),          &MainRStartTable(),  &MainLearnTable(),
        &MainDiagTable(),        &VersionInfoTable(), &TSPropertiesTable(),
        &ShockDiagTable(),       &TiltOptionsTable(), &ValidatorPropertiesTable(),
        &GSMPropertiesTable(),   &GSMOptionsTable(),  &GSMTimesTable(),
        &GSMMessagesTable(),     &GSMDiagTable(),     &SlaveOptionsTable(),
        &SlavePropertiesTable(), &SlaveDataTable(),
    };
    return tables;
}

TCatalogue::TCatalogue(std::span<const TPageTable *const> pages) : pages_(pages)
{
    // Page by page, category by category as the page shows them, rows in table order.
    for (const TPageTable *page : pages_) {
        // A row whose panel is not in the page's list gets Panels.size(), so it sorts after every
        // listed panel.
        const auto panelIndex = [page](const TControlRow &row) {
            for (std::size_t i = 0; i < page->Panels.size(); ++i) {
                if (std::strcmp(page->Panels[i].Name, row.Panel) == 0) return i;
            }
            return page->Panels.size();
        };
        std::vector<const TControlRow *> rows;
        for (const TControlRow &row : page->Controls) {
            if (TSetting::IsSetting(*page, row)) rows.push_back(&row);
        }
        // The sort is stable, so rows of one panel keep their table order. For example, panels A,B
        // and rows b1,a1,b2 give a1,b1,b2.
        std::stable_sort(rows.begin(), rows.end(), [&](const TControlRow *a, const TControlRow *b) {
            return panelIndex(*a) < panelIndex(*b);
        });
        for (const TControlRow *row : rows)
            settings_.emplace_back(*page, *row);
    }
}

// Built on first use, with thread-safe static initialisation, and shared by every later caller.
const TCatalogue &TCatalogue::Program()
{
    static const TCatalogue catalogue(PageTables());
    return catalogue;
}

const TPageTable *TCatalogue::Page(QAnyStringView componentName) const
{
    for (const TPageTable *page : pages_) {
        if (Named(page->ComponentName, componentName)) return page;
    }
    return nullptr;
}

const TControlRow *TCatalogue::Row(QAnyStringView page, QAnyStringView component) const
{
    const TPageTable *table = Page(page);
    if (!table) return nullptr;
    for (const TControlRow &row : table->Controls) {
        if (Named(row.Name, component)) return &row;
    }
    return nullptr;
}

// Direct settings win. Only if the page has no setting with that name is the row's
// SettingPage/SettingName redirect followed, by a recursive call.
const TSetting *TCatalogue::Find(QAnyStringView page, QAnyStringView component) const
{
    for (const TSetting &s : settings_) {
        if (Named(s.Page().ComponentName, page) && Named(s.Row().Name, component)) return &s;
    }
    // A control that shows another page's setting.
    if (const TControlRow *row = Row(page, component); row && row->SettingPage)
        return Find(QLatin1String(row->SettingPage), QLatin1String(row->SettingName));
    return nullptr;
}

// Returns pointers into settings_ in catalogue order. settings_ is filled only by the constructor,
// so they last as long as the catalogue.
std::vector<const TSetting *> TCatalogue::SettingsOf(std::uint8_t lanAddr,
                                                     TMemoryLocation mem) const
{
    std::vector<const TSetting *> found;
    for (const TSetting &s : settings_) {
        if (s.LanAddr() == lanAddr && s.Mem() == mem) found.push_back(&s);
    }
    return found;
}

std::vector<std::uint8_t> TCatalogue::Modules() const
{
    std::vector<std::uint8_t> modules;
    for (const TSetting &s : settings_) {
        // Linear de-duplication followed by a sort; for example, addresses 2,1,2 give 1,2.
        if (std::find(modules.begin(), modules.end(), s.LanAddr()) == modules.end())
            modules.push_back(s.LanAddr());
    }
    std::sort(modules.begin(), modules.end());
    return modules;
}

std::vector<TMemoryLocation> TCatalogue::MemoriesOf(std::uint8_t lanAddr) const
{
    std::vector<TMemoryLocation> memories;
    for (const TSetting &s : settings_) {
        if (s.LanAddr() == lanAddr &&
            std::find(memories.begin(), memories.end(), s.Mem()) == memories.end())
            memories.push_back(s.Mem());
    }
    std::sort(memories.begin(), memories.end());
    return memories;
}

std::vector<std::uint8_t> TCatalogue::CoveredBits(std::uint8_t lanAddr, TMemoryLocation mem,
                                                  int size) const
{
    // A negative size gives an empty vector. Bit addresses outside 0..size-1 are skipped.
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(std::max(size, 0)), 0);
    for (const TSetting *s : SettingsOf(lanAddr, mem)) {
        for (const auto &[address, mask] : s->Bits()) {
            if (address >= 0 && address < size) covered[static_cast<std::size_t>(address)] |= mask;
        }
    }
    return covered;
}

int TCatalogue::UncoveredDifferences(std::uint8_t lanAddr, TMemoryLocation mem,
                                     const TMemoryImage &a, const TMemoryImage &b) const
{
    // Bytes are compared over the larger size, and each byte counts at most once. For example,
    // a=0x0F and b=0x05 differ in 0x0A. With 0x08 covered, 0x02 is left over, so the byte counts.
    const int size = std::max(a.Size(), b.Size());
    const std::vector<std::uint8_t> covered = CoveredBits(lanAddr, mem, size);
    int count = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned differing = static_cast<unsigned>(a.At(i) ^ b.At(i));
        if ((differing & ~static_cast<unsigned>(covered[static_cast<std::size_t>(i)])) != 0)
            ++count;
    }
    return count;
}

} // namespace korvan
