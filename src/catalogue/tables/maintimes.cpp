/*
 * Lays out the main unit's timing page: five panels of sliders, each tied to one half or the whole
 * of a byte in mlExt memory, with its range, factory value and label function. Several bytes are
 * split between two rows, low half and high half. These are 200 for the door unlock and lock
 * pulses, 203 for the bonnet and boot locks, 205 for self-arming and immobiliser re-arming, and
 * 206 and 209 for the block delays. Byte 201's high half is the window pulse here, while its low
 * half belongs to the injector warm-up slider of the remote start page, so the two pages share
 * that byte. Only the light road slider goes through TimeCodePosition and TimeCodeOfPosition, so
 * its slider position is not the raw byte. MainTimesTable returns one static table.
 */
#include "catalogue/pagetables.h"

#include "catalogue/slidertexts.h"
#include "catalogue/timecode.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlDoorPulses", .Caption = u"Длительность импульсов управления приводами дверей"},
    {.Name = "pnlPulses",
     .Caption = u"Длительность импульсов на стеклоподъемники, замки капота и багажника"},
    {.Name = "pnlAutoArm", .Caption = u"Автопостановка и Иммобилайзер"},
    {.Name = "pnlLightRoad", .Caption = u"Световая дорожка и свободные руки"},
    {.Name = "pnlCutOff", .Caption = u"Задержки срабатывания блокировок"},
};

// Defaults differ by row: immobiliser re-arming starts at 6, the light road at 150 within
// 100..210, the first two block delays at 5 and all other rows at 0. PulseTimeText labels every
// pulse slider and CutOffDelayText every delay slider, so one label function serves rows whose
// Min..Max are 0..7 or 0..8. The read-only bits lie in bytes 256-259 and 270.
const TControlRow Controls[] = {
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlDoorPulses", .Caption = u"Отпирание",
     .Mem = mlExt, .Addr = 200, .Type = stByteLo, .MaxVal = 2, .Min = 0, .Max = 8,
     .ReadOnlyAddr = 259, .ReadOnlyBit = sb2, .Default = 0, .ValueText = PulseTimeText},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlDoorPulses", .Caption = u"Запирание",
     .Mem = mlExt, .Addr = 200, .Type = stByteHi, .MaxVal = 7, .Min = 0, .Max = 8,
     .ReadOnlyAddr = 259, .ReadOnlyBit = sb3, .Default = 0, .ValueText = PulseTimeText},
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlPulses",
     .Caption = u"Стеклоподъемники", .Mem = mlExt, .Addr = 201, .Type = stByteHi, .MaxVal = 7,
     .Min = 0, .Max = 7, .ReadOnlyAddr = 259, .ReadOnlyBit = sb4, .Default = 0,
     .ValueText = PulseTimeText},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlPulses", .Caption = u"Замок капота",
     .Mem = mlExt, .Addr = 203, .Type = stByteLo, .MaxVal = 7, .Min = 0, .Max = 7,
     .ReadOnlyAddr = 259, .ReadOnlyBit = sb5, .Default = 0, .ValueText = PulseTimeText},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlPulses",
     .Caption = u"Замок багажника", .Mem = mlExt, .Addr = 203, .Type = stByteHi, .MaxVal = 7,
     .Min = 0, .Max = 8, .ReadOnlyAddr = 259, .ReadOnlyBit = sb6, .Default = 0,
     .ValueText = PulseTimeText},
    {.Name = "tbSelfArmTime", .Class = ccTrackBar, .Panel = "pnlAutoArm",
     .Caption = u"Время автопостановки", .Mem = mlExt, .Addr = 205, .Type = stByteHi, .MaxVal = 3,
     .Min = 0, .Max = 3, .ReadOnlyAddr = 257, .ReadOnlyBit = sb2, .Default = 0,
     .ValueText = SelfArmIntervalText},
    {.Name = "tbImmRearm", .Class = ccTrackBar, .Panel = "pnlAutoArm",
     .Caption = u"Переподключение иммобилайзера", .Mem = mlExt, .Addr = 205, .Type = stByteLo,
     .MaxVal = 9, .Min = 0, .Max = 9, .ReadOnlyAddr = 256, .ReadOnlyBit = sb7, .Default = 6,
     .ValueText = RearmIntervalText},
    {.Name = "tbLightRoad", .Class = ccTrackBar, .Panel = "pnlLightRoad",
     .Caption = u"Световая дорожка", .Mem = mlExt, .Addr = 210, .Type = stByte, .MaxVal = 210,
     .Min = 100, .Max = 210, .ReadOnlyAddr = 258, .ReadOnlyBit = sb4, .Default = 150,
     .ValueText = TimeCodeText, .FromMemory = TimeCodePosition, .ToMemory = TimeCodeOfPosition},
    {.Name = "tbCutOff2_On", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка включения блокировки №2",
     .Hint = u"Задержка срабатывания блокировки №2 после выключения зажигания", .Mem = mlExt,
     .Addr = 206, .Type = stByteLo, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 258,
     .ReadOnlyBit = sb2, .Default = 5, .ValueText = CutOffDelayText},
    {.Name = "tbCutOff1_Off", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка снятия блокировки №1",
     .Hint = u"Задержка снятия блокировки №1 после включения зажигания", .Mem = mlExt, .Addr = 206,
     .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 258, .ReadOnlyBit = sb3,
     .Default = 5, .ValueText = CutOffDelayText},
    {.Name = "KVTrackBar6", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка включения блокировки №1",
     .Hint = u"Задержка срабатывания блокировки №1 после выключения зажигания", .Mem = mlExt,
     .Addr = 209, .Type = stByteLo, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 270,
     .ReadOnlyBit = sb0, .Default = 0, .ValueText = CutOffDelayText},
    {.Name = "KVTrackBar7", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка снятия блокировки №2",
     .Hint = u"Задержка снятия блокировки №2 после включения зажигания", .Mem = mlExt, .Addr = 209,
     .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 270, .ReadOnlyBit = sb1,
     .Default = 0, .ValueText = CutOffDelayText},
};
// clang-format on

} // namespace

// The main unit's times: pulse lengths, automatic arming and immobiliser re-arming, the
// light road and the engine-block delays.
const TPageTable &MainTimesTable()
{
    // Built once on the first call and kept for the program's life, with the main unit's
    // DeviceAddress 2.
    static const TPageTable table = {.ComponentName = "MainTimes",
                                     .Caption = u"Времена",
                                     .DeviceAddress = 2,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Each call returns the same table.
    return table;
}

} // namespace korvan
