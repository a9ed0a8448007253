#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "snapshots.h"

namespace korvan {

class TLanDevices;

// The recovery file: the changes pending for the modules (bytes not written yet), kept so that
// neither a crash nor a lost adapter loses them. It is a configuration file with a comment
// per memory naming the pending ranges ("<memory>: не записано, байты 0008-0009"); it is
// replaced atomically and removed once nothing is pending.
class TRecovery
{
public:
    // "pending.ini" in the program's per-user data folder.
    static QString DefaultPath();
    // The pending bytes of every valid settings memory with changes; the controls' values are
    // stored first, as a write would.
    static std::vector<TSnapshotMemory> Pending(const TLanDevices &devices);
    // The file's contents for them; empty when nothing is pending.
    static QByteArray Encode(const std::vector<TSnapshotMemory> &pending);
    // Replaces the file with contents, or removes it when contents is empty. Returns the
    // reason when that fails.
    static QString Store(const QString &path, const QByteArray &contents);
    // Reads a recovery file; a damaged one raises EFile listing every problem.
    static std::vector<TSnapshotMemory> Load(const QString &path, const TLanDevices &catalogue);
    // Brings pending changes back as pending changes of their items: an item not read yet is
    // read from its module first (skipped, and named in the result, when that fails);
    // nothing is written.
    static QStringList Restore(TLanDevices &devices, const std::vector<TSnapshotMemory> &pending);
    // "Главный модуль : Память настроек: 3 байт" per memory, for the question at start.
    static QStringList Describe(const std::vector<TSnapshotMemory> &pending);
};

} // namespace korvan
