#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlAlarms", .Caption = u"Тревоги"},
    {.Name = "pnlOverloads", .Caption = u"Перегрузки"},
    {.Name = "pnlSensorsOff", .Caption = u"Отключенные датчики"},
    {.Name = "pnlStartTurbo", .Caption = u"Запуск и турбо-таймер", .Collapsed = true},
    {.Name = "pnlUserData", .Caption = u"Данные пользователя", .Collapsed = true},
    {.Name = "pnlDates", .Caption = u"Дата выпуска и установки"},
};

// The page belongs to no single module; its controls are the main unit's. The four records
// hold event codes the page shows as texts; the dates are shown, not edited.
const TControlRow Controls[] = {
    {.Name = "KVMemo1", .Class = ccMemo, .Panel = "pnlAlarms", .LanAddr = 2, .Mem = mlExt,
     .Addr = 176, .Type = stArray, .MaxVal = 4, .ReadOnlyAddr = 267, .ReadOnlyBit = sb1,
     .OnLoad = "KVMemo1Load"},
    {.Name = "KVMemo2", .Class = ccMemo, .Panel = "pnlOverloads", .LanAddr = 2, .Mem = mlExt,
     .Addr = 180, .Type = stArray, .MaxVal = 4, .ReadOnlyAddr = 267, .ReadOnlyBit = sb2,
     .OnLoad = "KVMemo1Load"},
    {.Name = "KVMemo3", .Class = ccMemo, .Panel = "pnlSensorsOff", .LanAddr = 2, .Mem = mlExt,
     .Addr = 184, .Type = stArray, .MaxVal = 4, .ReadOnlyAddr = 267, .ReadOnlyBit = sb3,
     .OnLoad = "KVMemo1Load"},
    {.Name = "KVMemo4", .Class = ccMemo, .Panel = "pnlStartTurbo", .LanAddr = 2, .Mem = mlExt,
     .Addr = 188, .Type = stArray, .MaxVal = 4, .ReadOnlyAddr = 267, .ReadOnlyBit = sb4,
     .OnLoad = "KVMemo1Load"},
    {.Name = "KVMemo5", .Class = ccMemo, .Panel = "pnlUserData", .LanAddr = 2, .Mem = mlExt,
     .Addr = 432, .Type = stString, .MaxVal = 64, .ReadOnlyAddr = 267, .ReadOnlyBit = sb5},
    {.Name = "DatesRow", .Class = ccWidget, .Panel = "pnlDates"},
    {.Name = "KVData1", .Class = ccData, .Panel = "pnlDates", .Caption = u"Дата выпуска",
     .LanAddr = 2, .Mem = mlExt, .Addr = 504, .Type = stArray, .MaxVal = 2,
     .OnLoad = "KVData1Load", .Control = "lblMainProduction"},
    {.Name = "KVData2", .Class = ccData, .Panel = "pnlDates", .Caption = u"Дата установки",
     .LanAddr = 2, .Mem = mlExt, .Addr = 506, .Type = stArray, .MaxVal = 2,
     .OnLoad = "KVData2Load", .OnSetDefault = "KVData2SetDefaultState",
     .Control = "DateTimePicker1"},
};
// clang-format on

} // namespace

// The main unit's diagnostics: its stored alarm, overload, disabled-sensor and start records,
// the owner's text, the production and installation dates.
const TPageTable &MainDiagTable()
{
    static const TPageTable table = {.ComponentName = "MainDiag",
                                     .Caption = u"Диагностика",
                                     .DeviceAddress = 0,
                                     .Panels = Panels,
                                     .Controls = Controls};
    return table;
}

} // namespace korvan
