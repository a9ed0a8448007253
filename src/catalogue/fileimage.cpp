/*
 * Reads one memory item from a configuration file into a TMemoryImage and marks which bytes the
 * file supplied. The reader is set to the item's device and item before the read of the whole
 * size. Then the ini section named after the device is scanned for this item's chunk keys. Each
 * chunk marks the bytes its hex value covers. Finally the image and its held marks go to
 * OpenUnrecordedLockFlags with the lock flag addresses the catalogue lists for this module and
 * memory.
 */
#include "fileimage.h"

#include <algorithm>

#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/modulerules.h"
#include "modulelocks.h"

namespace korvan {

TMemoryImage FileImage(TFileRW &file, TDeviceMemoryItem &item)
{
    TMemoryImage image;
    // With no device, or no chunk of this item in the file, the image is returned empty.
    if (!item.Device() || !file.HoldsItem(&item)) return image;
    const int size = item.Size();
    image.Bytes.resize(static_cast<std::size_t>(size));
    image.Held.assign(static_cast<std::size_t>(size), false);
    file.SetDevice(item.Device());
    file.SetItem(&item);
    file.Read(0, size, image.Bytes.data());

    // A chunk holds its bytes up to the end of its value; a damaged value holds up to the
    // damage, which the read has noted.
    const QString section = item.Device()->Name();
    for (const QString &key : file.Ini().Keys(section)) {
        const std::optional<int> chunk = TFileRW::ChunkOfKey(key, item.Name());
        if (!chunk || *chunk < 0) continue;
        const QString value = file.Ini().Value(section, key).value_or(QString());
        // Two hex characters make one byte; an odd trailing character is ignored.
        int count = static_cast<int>(value.size() / 2);
        for (int i = 0; i < count * 2; ++i) {
            const char16_t c = value.at(i).unicode();
            const bool hex =
                (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
            if (!hex) {
                // The first non-hex character cuts the chunk down to the whole bytes before it.
                // For example, "0A1G" stops at index 3, which gives 1 byte.
                count = i / 2;
                break;
            }
        }
        const int first = *chunk * TFileRW::ChunkSize;
        // Chunk n starts at n*ChunkSize. It marks at most ChunkSize bytes, fewer if its value is
        // short, and never past the item's size.
        const int last = std::min(first + std::min(count, TFileRW::ChunkSize), size);
        for (int a = std::max(first, 0); a < last; ++a)
            image.Held[static_cast<std::size_t>(a)] = true;
    }
    // Runs last because it needs the complete held marks.
    OpenUnrecordedLockFlags(image.Bytes, image.Held,
                            LockFlagAddresses(TCatalogue::Program(),
                                              static_cast<std::uint8_t>(item.Device()->Addr()),
                                              item.MemID()));
    return image;
}

} // namespace korvan
