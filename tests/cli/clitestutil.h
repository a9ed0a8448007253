#pragma once

// Runs korvan-cli's commands in this process, for tests that script the shared simulator.
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include "cli/cliapp.h"
#include "common/timescale.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

namespace korvan::test {

struct TCliRun
{
    int Status;
    QString Out;
    QString Err;
    QStringList Lines() const { return Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline TCliRun RunCliApp(const QStringList &args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    TCliApp app(o, e);
    const int status = app.Run(args);
    o.flush();
    e.flush();
    return {status, out, err};
}

inline QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds bytes at the end of a file; false when it cannot be written.
inline bool AppendToFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
}

// The result lines of read and write: address -> {name, state, detail}.
inline QMap<int, QStringList> ModuleLines(const QString &out)
{
    QMap<int, QStringList> lines;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 4) lines[f[0].toInt()] = f.mid(1);
    }
    return lines;
}

// The shared simulator afresh for each test: factory memories, every module on the bus, no
// broadcasts or polls to get in the way.
inline void ResetQuietSim()
{
    sim::RegisterSimBackend();
    sim::TSimOptions options;
    options.BroadcastMs = 0;
    options.PollMs = 0;
    sim::Shared().Reset(options);
}

} // namespace korvan::test
