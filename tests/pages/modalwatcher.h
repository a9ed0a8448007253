#pragma once

// Acting on a modal dialog while it runs its own event loop.

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "common/timescale.h"

namespace korvan::test {

// Runs `step` on the event loop every 20 ms until it returns true; for acting while a modal
// dialog runs its own loop. A step that runs a loop of its own is not entered again meanwhile.
// Should nothing end the dialog, it is closed after a generous while, so a fault fails the test
// instead of hanging it.
class TWatcher
{
public:
    explicit TWatcher(std::function<bool()> step)
    {
        elapsed_.start();
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, step = std::move(step)] {
            if (busy_) return;
            busy_ = true;
            const bool done = step();
            busy_ = false;
            if (done) {
                timer_.stop();
            } else if (elapsed_.elapsed() > Scaled(15000)) {
                timer_.stop();
                if (QWidget *modal = QApplication::activeModalWidget()) modal->close();
            }
        });
        timer_.start();
    }
    bool Done() const { return !timer_.isActive(); }

private:
    QTimer timer_;
    QElapsedTimer elapsed_;
    bool busy_ = false;
};

} // namespace korvan::test
