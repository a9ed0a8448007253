// korvan-shot OUTDIR: starts Korvan's window on the simulated system, shows a few pages (and
// one with a change not written yet) and saves what the screen shows as PNG files in OUTDIR. Run it on a virtual display with a
// settings folder of its own (scripts/screenshots.sh does both), so that the window looks as
// it does at a first start.

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "bound/controls/kvcheckbox.h"
#include "buslink/adapter.h"
#include "pages/pageset.h"
#include "shell/main/exceptionhandler.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "shell/main/russian.h"
#include "sim/simbackend.h"
#include "widgets/programstyle.h"

namespace {

// Lets the window work for at least ms milliseconds and until the bus is quiet: nothing in
// the adapter's queue, no device operation running.
void Settle(korvan::TMainWindow &window, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms || window.BusyDepth() > 0 ||
           (window.Adapter() && window.Adapter()->QueuedCount() > 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (clock.elapsed() > 30000) break;
    }
}

// What the screen shows of the window, its docked and floating parts included.
bool Shoot(const QWidget &window, const QString &path)
{
    QScreen *screen = window.screen();
    if (!screen) return false;
    const QRect frame = window.frameGeometry();
    return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

} // namespace

int main(int argc, char **argv)
{
    korvan::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvan"));
    QApplication::setApplicationDisplayName(korvan::TMainWindow::ProgramTitle());
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        qWarning("usage: korvan-shot OUTDIR");
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    korvan::UseRussian();
    korvan::TProgramStyle::Install();
    korvan::sim::RegisterSimBackend();
    korvan::TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    korvan::RegisterPages(start.Pages);
    korvan::TMainWindow window(start);
    window.show();
    Settle(window, 1500);

    // The page, and the file its picture goes to.
    const struct
    {
        const char *Action;
        const char *File;
    } shots[] = {
        {"aMainProperties", "main-window.png"},
        {"aVersionInfo", "version-page.png"},
    };
    int failed = 0;
    for (const auto &shot : shots) {
        if (QAction *action = window.Action(QLatin1String(shot.Action))) action->trigger();
        Settle(window, 1500);
        if (!Shoot(window, out.filePath(QLatin1String(shot.File)))) {
            qWarning("could not save %s", shot.File);
            ++failed;
        }
    }
    // A setting changed and not written yet: the marks on the page, in the modules window and
    // the count in the status bar.
    if (QAction *action = window.Action(QStringLiteral("aMainProperties"))) action->trigger();
    Settle(window, 1000);
    if (korvan::TKVFrame *page = window.CurrentPage()) {
        for (korvan::TKVCheckBox *box : page->findChildren<korvan::TKVCheckBox *>()) {
            if (box->isEnabled() && box->isVisible()) {
                box->click();
                break;
            }
        }
    }
    Settle(window, 1000);
    if (!Shoot(window, out.filePath(QStringLiteral("unwritten-change.png")))) {
        qWarning("could not save unwritten-change.png");
        ++failed;
    }
    window.close();
    return failed == 0 ? 0 : 1;
}
