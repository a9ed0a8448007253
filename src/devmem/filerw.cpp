#include "filerw.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QSaveFile>

#include "devicememoryitem.h"
#include "devmemerrors.h"
#include "landevice.h"
#include "landevices.h"

namespace korvan {

namespace {

// Far beyond any configuration file; protects against opening something else by mistake.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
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
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw EFile(QString::fromUtf16(u"Не удалось открыть файл \"%1\": %2")
                            .arg(fileName, file.errorString()));
        if (file.size() > MaxFileSize)
            throw EFile(
                QString::fromUtf16(u"Файл \"%1\" слишком велик для файла настроек").arg(fileName));
        ini_.Parse(file.readAll());
        problems_ = ini_.Problems();
    }
    sections_ = ini_.SectionNames();
    if (erase)
        for (const QString &name : std::as_const(sections_))
            ini_.EraseSection(name);
}

bool TFileRW::HasDevice(TLanDevice *device)
{
    return AcceptAll || (device && ini_.HasSection(device->Name()));
}

bool TFileRW::HasSection(const QString &name) const
{
    return sections_.contains(name, Qt::CaseInsensitive);
}

bool TFileRW::HasItem(const TDeviceMemoryItem *item) const
{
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
    if (key.size() <= itemName.size() || !key.startsWith(itemName, Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const int chunk = key.mid(itemName.size()).toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return chunk;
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
    std::memset(buffer, 0, static_cast<std::size_t>(count));
    if (!device_ || !item_) return;
    const QString section = device_->Name();
    while (count > 0) {
        const int chunk = address / ChunkSize;
        const int offset = address % ChunkSize;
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
        QByteArray bytes = ReadChunk(section, key);
        if (bytes.size() < offset + n) bytes.resize(offset + n, '\0');
        std::memcpy(bytes.data() + offset, buffer, static_cast<std::size_t>(n));
        ini_.SetValue(section, key, QString::fromLatin1(bytes.toHex().toUpper()));
        address += n;
        buffer += n;
        count -= n;
    }
}

void TFileRW::Flush()
{
    QByteArray bytes;
    if (!ini_.Serialize(bytes))
        throw EFile(QString::fromUtf16(u"Не удалось записать файл \"%1\": имена не "
                                       u"представимы в кодировке Windows-1251")
                        .arg(fileName_));
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFile(QString::fromUtf16(u"Не удалось записать файл \"%1\": %2")
                        .arg(fileName_, file.errorString()));
}

} // namespace korvan
