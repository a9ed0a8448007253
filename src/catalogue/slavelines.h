#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <QString>

namespace korvan {

// The slave module's six watched lines and its eight learned events, with the conversions
// between the model and the module's bytes, the rules that depend on the module's version,
// where the recorded samples of an event lie, and the module's option bytes. Pure data: the
// slave pages draw and edit it, the settings catalogue describes the module's bytes with it.
namespace slave {

constexpr int LineCount = 6;
constexpr int EventCount = 8;
constexpr int CommandCount = 16;
// Command value of an event without a command.
constexpr std::uint8_t NoCommand = 255;
// An event's command is stored as the bus control command 96 + index.
constexpr std::uint8_t FirstCommandByte = 96;
// Factory byte of the line polarities: the four selectable lines negative.
constexpr std::uint8_t DefaultPolarityByte = 0x0F;
constexpr std::uint8_t DefaultMaskByte = 0x3F;
// First module version with the data-source choice (sequences).
constexpr int SequenceVersion = 0x0510;

// Where an event's recording lies in the module's data memory: 90 bytes of samples at
// 0x1A00 + 128 e, and the 16 step bytes of its sequence at 0x1800 + 64 e.
constexpr int RecordBase = 0x1A00;
constexpr int RecordStep = 128;
constexpr int RecordSize = 90;
constexpr int SequenceBase = 0x1800;
constexpr int SequenceStep = 64;
constexpr int SequenceSize = 16;
// Fifteen groups of eight samples per line bit.
constexpr int SampleGroups = 15;
constexpr int StepCount = 16;

struct TLine
{
    int Index = 0;
    std::uint8_t Bit = 0;
    bool PolaritySelectable = false;
    std::uint8_t Polarity = 0;
    std::uint8_t State = 0;
};

struct TEvent
{
    std::uint8_t Mask = DefaultMaskByte;
    // Index into Commands(), or NoCommand.
    std::uint8_t Command = NoCommand;
    bool CommandSet = false;
    bool Enabled = false;
    // The stored byte of an event without a valid command, written back as it was until the
    // user picks a command.
    std::uint8_t CommandByte = 0;
};

// The captions of the sixteen commands, by index.
const std::array<QString, CommandCount> &Commands();
// The caption of a command index; empty outside 0..15.
QString CommandCaption(int command);
// The data-source text: "ручной ввод" for a set bit, "автомобиль" for a clear one.
QString SourceText(bool manual);

// The data-source column (and so SeqEvent) is supported by version 0 (not yet known) and
// from 0x0510 on.
bool SourceSupported(int version);
// An event's chart shows its sequence: a known version from 0x0510 on and the event's bit.
bool SequenceMode(int version, std::uint8_t seqEvent, int event);

// The factory command of an event: "Поставить на охрану" for event 1, "Снять с охраны" for
// event 2, none for the others.
std::uint8_t DefaultCommand(int event);

// Recording pointers. The factory addresses, and whether a record of `size` bytes at
// `address` lies wholly inside a data memory of `memorySize` bytes.
int DefaultRecordAddress(int event);
int DefaultSequenceAddress(int event);
bool RecordFits(int address, int size, int memorySize);

// Where byte `recordByte` (0..89) of an event's recording is drawn: the line whose Bit is
// recordByte mod 6, its row on the data grid, the chart column and the first of its eight
// samples.
struct TSamplePlace
{
    int Line = -1;
    int Row = -1;
    int Column = -1;
    int FirstSample = -1;
    bool operator==(const TSamplePlace &) const = default;
};
TSamplePlace SamplePlace(int recordByte);

// The options page: recording duration in tenths of a second (positions 10..25, stored as
// ten times the position), the byte derived from it (2000 div position), detection accuracy
// (positions 192..255, shown as a percentage of 256).
int DurationPosition(int byte);
int DurationByte(int position);
int DerivedByte(int position);
int AccuracyPercent(int position);
QString DurationText(int position);
QString AccuracyText(int position);

} // namespace slave

// The line model and the event table of the slave module.
class TSlaveModel
{
public:
    TSlaveModel();

    std::array<slave::TLine, slave::LineCount> Lines;
    std::array<slave::TEvent, slave::EventCount> Events;
    std::uint8_t SeqEvent = 0;
    std::uint16_t ModuleVersion = 0;

    // The line whose bit position is p, or -1.
    int LineOfBit(int p) const;
    bool IsActive(int line) const;

    // Byte conversions (load: the module's byte into the model; store: the byte the model
    // gives).
    void LoadUpDown(std::uint8_t src);
    std::uint8_t StoreUpDown() const;
    void LoadLearned(std::uint8_t src);
    std::uint8_t StoreLearned() const;
    void LoadMask(int event, std::uint8_t src);
    std::uint8_t StoreMask(int event) const;
    // A byte 96..111 is a command; any other is no command and is kept as it is.
    void LoadCommand(int event, std::uint8_t src);
    std::uint8_t StoreCommand(int event) const;
    // The factory command of the event; returns its byte.
    std::uint8_t DefaultCommandOf(int event);
    void LoadStates(std::uint8_t src);
    // Version bytes: position 0 high, position 1 low. Returns true once the version is whole
    // (after position 1).
    bool LoadVersion(int position, std::uint8_t src);
    // The data-source rule for the known version; a module without the column gets SeqEvent
    // 0. Returns whether the column is supported.
    bool ApplySourceRule();

    // Edits; each returns whether anything changed.
    bool TogglePolarity(int line);
    void ToggleSource(int event);
    void ToggleMask(int event, int line);
    bool ToggleEnabled(int event);
    void ChooseCommand(int event, std::uint8_t command);
};

namespace slave {

// Texts of the slave module's settings bytes, as its pages show them; for the settings
// catalogue.
QString PolarityText(std::span<const std::uint8_t> bytes);
QString LearnedText(std::span<const std::uint8_t> bytes);
QString MaskText(std::span<const std::uint8_t> bytes);
QString CommandText(std::span<const std::uint8_t> bytes);
QString SourcesText(std::span<const std::uint8_t> bytes);

// Factory bytes of the settings the catalogue lists.
extern const std::uint8_t DefaultUpDown[1];
extern const std::uint8_t DefaultLearned[1];
extern const std::uint8_t DefaultMask[8];
extern const std::uint8_t DefaultCmd[8];
extern const std::uint8_t DefaultSeqEvent[1];

} // namespace slave

} // namespace korvan
