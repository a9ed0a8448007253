/*
 * Writes and reads files that hold only parts of memories: for each memory, the bytes of listed
 * ranges plus a comment naming those ranges, and for snapshots further comments with the bytes the
 * write sent. Save builds a time-stamped name, writes through TFileRW with WriteRangedFile, adds
 * the written-byte lines, flushes, then trims the folder to the newest Kept via List. Load goes
 * the other way: ReadRangedFile rebuilds each memory and throws on any problem, then ParseWritten
 * recovers the written bytes from the same section's comments, empty rather than partial. List
 * turns file names back into time, module and byte count.
 */
#include "snapshots.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "devicememoryitem.h"
#include "devmemerrors.h"
#include "filerw.h"
#include "landevice.h"
#include "landevices.h"

namespace korvan {

namespace {

// One suffix is shared by the names Save builds, the filter List uses and NamePattern, so the
// three stay in step.
const QString &FileSuffix()
{
    static const QString suffix = QStringLiteral(".ini");
    return suffix;
}

// Captures the time stamp, the module part and the byte count; the optional "-N" after the
// milliseconds is the counter Save adds when a name is taken. The module part is greedy, so a
// module name holding "_" still matches, since the count is taken from the last "_<digits>b.ini".
const QRegularExpression &NamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3})(?:-\d+)?_(.+)_(\d+)b\.ini$)"));
    return pattern;
}

// Marks the ranges line of a snapshot memory; ReadRangedFile finds that line by the memory name
// followed by this same word.
QString RangesWord()
{
    return QString::fromUtf16(u": снимок модуля, байты ");
}

// Follows the memory name in each line of written bytes; ParseWritten looks for exactly this
// prefix, ignoring case.
QString WrittenWord()
{
    return QString::fromUtf16(u": записано ");
}

// "0008:01FF 0040:AB": each range's first address and its bytes.
// Bytes of one comment line, so that a whole flash memory does not make one line of 128 KB.
constexpr int WrittenPerLine = 256;

// "<memory>: записано 0008:01FF": a piece of a range, its first address and its bytes.
QStringList WrittenLines(const TSnapshotMemory &m)
{
    QStringList lines;
    for (const auto &[address, count] : m.Ranges) {
        // Each range is cut into runs of at most WrittenPerLine bytes: 600 bytes at 0x0100 give
        // lines at 0100 (256 bytes), 0200 (256) and 0300 (88).
        for (int a = address; a < address + count; a += WrittenPerLine) {
            const int n = std::min(WrittenPerLine, address + count - a);
            // Written is indexed by address like Bytes, so Save calls this only when Written has
            // the full size.
            const QByteArray run(reinterpret_cast<const char *>(m.Written.data() + a), n);
            // The address becomes four uppercase hex digits and each byte two, the form
            // ParseWritten splits at the colon.
            lines << m.Item->Name() + WrittenWord() +
                         QStringLiteral("%1:").arg(a, 4, 16, QLatin1Char('0')).toUpper() +
                         QString::fromLatin1(run.toHex().toUpper());
        }
    }
    return lines;
}

// The written bytes of a memory from its comments; empty when there are none or they do not
// cover the ranges exactly.
std::vector<std::uint8_t> ParseWritten(const QStringList &comments, const TSnapshotMemory &m)
{
    // written and given are sized like Bytes, so an address beyond the memory's capacity is
    // refused below.
    const QString prefix = m.Item->Name() + WrittenWord();
    std::vector<std::uint8_t> written(m.Bytes.size(), 0);
    std::vector<bool> given(m.Bytes.size(), false);
    bool any = false;
    for (const QString &c : comments) {
        // Lines of other memories and the ranges line are skipped; every matching line must be
        // sound for the result to be kept.
        if (!c.startsWith(prefix, Qt::CaseInsensitive)) continue;
        any = true;
        const QStringList halves = c.mid(prefix.size()).split(QLatin1Char(':'));
        bool ok = false;
        const int address = halves.size() == 2 ? halves[0].toInt(&ok, 16) : -1;
        // A line without exactly one colon, or with an address that is not hex, empties the whole
        // result.
        if (!ok) return {};
        const QByteArray hex = halves[1].toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // The length check refuses text that does not decode to exactly two characters per byte,
        // such as an odd number of digits.
        if (hex.size() != 2 * bytes.size() || address < 0 ||
            address + bytes.size() > static_cast<qsizetype>(written.size()))
            return {};
        for (qsizetype k = 0; k < bytes.size(); ++k) {
            // A byte given by two lines empties the result rather than picking one of them.
            if (given[std::size_t(address + k)]) return {};
            given[std::size_t(address + k)] = true;
            written[std::size_t(address + k)] = std::uint8_t(bytes[k]);
        }
    }
    // No line for this memory: Written stays empty, as for an older snapshot.
    if (!any) return {};
    // Exactly the snapshot's bytes.
    std::vector<bool> held(m.Bytes.size(), false);
    // The given bytes must match the ranges exactly: a line outside them, or a range byte no line
    // gives, empties the result.
    for (const auto &[address, count] : m.Ranges)
        for (int a = address; a < address + count; ++a)
            held[std::size_t(a)] = true;
    return given == held ? written : std::vector<std::uint8_t>{};
}

// A module name as part of a file name: characters a file system may refuse become "_".
QString FileNamePart(QString name)
{
    // Path separators, the other listed characters and control characters all become "_": a module
    // "A/B:1" gives "A_B_1".
    static const QRegularExpression bad(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])"));
    name.replace(bad, QStringLiteral("_"));
    return name;
}

} // namespace

int TSnapshotMemory::Count() const
{
    // The number of bytes the snapshot holds is the sum of the range counts; Save puts it in the
    // file name.
    int n = 0;
    for (const auto &r : Ranges)
        n += r.second;
    return n;
}

TSnapshots::TSnapshots(QString folder) : folder_(std::move(folder)) {}

QString TSnapshots::DefaultFolder()
{
    // The window and korvan-cli name the application differently; both keep snapshots in
    // the window's data folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/korvan/snapshots");
}

// Builds the same line WriteRangedFile writes into a snapshot, so callers can match it.
QString TSnapshots::RangesMark(const QString &itemName,
                               const std::vector<std::pair<int, int>> &ranges)
{
    return RangesLine(itemName, RangesWord(), ranges);
}

QString TSnapshots::Save(const std::vector<TSnapshotMemory> &memories, const QDateTime &time)
{
    // total counts the bytes of all memories; the module part of the name is the device of the
    // first memory that has both an item and a device.
    int total = 0;
    QString module;
    for (const TSnapshotMemory &m : memories) {
        total += m.Count();
        if (module.isEmpty() && m.Item && m.Item->Device()) module = m.Item->Device()->Name();
    }
    // mkpath also succeeds when the folder exists; only a failure to create it raises EFile.
    if (!QDir().mkpath(folder_))
        throw EFile(QString::fromUtf16(u"Не удалось создать папку снимков \"%1\"").arg(folder_));
    // The name starts with the time in a form whose text order is time order, which List relies
    // on.
    const QString stem = time.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
    const QString tail = QStringLiteral("_%1_%2b").arg(FileNamePart(module)).arg(total) + FileSuffix();
    // A taken name gets a counter from 2 after the milliseconds, e.g.
    // "..._12-00-00-123-2_M_40b.ini".
    QString path = folder_ + QLatin1Char('/') + stem + tail;
    // Two passes within one millisecond get distinct files.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder_ + QLatin1Char('/') + stem + QStringLiteral("-%1").arg(n) + tail;

    // The file is opened for writing; WriteRangedFile adds the bytes and ranges lines, then the
    // written bytes go in as further comments of the device's section.
    TFileRW file(path, true);
    WriteRangedFile(file, memories, RangesWord());
    for (const TSnapshotMemory &m : memories)
        if (m.Item && !m.Ranges.empty() && m.Written.size() == m.Bytes.size())
            for (const QString &line : WrittenLines(m))
                file.AddComment(m.Item->Device()->Name(), line);
    // The folder is trimmed only after Flush, so the new file is counted among the Kept.
    file.Flush();

    // The oldest go once more than Kept are there.
    const std::vector<TSnapshotInfo> all = List();
    // List is oldest first: with 103 files and Kept 100, indices 0 to 2 are removed.
    for (std::size_t i = 0; i + Kept < all.size(); ++i)
        QFile::remove(all[i].Path);
    return path;
}

std::vector<TSnapshotInfo> TSnapshots::List() const
{
    std::vector<TSnapshotInfo> list;
    const QDir dir(folder_);
    // Only names that NamePattern matches are listed; other .ini files in the folder are skipped.
    const QStringList names =
        dir.entryList({QLatin1Char('*') + FileSuffix()}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = NamePattern().match(name);
        if (!m.hasMatch()) continue;
        TSnapshotInfo info;
        info.Path = dir.filePath(name);
        // The captured time is parsed with the same format Save wrote it in.
        info.Time =
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
        info.Module = m.captured(2);
        info.Bytes = m.captured(3).toInt();
        list.push_back(info);
    }
    // The name begins with the time, so name order is time order; the same millisecond is
    // told apart by the counter after it.
    std::stable_sort(list.begin(), list.end(), [](const TSnapshotInfo &a, const TSnapshotInfo &b) {
        // Equal times come from one millisecond: when the tails match, the name without a counter
        // is shortest and sorts first, and "-2" comes before "-10".
        if (a.Time != b.Time) return a.Time < b.Time;
        return QFileInfo(a.Path).fileName().size() < QFileInfo(b.Path).fileName().size() ||
               (QFileInfo(a.Path).fileName().size() == QFileInfo(b.Path).fileName().size() &&
                a.Path < b.Path);
    });
    return list;
}

QString TSnapshots::Last() const
{
    const std::vector<TSnapshotInfo> list = List();
    // The last entry of the oldest-first list, or an empty string when no file matches.
    return list.empty() ? QString() : list.back().Path;
}

std::vector<TSnapshotMemory> TSnapshots::Load(const QString &path, const TLanDevices &catalogue)
{
    // Checked before opening, so a missing file gets its own message instead of a damage report.
    if (!QFileInfo(path).isFile())
        throw EFile(QString::fromUtf16(u"Снимок не найден: \"%1\"").arg(path));
    TFileRW file(path, false);
    // oneModule is true here: a snapshot covering several modules counts as damaged.
    std::vector<TSnapshotMemory> memories =
        ReadRangedFile(file, catalogue, RangesWord(), true,
                       QString::fromUtf16(u"Снимок \"%1\" повреждён и не использован").arg(path));
    for (TSnapshotMemory &m : memories)
        m.Written = ParseWritten(file.Ini().Comments(m.Item->Device()->Name()), m);
    return memories;
}

void WriteRangedFile(TFileRW &file, const std::vector<TSnapshotMemory> &memories,
                     const QString &rangesWord)
{
    // AcceptAll is set for writing; ReadRangedFile clears it before reading.
    file.AcceptAll = true;
    for (const TSnapshotMemory &m : memories) {
        // Memories with no item or no ranges leave nothing in the file, not even a ranges line.
        if (!m.Item || m.Ranges.empty()) continue;
        file.SetDevice(m.Item->Device());
        file.SetItem(m.Item);
        for (const auto &[address, count] : m.Ranges)
            file.Write(address, count, m.Bytes.data() + address);
        file.AddComment(m.Item->Device()->Name(), RangesLine(m.Item->Name(), rangesWord, m.Ranges));
    }
}

QString RangesLine(const QString &itemName, const QString &rangesWord,
                   const std::vector<std::pair<int, int>> &ranges)
{
    // Each range becomes its first and last address, inclusive, as four uppercase hex digits: (8,
    // 2) gives "0008-0009" and (0x40, 1) gives "0040-0040".
    QStringList parts;
    for (const auto &[address, count] : ranges)
        parts << QStringLiteral("%1-%2")
                     .arg(address, 4, 16, QLatin1Char('0'))
                     .arg(address + count - 1, 4, 16, QLatin1Char('0'))
                     .toUpper();
    return itemName + rangesWord + parts.join(QLatin1Char(' '));
}

std::vector<TSnapshotMemory> ReadRangedFile(TFileRW &file, const TLanDevices &catalogue,
                                            const QString &rangesWord, bool oneModule,
                                            const QString &damaged)
{
    // The problems of the file check come first in the final message.
    file.AcceptAll = false;
    file.Check(catalogue);
    QStringList problems;
    std::vector<TSnapshotMemory> memories;
    QString module;
    for (int i = 0; i < catalogue.Count(); ++i) {
        TLanDevice *device = catalogue.Device(i);
        // Only devices of the catalogue that have a section in the file are looked at.
        if (!file.HasSection(device->Name())) continue;
        const QStringList comments = file.Ini().Comments(device->Name());
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            const QString prefix = item->Name() + rangesWord;
            QStringList marks;
            for (const QString &c : comments)
                if (c.startsWith(prefix, Qt::CaseInsensitive)) marks << c.mid(prefix.size());
            const bool held = file.HoldsItem(item);
            // A memory with neither bytes nor a ranges line is simply absent from the file.
            if (!held && marks.isEmpty()) continue;
            const QString where = QStringLiteral("[%1] %2: ").arg(device->Name(), item->Name());
            // Exactly one ranges line is needed; none, or two, is a problem for this memory.
            if (marks.size() != 1) {
                problems << where + (marks.isEmpty()
                                         ? QString::fromUtf16(u"нет строки с диапазонами байтов")
                                         : QString::fromUtf16(u"строка диапазонов повторена"));
                continue;
            }
            if (!held) {
                problems << where + QString::fromUtf16(u"нет данных для указанных байтов");
                continue;
            }
            TSnapshotMemory memory;
            memory.Item = item;
            bool sound = true;
            int last = -1;
            for (const QString &part : marks.front().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QStringList ends = part.split(QLatin1Char('-'));
                bool okFrom = false;
                bool okTo = false;
                const int from = ends.size() == 2 ? ends[0].toInt(&okFrom, 16) : -1;
                const int to = ends.size() == 2 ? ends[1].toInt(&okTo, 16) : -1;
                // Ranges must rise strictly and end within capacity: "0008-0009 0008-000A" fails
                // because 8 is not above 9, while touching ranges "0008-0009 000A-000B" pass.
                if (!okFrom || !okTo || from <= last || to < from || to >= item->Capacity()) {
                    problems << where +
                                    QString::fromUtf16(u"неверный диапазон \"%1\"").arg(part);
                    sound = false;
                    break;
                }
                // Each range is kept as (address, count): "0040-0047" gives (0x40, 8).
                memory.Ranges.emplace_back(from, to - from + 1);
                last = to;
            }
            if (!sound) continue;
            if (memory.Ranges.empty()) {
                problems << where + QString::fromUtf16(u"пустой список байтов");
                continue;
            }
            // The whole capacity is read so that Holds can be asked byte by byte; bytes outside
            // the ranges mean nothing.
            memory.Bytes.assign(static_cast<std::size_t>(item->Capacity()), 0);
            file.SetDevice(device);
            file.SetItem(item);
            file.Read(0, item->Capacity(), memory.Bytes.data());
            for (const auto &[address, count] : memory.Ranges) {
                // The first byte not held ends the check of this memory, so it gets one problem.
                for (int a = address; a < address + count && sound; ++a) {
                    if (!file.Holds(a)) {
                        problems << where + QString::fromUtf16(u"нет байта 0x%1")
                                                .arg(a, 4, 16, QLatin1Char('0'));
                        sound = false;
                    }
                }
            }
            if (!sound) continue;
            // A second module is only noted as a problem; the memory is still added, and the throw
            // below keeps the result from being used.
            if (oneModule && !module.isEmpty() && module != device->Name())
                problems << where + QString::fromUtf16(u"снимок относится к нескольким модулям");
            module = device->Name();
            memories.push_back(std::move(memory));
        }
    }
    problems = file.Problems() + problems;
    // A file with no problems but no memories also counts as damaged.
    if (problems.isEmpty() && memories.empty())
        problems << QString::fromUtf16(u"в файле нет данных модулей");
    if (!problems.isEmpty())
        throw EFile(damaged + QStringLiteral(":\r\n") + problems.join(QStringLiteral("\r\n")));
    return memories;
}

} // namespace korvan
