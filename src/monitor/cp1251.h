#pragma once

#include <cstdint>

#include <QChar>

namespace korvan {

// Code page 1251, the single-byte encoding of the saved log and of the texts modules send.
// The character of a byte; 0x98, the one byte without a character, gives '?'.
QChar Cp1251Char(std::uint8_t byte);
// Whether the character has a byte in code page 1251.
bool IsCp1251(QChar c);

} // namespace korvan
