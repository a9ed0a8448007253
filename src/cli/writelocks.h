#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QStringList>
#include <QTextStream>

namespace korvan {

class TDeviceMemoryItem;
class TLanRW;

// What korvan-cli's write leaves as the module has it in the memory being written: the bits
// of every setting whose read-only flag the module has set, and the flag bytes themselves.
// Reads the flags (and the module's bytes that locked and free settings share) through the
// bus channel, puts the module's bits into the file's image and clears `written` for every
// byte kept whole. Returns what to tell the user ("заблокировано модулем: ..."), and whether
// anything of the write was left out or changed.
struct TKeptLocks
{
    QStringList Lines;
    bool Changed = false;
};
TKeptLocks KeepModuleLocks(TLanRW &rw, TDeviceMemoryItem &item, std::vector<std::uint8_t> &image,
                           std::vector<bool> &written);

// The same on a write's byte ranges (items with Address and Count), which are rebuilt around
// the bytes kept whole; the lines go to err.
template <class TRanges>
void KeepModuleLocks(TLanRW &rw, TDeviceMemoryItem &item, std::vector<std::uint8_t> &image,
                     TRanges &ranges, QTextStream &err)
{
    const int size = static_cast<int>(image.size());
    std::vector<bool> written(image.size(), false);
    for (const auto &r : ranges) {
        for (int a = std::max(r.Address, 0); a < std::min(r.Address + r.Count, size); ++a)
            written[static_cast<std::size_t>(a)] = true;
    }
    const TKeptLocks kept = KeepModuleLocks(rw, item, image, written);
    for (const QString &line : kept.Lines)
        err << line << Qt::endl;
    if (!kept.Changed) return;
    TRanges cut;
    for (int a = 0; a < size;) {
        if (!written[static_cast<std::size_t>(a)]) {
            ++a;
            continue;
        }
        int b = a;
        while (b < size && written[static_cast<std::size_t>(b)])
            ++b;
        cut.push_back({a, b - a});
        a = b;
    }
    ranges = std::move(cut);
}

} // namespace korvan
