#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace korvan {

// An INI-style text file held in memory: sections of key=value lines, Windows-1251, CR LF.
// Section and key names compare without regard to letter case. Every line that is not sound
// is remembered as a problem with its line number: lines that are not sections, keys,
// comments or blank; a key repeated in its section (the first value is kept, the key is
// marked ambiguous); a section repeated (its keys join the first); and a last line without a
// line break, which means the file was cut off (that line is dropped).
class TIniFile
{
public:
    // Parses file contents. Text in UTF-8 or UTF-16 (with a byte-order mark, or UTF-8 that
    // is valid as such) is read as what it is, with a problem noted.
    void Parse(const QByteArray &bytes);
    // The file image in Windows-1251 with CR LF; false if a name or value cannot be encoded.
    bool Serialize(QByteArray &out) const;

    QStringList SectionNames() const;
    bool HasSection(const QString &section) const;
    QStringList Keys(const QString &section) const;
    std::optional<QString> Value(const QString &section, const QString &key) const;
    void SetValue(const QString &section, const QString &key, const QString &value);
    void EraseSection(const QString &section);

    // The line a section or key was read from (0 when it was set, not read).
    int Line(const QString &section, const QString &key = {}) const;
    // The key appeared more than once in its section: its value cannot be trusted.
    bool IsAmbiguous(const QString &section, const QString &key) const;
    // Comment lines (";" and what follows) of a section, in file order; written after the
    // section's name. The comments before the first section stay before it.
    QStringList Comments(const QString &section) const;
    void AddComment(const QString &section, const QString &comment);

    // What could not be read, as texts for the user.
    const QStringList &Problems() const { return problems_; }

private:
    struct TEntry
    {
        QString Key;
        QString Value;
        int Line = 0;
        bool Ambiguous = false;
    };
    struct TSection
    {
        QString Name;
        std::vector<TEntry> Entries;
        int Line = 0;
        QStringList Comments;
    };
    const TEntry *FindEntry(const QString &section, const QString &key) const;
    // The comment lines before the first section, whole.
    QStringList leading_;

    TSection *Find(const QString &section);
    const TSection *Find(const QString &section) const;

    std::vector<TSection> sections_;
    QStringList problems_;
};

} // namespace korvan
