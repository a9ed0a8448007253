/*
 * Saves pending changes of settings memories so they can be written later. Pending snapshots the
 * ranges and image of each valid, storable, modified item. Encode turns them into a ranged
 * configuration file with a comment per memory, and Store replaces that file atomically or removes
 * it. Load parses it back against a catalogue, and Restore puts the ranges back into the items,
 * reading an unread item from its module first. PendingWord is shared by writing and reading, so
 * the comment written is the one recognised.
 */
#include "recovery.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/safefile.h"
#include "devicememoryitem.h"
#include "devmemerrors.h"
#include "filerw.h"
#include "landevice.h"
#include "landevices.h"
#include "lanrw.h"

namespace korvan {

namespace {

QString PendingWord()
{
    // Must match exactly on both sides: Encode writes it and Load looks for it.
    return QString::fromUtf16(u": не записано, байты ");
}

} // namespace

QString TRecovery::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/korvan/pending.ini");
}

std::vector<TSnapshotMemory> TRecovery::Pending(const TLanDevices &devices)
{
    std::vector<TSnapshotMemory> pending;
    for (int i = 0; i < devices.Count(); ++i) {
        TLanDevice *device = devices.Device(i);
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            // Invalid, non-storable and unmodified items are skipped.
            if (!item->IsValid() || !InMemorySet(StorableMemories, item->MemID()) ||
                !item->IsModified())
                continue;
            TSnapshotMemory memory;
            memory.Item = item;
            try {
                // Any std::exception drops only this item; the scan goes on.
                memory.Ranges = item->PendingRanges();
            } catch (const std::exception &) {
                // A value that cannot be stored yet (an incomplete PIN) is not pending.
                continue;
            }
            if (memory.Ranges.empty()) continue;
            // The whole image is copied, not only the pending ranges.
            memory.Bytes = item->Image();
            pending.push_back(std::move(memory));
        }
    }
    return pending;
}

QByteArray TRecovery::Encode(const std::vector<TSnapshotMemory> &pending)
{
    // Empty contents mean nothing is pending, so Store removes the file.
    if (pending.empty()) return {};
    TFileRW file{QString(), QByteArray()};
    WriteRangedFile(file, pending, PendingWord());
    QByteArray bytes;
    // A failed Serialize also yields empty contents, which Store takes as nothing pending.
    if (!file.Ini().Serialize(bytes)) return {};
    return bytes;
}

QString TRecovery::Store(const QString &path, const QByteArray &contents)
{
    if (contents.isEmpty()) {
        // A missing file is not an error; an empty result means success.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return QString::fromUtf16(u"не удалось удалить \"%1\"").arg(path);
        return {};
    }
    // The folder is created first so the atomic write has somewhere to go.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QString::fromUtf16(u"не удалось создать папку \"%1\"").arg(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, contents);
}

std::vector<TSnapshotMemory> TRecovery::Load(const QString &path, const TLanDevices &catalogue)
{
    TFileRW file(path, false);
    return ReadRangedFile(
        file, catalogue, PendingWord(), false,
        QString::fromUtf16(u"Файл незаписанных изменений \"%1\" повреждён и не использован")
            .arg(path));
}

QStringList TRecovery::Restore(TLanDevices &devices, const std::vector<TSnapshotMemory> &pending)
{
    QStringList failures;
    for (const TSnapshotMemory &m : pending) {
        TDeviceMemoryItem *item = m.Item;
        if (!item->IsValid()) {
            // A file being edited stands for the modules: a memory it lacks is not read.
            if (devices.FromFile()) {
                failures << QString::fromUtf16(u"%1: нет в файле").arg(item->FullName());
                continue;
            }
            try {
                TLanDevice *device = item->Device();
                // Any of these checks failing throws, so the problem lands in the same failure
                // line as a failed read.
                if (!devices.RW() || !device || !device->IsPresent() || !device->HasAccess())
                    throw ELanDev(QString::fromUtf16(u"модуль не отвечает или отказал в доступе"));
                item->Update(devices.RW());
            } catch (const EKorvan &e) {
                failures << QString::fromUtf16(u"%1: не удалось прочитать из модуля (%2)")
                                .arg(item->FullName(), e.Text());
                continue;
            } catch (const std::exception &e) {
                failures << QString::fromUtf16(u"%1: не удалось прочитать из модуля (%2)")
                                .arg(item->FullName(), QString::fromLocal8Bit(e.what()));
                continue;
            }
        }
        // Ranges past the memory the module has are left out.
        std::vector<std::pair<int, int>> ranges;
        for (const auto &[address, count] : m.Ranges) {
            // A range is clipped to the item's size: with size 0x200, (0x1FE, 4) becomes (0x1FE,
            // 2), and a range starting at or past 0x200 is dropped.
            const int end = std::min(address + count, item->Size());
            if (end > address) ranges.emplace_back(address, end - address);
        }
        // The full snapshot image goes along with the clipped ranges.
        item->PutBack(ranges, m.Bytes);
    }
    return failures;
}

QStringList TRecovery::Describe(const std::vector<TSnapshotMemory> &pending)
{
    QStringList lines;
    for (const TSnapshotMemory &m : pending)
        lines << QString::fromUtf16(u"%1: %2 байт").arg(m.Item->FullName()).arg(m.Count());
    return lines;
}

} // namespace korvan
