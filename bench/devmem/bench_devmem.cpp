// Reads whole memories through the device list, the bus channel and the adapter from the
// simulated system with its link paced at 115200 baud, and compares the time with the wire
// time of every request, acknowledgement and answer frame (11 bits a byte).
//
// Usage: bench_devmem [repetitions]   (a Release build gives the meaningful figures)

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "bound/boundcodec.h"
#include "bound/iboundcontrol.h"
#include "buslink/adapter.h"
#include "buslink/adapterframe.h"
#include "buslink/lanmsg.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;

namespace {

// Covers a whole memory as one array, as a tool without pages would.
class TWholeMemory : public IBoundControl
{
public:
    // Binds one array covering the whole memory: MaxVal carries its length in bytes, so a single
    // control spans every byte of the item.
    TWholeMemory(std::uint8_t lanAddr, TMemoryLocation id, int size)
    {
        data_.LanAddr = lanAddr;
        data_.MemID = id;
        data_.DataType = stArray;
        data_.MaxVal = size;
    }
    TComponentData &Binding() override { return data_; }
    const TComponentData &Binding() const override { return data_; }
    QString ComponentName() const override { return QStringLiteral("whole"); }
    bool IsDefault() const override { return true; }
    // Each load replaces Bytes with the memory's current contents, which main compares with the
    // simulator's own copy after every read.
    void LoadData() override { Bytes = LoadBytes(*this); }
    void StoreData() override { StoreBytes(*this, Bytes); }
    QString GetCaption() const override { return {}; }
    QString AsString() const override { return {}; }
    void SetDefault() override {}
    void SyncValue(IBoundControl *, int) override {}

    QByteArray Bytes;

private:
    // The binding is built with this, so it refers back to this control.
    TComponentData data_{this};
};

// Length of the frame as the adapter puts it on the line, including whatever framing
// EncodeAdapterFrame adds around the bus bytes.
int FrameBytes(std::uint8_t type, const TBusFrame &frame)
{
    return static_cast<int>(EncodeAdapterFrame(type, frame.Bytes.data(), frame.Length).size());
}

// Bytes on the line for reading count bytes from address on in blocks of 8: the request
// (type 22), its acknowledgement (type 23, echoing the bus frame) and the answer (type 25).
long WireBytes(std::uint8_t dst, std::uint8_t cmd, const QByteArray &memory, int clusterSize)
{
    long total = 0;
    // Blocks of 8 restart at each cluster boundary and never cross it. For a 20-byte memory with
    // 16-byte clusters, the blocks are 0..7, 8..15 and 16..19, the last one of 4 bytes.
    for (int start = 0; start < memory.size(); start += clusterSize) {
        const int end = std::min<int>(start + clusterSize, static_cast<int>(memory.size()));
        for (int a = start; a < end; a += 8) {
            const int n = std::min(8, end - a);
            // The request payload is the byte count followed by the address, low byte first.
            const std::uint8_t request[3] = {static_cast<std::uint8_t>(n),
                                             static_cast<std::uint8_t>(a & 0xFF),
                                             static_cast<std::uint8_t>(a >> 8)};
            TBusFrame sent;
            EncodeBusFrame(false, true, AddrPC, dst, cmd, 3, request, sent);
            TBusFrame answer;
            EncodeBusFrame(true, false, dst, AddrPC, cmd, n,
                           reinterpret_cast<const std::uint8_t *>(memory.constData()) + a, answer);
            // The acknowledgement echoes the sent bus frame, so its length is measured from sent.
            total += FrameBytes(FrameSend, sent) + FrameBytes(FrameAck23, sent) +
                     FrameBytes(FrameBus, answer);
        }
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    sim::RegisterSimBackend();
    sim::TSimOptions options;
    // Pacing is on and the broadcasts and polls are off, so the paced line carries only the reads
    // being timed.
    options.Pacing = true;
    options.Baud = 115200;
    options.BroadcastMs = 0;
    options.PollMs = 0;
    // The "sim" adapter opened below uses this shared simulator, so it must be reset before the
    // adapter connects.
    sim::Shared().Reset(options);
    // At 115200 baud and 11 bits a byte, this is 11 / 115200 s, about 95.49 us.
    const double byteUs = sim::Shared().ByteTimeUs();

    TAdapter adapter;
    adapter.SetDescription(QStringLiteral("sim"));
    if (!adapter.IsConnected()) {
        std::fprintf(stderr, "the simulated adapter did not open\n");
        return 1;
    }
    TLanRW rw(&adapter);
    rw.Commits = true;
    rw.Memories = StorableMemories;
    TLanDevices devices;
    devices.SetRW(&rw);

    struct TCase
    {
        const char *Name;
        std::uint8_t Address;
        TMemoryLocation Id;
    };
    const TCase cases[] = {{"main unit settings (mlExt)", AddrMain, mlExt},
                           {"GSM message memory (mlExt)", AddrGSM, mlExt}};

    std::printf("link paced at %d baud, %.2f us a byte (11 bits)\n", options.Baud, byteUs);
    bool allRight = true;
    for (const TCase &c : cases) {
        TDeviceMemoryItem *item = devices.ItemByAddr(c.Address, c.Id);
        TWholeMemory whole(c.Address, c.Id, item->Size());
        // After binding, whole.Bytes holds what the read produced and is checked against the
        // module's memory after each Update.
        whole.SetMem(item);
        // Called before the timer starts, so any traffic it causes falls outside the timed reads.
        devices.DeviceByAddr(c.Address)->IsPresent();
        const QByteArray module = sim::Shared().Memory(c.Address, static_cast<sim::TSimMem>(c.Id));
        const long bytes =
            WireBytes(c.Address, static_cast<std::uint8_t>(TLanRW::ReadCommand(c.Id)), module,
                      item->ClusterSize());
        // The wire-time floor. For example, 1000 wire bytes at about 95.49 us each give a limit of
        // about 95.5 ms.
        const double limitMs = bytes * byteUs / 1000.0;
        std::vector<double> ratios;
        std::vector<double> times;
        for (int r = 0; r < repetitions; ++r) {
            QElapsedTimer timer;
            timer.start();
            item->Update(&rw);
            const double ms = timer.nsecsElapsed() / 1e6;
            times.push_back(ms);
            // A ratio of 1.0 would mean the read took exactly the line time of its frames; the
            // excess shows the overhead above it.
            ratios.push_back(ms / limitMs);
            if (whole.Bytes != module) allRight = false;
        }
        std::sort(ratios.begin(), ratios.end());
        std::sort(times.begin(), times.end());
        // With an even count this picks the upper of the two middle values, for both times and
        // ratios.
        const std::size_t mid = ratios.size() / 2;
        std::printf("%-28s %6d bytes  wire %7ld bytes  limit %9.1f ms  time %9.1f ms  "
                    "ratio %.3f (best %.3f, worst %.3f)\n",
                    c.Name, item->Size(), bytes, limitMs, times[mid], ratios[mid], ratios.front(),
                    ratios.back());
        // The item is unbound before whole goes out of scope at the end of the iteration, so it
        // keeps no pointer to a destroyed control.
        whole.SetMem(nullptr);
    }
    devices.SetRW(nullptr);
    // One mismatching repetition in any case is enough to fail the run with status 1, after all
    // the figures are printed.
    if (!allRight) {
        std::fprintf(stderr, "the bytes read differ from the module's memory\n");
        return 1;
    }
    return 0;
}
