/*
 * Writes and reads the quoted comma lists of the stored window layout and looks up name=value
 * items in them. CommaTextJoin quotes only items that need it, and CommaTextSplit undoes that
 * quoting. A joined list therefore splits back item for item, except that a list holding one empty
 * item joins to an empty string, which splits to no items. A value that is itself a joined list
 * survives nesting, because each level doubles its quotes once more. TNameValueList keeps the
 * split items as they are and searches them in order on each lookup.
 */
#include "commatext.h"

namespace korvan {

namespace {

bool NeedsQuotes(const QString &item)
{
    // An empty item is written bare, so two adjacent commas stand for it.
    if (item.isEmpty()) return false;
    for (QChar c : item) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c.unicode() <= 0x20) return true;
    }
    return false;
}

} // namespace

QString CommaTextJoin(const QStringList &items)
{
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) text += QLatin1Char(',');
        const QString &item = items[i];
        if (NeedsQuotes(item)) {
            QString quoted = item;
            // Inner quotes are doubled, so a"b is written as "a""b".
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            text += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            text += item;
        }
    }
    return text;
}

QStringList CommaTextSplit(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Empty text gives no items. A text of a single comma gives two empty items.
    if (n == 0) return items;
    while (true) {
        QString item;
        if (i < n && text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // Inside quotes, a doubled quote is one literal quote, and a single quote
                    // closes the item.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Anything between the closing quote and the next comma belongs to the item.
            while (i < n && text[i] != QLatin1Char(','))
                item += text[i++];
        } else {
            // An unquoted item runs to the next comma exactly as written, spaces included.
            while (i < n && text[i] != QLatin1Char(','))
                item += text[i++];
        }
        items.append(item);
        // The loop stops after the last item, so a trailing comma yields a final empty item; for
        // example "a," splits into "a" and "".
        if (i >= n) break;
        ++i; // the comma
    }
    return items;
}

TNameValueList::TNameValueList(const QString &commaText) : items_(CommaTextSplit(commaText)) {}

QString TNameValueList::Value(const QString &name, const QString &def) const
{
    for (const QString &item : items_) {
        // The name ends at the first '=', so a value may contain further '=' signs. An item
        // without any '=' has no name part and never matches.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return item.mid(eq + 1);
    }
    return def;
}

bool TNameValueList::Has(const QString &name) const
{
    for (const QString &item : items_) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq >= 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

int TNameValueList::Int(const QString &name, int def) const
{
    bool ok = false;
    // A missing item and a non-number both give def: Value returns an empty string for a missing
    // item, and toInt fails on it.
    const int value = Value(name).trimmed().toInt(&ok);
    return ok ? value : def;
}

bool TNameValueList::Bool(const QString &name, bool def) const
{
    if (!Has(name)) return def;
    // Only an exact upper-case FALSE reads as false; "false", "0" or an empty value all read as
    // true.
    return Value(name) != QLatin1String("FALSE");
}

QStringList TNameValueList::Names() const
{
    QStringList names;
    for (const QString &item : items_) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // An item without '=' is listed whole as its own name.
        names.append(eq >= 0 ? item.left(eq) : item);
    }
    return names;
}

void TNameValueList::Add(const QString &name, const QString &value)
{
    // Names are not checked for duplicates. A second Add of the same name appends another item,
    // and Value then returns the first one.
    items_.append(name + QLatin1Char('=') + value);
}

void TNameValueList::Add(const QString &name, int value)
{
    Add(name, QString::number(value));
}

void TNameValueList::AddBool(const QString &name, bool value)
{
    Add(name, BoolText(value));
}

} // namespace korvan
