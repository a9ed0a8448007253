// korvan-cli's show on a configuration file that holds every settings memory of every module
// of the catalogue, each whole: the time from the command line to the last printed line,
// which includes reading and decoding the file and the value texts of every setting.
//
// Usage: bench_show [repetitions]   (a Release build gives the meaningful figures)

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include "bound/boundtypes.h"
#include "cli/cliapp.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

using namespace korvan;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString fileName = dir.filePath(QStringLiteral("all.ini"));
    int memories = 0;
    qint64 bytes = 0;
    {
        TLanDevices devices;
        TFileRW file(fileName, true);
        file.AcceptAll = true;
        QRandomGenerator random(16);
        for (int i = 0; i < devices.Count(); ++i) {
            TLanDevice *device = devices.Device(i);
            for (int j = 0; j < device->Count(); ++j) {
                TDeviceMemoryItem *item = device->Item(j);
                if (!InMemorySet(StorableMemories, item->MemID())) continue;
                std::vector<std::uint8_t> image(static_cast<std::size_t>(item->Size()));
                for (std::uint8_t &b : image)
                    b = static_cast<std::uint8_t>(random.bounded(256));
                file.SetDevice(device);
                file.SetItem(item);
                file.Write(0, item->Size(), image.data());
                ++memories;
                bytes += item->Size();
            }
        }
        file.Flush();
    }

    std::vector<double> times;
    int lines = 0;
    for (int r = 0; r < repetitions; ++r) {
        QString out, err;
        QTextStream o(&out), e(&err);
        QElapsedTimer timer;
        timer.start();
        TCliApp cli(o, e);
        const int status = cli.Run(
            {QStringLiteral("--adapter"), QStringLiteral("sim"), QStringLiteral("show"), fileName});
        o.flush();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (status != 0) {
            std::fprintf(stderr, "show failed (%d): %s\n", status, qPrintable(err));
            return 1;
        }
        lines = static_cast<int>(out.count(QLatin1Char('\n')));
    }
    std::sort(times.begin(), times.end());
    std::printf("show of %d memories (%lld bytes, every module of the catalogue) from one file\n",
                memories, static_cast<long long>(bytes));
    std::printf("%d setting lines; %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n", lines,
                repetitions, times.front(), times[times.size() / 2], times.back());
    return 0;
}
