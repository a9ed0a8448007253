// libFuzzer target for the configuration-file reader: parsing, the check against the
// catalogue and reading the memories. No input may crash it or hang it, and whatever it
// accepts must survive a save and a second reading unchanged: a byte the reader hands out is
// one the file really holds under a canonical key.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QByteArray>
#include <QString>

#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

using namespace korvan;

namespace {

struct THeld
{
    std::vector<std::uint8_t> Bytes;
    std::vector<bool> Held;
};

// What a file soundly holds of one item.
THeld Held(TFileRW &file, TDeviceMemoryItem *item)
{
    THeld held;
    const int size = item->Capacity();
    held.Bytes.assign(static_cast<std::size_t>(size), 0);
    held.Held.assign(static_cast<std::size_t>(size), false);
    file.SetDevice(item->Device());
    file.SetItem(item);
    file.Read(0, size, held.Bytes.data());
    for (int a = 0; a < size; ++a)
        held.Held[static_cast<std::size_t>(a)] = file.Holds(a);
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 256 * 1024) return 0;
    static TLanDevices catalogue;
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TFileRW file(QStringLiteral("fuzz.ini"), input);
    file.Check(catalogue);

    // Save what was accepted, chunk by chunk as the reader gave it, and read it again.
    TFileRW copy(QStringLiteral("copy.ini"), QByteArray());
    std::vector<std::pair<TDeviceMemoryItem *, THeld>> accepted;
    for (int i = 0; i < catalogue.Count(); ++i) {
        TLanDevice *device = catalogue.Device(i);
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            if (!InMemorySet(StorableMemories, item->MemID()) || !file.HoldsItem(item)) continue;
            THeld held = Held(file, item);
            // Held bytes of a chunk run from its start without a gap.
            for (int a = 0; a < item->Capacity(); ++a) {
                const bool chunkStart = a % TFileRW::ChunkSize == 0;
                if (!chunkStart && held.Held[std::size_t(a)] && !held.Held[std::size_t(a - 1)])
                    std::abort();
            }
            copy.SetDevice(device);
            copy.SetItem(item);
            for (int a = 0; a < item->Capacity(); ++a) {
                int end = a;
                while (end < item->Capacity() && held.Held[std::size_t(end)])
                    ++end;
                if (end > a) copy.Write(a, end - a, held.Bytes.data() + a);
                a = end;
            }
            accepted.emplace_back(item, std::move(held));
        }
    }
    QByteArray saved;
    if (!copy.Ini().Serialize(saved)) std::abort(); // everything in it is hex and catalogue names
    TFileRW again(QStringLiteral("again.ini"), saved);
    again.Check(catalogue);
    if (!again.Problems().isEmpty()) std::abort();
    for (auto &[item, held] : accepted) {
        const THeld back = Held(again, item);
        if (back.Held != held.Held) std::abort();
        for (std::size_t a = 0; a < held.Bytes.size(); ++a)
            if (held.Held[a] && back.Bytes[a] != held.Bytes[a]) std::abort();
    }
    return 0;
}
