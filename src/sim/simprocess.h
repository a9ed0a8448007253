#pragma once

#include <QProcess>
#include <QStringList>

namespace korvan::sim {

// A korvan-sim process driven from another program (end-to-end tests, benchmarks): starts
// it, takes the device path from its first line, sends control commands and reads their
// one-line replies, and stops it with SIGTERM.
class TSimProcess
{
public:
    TSimProcess() = default;
    ~TSimProcess();
    TSimProcess(const TSimProcess &) = delete;
    TSimProcess &operator=(const TSimProcess &) = delete;

    // $KORVAN_BUILD_DIR/app/korvan-sim/korvan-sim.
    static QString ExecutablePath();

    // Starts korvan-sim with these arguments and waits for the device path.
    bool Start(const QStringList &arguments, QString *error = nullptr,
               const QString &program = ExecutablePath());
    QString DevicePath() const { return devicePath_; }
    // Sends one control command and returns its reply ("ok ...", "error ..."), or an empty
    // text when none came in time. Other lines that arrive meanwhile are kept for NextEvent.
    QString Command(const QString &line, int timeoutMs = 5000);
    // The next line that is not a reply (e.g. "returned PATH"); empty after the time-out.
    QString NextEvent(int timeoutMs = 5000);
    // SIGTERM, then waits; returns the exit code (-1 when it had to be killed).
    int Stop(int timeoutMs = 5000);
    QProcess &Process() { return process_; }

private:
    QString ReadLine(int timeoutMs);

    QProcess process_;
    QString devicePath_;
    QStringList events_;
};

} // namespace korvan::sim
