#pragma once

#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace korvan {

// Start-up figures. With KORVAN_STARTUP_PROBE set in the environment, a program reports on
// stdout the moment its main window has been first exposed on the screen and painted
// ("exposed <ns>", from CLOCK_MONOTONIC, the clock the benchmark reads before starting the
// process) and quits.
// Without it nothing is watched.
class TStartupProbe : public QObject
{
public:
    static bool Requested() { return qEnvironmentVariableIsSet("KORVAN_STARTUP_PROBE"); }

    // Watches the window's first expose; call before showing it.
    static void Watch(QWidget *window)
    {
        if (!Requested()) return;
        qApp->installEventFilter(new TStartupProbe(window));
    }

    static long long MonotonicNs()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!done_ && event->type() == QEvent::Expose && window_ &&
            watched == window_->windowHandle() && window_->windowHandle()->isExposed()) {
            done_ = true;
            // The expose paints the window before the event loop comes back here.
            QTimer::singleShot(0, qApp, [] {
                std::printf("exposed %lld\n", MonotonicNs());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    explicit TStartupProbe(QWidget *window) : QObject(qApp), window_(window) {}

    QWidget *window_;
    bool done_ = false;
};

} // namespace korvan
