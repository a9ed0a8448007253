/*
 * Describes the main unit's remote-start page as data: five panels and the rows of their controls.
 * Most rows tie a widget to a byte, bit or word of the unit's mlExt memory, with its range,
 * factory value and a ReadOnlyAddr/ReadOnlyBit pair. The helpers above the tables turn the memory
 * copy into label text. They read the tachometer period word at bytes 224-225 with its
 * double-pulse bit, and show the engine speed thresholds, whose stored coefficients become speeds
 * worked out with that period. Rows hook the helpers in through ValueText, MemoryText and
 * MemoryDefault, and name page handlers such as tbMaxRPMChange by string. MainRStartTable hands
 * out one static table built from both arrays.
 */
#include <algorithm>

#include "catalogue/pagetables.h"

#include "catalogue/rstarttexts.h"
#include "catalogue/slidertexts.h"

namespace korvan {

namespace {

// The tachometer period and the double-pulse flag as the page takes them from bytes 224-225.
constexpr int TachoAddr = 224;

// The helpers read the copy directly at TachoAddr rather than through the rows. TachoAddr must
// therefore stay equal to the Addr of tbTaho and cbDoubleImpulse, or the labels would show a
// different byte from the one the sliders edit.
int TachoPeriodIn(const TMemoryImage &memory)
{
    // The high byte comes first. For example, bytes 0x81 and 0x00 give 129 * 256 + 0 = 33024, a
    // word that still carries the double-pulse bit when it is handed to TachoPeriodOf.
    const int value = memory.At(TachoAddr) * 256 + memory.At(TachoAddr + 1);
    // Whatever TachoPeriodOf returns, the clamp keeps the period inside 0..8192, the Min..Max of
    // the tbTaho row. Every label built from it therefore works with a period the slider could
    // show.
    return std::clamp(TachoPeriodOf(value), 0, 8192);
}

// Bit 7 of byte 224 is also the top bit of the word read above. A byte of 0x85 gives true here
// whatever byte 225 holds.
bool DoublePulseIn(const TMemoryImage &memory)
{
    // The test reads only byte 224, not 225, so the flag never depends on the low byte of the
    // period.
    return (memory.At(TachoAddr) & 0x80) != 0;
}

// What the page's label of the period shows: the period in ms and the engine speed it gives.
QString TachoRowText(const TControlRow &, const TMemoryImage &memory, const TOtherMemory &)
{
    // The row and the other memory go unused. The text depends only on bytes 224-225, so the label
    // follows both tbTaho and cbDoubleImpulse, which share byte 224.
    return TachoPeriodText(TachoPeriodIn(memory), DoublePulseIn(memory));
}

// The label of a period without the double-pulse flag (the factory period 0 reads the same
// either way).
QString TachoSingleText(int period)
{
    // As tbTaho's ValueText it receives only a slider position, with no memory image to read the
    // flag from. That is why false is passed.
    return TachoPeriodText(period, false);
}

// The label of a threshold's factory coefficient with the period the copy holds.
QString ThresholdRowDefault(const TControlRow &row, const TMemoryImage &memory,
                            const TOtherMemory &)
{
    // Uses row.Default rather than the stored byte. For tbMaxRPM the coefficient 64 is shown as
    // the speed it would give with the period the copy holds now, so the default label moves
    // whenever the period does.
    return EngineSpeedText(row.Default, TachoPeriodIn(memory), DoublePulseIn(memory));
}

// What the page's label of an engine speed threshold shows: the coefficient and the speed it
// gives with the period.
QString ThresholdRowText(const TControlRow &row, const TMemoryImage &memory, const TOtherMemory &)
{
    // The stored byte is clamped into the row's own Min..Max before conversion. A byte of 200 at
    // 227 (tbStarter, 4..12) is shown as 12 and a byte of 0 as 4, so out-of-range memory never
    // reaches EngineSpeedText.
    const int position = std::clamp(int(memory.At(row.Addr)), row.Min, row.Max);
    // Takes the period and flag the same way as ThresholdRowDefault, so a row's value and default
    // labels are worked out against the same period.
    return EngineSpeedText(position, TachoPeriodIn(memory), DoublePulseIn(memory));
}

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlRStart", .Caption = u"Дистанционный запуск"},
    {.Name = "pnlTurbo", .Caption = u"Турбо таймер"},
    {.Name = "pnlTaho", .Caption = u"Тахометр"},
    {.Name = "pnlSpeed", .Caption = u"Спидометр"},
    {.Name = "pnlStart", .Caption = u"Параметры запуска"},
};

// The engine speed thresholds are coefficients of the tachometer period; the page shows the
// speeds they give for the period set, the catalogue the coefficients. The period shares byte
// 224 with the double-pulse flag (bit 7): it loads the 15 low bits, and its store keeps the
// flag.
const TControlRow Controls[] = {
    {.Name = "KVRadioGroup1", .Class = ccRadioGroup, .Panel = "pnlRStart", .Caption = u"Тип КПП",
     .Mem = mlExt, .Addr = 194, .Type = stBit, .Bit = sb4,
     .Items = u"механическая\nавтоматическая", .ReadOnlyAddr = 260, .ReadOnlyBit = sb3,
     .Default = 0},
    {.Name = "KVCheckBox1", .Class = ccCheckBox, .Panel = "pnlRStart",
     .Caption = u"Запуск по открытию двери", .Mem = mlExt, .Addr = 194, .Type = stBit, .Bit = sb3,
     .ReadOnlyAddr = 260, .ReadOnlyBit = sb4, .Default = 0},
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlRStart",
     .Caption = u"Время работы двигателя",
     .Hint = u"Время работы двигателя при дистанционном запуске", .Mem = mlExt, .Addr = 202,
     .Type = stByteHi, .MaxVal = 5, .Min = 0, .Max = 5, .ReadOnlyAddr = 260, .ReadOnlyBit = sb5,
     .Default = 0, .ValueText = EngineRunTimeText},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlRStart",
     .Caption = u"Срок действия суточных таймеров",
     .Hint = u"По истечении этого времени суточные таймеры отменяются", .Mem = mlExt, .Addr = 237,
     .Type = stByte, .MaxVal = 255, .Min = 1, .Max = 14, .ReadOnlyAddr = 260, .ReadOnlyBit = sb6,
     .Default = 4, .ValueText = DailyTimerText},
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlRStart",
     .Caption = u"Время прогрева форсунок",
     .Hint = u"Время паузы между включением зажигания и стартера", .Mem = mlExt, .Addr = 201,
     .Type = stByteLo, .MaxVal = 9, .Min = 0, .Max = 9, .ReadOnlyAddr = 268, .ReadOnlyBit = sb0,
     .Default = 0, .ValueText = RearmIntervalText},
    {.Name = "KVCheckBox2", .Class = ccCheckBox, .Panel = "pnlTurbo", .Caption = u"Турбо таймер",
     .Mem = mlExt, .Addr = 195, .Type = stBit, .Bit = sb2, .ReadOnlyAddr = 260,
     .ReadOnlyBit = sb7, .Default = 0},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlTurbo",
     .Caption = u"Время охлаждения турбины", .Mem = mlExt, .Addr = 202, .Type = stByteLo,
     .MaxVal = 7, .Min = 0, .Max = 7, .ReadOnlyAddr = 261, .ReadOnlyBit = sb0, .Default = 0,
     .ValueText = TurboTimeText},
    {.Name = "KVCheckBox3", .Class = ccCheckBox, .Panel = "pnlTurbo",
     .Caption = u"Продление времени при открытой двери", .Mem = mlExt, .Addr = 195, .Type = stBit,
     .Bit = sb4, .ReadOnlyAddr = 261, .ReadOnlyBit = sb1, .Default = 0},
    {.Name = "KVCheckBox4", .Class = ccCheckBox, .Panel = "pnlTurbo",
     .Caption = u"Отпирание дверей при включении ТТ", .Mem = mlExt, .Addr = 196, .Type = stBit,
     .Bit = sb4, .ReadOnlyAddr = 261, .ReadOnlyBit = sb2, .Default = 0},
    {.Name = "tbTTArm", .Class = ccTrackBar, .Panel = "pnlTurbo",
     .Caption = u"Обороты при включении турбины", .Mem = mlExt, .Addr = 229, .Type = stFloat,
     .MaxVal = 96, .Min = 24, .Max = 96, .ReadOnlyAddr = 262, .ReadOnlyBit = sb2, .Default = 40,
     .OnChange = "tbMaxRPMChange", .ValueText = SpeedCoefficientText,
     .MemoryText = ThresholdRowText, .MemoryDefault = ThresholdRowDefault},
    {.Name = "tbTTRun", .Class = ccTrackBar, .Panel = "pnlTurbo",
     .Caption = u"Обороты при выключении турбины", .Mem = mlExt, .Addr = 230, .Type = stFloat,
     .MaxVal = 96, .Min = 24, .Max = 96, .ReadOnlyAddr = 262, .ReadOnlyBit = sb3, .Default = 32,
     .OnChange = "tbMaxRPMChange", .ValueText = SpeedCoefficientText,
     .MemoryText = ThresholdRowText, .MemoryDefault = ThresholdRowDefault},
    {.Name = "tbTaho", .Class = ccTrackBar, .Panel = "pnlTaho",
     .Caption = u"Период импульсов тахометра (T)", .Hint = u"Измеренный период импульсов тахометра",
     .Mem = mlExt, .Addr = 224, .Type = stHL, .MaxVal = 8192, .Min = 0, .Max = 8192,
     .ReadOnlyAddr = 261, .ReadOnlyBit = sb3, .Default = 0, .OnStore = "tbTahoStore",
     .OnChange = "tbTahoChange", .ValueText = TachoSingleText, .FromMemory = TachoPeriodOf,
     .MemoryText = TachoRowText},
    {.Name = "cbDoubleImpulse", .Class = ccCheckBox, .Panel = "pnlTaho",
     .Caption = u"Измерение по двум импульсам",
     .Hint = u"При измерении периода учитывать только каждый второй фронт", .Mem = mlExt,
     .Addr = 224, .Type = stBit, .Bit = sb7, .ReadOnlyAddr = 261, .ReadOnlyBit = sb4, .Default = 0,
     .OnChange = "cbDoubleImpulseClick"},
    {.Name = "KVCheckBox5", .Class = ccCheckBox, .Panel = "pnlTaho",
     .Caption = u"Измерение по заднему фронту",
     .Hint = u"Определять период не по переднему, а по заднему фронту импульса", .Mem = mlExt,
     .Addr = 197, .Type = stBit, .Bit = sb3, .ReadOnlyAddr = 269, .ReadOnlyBit = sb5, .Default = 0},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlTaho", .Caption = u"Порог измерения",
     .Hint = u"Измеренный уровень сигнала, на котором определяются импульсы", .Mem = mlExt,
     .Addr = 231, .Type = stByte, .MaxVal = 150, .Min = 6, .Max = 150, .ReadOnlyAddr = 261,
     .ReadOnlyBit = sb5, .Default = 6,
     .ValueText = TachoLevelText},
    {.Name = "KVTrackBar7", .Class = ccTrackBar, .Panel = "pnlTaho",
     .Caption = u"Допуск на мерцание лампы заряда",
     .Hint = u"Двигатель считается заведенным, если вход \"датчик заряда\" активен в течение этого времени",
     .Mem = mlExt, .Addr = 207, .Type = stByte, .MaxVal = 15, .Min = 0, .Max = 15,
     .ReadOnlyAddr = 262, .ReadOnlyBit = sb1, .Default = 3,
     .ValueText = ChargeToleranceText},
    {.Name = "ShowTaho", .Class = ccWidget, .Panel = "pnlTaho"},
    {.Name = "KVTrackBar6", .Class = ccTrackBar, .Panel = "pnlSpeed",
     .Caption = u"Период импульсов спидометра", .Hint = u"Измеренный период импульсов спидометра",
     .Mem = mlExt, .Addr = 232, .Type = stHL, .MaxVal = 8192, .Min = 0, .Max = 8192,
     .ReadOnlyAddr = 262, .ReadOnlyBit = sb4, .Default = 0,
     .ValueText = SpeedPeriodText},
    {.Name = "tbMaxRPM", .Class = ccTrackBar, .Panel = "pnlStart",
     .Caption = u"Максимально допустимые обороты",
     .Hint = u"Коэффициент, определяющий максимально допустимые обороты двигателя", .Mem = mlExt,
     .Addr = 226, .Type = stFloat, .MaxVal = 96, .Min = 32, .Max = 96, .ReadOnlyAddr = 261,
     .ReadOnlyBit = sb6, .Default = 64, .OnChange = "tbMaxRPMChange",
     .ValueText = SpeedCoefficientText,
     .MemoryText = ThresholdRowText, .MemoryDefault = ThresholdRowDefault},
    {.Name = "tbStarter", .Class = ccTrackBar, .Panel = "pnlStart",
     .Caption = u"Обороты при отключении стартера",
     .Hint = u"Коэффициент, определяющий обороты, при которых стартер должен отключаться",
     .Mem = mlExt, .Addr = 227, .Type = stFloat, .MaxVal = 12, .Min = 4, .Max = 12,
     .ReadOnlyAddr = 261, .ReadOnlyBit = sb7, .Default = 8, .OnChange = "tbMaxRPMChange",
     .ValueText = SpeedCoefficientText,
     .MemoryText = ThresholdRowText, .MemoryDefault = ThresholdRowDefault},
    {.Name = "tbSensChange", .Class = ccTrackBar, .Panel = "pnlStart",
     .Caption = u"Допустимые обороты при запуске",
     .Hint = u"Коэффициент, определяющий обороты, при которых увеличивается чувствительность системы к их повышению",
     .Mem = mlExt, .Addr = 228, .Type = stFloat, .MaxVal = 49, .Min = 16, .Max = 49,
     .ReadOnlyAddr = 262, .ReadOnlyBit = sb0, .Default = 26, .OnChange = "tbMaxRPMChange",
     .ValueText = SpeedCoefficientText,
     .MemoryText = ThresholdRowText, .MemoryDefault = ThresholdRowDefault},
    {.Name = "KVCheckBox6", .Class = ccCheckBox, .Panel = "pnlStart",
     .Caption = u"Игнорировать повышение оборотов, если они меньше допустимых",
     .Hint = u"Система не будет переходить в тревогу при повышении оборотов, если они меньше допустимых",
     .Mem = mlExt, .Addr = 195, .Type = stBit, .Bit = sb3, .Default = 0},
    {.Name = "kvdMainVersion", .Class = ccData, .Mem = mlMsg, .Addr = 130, .Type = stArray,
     .MaxVal = 5, .OnLoad = "kvdMainVersionLoad", .AutoUpdate = true},
};
// clang-format on

} // namespace

// The main unit's remote engine start, turbo timer, tachometer and speedometer calibration and
// the engine speed thresholds of a start.
const TPageTable &MainRStartTable()
{
    // A function-local static, built once on the first call (C++ runs that initialisation only
    // once, even with several threads) and kept for the program's life. It is built from the
    // Panels and Controls arrays above, which have static storage as well. DeviceAddress 2 is the
    // unit that other pages reach with LanAddr 2.
    static const TPageTable table = {.ComponentName = "MainRStart",
                                     .Caption = u"Дистанционный запуск",
                                     .DeviceAddress = 2,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Every call returns the same object, so callers may keep the reference.
    return table;
}

} // namespace korvan
