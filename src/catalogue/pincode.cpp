/*
 * Converts the code between its two stored bytes and its digit text. Text builds the "12-34" form
 * by writing each byte into a text with WithByte, and ByteOfDigits reads a byte back from two
 * digits of an edited text.
 */
#include "pincode.h"

namespace korvan::pin {

QChar DigitOfNibble(int nibble)
{
    if (nibble >= 1 && nibble <= 9) return QLatin1Char(static_cast<char>('0' + nibble));
    return QLatin1Char('1');
}

QString WithByte(const QString &digits, int index, std::uint8_t byte)
{
    // Padding first makes both indexes writable: "5" becomes "5111".
    QString text = digits.left(DigitCount);
    while (text.size() < DigitCount)
        text.append(QLatin1Char('1'));
    if (index == 0 || index == 1) {
        text[2 * index] = DigitOfNibble(byte & 0x0F);
        text[2 * index + 1] = DigitOfNibble(byte >> 4);
    }
    return text;
}

std::optional<std::uint8_t> ByteOfDigits(const QString &digits, int index)
{
    if (index < 0 || index > 1 || digits.size() < 2 * index + 2) return std::nullopt;
    const QChar low = digits.at(2 * index);
    const QChar high = digits.at(2 * index + 1);
    if (!low.isDigit() || !high.isDigit() || low.unicode() > '9' || high.unicode() > '9')
        return std::nullopt;
    // The second digit is the high nibble: "12" at index 0 gives 2 × 16 + 1 = 0x21.
    return static_cast<std::uint8_t>((high.unicode() - '0') * 16 + (low.unicode() - '0'));
}

QString WithoutZeros(QString digits)
{
    digits.replace(QLatin1Char('0'), QLatin1Char('1'));
    return digits;
}

bool IsComplete(const QString &digits)
{
    if (digits.size() != DigitCount) return false;
    for (QChar c : digits) {
        if (c.unicode() < '0' || c.unicode() > '9') return false;
    }
    return true;
}

QString Text(std::span<const std::uint8_t> bytes)
{
    QString digits;
    for (int i = 0; i < 2; ++i)
        digits = WithByte(digits, i, i < int(bytes.size()) ? bytes[std::size_t(i)] : 0);
    return digits.left(2) + QLatin1Char('-') + digits.mid(2, 2);
}

} // namespace korvan::pin
