#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <QString>
#include <QStringList>

namespace korvan {

// The main unit's eight user programs (output tasks 18..25): a 64-byte block of the settings
// memory (mlExt) at 336, eight 8-byte records in the memory order program 7, program 8,
// program 1, ..., program 6.
constexpr int ProgramCount = 8;
constexpr int ProgramRecordSize = 8;
constexpr int ProgramBlockAddress = 336;
constexpr int ProgramBlockSize = ProgramCount * ProgramRecordSize;
// Output task that carries program 1; program k is task ProgramFirstTask + k - 1.
constexpr int ProgramFirstTask = 18;

// Bytes of one record.
enum TProgramByte : int {
    pbModes = 0,      // bit i: operating mode i selected
    pbConditions = 1, // bit i: condition i selected
    pbEvent = 2,      // 0, or ProgramEventBase + event index
    pbT1 = 3,         // time codes (timecode.h)
    pbImpulse = 4,    // impulse type 0..3
    pbT2 = 5,
    pbT3 = 6,
    pbT4 = 7,
};

using TProgramRecord = std::array<std::uint8_t, ProgramRecordSize>;
// Indexed by program number - 1.
using TProgramRecords = std::array<TProgramRecord, ProgramCount>;

// Offset in the block of the first byte of program 1..8's record; -1 for any other number.
int ProgramBlockOffset(int program);
// Address in mlExt of the first byte of program 1..8's record; -1 for any other number.
int ProgramRecordAddress(int program);
// The program whose record holds byte `index` of the block; 0 outside 0..63.
int ProgramOfBlockIndex(int index);

// Byte `index` of the block into its record; an index outside 0..63 changes nothing and
// gives false.
bool LoadProgramByte(TProgramRecords &records, int index, std::uint8_t value);
// Byte `index` of the block from its record; false (and `value` untouched) outside 0..63.
bool StoreProgramByte(const TProgramRecords &records, int index, std::uint8_t &value);
// The whole block (bytes beyond 64 are ignored, missing ones leave their record bytes 0).
TProgramRecords LoadProgramBlock(std::span<const std::uint8_t> block);
std::array<std::uint8_t, ProgramBlockSize> StoreProgramBlock(const TProgramRecords &records);

// Events that switch a program on: index 1..36, stored as ProgramEventBase + index; index 0
// ("--------") means none.
constexpr int ProgramEventCount = 36;
constexpr int ProgramEventBase = 199;
// The event list's text of index 0..36; empty for any other index.
QString ProgramEventText(int index);
// The event index of an event byte: 1..36 for 200..235, 0 (none) for 0 and for every byte
// outside the list.
int ProgramEventIndex(std::uint8_t code);
// The byte of an event index: 0 for index 0 and for an index outside 1..36.
std::uint8_t ProgramEventCode(int index);

// The operating modes (bits of pbModes) and conditions (bits of pbConditions), six each.
constexpr int ProgramModeCount = 6;
constexpr int ProgramConditionCount = 6;
const QStringList &ProgramModeTexts();
const QStringList &ProgramConditionTexts();

// Impulse types 0..3, shown as "Тип 1" .. "Тип 4".
constexpr int ImpulseTypeCount = 4;
// The type of an impulse byte, or -1 (none) for a byte outside 0..3.
int ProgramImpulseType(std::uint8_t value);
// "Тип 1" .. "Тип 4"; empty for a type outside 0..3.
QString ImpulseTypeText(int type);
// How many of T1..T4 the impulse type uses (T1 always; T2 from type 1, T3 from 2, T4 from 3).
int ImpulseTimeCount(int type);

// The slider positions of T1..T4 as the program editor loads them: decoded from the time
// codes, at most TimeCodeMaxPosition, and T2..T4 at least 1.
std::array<int, 4> ProgramTimePositions(const TProgramRecord &record);

// One record as text: impulse type, the times it uses, and the event or the modes and
// conditions that switch it on. `bytes` holds at least the record's 8 bytes ("?" otherwise).
QString ProgramRecordText(std::span<const std::uint8_t> bytes);
// The whole block in program order, one "№k: ..." part per program ("?" for a short block).
QString ProgramBlockText(std::span<const std::uint8_t> bytes);

} // namespace korvan
