/*
 * Turns a simulator option string into a TSimOptions, and pulls that string out of an adapter
 * description. ParseSimOptions splits the text on ';' and hands each key to a small parser that
 * writes straight into the matching field. After the loop it reconciles the board byte with the
 * main-unit generation. Parsing stops at the first bad item and returns false, so fields set by
 * earlier items keep their new values and fields never named keep what the caller passed in.
 */
#include "simoptions.h"

#include <QStringList>

namespace korvan::sim {

namespace {

bool ParseInt(const QString &value, int low, int high, int &out)
{
    bool ok = false;
    // Base 0 lets Qt pick the base from the prefix: "0x22" reads as 34, a leading 0 means octal,
    // anything else is decimal; an empty value fails.
    const int v = value.trimmed().toInt(&ok, 0);
    if (!ok || v < low || v > high) return false;
    out = v;
    return true;
}

bool ParseFlag(const QString &value, bool &out)
{
    const QString v = value.trimmed().toLower();
    // An empty value counts as on, so a bare key such as "pace" switches the flag on.
    if (v.isEmpty() || v == QLatin1String("1") || v == QLatin1String("on") ||
        v == QLatin1String("yes") || v == QLatin1String("true")) {
        out = true;
        return true;
    }
    if (v == QLatin1String("0") || v == QLatin1String("off") || v == QLatin1String("no") ||
        v == QLatin1String("false")) {
        out = false;
        return true;
    }
    return false;
}

bool ParseAddresses(const QString &value, std::set<int> &out)
{
    // Each list replaces the previous set rather than adding to it; "modules=" with nothing after
    // it gives an empty set and succeeds.
    out.clear();
    const QStringList parts = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        int address = 0;
        // One bad entry fails the whole list, and the set keeps only the entries before it.
        if (!ParseInt(part, 1, 31, address)) return false;
        out.insert(address);
    }
    return true;
}

} // namespace

bool ParseSimOptions(const QString &text, TSimOptions &options, QString *error)
{
    const QStringList items = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    bool variantGiven = false;
    for (const QString &raw : items) {
        const QString item = raw.trimmed();
        // Items made only of spaces survive SkipEmptyParts and are dropped here after trimming.
        if (item.isEmpty()) continue;
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString key = (eq < 0 ? item : item.left(eq)).trimmed().toLower();
        // Without '=' the value is empty: numbers reject it, flags read it as on, lists as an
        // empty set and "state" as no file.
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        // Any key not matched below leaves ok false and so ends as an error.
        bool ok = false;
        if (key == QLatin1String("modules"))
            ok = ParseAddresses(value, options.Modules);
        else if (key == QLatin1String("refuse"))
            ok = ParseAddresses(value, options.Refused);
        else if (key == QLatin1String("silent"))
            ok = ParseAddresses(value, options.Silent);
        else if (key == QLatin1String("pace") || key == QLatin1String("pacing"))
            ok = ParseFlag(value, options.Pacing);
        else if (key == QLatin1String("baud"))
            ok = ParseInt(value, 300, 4000000, options.Baud);
        else if (key == QLatin1String("delay"))
            ok = ParseInt(value, 0, 10000, options.BusDelayMs);
        else if (key == QLatin1String("broadcast"))
            ok = ParseInt(value, 0, 3600000, options.BroadcastMs);
        else if (key == QLatin1String("poll"))
            ok = ParseInt(value, 0, 3600000, options.PollMs);
        else if (key == QLatin1String("learn"))
            ok = ParseInt(value, 0, 600000, options.LearnMs);
        else if (key == QLatin1String("tacho"))
            ok = ParseInt(value, 0, 60000, options.TachoMs);
        else if (key == QLatin1String("variant")) {
            ok = ParseInt(value, 2, 3, options.MainVariant);
            variantGiven = true;
        } else if (key == QLatin1String("board"))
            ok = ParseInt(value, 0, 255, options.Board);
        else if (key == QLatin1String("pager"))
            ok = ParseFlag(value, options.GsmPager);
        else if (key == QLatin1String("state")) {
            options.StateFile = value.trimmed();
            ok = true;
        }
        if (!ok) {
            if (error) *error = QStringLiteral("bad simulator option: %1").arg(item);
            return false;
        }
    }
    // The default board -1 leaves MainVariant as given or at its default.
    if (options.Board >= 0) {
        const int variant = SimVariantOfBoard(options.Board);
        // Example: with "board=0x22;variant=3", 0x22 has bit 2 clear, so the board implies
        // generation 2 and the explicit 3 is rejected; without "variant" the generation quietly
        // becomes 2.
        if (variantGiven && options.MainVariant != variant) {
            if (error)
                *error = QStringLiteral("bad simulator option: board=0x%1 goes with variant=%2")
                             .arg(options.Board, 2, 16, QLatin1Char('0'))
                             .arg(variant);
            return false;
        }
        options.MainVariant = variant;
    }
    return true;
}

QString SimOptionsOfDescription(const QString &description)
{
    const qsizetype colon = description.indexOf(QLatin1Char(':'));
    // Everything after the first colon, so "sim:modules=2,3" gives "modules=2,3"; the text before
    // the colon is not checked.
    return colon < 0 ? QString() : description.mid(colon + 1);
}

} // namespace korvan::sim
