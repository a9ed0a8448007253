/*
 * Declares the diagnostics page of the GSM module as fixed rows: three panels, the controls placed
 * on them and one table tying both to device address 3. The lamp rows auto-update from bits 0..7
 * of message byte 57 and bits 0..1 of byte 58. The initialisation check box names no memory and
 * does not auto-update, unlike the lamps. Rows of class ccWidget carry only a name and a panel,
 * placing a widget without any memory binding. The data rows name their handlers (OnLoad,
 * OnSetEnable) and their target widget (Control) by string, so those strings must match the page's
 * actual handler and widget names.
 */
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlModem", .Caption = u"Состояние модема"},
    {.Name = "pnlControl", .Caption = u"Контроль", .Collapsed = true},
    {.Name = "pnlLog", .Caption = u"Журнал событий"},
};

// The lamps show the state bytes the module reports (message memory 57, 58); the measurements
// come from its answer to the diagnostics request (19 to 24); the event log is read from its
// settings memory (256 bytes at 256).
const TControlRow Controls[] = {
    {.Name = "KVLabel1", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Нагрев включен",
     .Mem = mlMsg, .Addr = 57, .Bit = sb0, .AutoUpdate = true},
    {.Name = "KVLabel2", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Питание от батареи",
     .Mem = mlMsg, .Addr = 57, .Bit = sb1, .AutoUpdate = true},
    {.Name = "KVLabel3", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Питание от сети",
     .Mem = mlMsg, .Addr = 57, .Bit = sb2, .AutoUpdate = true},
    {.Name = "KVLabel4", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Заряд батареи",
     .Mem = mlMsg, .Addr = 57, .Bit = sb3, .AutoUpdate = true},
    {.Name = "KVLabel5", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Модем включен",
     .Mem = mlMsg, .Addr = 57, .Bit = sb4, .AutoUpdate = true},
    {.Name = "KVLabel6", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Сеть найдена",
     .Mem = mlMsg, .Addr = 57, .Bit = sb5, .AutoUpdate = true},
    {.Name = "KVLabel7", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Спящий режим",
     .Mem = mlMsg, .Addr = 57, .Bit = sb6, .AutoUpdate = true},
    {.Name = "KVLabel8", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Готовность модема",
     .Mem = mlMsg, .Addr = 57, .Bit = sb7, .AutoUpdate = true},
    {.Name = "KVLabel9", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Вход №1",
     .Mem = mlMsg, .Addr = 58, .Bit = sb0, .AutoUpdate = true},
    {.Name = "KVLabel10", .Class = ccLabel, .Panel = "pnlModem", .Caption = u"Вход №2",
     .Mem = mlMsg, .Addr = 58, .Bit = sb1, .AutoUpdate = true},
    {.Name = "KVCheckBox2", .Class = ccCheckBox, .Panel = "pnlModem",
     .Caption = u"Начальная инициализация",
     .Hint = u"Выполнить инициализию параметров модема после его перезапуска", .Addr = 0,
     .Type = stBit, .Bit = sb4},
    {.Name = "ModemButtons", .Class = ccWidget, .Panel = "pnlModem"},
    {.Name = "sgControl", .Class = ccWidget, .Panel = "pnlControl"},
    {.Name = "Button1", .Class = ccWidget, .Panel = "pnlControl"},
    {.Name = "Button4", .Class = ccWidget, .Panel = "pnlControl"},
    {.Name = "mLog", .Class = ccWidget, .Panel = "pnlLog"},
    {.Name = "KVData2", .Class = ccData, .Panel = "pnlControl", .Mem = mlMsg, .Addr = 19,
     .Type = stArray, .MaxVal = 6, .OnLoad = "KVData2Load", .OnSetEnable = "KVData2SetEnableEvent",
     .Control = "sgControl"},
    {.Name = "KVData3", .Class = ccData, .Panel = "pnlLog", .Addr = 256, .Type = stArray,
     .MaxVal = 256, .OnLoad = "KVData3Load", .Control = "mLog"},
    {.Name = "kvdGSMV", .Class = ccData, .Mem = mlMsg, .Addr = 2, .Type = stArray, .MaxVal = 2,
     .OnLoad = "kvdGSMVLoad", .AutoUpdate = true},
};
// clang-format on

} // namespace

// The GSM module's live state, measurements, signal level and event log.
const TPageTable &GSMDiagTable()
{
    // Built once, on the first call, from the file-scope Panels and Controls arrays. Those arrays
    // have static storage, so they outlive every use of the table. The control panel starts
    // collapsed; the other two start open.
    static const TPageTable table = {.ComponentName = "GSMDiag",
                                     .Caption = u"Диагностика",
                                     .DeviceAddress = 3,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Returns a reference to the static, so every caller sees the same table.
    return table;
}

} // namespace korvan
