#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <QString>

namespace korvan {

// The personal code of the main unit: four digits 1..9 in two bytes. Byte 0 holds digit 1 in
// its low nibble and digit 2 in its high nibble, byte 1 digits 3 (low) and 4 (high).
namespace pin {

// Both bytes of the factory code (the digits 1111).
constexpr std::uint8_t FactoryByte = 0x11;
constexpr int DigitCount = 4;
constexpr std::array<std::uint8_t, 2> FactoryBytes = {FactoryByte, FactoryByte};

// A nibble 1..9 shows as that digit; 0 and 10..15 show as "1".
QChar DigitOfNibble(int nibble);

// Puts the two digits of byte index (0 or 1) into a four-digit text; missing characters of a
// shorter text are filled with "1" first.
QString WithByte(const QString &digits, int index, std::uint8_t byte);

// The byte that digits 2i+1 and 2i+2 of the text store as ((digit 2i+2) × 16 + digit 2i+1),
// or nothing when the text does not hold both as digits.
std::optional<std::uint8_t> ByteOfDigits(const QString &digits, int index);

// Every "0" replaced by "1": the code has no zero digit.
QString WithoutZeros(QString digits);

// The text holds all four digits.
bool IsComplete(const QString &digits);

// The code of the two bytes as the page's edit shows it: "12-34".
QString Text(std::span<const std::uint8_t> bytes);

} // namespace pin

} // namespace korvan
