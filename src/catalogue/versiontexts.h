#pragma once

#include <array>
#include <cstdint>

#include <QString>

namespace korvan {

// How the version information page words what the modules report.
namespace versiontext {

// The main unit's five version bytes (major, minor, day, month, year, each two decimal digits
// in BCD) as "02.05 от 15.03.2009".
QString Main(const std::array<std::uint8_t, 5> &bytes);

// The GSM module: "P.7" when byte 0 is 'P' (the pager variant), otherwise "2.7".
QString Gsm(std::uint8_t major, std::uint8_t minor);
// The GSM category's caption: "GSM (пейджер)" for the pager, "GSM (модуль)" otherwise.
QString GsmCaption(std::uint8_t major);
constexpr std::uint8_t PagerMark = 'P';

// Every other module: "%d.%d".
QString Module(std::uint8_t major, std::uint8_t minor);

// The main unit's model, from byte 0 of its settings memory.
struct TMainModel
{
    // " (name)", or empty for byte 0.
    QString Text;
    // The main-unit variant the model implies: 3 for the third generation, else 2.
    int Variant = 2;
};
TMainModel MainModel(std::uint8_t modelByte);

// The display names of the line's main units.
QString ModelName(char model);

// The caption of the main unit's category: "Главный модуль" followed by the model text.
QString MainCaption(const TMainModel &model);

} // namespace versiontext

} // namespace korvan
