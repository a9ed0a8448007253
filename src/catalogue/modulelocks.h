#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "catalogue.h"
#include "devmem/modulerules.h"

namespace korvan {

// What a write must leave as the module has it in one of its memories: the bits of every
// setting whose read-only flag the module has set, and the flag bytes themselves, which are
// the module's own (a file taken from another car must neither lock nor unlock anything).
struct TModuleLocks
{
    // Address -> the bits the module keeps; 0xFF keeps the whole byte.
    std::map<int, std::uint8_t> Kept;
    // The locked settings, each place once (as the first page that shows it names it).
    std::vector<const TSetting *> Settings;
    // The flag bytes of the memory's read-only rules.
    std::vector<int> Flags;
};

// The flag bytes the read-only rules of a memory's settings read, ascending.
std::vector<int> LockFlagAddresses(const TCatalogue &catalogue, std::uint8_t lanAddr,
                                   TMemoryLocation mem);

// The locks of a memory, from a copy of the module's memory that holds its flag bytes.
TModuleLocks ModuleLocks(const TCatalogue &catalogue, std::uint8_t lanAddr, TMemoryLocation mem,
                         const TMemoryImage &module);

// The program's catalogue as the memory layer's write rules: the locks above and the names of
// the main unit's models. The window and korvan-cli write through it.
class TCatalogueRules : public IModuleRules
{
public:
    static const TCatalogueRules &Program();

    std::vector<int> LockFlags(std::uint8_t lanAddr, TMemoryLocation mem) const override;
    TLocks Locks(std::uint8_t lanAddr, TMemoryLocation mem,
                 const std::vector<std::uint8_t> &module) const override;
    QString ModelName(std::uint8_t modelByte) const override;
};

} // namespace korvan
