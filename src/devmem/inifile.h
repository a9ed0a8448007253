#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace korvan {

// An INI-style text file held in memory: sections of key=value lines, Windows-1251, CR LF.
// Section and key names compare without regard to letter case; the first of duplicate
// names wins. Lines that are not sections, keys, comments or blank are skipped and
// remembered as problems.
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

    // What could not be read, as texts for the user.
    const QStringList &Problems() const { return problems_; }

private:
    struct TEntry
    {
        QString Key;
        QString Value;
    };
    struct TSection
    {
        QString Name;
        std::vector<TEntry> Entries;
    };

    TSection *Find(const QString &section);
    const TSection *Find(const QString &section) const;

    std::vector<TSection> sections_;
    QStringList problems_;
};

} // namespace korvan
