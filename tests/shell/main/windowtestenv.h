#pragma once

#include <memory>

#include <QSettings>
#include <QTemporaryDir>

#include "pages/pageset.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

namespace korvan::test {

// What a window test starts from: settings and data folders of its own (so snapshots and the
// file of unwritten changes start afresh) and the shared simulated system reset, without
// broadcasts and polls.
class TWindowTestEnv
{
public:
    // Call from init(); false when the folder could not be made.
    bool Reset()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) return false;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("xdg")).toLocal8Bit());
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        sim::Shared().Reset(options);
        sim::Shared().ClearTrace();
        return true;
    }
    void Drop() { dir_.reset(); }
    QString Path(const QString &name) const { return dir_->filePath(name); }

    // The window with the program's pages on the in-process simulated system (or on the
    // adapter named).
    static std::unique_ptr<TMainWindow> Open(const QString &recoveryPath = {},
                                             const QString &adapter = QStringLiteral("sim"))
    {
        TMainWindow::TStartOptions start;
        start.AdapterOverride = adapter;
        start.RecoveryPath = recoveryPath;
        RegisterPages(start.Pages);
        auto w = std::make_unique<TMainWindow>(start);
        w->show();
        return w;
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

} // namespace korvan::test
