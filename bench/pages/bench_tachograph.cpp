// The tachometer window plotting the main unit's stream at line rate.
//
// The simulated main unit streams its tachometer samples (command 4 to the program) as fast
// as a 115200 baud line (11 bits a byte) carries them, for the given number of seconds (10 by
// default), while the window plots them. Printed: samples plotted (and per second, against the
// line's limit), samples lost to the receive ring's overflow, the UI thread's event-loop delay
// (how late a 5 ms timer fires: worst, 99th percentile, mean) and the plot's repaints (how
// many, how much of the plot each covers). The goal: nothing lost, worst delay under 50 ms.
// The exit status is 0 when it is met, 1 when it is not (2 when the simulated adapter does
// not open).

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "buslink/adapter.h"
#include "pages/maingraph.h"
#include "sim/simbackend.h"

using namespace korvan;

namespace {

constexpr int ProbeMs = 5;

class TPaintMeter : public QObject
{
public:
    explicit TPaintMeter(QWidget *widget) : widget_(widget) { widget->installEventFilter(this); }

    long Count = 0;
    double Covered = 0; // sum of painted area / plot area

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            long area = 0;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    sim::RegisterSimBackend();
    TAdapter adapter;
    long passedOn = 0;
    adapter.SetMessageHook([&passedOn](TAdapter &, const TLanMsg &, bool &) { ++passedOn; });
    adapter.SetDescription(QStringLiteral("sim:broadcast=0;poll=0;pace;tacho=0"));
    if (!adapter.IsConnected()) {
        std::fprintf(stderr, "the simulated adapter did not open\n");
        return 2;
    }

    TMainGraph graph(adapter, 1);
    graph.OnReport = [](const QString &text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    };
    graph.resize(640, 360);
    TPaintMeter paints(graph.Box());

    std::vector<double> delays;
    delays.reserve(static_cast<std::size_t>(seconds) * 1000 / ProbeMs + 1000);
    QElapsedTimer sinceProbe;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double gap = static_cast<double>(sinceProbe.nsecsElapsed()) / 1e6;
        sinceProbe.restart();
        delays.push_back(std::max(0.0, gap - ProbeMs));
    });

    QElapsedTimer clock;
    long paintsBefore = 0;
    // The window opens (and starts the stream) once the loop runs, and closes after the time.
    QTimer::singleShot(0, &graph, [&] {
        graph.show();
        paintsBefore = paints.Count;
        clock.start();
        sinceProbe.start();
        probe.start(ProbeMs);
    });
    QTimer::singleShot(seconds * 1000, &graph, [&] {
        probe.stop();
        graph.close();
        app.quit();
    });
    app.exec();
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000.0;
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
    // Nine adapter-frame bytes a sample.
    const double limit = 115200.0 / 11.0 / 9.0;

    std::printf("tachometer window plotting the stream at line rate (115200 baud, 11 bits a "
                "byte)\n");
    std::printf(
        "  samples plotted               %d (%.0f/s over %.1f s; the line carries %.0f/s)\n",
        graph.Plotted(), graph.Plotted() / elapsed, elapsed, limit);
    std::printf("  lost to receive ring overflow %lu\n", overflows);
    std::printf("  other messages passed on      %ld\n", passedOn);
    std::printf("  event-loop delay (5 ms probe) worst %.1f ms, 99%% %.2f ms, mean %.2f ms\n",
                worst, p99, mean);
    std::printf("  plot repaints                 %ld (%.1f/s), %.1f%% of the plot each on "
                "average\n",
                repaints, static_cast<double>(repaints) / elapsed,
                repaints ? 100.0 * paints.Covered / static_cast<double>(paints.Count) : 0.0);
    const bool ok = overflows == 0 && worst < 50.0 && graph.Plotted() > 0;
    std::printf("  goal (none lost, worst delay under 50 ms): %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
