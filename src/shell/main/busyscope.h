#pragma once

#include <QApplication>

#include "mainwindow.h"

namespace korvan {

// A busy section of the main window with the hourglass for the length of a scope.
class TBusyScope
{
public:
    explicit TBusyScope(TMainWindow &window) : window_(window)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        window_.Busy(true);
    }
    ~TBusyScope()
    {
        window_.Busy(false);
        QApplication::restoreOverrideCursor();
    }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    TMainWindow &window_;
};

// The hourglass for the length of a scope.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace korvan
