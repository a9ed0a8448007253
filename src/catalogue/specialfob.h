#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <QStringList>

namespace korvan {

// The commands a button of the special key fob can send, in the order of the buttons' lists,
// and the byte the main unit keeps for each.
namespace specialfob {

constexpr int ButtonCount = 3;
constexpr int CommandCount = 8;
constexpr std::array<std::uint8_t, CommandCount> Codes = {150, 151, 152, 153, 154, 155, 156, 209};
// The item each button falls back to: button 1 "поставить(полностью)", button 2
// "снять(полностью)", button 3 "дневной режим".
constexpr std::array<int, ButtonCount> DefaultIndex = {0, 3, 1};
// The memory bytes of the three buttons.
constexpr std::array<int, ButtonCount> Addresses = {234, 235, 236};

const QStringList &Items();

// The factory byte of each button: the command of its default item.
constexpr std::array<std::array<std::uint8_t, 1>, ButtonCount> DefaultBytes = {{
    {Codes[DefaultIndex[0]]},
    {Codes[DefaultIndex[1]]},
    {Codes[DefaultIndex[2]]},
}};

// The list position of a command byte, or -1 for a byte no command stands for.
constexpr int IndexOf(std::uint8_t code)
{
    for (int i = 0; i < CommandCount; ++i) {
        if (Codes[static_cast<std::size_t>(i)] == code) return i;
    }
    return -1;
}

// The item a button's byte selects: its command, or the button's default item for a byte no
// command stands for.
int ShownIndex(int button, std::uint8_t code);

// The command a button's byte (bytes[0]) shows as.
QString ButtonText(int button, std::span<const std::uint8_t> bytes);
// The same for one button, as a row's value text.
template <int Button> QString ButtonTextOf(std::span<const std::uint8_t> bytes)
{
    return ButtonText(Button, bytes);
}

} // namespace specialfob

} // namespace korvan
