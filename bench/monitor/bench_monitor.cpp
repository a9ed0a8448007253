// Measures the bus monitor core against the cost of copying the same 10240 records:
// capture, a filter switch rebuilding the visible list, decoding every record and saving.
// Each figure is run several times and reported with its spread: best, median and worst run;
// the ratio compares medians.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "monitor/logger.h"

using namespace korvan;
using TClock = std::chrono::steady_clock;

namespace {

constexpr int Records = TLogger::DefaultCapacity;

// The traffic of a busy car: mode and state broadcasts, sensor talk, GSM reports, answers.
std::vector<TLanMsg> Traffic()
{
    struct TKind
    {
        int Src, Dst, Cmd, Len;
    };
    static const TKind kinds[] = {
        {2, 0, 7, 1},   {2, 0, 3, 1},  {21, 2, 3, 1},   {2, 21, 0, 1},  {3, 1, 37, 1},
        {3, 0, 3, 1},   {14, 0, 3, 3}, {2, 1, 116, 4},  {2, 1, 115, 1}, {20, 0, 3, 1},
        {23, 0, 3, 1},  {2, 0, 0, 1},  {3, 1, 45, 2},   {4, 1, 112, 1}, {5, 0, 126, 0},
        {2, 0, 118, 1}, {2, 0, 1, 0},  {2, 20, 120, 1}, {3, 0, 9, 2},   {2, 8, 51, 1},
    };
    std::vector<TLanMsg> msgs;
    msgs.reserve(Records);
    unsigned seed = 12345;
    for (int i = 0; i < Records; ++i) {
        const TKind &k = kinds[i % std::size(kinds)];
        TLanMsg m;
        m.Src = static_cast<std::uint8_t>(k.Src);
        m.Dst = static_cast<std::uint8_t>(k.Dst);
        m.Cmd = static_cast<std::uint8_t>(k.Cmd);
        m.IsRequest = k.Cmd == 1;
        m.DataLen = static_cast<std::uint8_t>(k.Len);
        for (int j = 0; j < k.Len; ++j) {
            seed = seed * 1103515245u + 12345u;
            m.Data[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(seed >> 16);
        }
        msgs.push_back(m);
    }
    return msgs;
}

// Best, median and worst of several runs, in seconds.
struct TSpread
{
    double Best = 0;
    double Median = 0;
    double Worst = 0;

    TSpread operator/(double d) const { return {Best / d, Median / d, Worst / d}; }
};

template <typename F> TSpread Measure(int runs, F &&run)
{
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = TClock::now();
        run();
        times.push_back(std::chrono::duration<double>(TClock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {times.front(), median, times.back()};
}

void Print(const char *what, const TSpread &t, const TSpread &baseline, const char *extra = "")
{
    std::printf("%-40s %9.3f %9.3f %9.3f ms   ratio %7.1f  %s\n", what, t.Best * 1e3,
                t.Median * 1e3, t.Worst * 1e3, t.Median / baseline.Median, extra);
}

// The log window's filters: the two microwave sensors, system outputs, program notices.
void SwitchOnUsualFilters(TLogger &logger)
{
    logger.SetFilter(TFilterData::BySource(21), true);
    logger.SetFilter(TFilterData::ByDestination(21), true);
    logger.SetFilter(TFilterData::BySource(22), true);
    logger.SetFilter(TFilterData::ByDestination(22), true);
    logger.SetFilter(TFilterData::BySourceCommand(2, 3, 0x40), true);
    TFilterData validator = TFilterData::BySourceCommand(14, 3, 0x80);
    validator.DataInvert = true;
    logger.SetFilter(validator, true);
    logger.SetFilter(TFilterData::BySource(0), true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<TLanMsg> msgs = Traffic();
    const int runs = 30;

    TLogger logger;
    SwitchOnUsualFilters(logger);
    for (const TLanMsg &m : msgs)
        logger.AddMessage(m);

    // Baseline: copying the same 10240 records into room already reserved.
    std::vector<TLogData> copy;
    copy.reserve(Records);
    const TSpread baseline = Measure(runs, [&] {
        copy.clear();
        for (const TLogData &r : logger.Records())
            copy.push_back(r);
    });

    std::printf("Bus monitor core, %d records, %d runs a figure (a screenful %d, saving 10)\n\n",
                Records, runs, runs * 10);
    std::printf("%-40s %9s %9s %9s\n", "", "best", "median", "worst");
    Print("baseline: copying 10240 records", baseline, baseline);

    // Capture into an empty store with the usual filters and a listener on OnAdd.
    TLogger capture;
    SwitchOnUsualFilters(capture);
    int added = 0;
    capture.OnAdd = [&added](TLogger &) { ++added; };
    const TSpread captureTime = Measure(runs, [&] {
        capture.Clear();
        for (const TLanMsg &m : msgs)
            capture.AddMessage(m);
    });
    char rate[64];
    std::snprintf(rate, sizeof rate, "(%.2f M records/s, median)",
                  Records / captureTime.Median / 1e6);
    Print("capture of 10240 messages", captureTime, baseline, rate);

    // A filter switched on and off: two rebuilds of the visible list.
    const TSpread switchTime = Measure(runs,
                                       [&] {
                                           logger.SetFilter(TFilterData::BySource(3), true);
                                           logger.SetFilter(TFilterData::BySource(3), false);
                                       }) /
                               2;
    Print("filter switch (one rebuild of 10240)", switchTime, baseline);

    logger.SetInverse(true);
    const TSpread inverseTime = Measure(runs,
                                        [&] {
                                            logger.SetInverse(false);
                                            logger.SetInverse(true);
                                        }) /
                                2;
    logger.SetInverse(false);
    Print("inverse switch (one rebuild of 10240)", inverseTime, baseline);

    // Decoding: every record of a full store, and a screenful of 60 rows.
    TLogger all;
    for (const TLanMsg &m : msgs)
        all.AddMessage(m);
    qsizetype chars = 0;
    const TSpread decodeTime = Measure(runs, [&] {
        for (int i = 0; i < all.VisibleCount(); ++i)
            chars += all.RecordText(i).size();
    });
    Print("decoding all 10240 records", decodeTime, baseline);
    const TSpread screenTime = Measure(runs * 10, [&] {
        for (int i = all.VisibleCount() - 60; i < all.VisibleCount(); ++i)
            chars += all.RecordText(i).size();
    });
    char screen[64];
    std::snprintf(screen, sizeof screen, "(%.1f us per screen, median)", screenTime.Median * 1e6);
    Print("decoding a screenful (60 rows)", screenTime, baseline, screen);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvan3_log.txt"));
    const TSpread saveTime = Measure(10, [&] { all.SaveToFile(path, true); });
    Print("saving 10240 records", saveTime, baseline);

    std::printf("\n(%lld characters decoded, %d records added)\n", static_cast<long long>(chars),
                added);
    return 0;
}
