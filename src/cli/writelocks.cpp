/*
 * Keeps a module's locked settings as the module has them while a file image is written to it. The
 * lock flag bytes are read from the module, and ModuleLocks derives the locked settings and the
 * byte masks to keep. The file's image and the written map are then adjusted: bytes kept whole are
 * dropped from the write, and partly kept bytes get the module's locked bits merged in.
 */
#include "writelocks.h"

#include <algorithm>

#include "catalogue/modulelocks.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/lanrw.h"

namespace korvan {

namespace {

// Reads the module's bytes at the addresses (ascending) into the copy, in contiguous runs.
void ReadBytes(TLanRW &rw, TMemoryImage &module, const std::vector<int> &addresses)
{
    // Groups consecutive addresses into runs, so the list must be ascending: {4,5,6,9} reads 4..6
    // in one call and 9 in another.
    for (std::size_t i = 0; i < addresses.size();) {
        std::size_t j = i + 1;
        while (j < addresses.size() && addresses[j] == addresses[j - 1] + 1)
            ++j;
        const int first = addresses[i];
        const int count = addresses[j - 1] - first + 1;
        rw.Read(first, count, module.Bytes.data() + first);
        for (int a = first; a < first + count; ++a)
            module.Held[static_cast<std::size_t>(a)] = true;
        i = j;
    }
}

} // namespace

TKeptLocks KeepModuleLocks(TLanRW &rw, TDeviceMemoryItem &item, std::vector<std::uint8_t> &image,
                           std::vector<bool> &written)
{
    TKeptLocks kept;
    const TCatalogue &catalogue = TCatalogue::Program();
    const auto lanAddr = static_cast<std::uint8_t>(item.Device()->Addr());
    // size is the smaller of the item and the image, so flags and kept bytes beyond either are
    // ignored.
    const int size = std::min<int>(item.Size(), static_cast<int>(image.size()));
    std::vector<int> flags;
    for (int flag : LockFlagAddresses(catalogue, lanAddr, item.MemID())) {
        if (flag < size) flags.push_back(flag);
    }
    // With no flag in range nothing can be locked, and nothing is read from the module.
    if (flags.empty()) return kept;

    TMemoryImage module;
    // The copy has the item's full size, so memory addresses index it directly.
    module.Bytes.assign(static_cast<std::size_t>(item.Size()), 0);
    module.Held.assign(static_cast<std::size_t>(item.Size()), false);
    rw.SetDevice(item.Device());
    rw.SetItem(&item);
    ReadBytes(rw, module, flags);
    const TModuleLocks locks = ModuleLocks(catalogue, lanAddr, item.MemID(), module);

    // A byte a locked setting shares with a free one is written with the module's locked bits.
    std::vector<int> shared;
    // A mask of 0xFF keeps the whole byte and needs no read. A partial mask needs the module's
    // current byte for the merge, but only where the write touches it.
    for (const auto &[address, mask] : locks.Kept) {
        if (address < size && mask != 0xFF && written[static_cast<std::size_t>(address)])
            shared.push_back(address);
    }
    ReadBytes(rw, module, shared);

    const auto isWritten = [&](int address) {
        return address >= 0 && address < size && written[static_cast<std::size_t>(address)];
    };
    QStringList names;
    // A locked setting is named when any of its bits lies in a written byte.
    for (const TSetting *s : locks.Settings) {
        const auto bits = s->Bits();
        if (std::any_of(bits.begin(), bits.end(),
                        [&](const auto &b) { return isWritten(b.first); }))
            names << QStringLiteral("%1 (%2)").arg(s->Caption(), s->PageCaption());
    }
    bool flagsDiffer = false;
    for (const auto &[address, mask] : locks.Kept) {
        if (!isWritten(address)) continue;
        auto &byte = image[static_cast<std::size_t>(address)];
        // A byte kept whole is dropped from the write; flagsDiffer records a lock flag that the
        // file would have changed.
        if (mask == 0xFF) {
            if (std::binary_search(flags.begin(), flags.end(), address) &&
                byte != module.At(address))
                flagsDiffer = true;
            written[static_cast<std::size_t>(address)] = false;
        } else {
            // Partial merge: mask 0x0F, file byte 0xAB and module byte 0x35 give 0xA5.
            byte = static_cast<std::uint8_t>((byte & ~mask) | (module.At(address) & mask));
        }
        // Changed is set for every kept byte the write touches, even one already equal to the
        // module's.
        kept.Changed = true;
    }
    if (!names.isEmpty())
        kept.Lines << item.FullName() + QString::fromUtf16(u": заблокировано модулем: ") +
                          names.join(QStringLiteral(", "));
    if (flagsDiffer)
        kept.Lines << item.FullName() +
                          QString::fromUtf16(u": флаги блокировки оставлены как в модуле");
    return kept;
}

} // namespace korvan
