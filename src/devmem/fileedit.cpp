/*
 * Turns a configuration file, or a set of whole images, into the device list's memory items, and
 * writes edits back. Opening parses the file through TFileRW and checks it with Check. It then
 * reads each storable memory byte by byte to learn which bytes the file holds, sets the present
 * modules and the main unit's variant, and only then hands the images to the items through Take.
 * memories_ keeps a mask of held bytes for each item; Copies and Save widen it with edited bytes.
 * The destructor undoes the device-list state that the constructors set.
 */
#include "fileedit.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QFile>
#include <QFileInfo>

#include "buslink/lanmsg.h"
#include "common/safefile.h"
#include "devicememoryitem.h"
#include "devmemerrors.h"
#include "filerw.h"
#include "landevice.h"
#include "landevices.h"
#include "modulerules.h"

namespace korvan {

namespace {

QString Absolute(const QString &path)
{
    // Save compares the target with path_, so both sides are made absolute first.
    return QFileInfo(path).absoluteFilePath();
}

QByteArray ReadContents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFile(QString::fromUtf16(u"Не удалось открыть файл \"%1\": %2")
                        .arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

TFileEdit::TFileEdit(TLanDevices &devices, const QString &path)
    : devices_(devices), path_(Absolute(path))
{
    // The file is parsed without erasing. A missing file would simply parse as empty, which is why
    // its existence is checked explicitly next.
    TFileRW file(path_, false);
    if (!QFileInfo::exists(path_)) throw EFile(QString::fromUtf16(u"Файла \"%1\" нет").arg(path_));
    contents_ = ReadContents(path_);
    // Check must run before Holds and Read. It marks unknown keys, damaged values and chunks past
    // a memory's capacity as unsound, so they count as not held and read as zeros. It also records
    // the problems copied next.
    file.Check(devices_);
    problems_ = file.Problems();
    struct TRead
    {
        TDeviceMemoryItem *Item;
        std::vector<std::uint8_t> Bytes;
        std::vector<bool> Held;
    };
    std::vector<TRead> read;
    for (int i = 0; i < devices_.Count(); ++i) {
        TLanDevice *device = devices_.Device(i);
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            if (!InMemorySet(StorableMemories, item->MemID()) || !file.HoldsItem(item)) continue;
            const int size = item->Capacity();
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
            std::vector<bool> held(static_cast<std::size_t>(size), false);
            file.SetDevice(device);
            file.SetItem(item);
            file.Read(0, size, bytes.data());
            // Holds checks each address against the decoded length of its chunk. If a chunk's
            // value decodes to 3 bytes, only offsets 0 to 2 of that chunk are held.
            for (int a = 0; a < size; ++a)
                held[static_cast<std::size_t>(a)] = file.Holds(a);
            // A memory whose matching keys are all unsound or empty contributes nothing and is
            // never taken.
            if (std::find(held.begin(), held.end(), true) == held.end()) continue;
            if (const IModuleRules *rules = devices_.Rules())
                OpenUnrecordedLockFlags(bytes, held,
                                        rules->LockFlags(device->Addr(), item->MemID()));
            read.push_back({item, std::move(bytes), std::move(held)});
        }
    }
    if (read.empty())
        throw EFile(QString::fromUtf16(u"В файле \"%1\" нет настроек модулей").arg(path_));
    std::set<int> modules;
    for (const TRead &r : read)
        modules.insert(r.Item->Device()->Addr());
    devices_.SetFileModules(modules);
    for (TRead &r : read) {
        // The model byte decides the variant, which sizes the main unit's memories.
        if (r.Item->Device()->Addr() == AddrMain && r.Item->MemID() == mlExt && r.Held[0])
            devices_.SetMainVariant(TLanDevices::VariantOfModel(r.Bytes[0]));
    }
    // Images are taken last, once the module set and the variant are in place. Each item gets its
    // capacity-sized buffer together with its held mask.
    for (TRead &r : read)
        Take(r.Item, std::move(r.Bytes), std::move(r.Held));
}

TFileEdit::TFileEdit(TLanDevices &devices, const TImages &images) : devices_(devices)
{
    std::set<int> modules;
    for (const auto &[key, bytes] : images)
        if (devices_.ItemByAddr(key.first, key.second)) modules.insert(key.first);
    if (modules.empty()) throw EFile(QString::fromUtf16(u"Не выбран ни один модуль"));
    devices_.SetFileModules(modules);
    const auto main = images.find({AddrMain, mlExt});
    if (main != images.end() && !main->second.empty())
        devices_.SetMainVariant(TLanDevices::VariantOfModel(main->second[0]));
    for (const auto &[key, bytes] : images) {
        TDeviceMemoryItem *item = devices_.ItemByAddr(key.first, key.second);
        if (!item) continue;
        // An image is held only over its length: with a capacity of 256 and an image of 100 bytes,
        // addresses 0 to 99 are held. A longer image is held over the whole capacity.
        std::vector<bool> held(static_cast<std::size_t>(item->Capacity()), false);
        std::fill_n(held.begin(), std::min(held.size(), bytes.size()), true);
        Take(item, bytes, std::move(held));
    }
}

TFileEdit::~TFileEdit()
{
    for (const TMemory &m : memories_)
        m.Item->Drop();
    // What the modules say is asked afresh once the bus stands for the system again.
    for (int i = 0; i < devices_.Count(); ++i) {
        TLanDevice *device = devices_.Device(i);
        device->Checked = false;
        device->Online = false;
        device->Access = false;
        device->ReportAccess = true;
    }
    devices_.ClearFileModules();
    devices_.SetMainVariant(0);
}

void TFileEdit::Take(TDeviceMemoryItem *item, std::vector<std::uint8_t> bytes,
                     std::vector<bool> held)
{
    item->TakeImage(bytes);
    memories_.push_back({item, std::move(held)});
}

TMemList TFileEdit::Items() const
{
    TMemList items;
    for (const TMemory &m : memories_)
        items.push_back(m.Item);
    return items;
}

bool TFileEdit::Modified() const
{
    return std::any_of(memories_.begin(), memories_.end(),
                       [](const TMemory &m) { return m.Item->IsValid() && m.Item->IsModified(); });
}

std::vector<TFileEdit::TMemoryCopy> TFileEdit::Copies()
{
    std::vector<TMemoryCopy> copies;
    for (const TMemory &m : memories_) {
        TDeviceMemoryItem *item = m.Item;
        if (!item->IsValid()) continue;
        item->PendingRanges(true);
        TMemoryCopy copy{item, item->Image(), m.Held};
        // Each dirty byte joins the held mask, so a byte the file lacked but the user changed is
        // written too. If the file held addresses 0 to 99 and address 150 was edited, the copy
        // holds 0 to 99 and 150.
        for (int a = 0; a < item->Size(); ++a)
            if (item->IsDirty(a)) copy.Held[static_cast<std::size_t>(a)] = true;
        copies.push_back(std::move(copy));
    }
    return copies;
}

void TFileEdit::Save(const QString &target)
{
    const QString path = Absolute(target);
    if (const QString why = CheckOutputPath(path); !why.isEmpty())
        throw EFile(QString::fromUtf16(u"Нельзя записать в \"%1\": %2").arg(path, why));
    // Values are checked before anything is read or written, so an EInvalidValue leaves the file
    // and the items untouched.
    devices_.CheckValues(Items());
    // The file itself as it is now, or the file as it was read under the new name.
    const QByteArray original =
        !Untitled() && path == path_ && QFileInfo::exists(path) ? ReadContents(path) : contents_;
    // Re-reading the file keeps changes made on disk since it was opened. Saving elsewhere starts
    // from contents_, and while untitled that is empty, so a new file is always written whole.
    TFileRW file(path, original);
    // AcceptAll makes HasDevice true for every device. With MarkPartial off, Flush adds no partial
    // marks itself; the check after each memory adds one only where the held bytes grew.
    file.AcceptAll = true;
    file.MarkPartial = false;
    std::vector<TMemoryCopy> copies = Copies();
    // Where every changed byte lies in a chunk line the file has, only those lines change,
    // each in its place: comments, blank lines, other sections and keys stay byte for byte.
    // Otherwise (a new file, a memory or chunk the file lacks) the file is written whole.
    QList<QByteArray> lines = original.split('\n');
    bool inPlace = !original.isEmpty();
    for (const TMemoryCopy &copy : copies) {
        TDeviceMemoryItem *item = copy.Item;
        const QString section = item->Device()->Name();
        const int size = std::min<int>(item->Size(), static_cast<int>(copy.Held.size()));
        std::map<int, QByteArray> chunks;
        std::set<int> changed;
        for (int a = 0; a < size; ++a) {
            if (!copy.Held[static_cast<std::size_t>(a)]) continue;
            const int chunk = a / TFileRW::ChunkSize;
            const QString key = item->Name() + QString::number(chunk);
            if (!chunks.count(chunk)) {
                const std::optional<QString> value = file.Ini().Value(section, key);
                if (!value) inPlace = false;
                chunks[chunk] = QByteArray::fromHex(value.value_or(QString()).toLatin1());
            }
            QByteArray &bytes = chunks[chunk];
            // Byte a lies in the key named after the item plus a / ChunkSize, at offset a %
            // ChunkSize of that key's decoded value. Patching only replaces bytes a line already
            // has, so an offset beyond the value forces the whole write.
            const int offset = a % TFileRW::ChunkSize;
            const auto byte = static_cast<char>(copy.Bytes[static_cast<std::size_t>(a)]);
            if (offset >= bytes.size()) {
                inPlace = false;
                continue;
            }
            if (bytes[offset] != byte) {
                bytes[offset] = byte;
                changed.insert(chunk);
            }
        }
        for (int chunk : changed) {
            const int lineNo = file.Ini().Line(section, item->Name() + QString::number(chunk));
            if (lineNo <= 0 || lineNo > lines.size()) {
                inPlace = false;
                continue;
            }
            QByteArray &line = lines[lineNo - 1];
            const qsizetype eq = line.indexOf('=');
            const bool cr = line.endsWith('\r');
            // The text up to and including '=' is kept verbatim and the value becomes uppercase
            // hex. A trailing CR is put back, so CRLF files keep their line endings.
            line = line.left(eq + 1) + chunks[chunk].toHex().toUpper() + (cr ? "\r" : "");
        }
        // The same bytes through the channel, for a file written whole.
        file.SetDevice(item->Device());
        file.SetItem(item);
        // Held bytes are written in contiguous runs: held flags T T F T give Write(0, 2) and then
        // Write(3, 1).
        for (int a = 0; a < size;) {
            if (!copy.Held[static_cast<std::size_t>(a)]) {
                ++a;
                continue;
            }
            int end = a;
            while (end < size && copy.Held[static_cast<std::size_t>(end)])
                ++end;
            file.Write(a, end - a, copy.Bytes.data() + a);
            a = end;
        }
        // A memory held in part that now has bytes the file did not hold is still not whole.
        const auto old = std::find_if(memories_.begin(), memories_.end(),
                                      [&](const TMemory &m) { return m.Item == item; });
        // grew compares with the mask from opening or the last save. A memory whose held bytes did
        // not change gets no new mark.
        const bool grew = old != memories_.end() && old->Held != copy.Held;
        if (grew && std::find(copy.Held.begin(), copy.Held.end(), false) != copy.Held.end())
            file.AddComment(section, TFileRW::PartialMark(item->Name()));
    }
    // Both paths replace the file atomically and throw before any item is touched, so a failed
    // save leaves the edits pending.
    if (inPlace) {
        if (const QString why = WriteFileAtomically(path, lines.join('\n')); !why.isEmpty())
            throw EFile(QString::fromUtf16(u"Не удалось записать файл \"%1\": %2").arg(path, why));
    } else {
        file.Flush();
    }
    // The file now holds the edits: they are its bytes, no longer pending.
    for (const TMemoryCopy &copy : copies) {
        TDeviceMemoryItem *item = copy.Item;
        item->SetModuleBytes(0, item->Size(), item->Image().data());
        item->MarkDirty(0, item->Size(), false);
        item->SettleModified();
        for (TMemory &m : memories_)
            if (m.Item == item) m.Held = copy.Held;
    }
    // Only a save over the same file keeps contents to restore; saving to another path, or while
    // untitled, leaves this empty.
    beforeLastSave_ = path == path_ ? original : QByteArray();
    path_ = path;
    contents_ = ReadContents(path_);
}

} // namespace korvan
