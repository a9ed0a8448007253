/*
 * Models the validator's six lines and converts them to and from its settings bytes.
 * TValidatorInputs holds each line's bit, polarity, inversion, analog flag, role and live state,
 * together with the code mask, the three role bytes, the PIN and the analog channels. The Load
 * methods take bytes read from the module. The Toggle, Choose and Set methods apply the
 * installer's edits and return the items whose bytes they changed. The Store methods pack the
 * model back into bytes. LoadStates turns message bytes into change events, and the free text
 * functions format single settings bytes, building a default model where they need the lines'
 * bits.
 */
#include "validatorinputs.h"

#include <QStringList>

#include "rstarttexts.h"

namespace korvan {

using namespace validator;

namespace validator {

// Through LoadUpDown, the four low bits set here read as Polarity 0 (negative) for the lines at
// bits 0..3. DefaultInv and DefaultAnalogDigit keep those bits clear, so by default no line is
// inverted or analog.
const std::uint8_t DefaultUpDown[1] = {0x0F};
const std::uint8_t DefaultInv[1] = {0xF0};
const std::uint8_t DefaultAnalogDigit[1] = {0xF0};
const std::uint8_t DefaultLearned[1] = {0};
const std::uint8_t DefaultMask[8] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
const std::uint8_t DefaultTypeBlock[1] = {0};
// 3 selects Output6Roles()[3], the output-off text, just as DefaultTypeBlock's 0 selects
// Output1Roles()[0].
const std::uint8_t DefaultVix6[1] = {3};
const std::uint8_t DefaultNoLine[1] = {NoLine};
const std::uint8_t DefaultAnalogMask[2] = {0, 0};
const std::uint8_t DefaultAnalogLearned[2] = {0, 0};
// The service PIN a module gets when its defaults are restored.
const std::uint8_t DefaultPinBytes[3] = {1, 4, 7};

const std::array<QString, 2> &Output1Roles()
{
    static const std::array<QString, 2> roles = {
        QString::fromUtf16(u"Выход на пасивную блокировку"),
        QString::fromUtf16(u"Выход на активную блокировку"),
    };
    return roles;
}

const std::array<QString, 5> &Output6Roles()
{
    static const std::array<QString, 5> roles = {
        QString::fromUtf16(u"Выход на реле сирены"),
        QString::fromUtf16(u"Выход на реле клаксона"),
        QString::fromUtf16(u"Выход на блокировку №2"),
        QString::fromUtf16(u"Выход выключен "),
        QString::fromUtf16(u"Выход на инверсию блокировки №1"),
    };
    return roles;
}

// Indexed by a line's Function through RoleOf, so this order must follow the role constants.
const std::array<QString, 4> &InputRoles()
{
    static const std::array<QString, 4> roles = {
        QString::fromUtf16(u"Ввод события"),
        QString::fromUtf16(u"Вход сигнала активизации "),
        QString::fromUtf16(u"Вход сигнала отложенной активизации"),
        QString::fromUtf16(u"Дублёр кнопки ПИН"),
    };
    return roles;
}

QString UnknownRoleText()
{
    return QStringLiteral("?");
}

QString KeyIntervalText(int position)
{
    return FixedText(position / 10.0, 3, 1) + QStringLiteral(" [c]");
}

QString SecondsText(int position)
{
    return QStringLiteral("%1[c]").arg(position);
}

// Below a minute this is plain seconds; 125 gives "2[мин] 5[c]" and 60 gives "1[мин] 0[c]".
QString CodeTimeText(int position)
{
    if (position < 60) return SecondsText(position);
    return QString::fromUtf16(u"%1[мин] %2[c]").arg(position / 60).arg(position % 60);
}

// Bit 0x04 marks output 1 and 0x08 marks output 2. Other bits are ignored, and with neither bit
// set the result is empty.
QString OverloadText(std::uint8_t flags)
{
    const bool out1 = flags & 0x04;
    const bool out2 = flags & 0x08;
    if (out1 && out2) return QString::fromUtf16(u"Были перегрузки на выходах 1 и 2");
    if (out2) return QString::fromUtf16(u"Были перегрузки на выходе 2");
    if (out1) return QString::fromUtf16(u"Были перегрузки на выходе 1");
    return {};
}

} // namespace validator

namespace {

template <std::size_t N> QString RoleOf(const std::array<QString, N> &roles, std::uint8_t tag)
{
    return tag < N ? roles[tag] : UnknownRoleText();
}

} // namespace

// Fixes each line's bit and whether its polarity can be changed. Indices 1..4 sit on bits 3..0 in
// reverse order, index 0 on bit 4 and index 5 on bit 5. Only indices 1..4 are selectable, and they
// start with Polarity 0 and Inversion 0.
TValidatorInputs::TValidatorInputs()
{
    struct TInit
    {
        std::uint8_t Bit;
        bool Selectable;
        std::uint8_t Polarity;
        std::uint8_t Inversion;
    };
    static constexpr TInit init[LineCount] = {
        {4, false, 1, NoInversion},
        {3, true, 0, 0},
        {2, true, 0, 0},
        {1, true, 0, 0},
        {0, true, 0, 0},
        {5, false, 1, NoInversion},
    };
    for (int i = 0; i < LineCount; ++i) {
        TLine &l = Lines[static_cast<std::size_t>(i)];
        l.Index = i;
        l.Bit = init[i].Bit;
        l.PolaritySelectable = init[i].Selectable;
        l.Polarity = init[i].Polarity;
        l.Inversion = init[i].Inversion;
    }
}

// Linear search; returns -1 when no line sits on bit p, which the callers skip. With the
// constructor's table, each of bits 0..5 has exactly one line.
int TValidatorInputs::LineOfBit(int p) const
{
    for (const TLine &l : Lines)
        if (l.Bit == p) return l.Index;
    return -1;
}

// Gives a writable reference to a role's byte. Any role other than activation or delayed
// activation maps to the PIN-copy byte, so every caller here passes only the three roles.
std::uint8_t &TValidatorInputs::RoleLine(std::uint8_t role)
{
    switch (role) {
    case ActivationInput:
        return StatusLine;
    case DelayedActivation:
        return StatusEnLine;
    default:
        return PinCopyLine;
    }
}

int TValidatorInputs::HolderOf(std::uint8_t role) const
{
    const std::uint8_t byte = role == ActivationInput     ? StatusLine
                              : role == DelayedActivation ? StatusEnLine
                              : role == PinButtonCopy     ? PinCopyLine
                                                          : NoLine;
    return byte <= 3 ? byte + 1 : -1;
}

// A line is active when its raw state matches its polarity: a positive line (1) is active at state
// 1, a negative one (0) at state 0. at() throws for an index outside Lines.
bool TValidatorInputs::IsActive(int line) const
{
    const TLine &l = Lines.at(static_cast<std::size_t>(line));
    return (l.State != 0) == (l.Polarity != 0);
}

bool TValidatorInputs::AnalogInUse(int input) const
{
    return Lines.at(static_cast<std::size_t>(AnalogLine(input))).Analog != 0;
}

// Outputs show their Function through their own role lists, and an analog line with its flag set
// shows its analog input number. Every other line shows its input role, with "?" for an unknown
// tag.
QString TValidatorInputs::RoleText(int line) const
{
    const TLine &l = Lines.at(static_cast<std::size_t>(line));
    if (line == Output1) return RoleOf(Output1Roles(), l.Function);
    if (line == Output6) return RoleOf(Output6Roles(), l.Function);
    if (l.Analog && (line == AnalogLine(0) || line == AnalogLine(1)))
        return line == AnalogLine(0) ? QString::fromUtf16(u"Аналоговый вход 1")
                                     : QString::fromUtf16(u"Аналоговый вход 2");
    return RoleOf(InputRoles(), l.Function);
}

// A set bit p makes the line at p negative (1 - 1 = 0). Only bits 0..3 are read, so the lines on
// bits 4 and 5 keep their constructor polarity.
void TValidatorInputs::LoadUpDown(std::uint8_t src)
{
    for (int p = 0; p < 4; ++p) {
        const int line = LineOfBit(p);
        if (line >= 0) Lines[static_cast<std::size_t>(line)].Polarity = 1 - ((src >> p) & 1);
    }
}

std::uint8_t TValidatorInputs::StoreUpDown() const
{
    std::uint8_t value = 0xF0;
    for (const TLine &l : Lines)
        if (l.Bit < 4 && l.Polarity == 0) value |= static_cast<std::uint8_t>(1u << l.Bit);
    return value;
}

void TValidatorInputs::LoadInv(std::uint8_t src)
{
    for (int p = 0; p < 4; ++p) {
        const int line = LineOfBit(p);
        if (line >= 0) Lines[static_cast<std::size_t>(line)].Inversion = (src >> p) & 1;
    }
}

namespace {

// The upper four bits are always set; bit p follows the field of the line at p when it is 0
// or 1.
template <class TField> std::uint8_t PackLow(const TValidatorInputs &m, TField field)
{
    std::uint8_t value = 0xF0;
    for (int p = 0; p < 4; ++p) {
        const int line = m.LineOfBit(p);
        if (line < 0) continue;
        const std::uint8_t v = field(m.Lines[static_cast<std::size_t>(line)]);
        if (v == 0)
            value &= static_cast<std::uint8_t>(~(1u << p));
        else if (v == 1)
            value |= static_cast<std::uint8_t>(1u << p);
    }
    return value;
}

} // namespace

std::uint8_t TValidatorInputs::StoreInv() const
{
    return PackLow(*this, [](const TLine &l) { return l.Inversion; });
}

void TValidatorInputs::LoadAnalogDigit(std::uint8_t src)
{
    for (int p = 0; p < 4; ++p) {
        const int line = LineOfBit(p);
        if (line >= 0) Lines[static_cast<std::size_t>(line)].Analog = (src >> p) & 1;
    }
}

std::uint8_t TValidatorInputs::StoreAnalogDigit() const
{
    return PackLow(*this, [](const TLine &l) { return l.Analog; });
}

// Applies a role byte read from the module. It stores the byte, gives the role to the line the
// byte names, and moves any other input line holding that role back to event input. A byte above 3
// leaves no line holding the role. A role outside the three changes nothing. Returns no items.
TItems TValidatorInputs::LoadRole(std::uint8_t role, std::uint8_t src)
{
    if (role < ActivationInput || role > PinButtonCopy) return 0;
    RoleLine(role) = src;
    const int holder = src <= 3 ? src + 1 : -1;
    for (TLine &l : Lines) {
        if (!IsInputLine(l.Index)) continue;
        if (l.Index == holder)
            l.Function = role;
        else if (l.Function == role)
            l.Function = EventInput;
    }
    // The code mask stays as the module has it: only the installer's choice of a role takes
    // a line's bit out.
    return 0;
}

TItems TValidatorInputs::LoadMask(std::uint8_t src)
{
    CodeMask = src;
    return 0;
}

std::uint8_t TValidatorInputs::EffectiveMask() const
{
    std::uint8_t mask = CodeMask;
    for (const TLine &l : Lines) {
        if (!IsInputLine(l.Index) || l.Function == EventInput) continue;
        mask &= static_cast<std::uint8_t>(~(1u << l.Bit));
    }
    return mask;
}

void TValidatorInputs::LoadAnalogLearned(int input, std::uint8_t src)
{
    if (input < 0 || input >= AnalogInputCount) return;
    for (int i = 0; i < ChannelCount; ++i)
        Channels[static_cast<std::size_t>(input)][static_cast<std::size_t>(i)].ChannelLearned =
            (src >> i) & 1;
}

std::uint8_t TValidatorInputs::StoreAnalogLearned(int input) const
{
    std::uint8_t value = 0;
    if (input < 0 || input >= AnalogInputCount) return value;
    for (int i = 0; i < ChannelCount; ++i)
        if (Channels[static_cast<std::size_t>(input)][static_cast<std::size_t>(i)].ChannelLearned)
            value |= static_cast<std::uint8_t>(1u << i);
    return value;
}

// Keeps only digits 1..9; 0 and anything above 9 become NoDigit. A position outside the PIN
// changes nothing.
void TValidatorInputs::LoadPinDigit(int position, std::uint8_t src)
{
    if (position < 0 || position >= PinLength) return;
    Pin[static_cast<std::size_t>(position)] = src >= 1 && src <= 9 ? src : NoDigit;
}

std::uint8_t TValidatorInputs::StorePinDigit(int position) const
{
    if (position < 0 || position >= PinLength) return NoDigit;
    const std::uint8_t d = Pin[static_cast<std::size_t>(position)];
    return d <= 9 ? d : NoDigit;
}

std::uint8_t TValidatorInputs::DefaultPinDigit(int position)
{
    return position >= 0 && position < PinLength ? DefaultPinBytes[position] : NoDigit;
}

// Position 0 is the digital line byte, and positions 1 and 2 are the channel bytes of analog
// inputs 1 and 2. Any other position changes nothing and gives no events. States always update,
// but events come only when the byte differs from the last one kept for its position.
std::vector<TLiveEvent> TValidatorInputs::LoadStates(int position, std::uint8_t src)
{
    std::vector<TLiveEvent> events;
    if (position == 0) {
        for (TLine &l : Lines)
            l.State = (src >> l.Bit) & 1;
        if (src != LastStates) {
            const auto changed = static_cast<std::uint8_t>(LastStates ^ src);
            // logical flips bits 0..3 of negative lines so that a set bit means active; with all
            // four lines negative, 0x11 becomes 0x1E.
            std::uint8_t logical = src;
            for (int p = 0; p < 4; ++p) {
                const int line = LineOfBit(p);
                if (line >= 0 && Lines[static_cast<std::size_t>(line)].Polarity == 0)
                    logical ^= static_cast<std::uint8_t>(1u << p);
            }
            // Changes on bits 4..5 and on bits 0..3 become separate events, the second flagged
            // with 0x80, and both carry the whole changed byte. For example, going from 0x00 to
            // 0x11 gives {0x11, 0x1E, 1} and {0x91, 0x1E, 1}.
            if (changed & 0x30) events.push_back({changed, logical, 1});
            if (changed & 0x0F)
                events.push_back({static_cast<std::uint8_t>(changed | 0x80), logical, 1});
            LastStates = src;
        }
    } else if (position == 1 || position == 2) {
        const int input = position - 1;
        for (int i = 0; i < ChannelCount; ++i)
            Channels[static_cast<std::size_t>(input)][static_cast<std::size_t>(i)].ChannelState =
                (src >> i) & 1;
        std::uint8_t &last = input == 0 ? LastAnalog1 : LastAnalog2;
        if (src != last) {
            // The third field is 2 for analog input 1 and 4 for input 2.
            events.push_back({static_cast<std::uint8_t>(last ^ src), src,
                              static_cast<std::uint8_t>(input == 0 ? 2 : 4)});
            last = src;
        }
    }
    return events;
}

TItems TValidatorInputs::TogglePolarity(int line)
{
    if (line < 0 || line >= LineCount) return 0;
    TLine &l = Lines[static_cast<std::size_t>(line)];
    if (!l.PolaritySelectable || l.Analog) return 0;
    l.Polarity = l.Polarity ? 0 : 1;
    return itUpDown;
}

TItems TValidatorInputs::ToggleInversion(int line)
{
    if (!IsInputLine(line)) return 0;
    TLine &l = Lines[static_cast<std::size_t>(line)];
    if (l.Inversion > 1) return 0;
    l.Inversion = 1 - l.Inversion;
    return itInv;
}

// Only the two analog lines switch. Switching to analog also releases the line, dropping its role,
// its mask bit and its negative polarity; switching back changes the flag alone.
TItems TValidatorInputs::ToggleAnalog(int line)
{
    if (line != AnalogLine(0) && line != AnalogLine(1)) return 0;
    TLine &l = Lines[static_cast<std::size_t>(line)];
    l.Analog = l.Analog ? 0 : 1;
    TItems changed = itAnalogDigit;
    if (l.Analog) changed |= ReleaseLine(line);
    return changed;
}

// Returns the role items whose bytes it cleared, itMask if it took the bit out of CodeMask, and
// always itUpDown because the polarity is reset to positive.
TItems TValidatorInputs::ReleaseLine(int line)
{
    if (!IsInputLine(line)) return 0;
    TLine &l = Lines[static_cast<std::size_t>(line)];
    TItems changed = 0;
    const auto bit = static_cast<std::uint8_t>(1u << l.Bit);
    for (std::uint8_t role : {ActivationInput, DelayedActivation, PinButtonCopy}) {
        if (HolderOf(role) == line) {
            RoleLine(role) = NoLine;
            changed |= role == ActivationInput     ? itStatus
                       : role == DelayedActivation ? itStatusEn
                                                   : itPinCopy;
        }
    }
    // A line that held a role keeps out of the code mask: its bit, kept as the module had it,
    // goes now that it could count.
    if (CodeMask & bit) {
        CodeMask &= static_cast<std::uint8_t>(~bit);
        changed |= itMask;
    }
    l.Function = EventInput;
    l.Polarity = 1;
    return changed | itUpDown;
}

// An analog line or a role holder stays out of the code, so its bit cannot be toggled.
TItems TValidatorInputs::ToggleMaskBit(int line)
{
    if (!IsInputLine(line)) return 0;
    const TLine &l = Lines[static_cast<std::size_t>(line)];
    if (l.Analog) return 0;
    for (std::uint8_t role : {ActivationInput, DelayedActivation, PinButtonCopy})
        if (HolderOf(role) == line) return 0;
    CodeMask ^= static_cast<std::uint8_t>(1u << l.Bit);
    return itMask;
}

TItems TValidatorInputs::SetOutputRole(int line, std::uint8_t tag)
{
    if (line == Output1 && tag < Output1Roles().size()) {
        Lines[Output1].Function = tag;
        return itTypeBlock;
    }
    if (line == Output6 && tag < Output6Roles().size()) {
        Lines[Output6].Function = tag;
        return itVix6;
    }
    return 0;
}

// Gives an input line a new role. It refuses analog lines, the role the line already has, and tags
// past the PIN-button copy. The line always loses its mask bit and its old role byte is cleared.
// For a real role, any other holder goes back to event input before the role byte is pointed at
// this line.
TItems TValidatorInputs::ChooseInputRole(int line, std::uint8_t tag, bool codeTimeZero)
{
    if (!IsInputLine(line) || tag > PinButtonCopy) return 0;
    TLine &l = Lines[static_cast<std::size_t>(line)];
    if (l.Analog || l.Function == tag) return 0;
    // Delayed activation needs a code-entry time; the choice is refused as a whole.
    if (tag == DelayedActivation && codeTimeZero) return 0;

    TItems changed = 0;
    const auto bit = static_cast<std::uint8_t>(1u << l.Bit);
    // The line leaves the code mask, whatever it held: a line taking a role is no code line,
    // and one giving a role up stays out of the code as it was.
    if (CodeMask & bit) changed |= itMask;
    CodeMask &= static_cast<std::uint8_t>(~bit);
    // The old role is given up.
    if (l.Function != EventInput && l.Function <= PinButtonCopy && HolderOf(l.Function) == line) {
        changed |= l.Function == ActivationInput     ? itStatus
                   : l.Function == DelayedActivation ? itStatusEn
                                                     : itPinCopy;
        RoleLine(l.Function) = NoLine;
    }
    l.Function = tag;
    if (tag == EventInput) return changed;
    // Only one input holds roles 1..3.
    // Only one input holds roles 1..3; the one giving it up stays out of the code.
    for (TLine &other : Lines) {
        if (IsInputLine(other.Index) && other.Index != line && other.Function == tag) {
            other.Function = EventInput;
            const auto otherBit = static_cast<std::uint8_t>(1u << other.Bit);
            if (CodeMask & otherBit) changed |= itMask;
            CodeMask &= static_cast<std::uint8_t>(~otherBit);
        }
    }
    RoleLine(tag) = static_cast<std::uint8_t>(line - 1);
    changed |= tag == ActivationInput     ? itStatus
               : tag == DelayedActivation ? itStatusEn
                                          : itPinCopy;
    return changed;
}

// --- texts of the settings bytes ---

namespace validator {

namespace {

// The first byte, or 0 for an empty span, so the texts of an empty row read as if the byte were 0.
std::uint8_t First(std::span<const std::uint8_t> bytes)
{
    return bytes.empty() ? 0 : bytes[0];
}

// "вход N" for each input line whose bit in the byte is set (or clear, for `set` false).
QString InputsWith(std::uint8_t byte, bool set)
{
    const TValidatorInputs model;
    QStringList inputs;
    for (const TLine &l : model.Lines) {
        if (!IsInputLine(l.Index)) continue;
        // Inputs show as their index plus one, so the line on bit 3 (index 1) is input 2.
        if (((byte >> l.Bit) & 1) == (set ? 1 : 0)) inputs << QString::number(l.Index + 1);
    }
    return inputs.isEmpty() ? QString::fromUtf16(u"нет")
                            : QString::fromUtf16(u"входы ") + inputs.join(QStringLiteral(", "));
}

// A role byte b up to 3 names line b + 1, which InputsWith shows as input b + 2, so byte 0 reads
// "вход 2".
QString LineText(std::uint8_t byte)
{
    if (byte == NoLine) return QString::fromUtf16(u"нет");
    if (byte <= 3) return QString::fromUtf16(u"вход %1").arg(byte + 2);
    return UnknownRoleText();
}

// One part per analog input, taken from the byte with the same index; a missing byte counts as 0.
// Set bit i is channel i + 1, so a first byte of 0x01 gives "вход 1: 1".
QString ChannelsText(std::span<const std::uint8_t> bytes)
{
    QStringList parts;
    for (int input = 0; input < AnalogInputCount; ++input) {
        const std::uint8_t b = input < int(bytes.size()) ? bytes[std::size_t(input)] : 0;
        QStringList channels;
        for (int i = 0; i < ChannelCount; ++i)
            if ((b >> i) & 1) channels << QString::number(i + 1);
        parts << QString::fromUtf16(u"вход %1: %2")
                     .arg(input + 1)
                     .arg(channels.isEmpty() ? QString::fromUtf16(u"нет")
                                             : channels.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace

// Byte 0x08 lists only the line on bit 3 (index 1), giving "отрицательные: входы 2".
QString PolarityText(std::span<const std::uint8_t> bytes)
{
    // A set bit is a negative (Polarity 0) input.
    return QString::fromUtf16(u"отрицательные: ") + InputsWith(First(bytes), true);
}

QString InversionText(std::span<const std::uint8_t> bytes)
{
    return QString::fromUtf16(u"инвертированы: ") + InputsWith(First(bytes), true);
}

QString AnalogDigitText(std::span<const std::uint8_t> bytes)
{
    return QString::fromUtf16(u"аналоговые: ") + InputsWith(First(bytes), true);
}

QString LearnedText(std::span<const std::uint8_t> bytes)
{
    return First(bytes) & 1 ? QString::fromUtf16(u"обучен") : QString::fromUtf16(u"не обучен");
}

QString MaskText(std::span<const std::uint8_t> bytes)
{
    return InputsWith(First(bytes), true);
}

// Rebuilds the mask as EffectiveMask sees it from the raw image: the three role bytes decide which
// lines hold roles, and those lines' bits are dropped from the mask byte. LoadRole and LoadMask
// touch separate state, so their order does not change the result.
QString MaskMemoryText(const TMemoryImage &memory)
{
    // Addresses of the code mask and of the role bytes in the validator's settings memory.
    constexpr int MaskAddr = 6;
    constexpr int PinCopyAddr = 57;
    constexpr int StatusAddr = 60;
    constexpr int StatusEnAddr = 69;
    TValidatorInputs inputs;
    inputs.LoadRole(ActivationInput, memory.At(StatusAddr));
    inputs.LoadRole(DelayedActivation, memory.At(StatusEnAddr));
    inputs.LoadRole(PinButtonCopy, memory.At(PinCopyAddr));
    inputs.LoadMask(memory.At(MaskAddr));
    const std::uint8_t mask = inputs.EffectiveMask();
    return MaskText(std::span<const std::uint8_t>(&mask, 1));
}

QString Output1Text(std::span<const std::uint8_t> bytes)
{
    return RoleOf(Output1Roles(), First(bytes));
}

QString Output6Text(std::span<const std::uint8_t> bytes)
{
    return RoleOf(Output6Roles(), First(bytes));
}

QString StatusText(std::span<const std::uint8_t> bytes)
{
    return LineText(First(bytes));
}

QString StatusEnText(std::span<const std::uint8_t> bytes)
{
    return LineText(First(bytes));
}

QString PinCopyText(std::span<const std::uint8_t> bytes)
{
    return LineText(First(bytes));
}

QString AnalogMaskText(std::span<const std::uint8_t> bytes)
{
    return ChannelsText(bytes);
}

QString AnalogLearnedText(std::span<const std::uint8_t> bytes)
{
    return ChannelsText(bytes);
}

// One entry per PIN position, with a missing byte counting as 0. Digits 1..9 show as themselves
// and anything else as "_", so the default {1, 4, 7} reads "1-4-7".
QString PinText(std::span<const std::uint8_t> bytes)
{
    QStringList digits;
    for (int i = 0; i < PinLength; ++i) {
        const std::uint8_t b = i < int(bytes.size()) ? bytes[std::size_t(i)] : 0;
        digits << (b >= 1 && b <= 9 ? QString::number(b) : QStringLiteral("_"));
    }
    return digits.join(QLatin1Char('-'));
}

} // namespace validator

} // namespace korvan
