#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "memoryimage.h"

namespace korvan {

// The validator's six lines (two outputs, four inputs, two of which can be analog inputs of
// eight channels each) and the settings packed around them, with the conversions between the
// model and the module's bytes and the rules for choosing line roles. Pure data: the page
// draws and edits it, the settings catalogue describes the module's bytes with it.
namespace validator {

constexpr int LineCount = 6;
constexpr int AnalogInputCount = 2;
constexpr int ChannelCount = 8;
// A role byte that names no input line.
constexpr std::uint8_t NoLine = 4;
// An inversion that does not apply (the output lines).
constexpr std::uint8_t NoInversion = 4;
// A service-PIN position without a digit.
constexpr std::uint8_t NoDigit = 17;
constexpr int PinLength = 3;

// Input roles; a role other than EventInput is held by one input line at most.
enum TInputRole : std::uint8_t {
    EventInput = 0,      // "Ввод события"
    ActivationInput = 1, // "Вход сигнала активизации "
    DelayedActivation = 2,
    PinButtonCopy = 3,
};

// Line indexes: output 1, inputs 2..5, output 6.
constexpr int Output1 = 0;
constexpr int Output6 = 5;
// The input line that becomes analog input 1 or 2.
constexpr int AnalogLine(int input)
{
    return input == 0 ? 2 : 3;
}
constexpr bool IsInputLine(int line)
{
    return line >= 1 && line <= 4;
}

// The settings the model spans, for telling the page which of them changed.
enum TItem : unsigned {
    itUpDown = 1u << 0,
    itInv = 1u << 1,
    itAnalogDigit = 1u << 2,
    itLearned = 1u << 3,
    itMask = 1u << 4,
    itTypeBlock = 1u << 5,
    itVix6 = 1u << 6,
    itStatus = 1u << 7,
    itStatusEn = 1u << 8,
    itPinCopy = 1u << 9,
    itAnalogMask = 1u << 10,
    itAnalogInpLearn = 1u << 11,
    itFuse = 1u << 12,
    itSeqEvent = 1u << 13,
};
using TItems = unsigned;

// Role captions of the three menus, by tag; an unknown tag has none.
const std::array<QString, 2> &Output1Roles();
const std::array<QString, 5> &Output6Roles();
const std::array<QString, 4> &InputRoles();
// The caption of a line's role ("Аналоговый вход 1"/"2" for a line in analog mode), or "?"
// for a role byte no menu item stands for.
QString UnknownRoleText();
// Value label texts of the sliders: the key interval in tenths of a second ("%3.1f [c]"),
// seconds ("N[c]"), and the code-entry time (seconds below a minute, else minutes and seconds).
QString KeyIntervalText(int position);
QString SecondsText(int position);
QString CodeTimeText(int position);
// The overload memo's text for the overload flag byte.
QString OverloadText(std::uint8_t flags);

// One event for the bus monitor: source 14, command 3 and three bytes.
struct TLiveEvent
{
    std::uint8_t B0 = 0;
    std::uint8_t B1 = 0;
    std::uint8_t B2 = 0;
    bool operator==(const TLiveEvent &) const = default;
};

struct TLine
{
    int Index = 0;
    std::uint8_t Bit = 0;
    bool PolaritySelectable = false;
    std::uint8_t Polarity = 0;
    std::uint8_t State = 0;
    std::uint8_t Inversion = 0;
    std::uint8_t Analog = 0;
    std::uint8_t Function = 0;
};

struct TChannel
{
    std::uint8_t ChannelState = 0;
    std::uint8_t ChannelLearned = 0;
};

} // namespace validator

class TValidatorInputs
{
public:
    TValidatorInputs();

    std::uint8_t LastStates = 0;
    std::uint8_t LastAnalog1 = 0;
    std::uint8_t LastAnalog2 = 0;
    std::array<validator::TLine, validator::LineCount> Lines;
    std::array<std::array<validator::TChannel, validator::ChannelCount>,
               validator::AnalogInputCount>
        Channels;

    std::uint8_t StatusLine = validator::NoLine;
    std::uint8_t StatusEnLine = validator::NoLine;
    std::uint8_t PinCopyLine = validator::NoLine;
    std::uint8_t CodeMask = 0;
    bool CodeLearned = false;
    std::array<std::uint8_t, validator::AnalogInputCount> AnalogMask{};
    std::uint8_t SeqEvent = 0;
    bool FuseResetRequested = false;
    // The service PIN, one digit 0..9 per position, or NoDigit.
    std::array<std::uint8_t, validator::PinLength> Pin{validator::NoDigit, validator::NoDigit,
                                                       validator::NoDigit};

    // The line whose bit position is p, or -1.
    int LineOfBit(int p) const;
    // The line holding role 1, 2 or 3 (by its role byte), or -1 (also for a byte out of range).
    int HolderOf(std::uint8_t role) const;
    // The role byte of role 1, 2 or 3.
    std::uint8_t &RoleLine(std::uint8_t role);
    bool IsActive(int line) const;
    // Whether the channel's column of the analog grid is in use (its input is in analog mode).
    bool AnalogInUse(int input) const;
    // The caption of a line's role as its role cell shows it.
    QString RoleText(int line) const;

    // Byte conversions of the settings (load: the module's byte into the model; store: the byte
    // the model gives, from the byte now in memory; default: the factory byte).
    void LoadUpDown(std::uint8_t src);
    std::uint8_t StoreUpDown() const;
    void LoadInv(std::uint8_t src);
    std::uint8_t StoreInv() const;
    void LoadAnalogDigit(std::uint8_t src);
    std::uint8_t StoreAnalogDigit() const;
    void LoadLearned(std::uint8_t src) { CodeLearned = (src & 1) != 0; }
    std::uint8_t StoreLearned() const { return CodeLearned ? 1 : 0; }
    // Role bytes: an input line named by role 1, 2 or 3 takes that role; a line that held it
    // before goes back to role 0, so the result does not depend on the order of the loads.
    // The code mask byte is kept as loaded; nothing else changes (returns no items).
    validator::TItems LoadRole(std::uint8_t role, std::uint8_t src);
    validator::TItems LoadMask(std::uint8_t src);
    void LoadAnalogLearned(int input, std::uint8_t src);
    std::uint8_t StoreAnalogLearned(int input) const;
    // The PIN position's digit from its byte: 1..9 is that digit, anything else none.
    void LoadPinDigit(int position, std::uint8_t src);
    std::uint8_t StorePinDigit(int position) const;
    static std::uint8_t DefaultPinDigit(int position);
    static const std::array<std::uint8_t, validator::PinLength> &DefaultPin();

    // Live states: position 0 digital, 1 and 2 the channels of analog inputs 1 and 2. Returns
    // the events for the bus monitor.
    std::vector<validator::TLiveEvent> LoadStates(int position, std::uint8_t src);

    // Line edits; each returns the items it changed.
    validator::TItems TogglePolarity(int line);
    validator::TItems ToggleInversion(int line);
    // Switches an input line between digital and analog mode; a line that becomes analog is
    // released (ReleaseLine).
    validator::TItems ToggleAnalog(int line);
    validator::TItems ReleaseLine(int line);
    validator::TItems ToggleMaskBit(int line);
    validator::TItems SetOutputRole(int line, std::uint8_t tag);
    // Gives the input line a role. Role 2 is refused (nothing changes) while the code-entry time
    // is 0; a role outside the menu is refused too.
    validator::TItems ChooseInputRole(int line, std::uint8_t tag, bool codeTimeZero);
    // The code mask as the module uses it: lines holding a role other than 0 are not in it,
    // whatever their bit in CodeMask (which keeps the byte as read, and is what is written).
    std::uint8_t EffectiveMask() const;
};

namespace validator {

// Texts of the validator's settings bytes, as the page shows them; for the settings
// catalogue.
QString PolarityText(std::span<const std::uint8_t> bytes);
QString InversionText(std::span<const std::uint8_t> bytes);
QString AnalogDigitText(std::span<const std::uint8_t> bytes);
QString LearnedText(std::span<const std::uint8_t> bytes);
QString MaskText(std::span<const std::uint8_t> bytes);
// The code mask as the page shows it: without the lines that the role bytes of the same
// memory give a role.
QString MaskMemoryText(const TMemoryImage &memory);
QString Output1Text(std::span<const std::uint8_t> bytes);
QString Output6Text(std::span<const std::uint8_t> bytes);
QString StatusText(std::span<const std::uint8_t> bytes);
QString StatusEnText(std::span<const std::uint8_t> bytes);
QString PinCopyText(std::span<const std::uint8_t> bytes);
QString AnalogMaskText(std::span<const std::uint8_t> bytes);
QString AnalogLearnedText(std::span<const std::uint8_t> bytes);
QString PinText(std::span<const std::uint8_t> bytes);

// Factory bytes of the settings the catalogue lists.
extern const std::uint8_t DefaultUpDown[1];
extern const std::uint8_t DefaultInv[1];
extern const std::uint8_t DefaultAnalogDigit[1];
extern const std::uint8_t DefaultLearned[1];
extern const std::uint8_t DefaultMask[8];
extern const std::uint8_t DefaultTypeBlock[1];
extern const std::uint8_t DefaultVix6[1];
extern const std::uint8_t DefaultNoLine[1];
extern const std::uint8_t DefaultAnalogMask[2];
extern const std::uint8_t DefaultAnalogLearned[2];
extern const std::uint8_t DefaultPinBytes[3];

} // namespace validator

} // namespace korvan
