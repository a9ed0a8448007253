#pragma once

#include <cstdint>
#include <vector>

namespace korvan {

// A copy of one memory of one module, from the module or from a configuration file, and
// which of its bytes the source actually holds. A file holds a memory's bytes only up to the
// end of each stored chunk; a byte it does not hold reads as 0 (as a file load shows it), and
// a read-only flag it does not hold locks nothing.
struct TMemoryImage
{
    std::vector<std::uint8_t> Bytes;
    // Empty: every byte is held.
    std::vector<bool> Held;

    int Size() const { return static_cast<int>(Bytes.size()); }
    bool Holds(int address) const
    {
        if (address < 0 || address >= Size()) return false;
        return Held.empty() || Held[static_cast<std::size_t>(address)];
    }
    std::uint8_t At(int address) const
    {
        return address >= 0 && address < Size() ? Bytes[static_cast<std::size_t>(address)] : 0;
    }
};

} // namespace korvan
