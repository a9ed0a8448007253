#pragma once

#include <QString>
#include <QStringList>

namespace korvan {

// Comma lists of the stored window layout: items separated by commas; an item that contains
// a comma, a double quote, a space or a control character is enclosed in double quotes with
// its inner quotes doubled. Nested lists are quoted again at each level.
QString CommaTextJoin(const QStringList &items);
QStringList CommaTextSplit(const QString &text);

// "name=value" items of a comma list.
class TNameValueList
{
public:
    TNameValueList() = default;
    explicit TNameValueList(const QString &commaText);

    // The value of the first item with that name (case-insensitive), or def when missing.
    QString Value(const QString &name, const QString &def = {}) const;
    bool Has(const QString &name) const;
    int Int(const QString &name, int def) const;
    // True unless the value is exactly FALSE; def when the item is missing.
    bool Bool(const QString &name, bool def) const;
    // Names in list order.
    QStringList Names() const;
    bool IsEmpty() const { return items_.isEmpty(); }

    void Add(const QString &name, const QString &value);
    void Add(const QString &name, int value);
    void AddBool(const QString &name, bool value);
    QString ToString() const { return CommaTextJoin(items_); }

private:
    QStringList items_;
};

// The stored form of a Boolean: exactly TRUE or FALSE.
inline QString BoolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace korvan
