/*
 * Builds once, on first use, the character of every code-page-1251 byte through Qt's windows-1251
 * decoder. It then answers byte-to-character lookups from that table, and answers whether a
 * character has a byte by a binary search over the sorted characters of the upper half.
 */
#include "cp1251.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QStringDecoder>

namespace korvan {

namespace {

struct TCp1251Table
{
    // A byte that does not decode to exactly one character, or decodes to the replacement
    // character, holds '?'.
    std::array<char16_t, 256> ByByte{};
    // The characters of bytes 0x80..0xFF, sorted, for the reverse test.
    std::array<char16_t, 128> Upper{};

    TCp1251Table()
    {
        // Without the codec every byte maps to '?', so IsCp1251 then accepts only characters below
        // 0x80.
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s =
                decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            char16_t c = s.size() == 1 ? s.at(0).unicode() : u'?';
            if (c == QChar::ReplacementCharacter) c = u'?';
            ByByte[static_cast<std::size_t>(b)] = c;
        }
        std::copy(ByByte.begin() + 128, ByByte.end(), Upper.begin());
        std::sort(Upper.begin(), Upper.end());
    }
};

const TCp1251Table &Table()
{
    // A function-local static, so the table is built on the first call, and C++ makes that
    // initialisation run once even across threads.
    static const TCp1251Table table;
    return table;
}

} // namespace

QChar Cp1251Char(std::uint8_t byte)
{
    return QChar(Table().ByByte[byte]);
}

bool IsCp1251(QChar c)
{
    if (c.unicode() < 0x80) return true;
    const auto &upper = Table().Upper;
    return std::binary_search(upper.begin(), upper.end(), c.unicode());
}

} // namespace korvan
