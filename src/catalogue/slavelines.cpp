/*
 * Describes a slave module's lines and events for its catalogue page: command captions, default
 * addresses and commands, conversions between track bar positions and bytes, and value texts built
 * from raw bytes. TSlaveModel holds each line's bit, polarity and state, and each event's enable
 * flag, line mask and command; Load methods fill it from bytes and Store methods give bytes back.
 * The text functions build a fresh model only for its fixed line-to-bit table. The Default arrays
 * at the end hold the settings' factory bytes.
 */
#include "slavelines.h"

#include <cmath>

#include <QStringList>

#include "rstarttexts.h"

namespace korvan {

namespace slave {

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

std::uint8_t At(std::span<const std::uint8_t> bytes, std::size_t i)
{
    // Reading past the span gives 0, so a short or empty span reads as all bits clear.
    return i < bytes.size() ? bytes[i] : 0;
}

// Event numbers (1..8) of the set bits, or "нет".
QString EventsWith(std::uint8_t bits)
{
    QStringList events;
    for (int e = 0; e < EventCount; ++e)
        if ((bits >> e) & 1) events << QString::number(e + 1);
    return events.isEmpty() ? U(u"нет") : events.join(QStringLiteral(", "));
}

} // namespace

const std::array<QString, CommandCount> &Commands()
{
    static const std::array<QString, CommandCount> captions = {
        U(u"Поставить на охрану"),
        U(u"Перевести в дневной режим"),
        U(u"Снять с охраны"),
        U(u"Снять \"полностью\""),
        U(u"Перевести в режим автосервис"),
        U(u"Поиск на стоянке"),
        U(u"Открыть двери пассажиров"),
        U(u"Открыть багажник"),
        U(u"Открыть двери"),
        U(u"Открыть капот"),
        U(u"Запустить двигатель"),
        U(u"Включить режим защиты от захвата"),
        U(u"Выключить иммобилайзер"),
        U(u"Прекратить тревогу"),
        U(u"Отменить автопостановку"),
        U(u"Включить прогр. выход"),
    };
    return captions;
}

QString CommandCaption(int command)
{
    return command >= 0 && command < CommandCount ? Commands()[std::size_t(command)] : QString();
}

QString SourceText(bool manual)
{
    return manual ? U(u"ручной ввод") : U(u"автомобиль");
}

bool SourceSupported(int version)
{
    return version == 0 || version >= SequenceVersion;
}

bool SequenceMode(int version, std::uint8_t seqEvent, int event)
{
    // Both the module version and the event's bit in seqEvent are needed; a version below
    // SequenceVersion never runs in sequence mode.
    return version >= SequenceVersion && event >= 0 && event < EventCount &&
           ((seqEvent >> event) & 1) != 0;
}

std::uint8_t DefaultCommand(int event)
{
    // Event 0 defaults to command 0, event 1 to command 2, and the others to none.
    return event == 0 ? 0 : event == 1 ? 2 : NoCommand;
}

int DefaultRecordAddress(int event)
{
    return RecordBase + RecordStep * event;
}

int DefaultSequenceAddress(int event)
{
    return SequenceBase + SequenceStep * event;
}

bool RecordFits(int address, int size, int memorySize)
{
    // Written as address <= memorySize − size so address + size is never formed: with 100 bytes
    // and size 10, address 90 fits and 91 does not.
    return address >= 0 && size >= 0 && memorySize >= 0 && address <= memorySize - size;
}

TSamplePlace SamplePlace(int recordByte)
{
    if (recordByte < 0 || recordByte >= RecordSize) return {};
    // The bit is the byte modulo LineCount and the group is the quotient; the place is line, line
    // + 1, group + 1 and group × 8, and a byte out of range gives a default place.
    const int bit = recordByte % LineCount;
    const int group = recordByte / LineCount;
    const TSlaveModel model;
    const int line = model.LineOfBit(bit);
    return {line, line + 1, group + 1, group * 8};
}

int DurationPosition(int byte)
{
    // Positions are tenths of the byte: byte 57 gives 5, and DurationByte(5) gives 50, so the last
    // digit is lost.
    return byte / 10;
}

int DurationByte(int position)
{
    return position * 10;
}

int DerivedByte(int position)
{
    // Position 40 gives 50; position 0 gives 0 instead of a division by zero.
    return position > 0 ? 2000 / position : 0;
}

int AccuracyPercent(int position)
{
    // The module weighs bit i of the position with 1 / 2^(8 - i).
    return int(std::lround(100.0 * position / 256.0));
}

QString DurationText(int position)
{
    // Position 25 shows as 2.5 seconds, formatted by FixedText.
    return FixedText(position / 10.0, 3, 1) + QStringLiteral(" [c]");
}

QString AccuracyText(int position)
{
    return QStringLiteral("%1%").arg(AccuracyPercent(position));
}

} // namespace slave

using namespace slave;

TSlaveModel::TSlaveModel()
{
    static constexpr struct
    {
        std::uint8_t Bit;
        bool Selectable;
        std::uint8_t Polarity;
    } lines[LineCount] = {{4, false, 1}, {3, true, 0}, {2, true, 0},
                          {1, true, 0},  {0, true, 0}, {5, false, 1}};
    for (int i = 0; i < LineCount; ++i) {
        TLine &l = Lines[std::size_t(i)];
        l.Index = i;
        l.Bit = lines[i].Bit;
        l.PolaritySelectable = lines[i].Selectable;
        l.Polarity = lines[i].Polarity;
    }
}

int TSlaveModel::LineOfBit(int p) const
{
    for (const TLine &l : Lines)
        if (l.Bit == p) return l.Index;
    return -1;
}

bool TSlaveModel::IsActive(int line) const
{
    // Expects a line index from 0 to LineCount − 1.
    const TLine &l = Lines[std::size_t(line)];
    return l.State == l.Polarity;
}

void TSlaveModel::LoadUpDown(std::uint8_t src)
{
    // Only bits 0 to 3 are read, which belong to the selectable lines; a set bit means polarity 0.
    for (int p = 0; p < 4; ++p)
        Lines[std::size_t(LineOfBit(p))].Polarity = std::uint8_t(1 - ((src >> p) & 1));
}

std::uint8_t TSlaveModel::StoreUpDown() const
{
    // The high nibble is always set; after LoadUpDown(0x05) this gives 0xF5.
    std::uint8_t v = 0xF0;
    for (int p = 0; p < 4; ++p)
        if (Lines[std::size_t(LineOfBit(p))].Polarity == 0) v |= std::uint8_t(1u << p);
    return v;
}

void TSlaveModel::LoadLearned(std::uint8_t src)
{
    for (int e = 0; e < EventCount; ++e)
        Events[std::size_t(e)].Enabled = ((src >> e) & 1) != 0;
}

std::uint8_t TSlaveModel::StoreLearned() const
{
    std::uint8_t v = 0;
    for (int e = 0; e < EventCount; ++e)
        if (Events[std::size_t(e)].Enabled) v |= std::uint8_t(1u << e);
    return v;
}

void TSlaveModel::LoadMask(int event, std::uint8_t src)
{
    if (event >= 0 && event < EventCount) Events[std::size_t(event)].Mask = src;
}

std::uint8_t TSlaveModel::StoreMask(int event) const
{
    return event >= 0 && event < EventCount ? Events[std::size_t(event)].Mask : 0;
}

void TSlaveModel::LoadCommand(int event, std::uint8_t src)
{
    if (event < 0 || event >= EventCount) return;
    TEvent &ev = Events[std::size_t(event)];
    ev.CommandByte = src;
    // A byte inside the command range selects a command; any other byte is kept in CommandByte, so
    // StoreCommand writes it back unchanged.
    if (src >= FirstCommandByte && src < FirstCommandByte + CommandCount) {
        ev.Command = std::uint8_t(src - FirstCommandByte);
        ev.CommandSet = true;
    } else {
        ev.Command = NoCommand;
        ev.CommandSet = false;
    }
}

std::uint8_t TSlaveModel::StoreCommand(int event) const
{
    if (event < 0 || event >= EventCount) return 0;
    const TEvent &ev = Events[std::size_t(event)];
    if (ev.CommandSet && ev.Command < CommandCount)
        return std::uint8_t(FirstCommandByte + ev.Command);
    return ev.CommandByte;
}

std::uint8_t TSlaveModel::DefaultCommandOf(int event)
{
    if (event < 0 || event >= EventCount) return 0;
    TEvent &ev = Events[std::size_t(event)];
    ev.Command = DefaultCommand(event);
    ev.CommandSet = ev.Command != NoCommand;
    // Clearing the raw byte makes an event without a default command store 0.
    ev.CommandByte = 0;
    return StoreCommand(event);
}

void TSlaveModel::LoadStates(std::uint8_t src)
{
    for (int p = 0; p < LineCount; ++p)
        Lines[std::size_t(LineOfBit(p))].State = std::uint8_t((src >> p) & 1);
}

bool TSlaveModel::LoadVersion(int position, std::uint8_t src)
{
    if (position == 0) {
        // The version arrives high byte first: LoadVersion(0, 0x01) then LoadVersion(1, 0x23)
        // gives 0x0123, and only the second call returns true. Position 0 must come first, since
        // it overwrites the version.
        ModuleVersion = std::uint16_t(src << 8);
        return false;
    }
    if (position == 1) {
        ModuleVersion = std::uint16_t(ModuleVersion + src);
        return true;
    }
    return false;
}

bool TSlaveModel::ApplySourceRule()
{
    const bool supported = SourceSupported(ModuleVersion);
    // On a version without source support the sequence bits are cleared, so no event runs in
    // sequence mode.
    if (!supported) SeqEvent = 0;
    return supported;
}

bool TSlaveModel::TogglePolarity(int line)
{
    if (line < 0 || line >= LineCount) return false;
    TLine &l = Lines[std::size_t(line)];
    if (!l.PolaritySelectable) return false;
    l.Polarity = std::uint8_t(1 - l.Polarity);
    return true;
}

void TSlaveModel::ToggleSource(int event)
{
    if (event >= 0 && event < EventCount) SeqEvent ^= std::uint8_t(1u << event);
}

void TSlaveModel::ToggleMask(int event, int line)
{
    if (event < 0 || event >= EventCount || line < 0 || line >= LineCount) return;
    Events[std::size_t(event)].Mask ^= std::uint8_t(1u << Lines[std::size_t(line)].Bit);
}

bool TSlaveModel::ToggleEnabled(int event)
{
    if (event < 0 || event >= EventCount) return false;
    TEvent &ev = Events[std::size_t(event)];
    // An event without a chosen command cannot be enabled; disabling is always allowed.
    if (!ev.Enabled && !ev.CommandSet) return false;
    ev.Enabled = !ev.Enabled;
    return true;
}

void TSlaveModel::ChooseCommand(int event, std::uint8_t command)
{
    if (event < 0 || event >= EventCount || command >= CommandCount) return;
    TEvent &ev = Events[std::size_t(event)];
    ev.Command = command;
    ev.CommandSet = true;
}

namespace slave {

QString PolarityText(std::span<const std::uint8_t> bytes)
{
    TSlaveModel model;
    model.LoadUpDown(At(bytes, 0));
    QStringList negative;
    for (const TLine &l : model.Lines)
        if (l.PolaritySelectable && l.Polarity == 0) negative << QString::number(l.Index + 1);
    return U(u"отрицательные: ") +
           (negative.isEmpty() ? U(u"нет") : negative.join(QStringLiteral(", ")));
}

QString LearnedText(std::span<const std::uint8_t> bytes)
{
    return EventsWith(At(bytes, 0));
}

QString MaskText(std::span<const std::uint8_t> bytes)
{
    const TSlaveModel model;
    QStringList events;
    for (int e = 0; e < EventCount; ++e) {
        const std::uint8_t mask = At(bytes, std::size_t(e));
        QStringList lines;
        for (const TLine &l : model.Lines)
            if ((mask >> l.Bit) & 1) lines << QString::number(l.Index + 1);
        events << QStringLiteral("%1: %2").arg(e + 1).arg(
            lines.isEmpty() ? U(u"нет") : lines.join(QLatin1Char(' ')));
    }
    return events.join(QStringLiteral("; "));
}

QString CommandText(std::span<const std::uint8_t> bytes)
{
    QStringList events;
    for (int e = 0; e < EventCount; ++e) {
        const int b = At(bytes, std::size_t(e));
        const int command = b - FirstCommandByte;
        events << QStringLiteral("%1: %2").arg(e + 1).arg(
            command >= 0 && command < CommandCount ? CommandCaption(command) : U(u"нет"));
    }
    return events.join(QStringLiteral("; "));
}

QString SourcesText(std::span<const std::uint8_t> bytes)
{
    return SourceText(true) + QStringLiteral(": ") + EventsWith(At(bytes, 0));
}

const std::uint8_t DefaultUpDown[1] = {DefaultPolarityByte};
const std::uint8_t DefaultLearned[1] = {0};
// 0x3F sets bits 0 to 5, which the line table maps to every line.
const std::uint8_t DefaultMask[8] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
const std::uint8_t DefaultCmd[8] = {96, 98, 0, 0, 0, 0, 0, 0};
const std::uint8_t DefaultSeqEvent[1] = {0};

} // namespace slave

} // namespace korvan
