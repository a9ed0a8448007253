/*
 * Reads and writes device memory images as hex chunk values in an INI-style file. The section is
 * named after the device, and there is one key per chunk: the memory's name followed by the chunk
 * number. The constructors parse a file or given bytes into ini_ and take a snapshot of the
 * section names; Check then marks unknown, damaged or oversized keys as unsound and records
 * problems. SetDevice and SetItem choose the memory that Read, Write and Holds address. Write
 * changes the parsed INI and records the bytes it wrote, and Flush serializes the INI and replaces
 * the file atomically.
 */
#include "filerw.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "common/safefile.h"

#include "devicememoryitem.h"
#include "devmemerrors.h"
#include "landevice.h"
#include "landevices.h"

namespace korvan {

namespace {

// Far beyond any configuration file; protects against opening something else by mistake.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
// With 25 problems, Problems shows 20 and adds a line counting the other 5.
constexpr int MaxProblemsShown = 20;

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

QString DeviceName(const TLanDevice *device)
{
    return device ? device->Name() : QString();
}

} // namespace

TFileRW::TFileRW(const QString &fileName, bool erase) : fileName_(fileName)
{
    Memories = StorableMemories;
    Live = false;
    Commits = false;
    QFile file(fileName);
    // A missing file is not an error: the INI stays empty, so a new file can be written.
    if (file.exists()) {
        // Opening a FIFO or a device would hang or read something that is no file at all.
        const QFileInfo info(fileName);
        if (!info.isFile())
            throw EFile(QString::fromUtf16(u"\"%1\" не является обычным файлом").arg(fileName));
        if (!file.open(QIODevice::ReadOnly))
            throw EFile(QString::fromUtf16(u"Не удалось открыть файл \"%1\": %2")
                            .arg(fileName, file.errorString()));
        if (file.size() > MaxFileSize)
            throw EFile(
                QString::fromUtf16(u"Файл \"%1\" слишком велик для файла настроек").arg(fileName));
        ini_.Parse(file.readAll());
        problems_ = ini_.Problems();
    }
    // The names are taken before erasing, so HasSection still reports the sections the file had.
    sections_ = ini_.SectionNames();
    if (erase)
        for (const QString &name : std::as_const(sections_))
            ini_.EraseSection(name);
}

// Parses the given bytes without touching the disk; fileName is only where Flush writes, and
// nothing is erased.
TFileRW::TFileRW(const QString &fileName, const QByteArray &contents) : fileName_(fileName)
{
    Memories = StorableMemories;
    Live = false;
    Commits = false;
    ini_.Parse(contents);
    problems_ = ini_.Problems();
    sections_ = ini_.SectionNames();
}

bool TFileRW::HasDevice(TLanDevice *device)
{
    // With AcceptAll set, every device counts, even a null one. Otherwise the section must exist
    // in the current INI, not just in the snapshot.
    return AcceptAll || (device && ini_.HasSection(device->Name()));
}

bool TFileRW::HasSection(const QString &name) const
{
    return sections_.contains(name, Qt::CaseInsensitive);
}

bool TFileRW::HasItem(const TDeviceMemoryItem *item) const
{
    // This is looser than HoldsItem: any key that contains the item name anywhere counts, ignoring
    // case, whatever follows it.
    if (!item || !HasSection(DeviceName(item->Device()))) return false;
    const QStringList keys = ini_.Keys(DeviceName(item->Device()));
    return std::any_of(keys.begin(), keys.end(), [&](const QString &key) {
        return key.contains(item->Name(), Qt::CaseInsensitive);
    });
}

bool TFileRW::HoldsItem(const TDeviceMemoryItem *item) const
{
    if (!item) return false;
    const QStringList keys = ini_.Keys(DeviceName(item->Device()));
    const QString &name = item->Name();
    return std::any_of(keys.begin(), keys.end(), [&](const QString &key) {
        return ChunkOfKey(key, name).has_value();
    });
}

std::optional<int> TFileRW::ChunkOfKey(const QString &key, const QString &itemName)
{
    // Examples with the name Ext: Ext12 gives 12 and ext0 gives 0, while Ext012, Ext and
    // Ext1234567 give nothing. At most six digits keeps the number below one million, so it cannot
    // overflow.
    if (key.size() <= itemName.size() || !key.startsWith(itemName, Qt::CaseInsensitive))
        return std::nullopt;
    // Plain decimal without sign, spaces or leading zeros: one key per chunk.
    const QStringView digits = QStringView(key).mid(itemName.size());
    if (digits.size() > 6 || (digits.size() > 1 && digits[0] == u'0')) return std::nullopt;
    int chunk = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        chunk = chunk * 10 + (c.unicode() - u'0');
    }
    return chunk;
}

QString TFileRW::PartialMark(const QString &itemName)
{
    // Flush and Save write this text, and HoldsWholeImage looks it up ignoring case, so changing
    // it leaves older marks unrecognized.
    return itemName + QString::fromUtf16(u": частичный образ, только байты страниц программы");
}

std::optional<QByteArray> TFileRW::DecodeValue(const QString &value)
{
    // Strict, unlike ReadChunk: an odd digit count, more than ChunkSize bytes or any non-hex
    // character rejects the whole value. "0aFF" gives 0A FF, "ABC" gives nothing, and an empty
    // string gives zero bytes.
    if (value.size() % 2 != 0 || value.size() > 2 * ChunkSize) return std::nullopt;
    QByteArray bytes;
    bytes.reserve(value.size() / 2);
    for (qsizetype i = 0; i + 1 < value.size(); i += 2) {
        const int hi = HexDigit(value[i]);
        const int lo = HexDigit(value[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes.append(static_cast<char>(hi << 4 | lo));
    }
    return bytes;
}

bool TFileRW::IsUnsound(const QString &section, const QString &key) const
{
    // Check and Write build the set's entries the same way, from the lowercased section and key
    // joined by a newline, so lookups ignore case.
    return ini_.IsAmbiguous(section, key) ||
           unsound_.contains(section.toLower() + QLatin1Char('\n') + key.toLower());
}

void TFileRW::Check(const TLanDevices &catalogue)
{
    // Resets the Holds cache so that later calls see this check's marks; marks from earlier checks
    // stay.
    heldKey_.clear();
    for (const QString &section : ini_.SectionNames()) {
        const TLanDevice *device = nullptr;
        for (int i = 0; i < catalogue.Count() && !device; ++i)
            if (catalogue.Device(i)->Name().compare(section, Qt::CaseInsensitive) == 0)
                device = catalogue.Device(i);
        const auto mark = [&](const QString &key, const QString &why) {
            unsound_.insert(section.toLower() + QLatin1Char('\n') + key.toLower());
            Note(QString::fromUtf16(u"строка %1: [%2] %3: %4, пропущено")
                     .arg(ini_.Line(section, key))
                     .arg(section, key, why));
        };
        if (!device) {
            // An unknown section is noted once, and all its keys become unsound without a note
            // each.
            Note(QString::fromUtf16(u"строка %1: неизвестный раздел [%2], пропущен")
                     .arg(ini_.Line(section))
                     .arg(section));
            for (const QString &key : ini_.Keys(section))
                unsound_.insert(section.toLower() + QLatin1Char('\n') + key.toLower());
            continue;
        }
        for (const QString &key : ini_.Keys(section)) {
            const TDeviceMemoryItem *item = nullptr;
            std::optional<int> chunk;
            // The key belongs to the first storable memory of the device, in the device's order,
            // whose name turns the key into a chunk number.
            for (int j = 0; j < device->Count() && !chunk; ++j) {
                const TDeviceMemoryItem *candidate = device->Item(j);
                if (!InMemorySet(StorableMemories, candidate->MemID())) continue;
                chunk = ChunkOfKey(key, candidate->Name());
                if (chunk) item = candidate;
            }
            if (!item) {
                mark(key, QString::fromUtf16(u"неизвестный ключ"));
                continue;
            }
            const std::optional<QByteArray> bytes =
                DecodeValue(ini_.Value(section, key).value_or(QString()));
            if (!bytes) {
                mark(key, QString::fromUtf16(
                              u"значение повреждено (не шестнадцатеричные цифры, нечётное "
                              u"число цифр или длиннее %1 байт)")
                              .arg(ChunkSize));
                continue;
            }
            // Computed in 64 bits, since the chunk number may reach 999999. Chunk c may carry at
            // most Capacity - c * ChunkSize bytes.
            if (qint64(*chunk) * ChunkSize + bytes->size() > item->Capacity()) {
                mark(key, QString::fromUtf16(u"данные за пределами памяти (%1 байт)")
                              .arg(item->Capacity()));
                continue;
            }
        }
    }
}

bool TFileRW::HoldsWholeImage(const TDeviceMemoryItem *item) const
{
    if (!item || !item->Device()) return false;
    const QString section = item->Device()->Name();
    if (ini_.Comments(section).contains(PartialMark(item->Name()), Qt::CaseInsensitive))
        return false;
    const int size = item->Capacity();
    // Every chunk must be present, sound, strictly valid and full; only the last holds exactly the
    // remainder. A capacity of two and a half chunks needs chunks 0 and 1 full and chunk 2 half
    // full.
    for (int chunk = 0; chunk * ChunkSize < size; ++chunk) {
        const QString key = item->Name() + QString::number(chunk);
        if (IsUnsound(section, key)) return false;
        const std::optional<QString> value = ini_.Value(section, key);
        if (!value) return false;
        const std::optional<QByteArray> bytes = DecodeValue(*value);
        if (!bytes || bytes->size() != std::min(ChunkSize, size - chunk * ChunkSize)) return false;
    }
    return true;
}

bool TFileRW::Holds(int address)
{
    if (!device_ || !item_ || address < 0) return false;
    const QString section = device_->Name();
    const QString key = item_->Name() + QString::number(address / ChunkSize);
    // Callers go through a memory byte by byte: the chunk's length is kept between calls.
    if (section != heldSection_ || key != heldKey_) {
        heldSection_ = section;
        heldKey_ = key;
        // An unsound, missing or undecodable chunk counts as length 0, so none of its bytes are
        // held.
        heldLength_ = 0;
        if (!IsUnsound(section, key)) {
            const std::optional<QString> value = ini_.Value(section, key);
            const std::optional<QByteArray> bytes = value ? DecodeValue(*value) : std::nullopt;
            if (bytes) heldLength_ = static_cast<int>(bytes->size());
        }
    }
    // If the chunk decodes to 3 bytes, address ChunkSize + 2 is held and ChunkSize + 3 is not.
    return address % ChunkSize < heldLength_;
}

void TFileRW::Note(const QString &text)
{
    if (!problems_.contains(text)) problems_ << text;
}

QStringList TFileRW::Problems() const
{
    if (problems_.size() <= MaxProblemsShown) return problems_;
    QStringList shown = problems_.mid(0, MaxProblemsShown);
    shown << QString::fromUtf16(u"и ещё %1").arg(problems_.size() - MaxProblemsShown);
    return shown;
}

QByteArray TFileRW::ReadChunk(const QString &section, const QString &key)
{
    // Lenient, unlike DecodeValue: it returns whatever decodes and notes the rest. An unsound or
    // missing key gives no bytes and no note.
    if (IsUnsound(section, key)) return {};
    const std::optional<QString> value = ini_.Value(section, key);
    if (!value) return {};
    QString text = *value;
    const QString where = QStringLiteral("[%1] %2: ").arg(section, key);
    if (text.size() > 2 * ChunkSize) {
        Note(where +
             QString::fromUtf16(u"значение длиннее %1 байт, лишнее пропущено").arg(ChunkSize));
        text.truncate(2 * ChunkSize);
    }
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    qsizetype i = 0;
    for (; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        // Decoding stops at the first bad pair: "A1G2" gives A1 and a note naming byte 1. Likewise
        // "A1B" gives A1 and a note about the dropped digit.
        if (hi < 0 || lo < 0) {
            Note(where + QString::fromUtf16(u"недопустимый символ, значение прочитано до "
                                            u"байта %1")
                             .arg(i / 2));
            return bytes;
        }
        bytes.append(static_cast<char>(hi << 4 | lo));
    }
    if (i < text.size())
        Note(where + QString::fromUtf16(u"нечётное число цифр, последняя пропущена"));
    return bytes;
}

void TFileRW::Read(int address, int count, std::uint8_t *buffer)
{
    if (count <= 0) return;
    // The buffer is zeroed before anything else, so bytes the file lacks read as 0, as does the
    // whole buffer when no memory is chosen.
    std::memset(buffer, 0, static_cast<std::size_t>(count));
    if (!device_ || !item_) return;
    const QString section = device_->Name();
    while (count > 0) {
        const int chunk = address / ChunkSize;
        const int offset = address % ChunkSize;
        // Each pass stays inside one chunk: 5 bytes from offset ChunkSize - 2 take 2 bytes from
        // this chunk and 3 from the next. available is the part that the chunk's decoded bytes
        // cover.
        const int n = std::min(count, ChunkSize - offset);
        const QByteArray bytes = ReadChunk(section, item_->Name() + QString::number(chunk));
        const int available = std::clamp(static_cast<int>(bytes.size()) - offset, 0, n);
        if (available > 0)
            std::memcpy(buffer, bytes.constData() + offset, static_cast<std::size_t>(available));
        // Reading the file counts as hearing from the device: no presence query right away.
        if (device_->Owner()) {
            device_->LastCheck = device_->Owner()->Tick();
            device_->Checked = true;
        }
        address += n;
        buffer += n;
        count -= n;
    }
}

void TFileRW::Write(int address, int count, const std::uint8_t *buffer)
{
    if (!device_ || !item_) return;
    const QString section = device_->Name();
    while (count > 0) {
        const int chunk = address / ChunkSize;
        const int offset = address % ChunkSize;
        const int n = std::min(count, ChunkSize - offset);
        const QString key = item_->Name() + QString::number(chunk);
        // The chunk's existing bytes around the range are kept. A shorter chunk is padded with
        // zeros up to offset + n, so bytes before the offset that the file lacked become 00.
        QByteArray bytes = ReadChunk(section, key);
        if (bytes.size() < offset + n) bytes.resize(offset + n, '\0');
        std::memcpy(bytes.data() + offset, buffer, static_cast<std::size_t>(n));
        ini_.SetValue(section, key, QString::fromLatin1(bytes.toHex().toUpper()));
        // The key now holds a valid value, so any mark from Check is lifted, and clearing heldKey_
        // makes Holds decode the key afresh.
        unsound_.remove(section.toLower() + QLatin1Char('\n') + key.toLower());
        heldKey_.clear();
        Written(section, address, n);
        address += n;
        buffer += n;
        count -= n;
    }
}

void TFileRW::Written(const QString &section, int address, int count)
{
    // There is one mask per section and memory name, sized to the capacity and created on the
    // first write. Addresses outside the capacity are not recorded.
    auto it = std::find_if(written_.begin(), written_.end(), [&](const TWritten &w) {
        return w.Section == section && w.Item == item_->Name();
    });
    if (it == written_.end()) {
        written_.push_back({section, item_->Name(),
                            std::vector<bool>(static_cast<std::size_t>(item_->Capacity()), false)});
        it = written_.end() - 1;
    }
    const int end = std::min<int>(address + count, static_cast<int>(it->Bytes.size()));
    for (int a = std::max(0, address); a < end; ++a)
        it->Bytes[static_cast<std::size_t>(a)] = true;
}

void TFileRW::Flush()
{
    // A memory not written in full holds 00 where nothing was stored: say so in the file,
    // so that it is never taken for a whole image.
    for (const TWritten &w : written_)
        if (MarkPartial && std::find(w.Bytes.begin(), w.Bytes.end(), false) != w.Bytes.end())
            ini_.AddComment(w.Section, PartialMark(w.Item));
    QByteArray bytes;
    // When Serialize fails, nothing is written and the file stays as it was.
    if (!ini_.Serialize(bytes))
        throw EFile(QString::fromUtf16(u"Не удалось записать файл \"%1\": имена не "
                                       u"представимы в кодировке Windows-1251")
                        .arg(fileName_));
    const QString error = WriteFileAtomically(fileName_, bytes);
    if (!error.isEmpty())
        throw EFile(
            QString::fromUtf16(u"Не удалось записать файл \"%1\": %2").arg(fileName_, error));
}

} // namespace korvan
