#include "inifile.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace korvan {

namespace {

// Every section and key lookup uses this, so "[Main]" and "[MAIN]" are one section.
bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Plain ASCII decodes the same either way, so a clean UTF-8 decode counts as UTF-8 only when some
// byte is 0x80 or above.
bool HasHighBytes(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Control characters other than tab mark a line as binary junk.
bool IsJunk(const QString &line)
{
    // The replacement character is what a decoder leaves for bytes it could not map, so a damaged
    // or binary line is caught here too.
    for (QChar c : line)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F ||
            c == QChar::ReplacementCharacter)
            return true;
    return false;
}

} // namespace

void TIniFile::Parse(const QByteArray &bytes)
{
    // Each call starts from nothing, so parsing again replaces everything read before.
    sections_.clear();
    problems_.clear();
    leading_.clear();

    QString text;
    // A UTF-8 byte-order mark: its three bytes are skipped, and the text is read as UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(3));
        problems_ << QString::fromUtf16(u"файл записан в кодировке UTF-8, а не Windows-1251");
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // A UTF-16 byte-order mark picks the byte order; its two bytes are skipped.
        const auto encoding =
            bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        text = QStringDecoder(encoding).decode(bytes.mid(2));
        problems_ << QString::fromUtf16(u"файл записан в кодировке UTF-16, а не Windows-1251");
    } else {
        // The decoder is kept so that hasError can tell whether the whole input was valid UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString asUtf8 = utf8.decode(bytes);
        // Russian text in Windows-1251 is practically never valid UTF-8.
        if (HasHighBytes(bytes) && !utf8.hasError()) {
            text = asUtf8;
            problems_ << QString::fromUtf16(u"файл записан в кодировке UTF-8, а не Windows-1251");
        } else {
            text = QStringDecoder("windows-1251").decode(bytes);
        }
    }

    // The text is split on LF only; a CR before it is removed per line below, so files with LF and
    // with CR LF both read.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Every line this program writes ends in a line break: text after the last one means the
    // file was cut off in the middle of a line.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    } else if (!lines.isEmpty()) {
        problems_ << QString::fromUtf16(u"строка %1: файл обрезан, строка не окончена и пропущена")
                         .arg(lines.size());
        lines.removeLast();
    }
    // Null before the first section and after an unreadable header, so keys in those places are
    // skipped instead of joining another section.
    TSection *current = nullptr;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n + 1);
        QString line = lines[n];
        // The CR is removed before the junk test, so the CR LF ending never marks a line as junk.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty()) continue;
        const auto skip = [&] {
            problems_ << QString::fromUtf16(u"строка %1 пропущена").arg(lineNo);
        };
        if (IsJunk(line)) {
            skip();
            continue;
        }
        // Inside a section the comment is kept without ";" and its spaces, and Serialize adds "; "
        // back. Before the first section it is kept whole. After an unreadable header, once any
        // section exists, it is neither kept nor noted.
        if (trimmed.startsWith(QLatin1Char(';'))) {
            if (current)
                current->Comments << trimmed.mid(1).trimmed();
            else if (sections_.empty())
                leading_ << trimmed;
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Text after the first "]" is ignored. The name is trimmed, so "[ GSM ]" names "GSM".
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            if (close < 0) {
                skip();
                current = nullptr;
                continue;
            }
            const QString name = trimmed.mid(1, close - 1).trimmed();
            // A repeated header makes current the first section, so the keys that follow join it.
            current = Find(name);
            if (current) {
                problems_ << QString::fromUtf16(
                                 u"строка %1: раздел [%2] повторяется (первый — в строке %3)")
                                 .arg(lineNo)
                                 .arg(name)
                                 .arg(current->Line);
            } else {
                sections_.push_back({name, {}, lineNo, {}});
                // The pointer is taken after the push, since push_back may move the sections in
                // memory.
                current = &sections_.back();
            }
            continue;
        }
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        // No "=" at all, or an empty key such as "=5", is skipped. Only the first "=" splits, so
        // "a=b=c" reads as key "a" with value "b=c".
        if (eq <= 0 || !current) {
            skip();
            continue;
        }
        const QString key = trimmed.left(eq).trimmed();
        const QString value = trimmed.mid(eq + 1).trimmed();
        TEntry *known = nullptr;
        // Repeats are never stored, so at most one entry can match.
        for (TEntry &entry : current->Entries)
            if (SameName(entry.Key, key)) known = &entry;
        if (known) {
            // The first value stays and the later one is dropped.
            known->Ambiguous = true;
            problems_ << QString::fromUtf16(
                             u"строка %1: ключ \"%2\" повторяется (первый — в строке %3)")
                             .arg(lineNo)
                             .arg(key)
                             .arg(known->Line);
        } else {
            current->Entries.push_back({key, value, lineNo, false});
        }
    }
}

bool TIniFile::Serialize(QByteArray &out) const
{
    QString text;
    // The leading comments still begin with ";" and go out unchanged.
    for (const QString &comment : leading_)
        text += comment + QLatin1String("\r\n");
    for (const TSection &section : sections_) {
        text += QLatin1Char('[') + section.Name + QLatin1String("]\r\n");
        for (const QString &comment : section.Comments)
            text += QLatin1String("; ") + comment + QLatin1String("\r\n");
        for (const TEntry &entry : section.Entries)
            text += entry.Key + QLatin1Char('=') + entry.Value + QLatin1String("\r\n");
    }
    QStringEncoder encoder("windows-1251");
    // out is filled even when some character has no Windows-1251 form (text read from a UTF-8
    // file, for example), but the result is then false.
    out = encoder.encode(text);
    return !encoder.hasError();
}

TIniFile::TSection *TIniFile::Find(const QString &section)
{
    for (TSection &s : sections_)
        if (SameName(s.Name, section)) return &s;
    return nullptr;
}

const TIniFile::TSection *TIniFile::Find(const QString &section) const
{
    for (const TSection &s : sections_)
        if (SameName(s.Name, section)) return &s;
    return nullptr;
}

QStringList TIniFile::SectionNames() const
{
    QStringList names;
    for (const TSection &s : sections_)
        names << s.Name;
    return names;
}

bool TIniFile::HasSection(const QString &section) const
{
    return Find(section) != nullptr;
}

QStringList TIniFile::Keys(const QString &section) const
{
    QStringList keys;
    if (const TSection *s = Find(section))
        for (const TEntry &entry : s->Entries)
            keys << entry.Key;
    return keys;
}

const TIniFile::TEntry *TIniFile::FindEntry(const QString &section, const QString &key) const
{
    if (const TSection *s = Find(section))
        for (const TEntry &entry : s->Entries)
            if (SameName(entry.Key, key)) return &entry;
    return nullptr;
}

std::optional<QString> TIniFile::Value(const QString &section, const QString &key) const
{
    if (const TEntry *entry = FindEntry(section, key)) return entry->Value;
    return std::nullopt;
}

// With no key this asks for the section's line. Zero means both "not found" and "set, not read".
int TIniFile::Line(const QString &section, const QString &key) const
{
    if (key.isEmpty()) {
        const TSection *s = Find(section);
        return s ? s->Line : 0;
    }
    const TEntry *entry = FindEntry(section, key);
    return entry ? entry->Line : 0;
}

bool TIniFile::IsAmbiguous(const QString &section, const QString &key) const
{
    const TEntry *entry = FindEntry(section, key);
    return entry && entry->Ambiguous;
}

QStringList TIniFile::Comments(const QString &section) const
{
    const TSection *s = Find(section);
    return s ? s->Comments : QStringList();
}

void TIniFile::AddComment(const QString &section, const QString &comment)
{
    TSection *s = Find(section);
    if (!s) {
        sections_.push_back({section, {}, 0, {}});
        s = &sections_.back();
    }
    // The same text added twice is kept once, so repeated marks do not pile up.
    if (!s->Comments.contains(comment)) s->Comments << comment;
}

void TIniFile::SetValue(const QString &section, const QString &key, const QString &value)
{
    TSection *s = Find(section);
    if (!s) {
        sections_.push_back({section, {}, 0, {}});
        s = &sections_.back();
    }
    for (TEntry &entry : s->Entries) {
        if (SameName(entry.Key, key)) {
            entry.Value = value;
            // A set value is no longer in doubt. An entry that was read keeps its original line
            // number.
            entry.Ambiguous = false;
            return;
        }
    }
    s->Entries.push_back({key, value, 0, false});
}

void TIniFile::EraseSection(const QString &section)
{
    // Parse merges repeated sections, and SetValue and AddComment reuse existing ones, so at most
    // one section matches.
    std::erase_if(sections_, [&](const TSection &s) { return SameName(s.Name, section); });
}

} // namespace korvan
