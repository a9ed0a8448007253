// Measures the bus monitor core against the cost of copying the same 10240 records:
// capture, a filter switch rebuilding the visible list, decoding every record and saving.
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

// Best of several runs, in seconds.
template <typename F> double Best(int runs, F &&run)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = TClock::now();
        run();
        const double s = std::chrono::duration<double>(TClock::now() - start).count();
        best = std::min(best, s);
    }
    return best;
}

void Print(const char *what, double seconds, double baseline, const char *extra = "")
{
    std::printf("%-44s %10.3f ms   baseline %8.3f ms   ratio %7.1f  %s\n", what, seconds * 1e3,
                baseline * 1e3, seconds / baseline, extra);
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
    const double baseline = Best(runs, [&] {
        copy.clear();
        for (const TLogData &r : logger.Records())
            copy.push_back(r);
    });

    std::printf("Bus monitor core, %d records, best of %d runs\n\n", Records, runs);
    std::printf("%-44s %10.3f ms\n", "baseline: copying 10240 records", baseline * 1e3);

    // Capture into an empty store with the usual filters and a listener on OnAdd.
    TLogger capture;
    SwitchOnUsualFilters(capture);
    int added = 0;
    capture.OnAdd = [&added](TLogger &) { ++added; };
    const double captureTime = Best(runs, [&] {
        capture.Clear();
        for (const TLanMsg &m : msgs)
            capture.AddMessage(m);
    });
    char rate[64];
    std::snprintf(rate, sizeof rate, "(%.2f M records/s)", Records / captureTime / 1e6);
    Print("capture of 10240 messages", captureTime, baseline, rate);

    // A filter switched on and off: two rebuilds of the visible list.
    const double switchTime = Best(runs,
                                   [&] {
                                       logger.SetFilter(TFilterData::BySource(3), true);
                                       logger.SetFilter(TFilterData::BySource(3), false);
                                   }) /
                              2;
    Print("filter switch (one rebuild of 10240)", switchTime, baseline);

    logger.SetInverse(true);
    const double inverseTime = Best(runs,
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
    const double decodeTime = Best(runs, [&] {
        for (int i = 0; i < all.VisibleCount(); ++i)
            chars += all.RecordText(i).size();
    });
    Print("decoding all 10240 records", decodeTime, baseline);
    const double screenTime = Best(runs * 10, [&] {
        for (int i = all.VisibleCount() - 60; i < all.VisibleCount(); ++i)
            chars += all.RecordText(i).size();
    });
    char screen[64];
    std::snprintf(screen, sizeof screen, "(%.1f us per screen)", screenTime * 1e6);
    Print("decoding a screenful (60 rows)", screenTime, baseline, screen);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvan3_log.txt"));
    const double saveTime = Best(10, [&] { all.SaveToFile(path, true); });
    Print("saving 10240 records", saveTime, baseline);

    std::printf("\n(%lld characters decoded, %d records added)\n", static_cast<long long>(chars),
                added);
    return 0;
}
