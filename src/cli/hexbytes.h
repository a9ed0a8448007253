#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace korvan {

// Parses hexadecimal bytes written with or without spaces ("12 07 02", "120702");
// nothing on odd digit counts or other characters.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(const QString &text);
// "05 0A"
QString HexBytesText(const std::uint8_t *data, int count);

} // namespace korvan
