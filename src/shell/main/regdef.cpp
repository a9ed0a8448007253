/*
 * Wraps QSettings for typed reads and writes. The default constructor owns a native-format,
 * user-scoped store and enters Group; the other constructor borrows a store the caller keeps. Each
 * read returns its default when the key is absent or its value does not parse.
 */
#include "regdef.h"

namespace korvan {

TRegDef::TRegDef()
    : owned_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                         QLatin1String(Organisation), QLatin1String(Application))),
      settings_(owned_.get())
{
    settings_->beginGroup(QLatin1String(Group));
}

TRegDef::TRegDef(QSettings &settings) : settings_(&settings) {}

TRegDef::~TRegDef()
{
    // Only an owned store is synced here; a borrowed one is left to its owner.
    if (owned_) owned_->sync();
}

bool TRegDef::ValueExists(const QString &name) const
{
    return settings_->contains(name);
}

bool TRegDef::ReadBool(const QString &name, bool def) const
{
    const QVariant value = settings_->value(name);
    if (!value.isValid()) return def;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    const QString text = value.toString().trimmed();
    // Text is trimmed and matched case-insensitively: " TRUE " gives true, "0" gives false, and
    // "yes" falls back to def.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        text == QLatin1String("0"))
        return false;
    return def;
}

int TRegDef::ReadInteger(const QString &name, int def) const
{
    const QVariant value = settings_->value(name);
    if (!value.isValid()) return def;
    bool ok = false;
    // Integers are read through their text, so "42" gives 42, while "4.2" or a stored bool gives
    // def.
    const int result = value.toString().trimmed().toInt(&ok);
    return ok ? result : def;
}

QString TRegDef::ReadString(const QString &name, const QString &def) const
{
    const QVariant value = settings_->value(name);
    if (!value.isValid()) return def;
    const QString text = value.toString();
    if (text.isEmpty() && !def.isEmpty()) return def;
    return text;
}

void TRegDef::WriteBool(const QString &name, bool value)
{
    settings_->setValue(name, value);
}

void TRegDef::WriteInteger(const QString &name, int value)
{
    settings_->setValue(name, value);
}

void TRegDef::WriteString(const QString &name, const QString &value)
{
    settings_->setValue(name, value);
}

void TRegDef::Remove(const QString &name)
{
    settings_->remove(name);
}

void TRegDef::Sync()
{
    settings_->sync();
}

} // namespace korvan
