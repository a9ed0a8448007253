/*
 * Describes the tilt sensor's page as data for device address 23, the LanAddr of the version
 * page's tilt row. Seven track bars on two panels each map one byte at addresses 22..24 or 26..29
 * to a slider with its own Min, Max and Default, and none names a handler. Six diagnostic labels
 * each watch one bit, sb0..sb5, of message byte 2 through their own load handler and are marked
 * AutoUpdate. TiltOptionsTable returns the single table built over these arrays.
 */
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlLevels", .Caption = u"Значения уровней"},
    {.Name = "pnlMotion", .Caption = u"Датчик движения"},
    {.Name = "pnlDiag", .Caption = u"Диагностика"},
};

// The thresholds live in the sensor's settings memory (byte 25 is not shown); the lamps show
// the bits of the state byte the sensor reports (byte 2 of its message memory).
const TControlRow Controls[] = {
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlLevels", .Caption = u"Шумы",
     .Addr = 22, .Type = stByte, .Min = 4, .Max = 8, .Default = 4},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlLevels", .Caption = u"Авария",
     .Addr = 23, .Type = stByte, .Min = 30, .Max = 160, .Default = 56},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlLevels", .Caption = u"Наклон",
     .Addr = 24, .Type = stByte, .Min = 4, .Max = 8, .Default = 4},
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlMotion",
     .Caption = u"Движение (порог)", .Addr = 26, .Type = stByte, .Min = 6, .Max = 16, .Default = 6},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlMotion",
     .Caption = u"Количество превышений порога", .Addr = 27, .Type = stByte, .Min = 2, .Max = 10,
     .Default = 2},
    {.Name = "KVTrackBar6", .Class = ccTrackBar, .Panel = "pnlMotion",
     .Caption = u"Уровень скорости (сумма)", .Addr = 28, .Type = stByte, .Min = 12, .Max = 255,
     .Default = 20},
    {.Name = "KVTrackBar7", .Class = ccTrackBar, .Panel = "pnlMotion",
     .Caption = u"Длительность возмущения", .Addr = 29, .Type = stByte, .Min = 3, .Max = 43,
     .Default = 3},
    {.Name = "LCrash", .Class = ccLabel, .Panel = "pnlDiag", .Caption = u"Боковой удар",
     .Mem = mlMsg, .Addr = 2, .Bit = sb4, .OnLoad = "LCrashLoad", .AutoUpdate = true},
    {.Name = "LTilt", .Class = ccLabel, .Panel = "pnlDiag", .Caption = u"Продольный удар",
     .Mem = mlMsg, .Addr = 2, .Bit = sb5, .OnLoad = "LTiltLoad", .AutoUpdate = true},
    {.Name = "LTiltX", .Class = ccLabel, .Panel = "pnlDiag", .Caption = u"Боковой наклон",
     .Mem = mlMsg, .Addr = 2, .Bit = sb0, .OnLoad = "LTiltXLoad", .AutoUpdate = true},
    {.Name = "LTiltY", .Class = ccLabel, .Panel = "pnlDiag", .Caption = u"Продольный наклон",
     .Mem = mlMsg, .Addr = 2, .Bit = sb1, .OnLoad = "LTiltYLoad", .AutoUpdate = true},
    {.Name = "LMovement", .Class = ccLabel, .Panel = "pnlDiag", .Caption = u"Боковое движение",
     .Mem = mlMsg, .Addr = 2, .Bit = sb2, .OnLoad = "LMovementLoad", .AutoUpdate = true},
    {.Name = "LMovementX", .Class = ccLabel, .Panel = "pnlDiag",
     .Caption = u"Продольное движение", .Mem = mlMsg, .Addr = 2, .Bit = sb3,
     .OnLoad = "LMovementXLoad", .AutoUpdate = true},
};
// clang-format on

} // namespace

// The tilt sensor: its thresholds and six lamps of what it reports.
const TPageTable &TiltOptionsTable()
{
    // Built once on the first call as a function-local static over static arrays, so the returned
    // reference never dangles. Every default equals its bar's Min except the alarm bar (56 in
    // 30..160) and the speed sum (20 in 12..255).
    static const TPageTable table = {.ComponentName = "TiltOptions",
                                     .Caption = u"Датчик наклона",
                                     .DeviceAddress = 23,
                                     .Panels = Panels,
                                     .Controls = Controls};
    return table;
}

} // namespace korvan
