// The log window following a bus flooded at line rate.
//
// The simulated system sends broadcasts back to back at 115200 baud (11 bits a byte) for the
// given number of seconds (30 by default) while the log window follows the newest record.
// Printed: messages offered, processed by the UI thread, lost to the receive ring's overflow
// and missing otherwise (offered, neither processed nor counted lost); the UI thread's
// event-loop delay (how late a 5 ms timer fires: worst, 99th percentile, mean); and the
// repaints of the log grid (how many a second, how much of the grid each covers).
// The goal: nothing lost or missing, worst delay under 50 ms. The exit status is 0 when it is
// met, 1 when it is not (2 when the simulated adapter does not open).

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <time.h>
#include <vector>

#include "buslink/adapter.h"
#include "buslink/adapterframe.h"
#include "monitor/logger.h"
#include "monitor/ui/logform.h"
#include "monitor/ui/logview.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;

namespace {

constexpr int ProbeMs = 5;

class TPaintMeter : public QObject
{
public:
    explicit TPaintMeter(QWidget *widget) : widget_(widget) { widget->installEventFilter(this); }

    long Count = 0;
    double Covered = 0; // sum of painted area / grid area

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion region = static_cast<QPaintEvent *>(event)->region();
            long area = 0;
            for (const QRect &r : region)
                area += static_cast<long>(r.width()) * r.height();
            const long whole = static_cast<long>(widget_->width()) * widget_->height();
            ++Count;
            Covered += whole > 0 ? static_cast<double>(area) / static_cast<double>(whole) : 0;
        }
        return false;
    }

private:
    QWidget *widget_;
};

// CPU time the calling thread has used, in milliseconds.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The machine's load average over the last minute.
double LoadAverage()
{
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

// Adapter frame bytes of one flooded message.
int WireBytes(const TLanMsg &msg)
{
    TBusFrame frame;
    EncodeBusFrame(msg, frame);
    return static_cast<int>(EncodeAdapterFrame(FrameBus, frame.Bytes.data(), frame.Length).size());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    sim::RegisterSimBackend();
    TAdapter adapter;
    TLogger &logger = InstallLogger(adapter);
    TLogForm form(logger, &adapter);
    form.resize(900, 420);
    form.show();
    form.findChild<QAction *>(QStringLiteral("aShowLastMessage"))->trigger();
    TPaintMeter paints(form.View()->viewport());

    long processed = 0;
    adapter.SetMessageHook([&processed](TAdapter &, const TLanMsg &, bool &) { ++processed; });
    adapter.SetDescription(QStringLiteral("sim:broadcast=0;poll=0"));
    if (!adapter.IsConnected()) {
        std::fprintf(stderr, "the simulated adapter did not open\n");
        return 2;
    }
    sim::TSimulator &sim = sim::Shared();

    // Input reports of the main unit: short broadcasts, the most messages a second the
    // line carries, each shown in the log.
    TLanMsg msg;
    msg.Src = AddrMain;
    msg.Dst = AddrBroadcast;
    msg.Cmd = 3;
    msg.DataLen = 1;
    const int bytes = WireBytes(msg);
    const double perSecond = 115200.0 / 11.0 / bytes;
    const long total = std::lround(perSecond * seconds);

    // The feeder keeps a quarter of a second queued ahead of the paced line.
    std::atomic<long> fed{0};
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        const auto start = std::chrono::steady_clock::now();
        long chunk = 0;
        while (!stop && fed < total) {
            const double t =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const long target = std::min(total, std::lround(perSecond * (t + 0.25)));
            if (target > fed) {
                TLanMsg m = msg;
                m.Data[0] = static_cast<std::uint8_t>((chunk % 11) | (chunk % 2 ? 0x80 : 0));
                ++chunk;
                sim.Flood(static_cast<int>(target - fed), m);
                fed = target;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    QElapsedTimer clock;
    // The event-loop probe: how late a 5 ms timer fires.
    std::vector<double> delays;
    struct TSpike
    {
        double At;
        double Delay;
        double Busy; // UI thread CPU time within the late interval
    };
    double worstBusy = 0;
    double lastCpu = ThreadCpuMs();
    std::vector<TSpike> spikes; // delays over 20 ms, with when they happened
    delays.reserve(static_cast<std::size_t>(seconds) * 1000 / ProbeMs + 1000);
    QElapsedTimer sinceProbe;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double gap = static_cast<double>(sinceProbe.nsecsElapsed()) / 1e6;
        sinceProbe.restart();
        const double cpu = ThreadCpuMs();
        const double busy = cpu - lastCpu;
        lastCpu = cpu;
        worstBusy = std::max(worstBusy, busy);
        const double delay = std::max(0.0, gap - ProbeMs);
        delays.push_back(delay);
        if (delay > 20.0)
            spikes.push_back({static_cast<double>(clock.elapsed()) / 1000.0, delay, busy});
    });

    // Ends when everything was fed and nothing more arrived for half a second, or gives up
    // 30 s after the flood's end.
    long lastProcessed = -1;
    bool gaveUp = false;
    QElapsedTimer quiet;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (processed != lastProcessed) {
            lastProcessed = processed;
            quiet.restart();
        } else if (fed >= total && quiet.elapsed() > 500) {
            app.quit();
        }
        if (clock.elapsed() > (seconds + 30) * 1000LL) {
            gaveUp = true;
            app.quit();
        }
    });

    const double loadBefore = LoadAverage();
    const double cpuBefore = ThreadCpuMs();
    clock.start();
    quiet.start();
    sinceProbe.start();
    probe.start(ProbeMs);
    watch.start(100);
    const long paintsBefore = paints.Count;
    app.exec();
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
    const double cpuUsed = ThreadCpuMs() - cpuBefore;
    stop = true;
    feeder.join();
    probe.stop();
    const unsigned long overflows = adapter.RxOverflows();
    adapter.Disconnect();

    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    const double worst = sorted.empty() ? 0 : sorted.back();
    const double p99 = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
    double sum = 0;
    for (double d : sorted)
        sum += d;
    const double mean = sorted.empty() ? 0 : sum / static_cast<double>(sorted.size());
    const long repaints = paints.Count - paintsBefore;

    std::printf("log window following a flood at line rate (115200 baud, 11 bits a byte)\n");
    std::printf("  message: %d bytes on the wire, %.0f messages/s offered, %d s\n", bytes,
                perSecond, seconds);
    std::printf("  offered                       %ld\n", fed.load());
    std::printf("  processed by the UI thread    %ld (%.0f/s over %.1f s)\n", processed,
                static_cast<double>(processed) / elapsed, elapsed);
    // Every offered message is processed or counted lost; any other difference is a fault.
    const long missing = fed.load() - processed - static_cast<long>(overflows);
    std::printf("  lost to receive ring overflow %lu\n", overflows);
    std::printf("  otherwise missing             %ld%s\n", missing,
                missing < 0 ? " (more processed than offered)" : "");
    std::printf("  event-loop delay (5 ms probe) worst %.1f ms, 99%% %.2f ms, mean %.2f ms\n",
                worst, p99, mean);
    std::printf("  delays over 20 ms             %zu", spikes.size());
    for (std::size_t i = 0; i < spikes.size() && i < 8; ++i)
        std::printf("%s%.1f ms at %.2f s (busy %.1f ms)", i ? ", " : ": ", spikes[i].Delay,
                    spikes[i].At, spikes[i].Busy);
    std::printf("\n");
    std::printf(
        "  UI thread work between probes worst %.1f ms (the rest of a delay is waiting\n"
        "                                for a CPU; load average %.1f before, %.1f after)\n",
        worstBusy, loadBefore, LoadAverage());
    std::printf("  UI thread CPU time            %.0f ms (%.1f%% of one core)\n", cpuUsed,
                cpuUsed / (elapsed * 10.0));
    std::printf(
        "  grid repaints                 %ld (%.1f/s), %.1f%% of the grid each on average\n",
        repaints, static_cast<double>(repaints) / elapsed,
        repaints ? 100.0 * paints.Covered / static_cast<double>(paints.Count) : 0.0);
    std::printf("  records in the log at the end %d (number %u)\n", logger.Count(),
                logger.NextNumber());
    if (gaveUp) std::printf("  gave up waiting %d s after the flood's end\n", 30);
    const bool ok =
        !gaveUp && overflows == 0 && missing == 0 && fed.load() == total && worst < 50.0;
    std::printf("  goal (none lost or missing, worst delay under 50 ms): %s\n",
                ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
