#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace korvan {

class TDeviceMemoryItem;
class TFileRW;
class TLanDevices;

// The bytes of one memory a snapshot keeps: the ranges (address, count) and the module's
// values there (Bytes has the item's capacity; only the ranges mean anything).
struct TSnapshotMemory
{
    TDeviceMemoryItem *Item = nullptr;
    std::vector<std::pair<int, int>> Ranges;
    std::vector<std::uint8_t> Bytes;
    // A snapshot also keeps what the write then sent in those ranges (indexed by address like
    // Bytes), so that the history can say what the write changed; empty when not known (an
    // older snapshot).
    std::vector<std::uint8_t> Written;
    int Count() const;
};

// A snapshot as the folder lists it: the file, when it was taken, the module, how many bytes.
struct TSnapshotInfo
{
    QString Path;
    QDateTime Time;
    QString Module;
    int Bytes = 0;
};

// The snapshots taken before write passes: what a module held in the bytes a write was about
// to change, kept as configuration files in one folder, the newest Kept of them. A file is
// named "YYYY-MM-DD_HH-MM-SS-mmm_<module>_<bytes>b.ini"; in each section a comment line per
// memory names the ranges the snapshot holds, so that restoring writes exactly those.
class TSnapshots
{
public:
    static constexpr int Kept = 100;

    explicit TSnapshots(QString folder = DefaultFolder());
    // The per-user data folder of the program, "snapshots" in it; the window and korvan-cli
    // share it.
    static QString DefaultFolder();
    const QString &Folder() const { return folder_; }

    // Writes a snapshot of one module's memories (with a comment per memory holding the bytes
    // the write sends, when Written is given) and drops the oldest beyond Kept. Returns the
    // file's path; raises EFile when it cannot be written.
    QString Save(const std::vector<TSnapshotMemory> &memories,
                 const QDateTime &time = QDateTime::currentDateTime());
    // The snapshots in the folder, oldest first.
    std::vector<TSnapshotInfo> List() const;
    // The newest snapshot's path, or empty.
    QString Last() const;
    // Reads a snapshot against the catalogue. A damaged file is never used in part: EFile
    // lists every problem found. The written bytes are only a description: a damaged comment
    // leaves Written empty.
    static std::vector<TSnapshotMemory> Load(const QString &path, const TLanDevices &catalogue);
    // The comment naming the ranges of a memory in a snapshot.
    static QString RangesMark(const QString &itemName, const std::vector<std::pair<int, int>> &ranges);

private:
    QString folder_;
};

// Files of memories in part (snapshots, the recovery file): the bytes in chunk keys, and per
// memory a comment "<memory><rangesWord>0008-0009 0040-0040" naming the ranges held.
void WriteRangedFile(TFileRW &file, const std::vector<TSnapshotMemory> &memories,
                     const QString &rangesWord);
QString RangesLine(const QString &itemName, const QString &rangesWord,
                   const std::vector<std::pair<int, int>> &ranges);
// Reads such a file against the catalogue; any problem (the file check, a missing or bad
// ranges line, bytes not held, with oneModule several modules) raises one EFile, damaged
// followed by the problems: nothing is ever used in part.
std::vector<TSnapshotMemory> ReadRangedFile(TFileRW &file, const TLanDevices &catalogue,
                                            const QString &rangesWord, bool oneModule,
                                            const QString &damaged);

} // namespace korvan
