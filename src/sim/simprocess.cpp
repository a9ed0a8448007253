/*
 * Runs korvan-sim as a child process and talks to it line by line over its standard streams. Start
 * reads the first output line as the device path. Command writes a line, then reads until a reply
 * starting "ok" or "error", queueing every other line in events_. NextEvent drains that queue
 * before reading more output. ReadLine is the single blocking reader behind all of them.
 */
#include "simprocess.h"

#include <QDeadlineTimer>
#include <QDir>

namespace korvan::sim {

TSimProcess::~TSimProcess()
{
    // Makes sure the child does not outlive the object.
    Stop();
}

QString TSimProcess::ExecutablePath()
{
    return QDir(qEnvironmentVariable("KORVAN_BUILD_DIR"))
        .filePath(QStringLiteral("app/korvan-sim/korvan-sim"));
}

bool TSimProcess::Start(const QStringList &arguments, QString *error, const QString &program)
{
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2").arg(program, process_.errorString());
        return false;
    }
    // The first full line must arrive within ten seconds; stderr is read only to build the message
    // when it doesn't.
    devicePath_ = ReadLine(10000);
    if (devicePath_.isEmpty()) {
        if (error)
            *error = QStringLiteral("korvan-sim printed no device path: %1")
                         .arg(QString::fromLocal8Bit(process_.readAllStandardError()));
        return false;
    }
    return true;
}

QString TSimProcess::ReadLine(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
        // Returns empty as soon as the child stops running or the deadline passes, so callers
        // cannot tell a time-out from an exit.
        if (process_.state() != QProcess::Running || deadline.hasExpired()) return {};
        // Waits at least 1 ms, so a nearly spent deadline never becomes a zero wait.
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromLocal8Bit(process_.readLine()).trimmed();
}

QString TSimProcess::Command(const QString &line, int timeoutMs)
{
    if (process_.state() != QProcess::Running) return {};
    process_.write((line + QLatin1Char('\n')).toLocal8Bit());
    process_.waitForBytesWritten(timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QString reply = ReadLine(static_cast<int>(deadline.remainingTime()));
        // A time-out or exit ends the wait with no reply; lines already queued stay queued.
        if (reply.isEmpty()) return {};
        if (reply == QLatin1String("ok") || reply.startsWith(QLatin1String("ok ")) ||
            reply.startsWith(QLatin1String("error")))
            return reply;
        events_ << reply;
    }
    return {};
}

QString TSimProcess::NextEvent(int timeoutMs)
{
    if (!events_.isEmpty()) return events_.takeFirst();
    return ReadLine(timeoutMs);
}

int TSimProcess::Stop(int timeoutMs)
{
    // If it has already finished, the last exit code is returned without signalling again.
    if (process_.state() == QProcess::NotRunning) return process_.exitCode();
    process_.terminate();
    if (!process_.waitForFinished(timeoutMs)) {
        process_.kill();
        process_.waitForFinished(timeoutMs);
        return -1;
    }
    // A crash counts as -1, the same as a kill.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

} // namespace korvan::sim
