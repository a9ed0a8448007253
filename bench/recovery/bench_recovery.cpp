// The recovery file following a burst of changes on a page.
//
// The main window runs on the simulated system with the program's own pages; the main unit's
// properties page is shown and read, then for the given number of seconds (10 by default) a
// check box of the page is clicked every 5 ms, each click a change the recovery file must
// follow. Printed: the clicks, how many times the file's contents were handed to the writer,
// the time one such hand-over takes on the window's thread (worst and mean), and the window's
// event-loop delay (how late a 5 ms timer fires: worst, 99th percentile, mean).
// The goal: worst event-loop delay under 20 ms. Exit status 0 when it is met, 1 when it is
// not, 2 when the page cannot be shown.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bound/controls/kvcheckbox.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/recoverykeeper.h"
#include "pages/pageset.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"

using namespace korvan;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    sim::RegisterSimBackend();

    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    start.RecoveryPath = dir.filePath(QStringLiteral("pending.ini"));
    RegisterPages(start.Pages);
    TMainWindow w(start);
    w.show();
    w.SetScanPending();
    QElapsedTimer wait;
    wait.start();
    while (w.ScanPending() && wait.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QAction *show = w.Action(QStringLiteral("aMainProperties"));
    if (!show) return 2;
    show->trigger();
    TKVFrame *page = w.FindPage(QStringLiteral("MainProperties"));
    if (!page) return 2;
    std::vector<TKVCheckBox *> boxes;
    for (TKVCheckBox *box : page->findChildren<TKVCheckBox *>())
        if (box->isEnabled()) boxes.push_back(box);
    if (boxes.empty()) return 2;

    // The time one hand-over takes on this thread.
    std::vector<double> storeMs;
    TRecoveryKeeper *keeper = w.Recovery();

    std::vector<double> delays;
    QElapsedTimer clock;
    clock.start();
    qint64 expected = 5;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        delays.push_back(static_cast<double>(std::max<qint64>(0, now - expected)));
        expected = now + 5;
    });
    probe.start();

    int clicks = 0;
    QTimer clicker;
    clicker.setInterval(5);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        boxes[static_cast<std::size_t>(clicks) % boxes.size()]->click();
        ++clicks;
        if (clicks % 100 == 0) {
            QElapsedTimer t;
            t.start();
            keeper->StoreNow();
            storeMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
    });
    clicker.start();

    // A loop of its own: quitting the application would close the window, which asks about
    // the unwritten changes.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const int stores0 = keeper->Stores();
    loop.exec();
    probe.stop();
    clicker.stop();
    const int stores = keeper->Stores() - stores0;
    keeper->Flush();

    std::sort(delays.begin(), delays.end());
    const double worst = delays.empty() ? 0 : delays.back();
    const double p99 = delays.empty() ? 0 : delays[delays.size() * 99 / 100];
    double mean = 0;
    for (double d : delays) mean += d;
    mean = delays.empty() ? 0 : mean / static_cast<double>(delays.size());
    double storeWorst = 0, storeMean = 0;
    for (double s : storeMs) {
        storeWorst = std::max(storeWorst, s);
        storeMean += s;
    }
    storeMean = storeMs.empty() ? 0 : storeMean / static_cast<double>(storeMs.size());

    std::printf("check boxes on the page: %zu, clicks: %d in %d s\n", boxes.size(), clicks,
                seconds);
    std::printf("recovery contents handed to the writer: %d\n", stores);
    std::printf("one hand-over on the window's thread: worst %.2f ms, mean %.2f ms\n", storeWorst,
                storeMean);
    std::printf("event-loop delay: worst %.1f ms, 99th percentile %.1f ms, mean %.2f ms\n", worst,
                p99, mean);
    const bool met = worst < 20.0;
    std::printf("goal (worst delay under 20 ms): %s\n", met ? "met" : "NOT met");
    // The changes are left unwritten on purpose: shut down without the question.
    w.Shutdown();
    return met ? 0 : 1;
}
