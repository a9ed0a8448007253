/*
 * Turns a value text back into a setting's bytes by trial: candidate positions or bytes go into a
 * scratch copy and are read back through TSetting::Value, and only an exact match is moved into
 * the caller's copy, so a failed search leaves it untouched. StoreValueText chooses the path by
 * control class: memos are encoded to code page 1251, telephone numbers go through the gsm digit
 * helpers, check boxes, radio groups and track bars step through their positions, and other data
 * items are searched by bytes. StoreDefault and FactoryImages reuse this to build factory copies,
 * and CommonLength scores near matches.
 */
#include "settingstore.h"

#include <algorithm>
#include <optional>

#include <QStringEncoder>

#include "bound/boundcodec.h"
#include "catalogue.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevices.h"
#include "gsmtexts.h"
#include "iomodel.h"
#include "modulelocks.h"

namespace korvan {

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// More choices than this are told as the first and last few.
constexpr int ListedChoices = 16;

std::uint8_t &ByteAt(TMemoryImage &memory, int address)
{
    return memory.Bytes[static_cast<std::size_t>(address)];
}

// The copy has room for the setting's bytes.
bool Fits(const TSetting &s, const TMemoryImage &memory)
{
    // ByteAt indexes directly, so the public entry points check this before writing.
    return s.Addr() >= 0 && s.Addr() + s.Size() <= memory.Size();
}

bool IsNumeric(const TSetting &s)
{
    const TControlClass c = s.Row().Class;
    return c == ccCheckBox || c == ccRadioGroup || c == ccTrackBar;
}

// The positions of a check box, radio group or track bar, in order.
std::pair<int, int> Positions(const TSetting &s)
{
    const TControlRow &row = s.Row();
    switch (row.Class) {
    case ccCheckBox:
        return {0, 1};
    case ccRadioGroup:
        return {0, static_cast<int>(s.Items().size()) - 1};
    default:
        // A track bar whose Max is below Min offers Min alone.
        return {row.Min, std::max(row.Min, row.Max)};
    }
}

// Stores a position as the setting's control stores it.
void StorePosition(const TSetting &s, TMemoryImage &memory, int position)
{
    const TControlRow &row = s.Row();
    const int addr = row.Addr;
    std::uint8_t &b = ByteAt(memory, addr);
    if (row.Class == ccCheckBox) {
        b = EncodeBit(b, row.Bit, position);
        return;
    }
    int value = position;
    // ToMemory maps a position to its stored value only for track bars and byte-typed rows; a
    // check box has already stored the position as its bit.
    if (row.ToMemory && (row.Class == ccTrackBar || row.Type == stByte))
        value = row.ToMemory(value);
    switch (row.Type) {
    case stBit:
        // A radio group on one bit stores 1 only for value 1, and anything else as 0.
        b = EncodeBit(b, row.Bit, row.Class == ccRadioGroup ? (value == 1 ? 1 : 0) : value);
        break;
    case stBits:
        b = EncodeBits(b, row.Bit, value);
        break;
    case stByteLo:
        b = EncodeNibble(b, false, value);
        break;
    case stByteHi:
        b = EncodeNibble(b, true, value);
        break;
    case stBitArray:
        b = EncodeBitField(b, row.Bit, row.MaxVal, value);
        break;
    case stHL:
        // stHL puts the high byte first: 0x1234 stores 0x12 then 0x34; st2Bytes below uses the
        // other order.
        b = static_cast<std::uint8_t>(value >> 8 & 0xFF);
        ByteAt(memory, addr + 1) = static_cast<std::uint8_t>(value & 0xFF);
        break;
    case st2Bytes:
        b = static_cast<std::uint8_t>(value & 0xFF);
        ByteAt(memory, addr + 1) = static_cast<std::uint8_t>(value >> 8 & 0xFF);
        break;
    case stFloat:
        // For 37 this gives (2 << 4) | 5, byte 0x25.
        b = static_cast<std::uint8_t>((value / 16) << 4 | (value % 16));
        break;
    default:
        b = static_cast<std::uint8_t>(value & 0xFF);
        break;
    }
}

void PutBytes(const TSetting &s, TMemoryImage &memory, const QByteArray &bytes)
{
    // Short input is padded with zeros and extra bytes are ignored, so exactly Size() bytes are
    // written.
    for (int i = 0; i < s.Size(); ++i)
        ByteAt(memory, s.Addr() + i) = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

QString TextIn(const TSetting &s, const TMemoryImage &memory, const TOtherMemory &other)
{
    return s.Value(memory, other).Text;
}

// A check box, radio group or track bar: the first position that shows the text.
bool FindPosition(const TSetting &s, TMemoryImage &memory, const TOtherMemory &other,
                  const QString &text)
{
    // The search runs on a copy, so memory changes only on a hit; the first position showing the
    // text wins when several read alike.
    const auto [first, last] = Positions(s);
    TMemoryImage trial = memory;
    for (int p = first; p <= last; ++p) {
        StorePosition(s, trial, p);
        if (TextIn(s, trial, other) == text) {
            memory = std::move(trial);
            return true;
        }
    }
    return false;
}

// A data item: bytes whose text is the given one. One or two bytes are tried whole (the
// current bytes and the factory bytes first, so an equal text keeps them); longer items are
// searched byte by byte, each byte taking the value whose text comes closest, until the text
// matches or no byte brings it closer. Only an exact match counts.
bool FindBytes(const TSetting &s, TMemoryImage &memory, const TOtherMemory &other,
               const QString &text)
{
    const int n = s.Size();
    const int addr = s.Addr();
    TMemoryImage trial = memory;
    if (TextIn(s, trial, other) == text) return true;
    const TControlRow &row = s.Row();
    if (row.DefaultBytes) {
        PutBytes(s, trial, QByteArray(reinterpret_cast<const char *>(row.DefaultBytes), n));
        if (TextIn(s, trial, other) == text) {
            memory = std::move(trial);
            return true;
        }
        trial = memory;
    }
    if (n <= 2) {
        // One byte tries 256 values and two bytes 65536, with the low byte at Addr() and the high
        // byte after it.
        const int count = 1 << (8 * n);
        for (int v = 0; v < count; ++v) {
            ByteAt(trial, addr) = static_cast<std::uint8_t>(v & 0xFF);
            if (n == 2) ByteAt(trial, addr + 1) = static_cast<std::uint8_t>(v >> 8);
            if (TextIn(s, trial, other) == text) {
                memory = std::move(trial);
                return true;
            }
        }
        return false;
    }
    // The score is 2 × common subsequence − shown length, so shared text helps and extra text
    // hurts: for target «123», «12a» scores 2·2 − 3 = 1 and «123» scores 2·3 − 3 = 3.
    const auto score = [&](const TMemoryImage &m) {
        const QString shown = TextIn(s, m, other);
        return 2 * CommonLength(shown, text) - static_cast<int>(shown.size());
    };
    int best = score(trial);
    // Passes repeat while any byte raised the best score; each byte keeps the value with the
    // highest score so far, and the text is checked after each byte, so an exact hit stops the
    // search early.
    for (bool better = true; better;) {
        better = false;
        for (int i = 0; i < n; ++i) {
            std::uint8_t &b = ByteAt(trial, addr + i);
            const std::uint8_t kept = b;
            std::uint8_t chosen = kept;
            for (int v = 0; v < 256; ++v) {
                b = static_cast<std::uint8_t>(v);
                if (const int sc = score(trial); sc > best) {
                    best = sc;
                    chosen = b;
                    better = true;
                }
            }
            b = chosen;
            if (TextIn(s, trial, other) == text) {
                memory = std::move(trial);
                return true;
            }
        }
    }
    return false;
}

bool IsPhone(const TSetting &s)
{
    // A phone is told by its text function, since other data items also have class ccData.
    return s.Row().Class == ccData && s.Row().BytesText == &gsm::PhonePartText;
}

bool IsMemo(const TSetting &s)
{
    return s.Row().Class == ccMemo || s.Row().Class == ccLabeledMemo;
}

// A memo's text as it stores it: code page 1251, a line break as CR LF, zero-padded.
// Nothing when a character has no byte or the text does not fit.
std::optional<QByteArray> MemoBytes(const TSetting &s, const QString &text, QString &problem)
{
    QString stored = text;
    // Both lines together normalise breaks: CR LF first becomes LF, then every LF becomes CR LF,
    // so «a\r\nb» and «a\nb» are stored alike.
    stored.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QStringEncoder encoder("windows-1251");
    QByteArray bytes;
    for (QChar c : std::as_const(stored)) {
        // Each character is encoded alone so the refusal can name it; control characters other
        // than CR and LF are refused as well.
        const QByteArray b = encoder.encode(QStringView(&c, 1));
        if (encoder.hasError() || (c.unicode() < 0x20 && c != u'\r' && c != u'\n')) {
            problem = U(u"символа «%1» нет в кодировке Windows-1251").arg(c);
            return std::nullopt;
        }
        bytes += b;
    }
    if (bytes.size() > s.Size()) {
        problem = U(u"текст длиннее %1 байт (%2)").arg(s.Size()).arg(bytes.size());
        return std::nullopt;
    }
    // Example: «ab\ncd» takes 6 bytes, and a memo of 8 bytes gets two zero bytes after it.
    bytes.append(QByteArray(s.Size() - bytes.size(), '\0'));
    return bytes;
}

QString ChoicesText(const QStringList &choices)
{
    QStringList quoted;
    for (const QString &c : choices)
        quoted << QStringLiteral("«") + c + QStringLiteral("»");
    // Up to ListedChoices texts are all listed; 20 choices show the first four, an ellipsis, the
    // last four and «всего 20».
    if (quoted.size() <= ListedChoices) return quoted.join(QStringLiteral(", "));
    return U(u"%1, …, %2 (всего %3)")
        .arg(quoted.mid(0, 4).join(QStringLiteral(", ")),
             quoted.mid(quoted.size() - 4).join(QStringLiteral(", ")))
        .arg(quoted.size());
}

} // namespace

QStringList ValueChoices(const TSetting &s, const TMemoryImage &memory, const TOtherMemory &other)
{
    QStringList choices;
    if (!Fits(s, memory)) return choices;
    const auto add = [&](const QString &text) {
        if (!choices.contains(text)) choices << text;
    };
    TMemoryImage trial = memory;
    if (IsNumeric(s)) {
        const auto [first, last] = Positions(s);
        for (int p = first; p <= last; ++p) {
            StorePosition(s, trial, p);
            add(TextIn(s, trial, other));
        }
    } else if (s.Row().Class == ccData && s.Size() == 1 && !IsPhone(s)) {
        for (int v = 0; v < 256; ++v) {
            ByteAt(trial, s.Addr()) = static_cast<std::uint8_t>(v);
            add(TextIn(s, trial, other));
        }
    }
    return choices;
}

QString StoreValueText(const TSetting &s, TMemoryImage &memory, const TOtherMemory &other,
                       const QString &text)
{
    if (!Fits(s, memory)) return U(u"памяти настройки нет в копии");
    if (IsMemo(s)) {
        QString problem;
        const std::optional<QByteArray> bytes = MemoBytes(s, text, problem);
        if (!bytes) return problem;
        TMemoryImage trial = memory;
        PutBytes(s, trial, *bytes);
        // What the memo would show of it must be the text itself.
        if (TextIn(s, trial, other) !=
            QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")))
            return U(u"такой текст поле не покажет: ") + TextIn(s, trial, other);
        memory = std::move(trial);
        return {};
    }
    if (IsPhone(s)) {
        // A refusal from the gsm check is returned as is; on acceptance each byte comes from
        // PhoneMainByte and is written straight into memory.
        if (const QString why = gsm::DigitsRefusal(text, s.Size()); !why.isEmpty()) return why;
        QByteArray bytes;
        for (int i = 0; i < s.Size(); ++i)
            bytes.append(static_cast<char>(gsm::PhoneMainByte(text, i)));
        PutBytes(s, memory, bytes);
        return {};
    }
    const bool found =
        IsNumeric(s) ? FindPosition(s, memory, other, text) : FindBytes(s, memory, other, text);
    if (found) return {};
    // On failure the choices are read from the unchanged copy; when there are none to list, the
    // message shows the default value text as a format example.
    const QStringList choices = ValueChoices(s, memory, other);
    if (!choices.isEmpty()) return U(u"допустимые значения: ") + ChoicesText(choices);
    return U(u"значение записывается так, как его печатает show, например «%1»")
        .arg(s.DefaultValue(memory, other).Text);
}

bool StoreDefault(const TSetting &s, TMemoryImage &memory, const TOtherMemory &other)
{
    if (!Fits(s, memory)) return false;
    const TControlRow &row = s.Row();
    if (IsNumeric(s)) {
        const auto [first, last] = Positions(s);
        // The default position is clamped into range: a track bar from 1 to 10 with Default 0
        // stores position 1.
        StorePosition(s, memory, std::clamp(row.Default, first, last));
        return true;
    }
    if (IsMemo(s)) {
        QString problem;
        const std::optional<QByteArray> bytes =
            MemoBytes(s, QString::fromUtf16(row.DefaultText), problem);
        if (!bytes) return false;
        PutBytes(s, memory, *bytes);
        return true;
    }
    if (row.DefaultBytes) {
        PutBytes(s, memory, QByteArray(reinterpret_cast<const char *>(row.DefaultBytes), s.Size()));
        return true;
    }
    // Only a data item without default bytes reaches this; it succeeds when some bytes read as the
    // default value text.
    return StoreValueText(s, memory, other, s.DefaultValue(memory, other).Text).isEmpty();
}

TMemoryImages FactoryImages(std::span<const std::uint8_t> modules, std::uint8_t board)
{
    const TCatalogue &catalogue = TCatalogue::Program();
    // A default-constructed device list serves here only to look up each memory's item and its
    // size.
    const TLanDevices names;
    constexpr int MainUnit = 2;
    TMemoryImages images;
    for (std::uint8_t address : modules) {
        for (TMemoryLocation mem : catalogue.MemoriesOf(address)) {
            // The main unit's flash memory is built only when VariantOfModel(board) is 3.
            if (address == MainUnit && mem == mlFlash && TLanDevices::VariantOfModel(board) != 3)
                continue;
            const TDeviceMemoryItem *item = names.ItemByAddr(address, mem);
            if (!item) continue;
            TMemoryImage image;
            image.Bytes.assign(static_cast<std::size_t>(item->Size()), 0);
            for (int flag : LockFlagAddresses(catalogue, address, mem))
                ByteAt(image, flag) = 0xFF;
            if (address == MainUnit && mem == mlExt) ByteAt(image, 0) = board;
            // An input function assigned to no input is 0xFF, as a module holds it and as the
            // inputs page stores it; 00 would show as unassigned too, but would differ from
            // what the page writes back.
            if (address == MainUnit && (mem == mlExt || mem == mlFlash)) {
                const int base = mem == mlExt ? io::ExtInputBase : io::FlashInputBase;
                for (int task = 1; task <= io::InputTaskCount; ++task)
                    if (base + task < image.Size())
                        ByteAt(image, base + task) = io::InputUnassigned;
            }
            images[{address, int(mem)}] = std::move(image);
        }
    }
    // Settings in catalogue order; those whose default depends on another memory (the
    // assignments on the board byte) read that memory's copy, whose board byte is already set.
    for (const TSetting &s : catalogue.Settings()) {
        const auto it = images.find({s.LanAddr(), int(s.Mem())});
        if (it == images.end()) continue;
        // StoreDefault's result is ignored, so a setting with no storable default keeps the bytes
        // set above. The other memories of the setting's module are taken from images at each
        // step, so defaults already stored show through.
        StoreDefault(s, it->second, OtherMemories(images, s.LanAddr()));
    }
    return images;
}

int CommonLength(const QString &a, const QString &b)
{
    // Only one row of the table is kept: row[j + 1] holds the result for a's prefix so far and b's
    // first j + 1 characters, and diagonal holds the previous row's value at j. Example: «abc» and
    // «axc» give 2.
    std::vector<int> row(static_cast<std::size_t>(b.size()) + 1, 0);
    for (qsizetype i = 0; i < a.size(); ++i) {
        int diagonal = 0;
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int up = row[std::size_t(j) + 1];
            row[std::size_t(j) + 1] =
                a[i] == b[j] ? diagonal + 1 : std::max(up, row[std::size_t(j)]);
            diagonal = up;
        }
    }
    return row.back();
}

} // namespace korvan
