// How close Korvan's block reads through the simulated adapter come to the wire-time limit
// (request, acknowledgement and answer frames at 115200 baud, 11 bits a byte), in process and
// over korvan-sim's pseudo-terminal, and how many requests a second the unpaced link carries.
//
// Usage: bench_simlink [blocks]   (korvan-sim is looked up through KORVAN_BUILD_DIR)

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "buslink/adapter.h"
#include "buslink/adapterframe.h"
#include "buslink/noticelist.h"
#include "sim/simbackend.h"
#include "sim/simprocess.h"
#include "sim/simulator.h"

using namespace korvan;

namespace {

// Counts a frame's bytes on the wire by encoding it as an adapter frame of the given type and
// taking the encoded length, so any framing overhead is included.
int FrameBytes(std::uint8_t type, const std::uint8_t *payload, int length)
{
    return int(EncodeAdapterFrame(type, payload, length).size());
}

// Reads blocks of 8 bytes of the main unit's settings; returns the time in ms and adds the
// wire bytes of every exchange to wireBytes.
double ReadBlocks(TAdapter &adapter, int blocks, long &wireBytes, int &failures)
{
    // The notice list's ownership passes to the adapter, and log keeps a raw pointer to it; a
    // request that adds a notice is counted as a failure.
    auto notices = std::make_unique<TNoticeList>();
    TNoticeList *log = notices.get();
    adapter.SetLogger(std::move(notices));
    QElapsedTimer t;
    t.start();
    TAdapter::TAnswer answer{};
    for (int i = 0; i < blocks; ++i) {
        // Block addresses step by 8 and wrap within the first 1024 bytes. For example, i = 37
        // gives at = 296 and the data {8, 0x28, 0x01}; i = 128 returns to 0.
        const int at = (8 * i) % 1024;
        const std::uint8_t data[3] = {8, std::uint8_t(at & 0xFF), std::uint8_t(at >> 8)};
        // Cleared before each request, so a failed read leaves zeros rather than the previous
        // block's bytes in the answer frame encoded below.
        answer.fill(0);
        const std::size_t before = log->Notices.size();
        adapter.Request(AddrPC, AddrMain, 88, 3, data, answer, 250);
        if (log->Notices.size() != before) ++failures;
        TBusFrame request;
        EncodeBusFrame(false, true, AddrPC, AddrMain, 88, 3, data, request);
        TBusFrame reply;
        EncodeBusFrame(true, false, AddrMain, AddrPC, 88, 8, answer.data(), reply);
        // The send frame is counted twice, for the request and for its acknowledgement, and the
        // answer's bus frame once, matching the three frames of each exchange.
        wireBytes += 2 * FrameBytes(FrameSend, request.Bytes.data(), request.Length) +
                     FrameBytes(FrameBus, reply.Bytes.data(), reply.Length);
    }
    // Nanoseconds divided by 1e6 give milliseconds with fractions kept.
    return t.nsecsElapsed() / 1e6;
}

void Report(const char *what, int blocks, double ms, long wireBytes, int failures)
{
    // Each byte takes 11 bit times at 115200 baud. For example, 1000 wire bytes give 1000 * 11 *
    // 1000 / 115200 ≈ 95.5 ms, and a ratio near 1 means the link ran close to that limit.
    const double wireMs = wireBytes * 11 * 1000.0 / 115200;
    std::printf("%-34s %5d blocks  %9.1f ms  wire limit %9.1f ms  ratio %5.2f  failures %d\n", what,
                blocks, ms, wireMs, ms / wireMs, failures);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 256 blocks; a zero, negative or non-numeric argument gives 1.
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 256;
    // Registered before any adapter is made; the in-process runs then describe their adapter as
    // "sim".
    sim::RegisterSimBackend();

    sim::TSimOptions options;
    // The pseudo-terminal run passes the same zero values as --broadcast 0 and --poll 0, so all
    // three runs share these settings.
    options.BroadcastMs = 0;
    options.PollMs = 0;

    {
        options.Pacing = true;
        // The shared simulator is reset before each run so no state carries over from the previous
        // one.
        sim::Shared().Reset(options);
        TAdapter adapter;
        adapter.SetDescription(QStringLiteral("sim"));
        long wire = 0;
        int failures = 0;
        const double ms = ReadBlocks(adapter, blocks, wire, failures);
        Report("in process, paced", blocks, ms, wire, failures);
    }
    {
        options.Pacing = false;
        sim::Shared().Reset(options);
        TAdapter adapter;
        adapter.SetDescription(QStringLiteral("sim"));
        long wire = 0;
        int failures = 0;
        // Runs four times as many blocks. For example, 1024 blocks in 512 ms print 2000
        // requests/s, reported instead of a ratio to the wire limit.
        const double ms = ReadBlocks(adapter, 4 * blocks, wire, failures);
        std::printf("%-34s %5d blocks  %9.1f ms  %9.0f requests/s  failures %d\n",
                    "in process, unpaced", 4 * blocks, ms, 4 * blocks * 1000.0 / ms, failures);
    }
    {
        sim::TSimProcess process;
        QString error;
        if (!process.Start({QStringLiteral("--pace"), QStringLiteral("--broadcast"),
                            QStringLiteral("0"), QStringLiteral("--poll"), QStringLiteral("0")},
                           &error)) {
            std::printf("korvan-sim: %s\n", qPrintable(error));
            return 1;
        }
        TAdapter adapter;
        adapter.SetDescription(process.DevicePath());
        // Keeps asking the simulator until it reports the host side open, processing events
        // between tries; only then do the timed reads start.
        while (process.Command(QStringLiteral("host")) != QLatin1String("ok open"))
            QCoreApplication::processEvents();
        long wire = 0;
        int failures = 0;
        const double ms = ReadBlocks(adapter, blocks, wire, failures);
        Report("korvan-sim pseudo-terminal, paced", blocks, ms, wire, failures);
    }
    return 0;
}
