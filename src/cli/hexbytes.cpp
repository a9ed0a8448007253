/*
 * Converts between text and hexadecimal bytes. Parsing pairs digits two by two, skipping any
 * whitespace; printing gives upper-case two-digit bytes separated by single spaces.
 */
#include "hexbytes.h"

namespace korvan {

std::optional<std::vector<std::uint8_t>> ParseHexBytes(const QString &text)
{
    std::vector<std::uint8_t> out;
    // pending holds a byte's first digit, or -1 when there is none. Spaces are skipped even inside
    // a pair, so "1 2" parses as the single byte 0x12.
    int pending = -1;
    for (const QChar c : text) {
        if (c.isSpace()) {
            continue;
        }
        const int digit = c.isDigit()                                     ? c.unicode() - u'0'
                          : (c.unicode() >= u'a' && c.unicode() <= u'f') ? c.unicode() - u'a' + 10
                          : (c.unicode() >= u'A' && c.unicode() <= u'F') ? c.unicode() - u'A' + 10
                                                                          : -1;
        if (digit < 0)
            return std::nullopt;
        if (pending < 0) {
            pending = digit;
        } else {
            out.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
            pending = -1;
        }
    }
    // An odd digit count leaves a digit pending and gives nothing. Empty or all-space text gives
    // an empty vector.
    if (pending >= 0)
        return std::nullopt;
    return out;
}

QString HexBytesText(const std::uint8_t *data, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(' ');
        // Byte 10 prints as "0A".
        text += QStringLiteral("%1").arg(int(data[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

} // namespace korvan
