#pragma once

#include <memory>

#include <QSettings>
#include <QString>

namespace korvan {

// The program's settings store: QSettings of organisation "Oskora", application "Korvan",
// group "3" (the registry on Windows, an INI file elsewhere). Reads fall back to their
// defaults when a value is missing or unreadable; nothing is reported.
class TRegDef
{
public:
    static constexpr const char *Organisation = "Oskora";
    static constexpr const char *Application = "Korvan";
    static constexpr const char *Group = "3";

    // Opens the user's store positioned in the program's group.
    TRegDef();
    // Works on a store the caller keeps (already positioned in the right group).
    explicit TRegDef(QSettings &settings);
    ~TRegDef();
    TRegDef(const TRegDef &) = delete;
    TRegDef &operator=(const TRegDef &) = delete;

    QSettings &Settings() { return *settings_; }

    bool ValueExists(const QString &name) const;
    bool ReadBool(const QString &name, bool def) const;
    int ReadInteger(const QString &name, int def) const;
    // An empty stored string reads as the default when the default is not empty.
    QString ReadString(const QString &name, const QString &def) const;

    void WriteBool(const QString &name, bool value);
    void WriteInteger(const QString &name, int value);
    void WriteString(const QString &name, const QString &value);
    void Remove(const QString &name);
    // Writes pending changes to the store.
    void Sync();

private:
    std::unique_ptr<QSettings> owned_;
    QSettings *settings_;
};

} // namespace korvan
