#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlClock", .Caption = u"Время и дата"},
    {.Name = "pnlTimer1", .Caption = u"Первый таймер запуска"},
    {.Name = "pnlTimer2", .Caption = u"Второй таймер запуска"},
    {.Name = "pnlTimer3", .Caption = u"Таймер периодического прогрева"},
};

// The clock and the timers come from the module's reports (message memory); each data item
// names the button of its group. The warm-up timer's next start is at address 41 and its
// interval at 45.
const TControlRow Controls[] = {
    {.Name = "ClockBox", .Class = ccWidget, .Panel = "pnlClock"},
    {.Name = "KVCheckBox1", .Class = ccCheckBox, .Panel = "pnlClock",
     .Caption = u"Автоматический переход на летнее время", .Addr = 38, .Type = stBit,
     .Bit = sb0, .Default = 1},
    {.Name = "Timer1Box", .Class = ccWidget, .Panel = "pnlTimer1"},
    {.Name = "Timer2Box", .Class = ccWidget, .Panel = "pnlTimer2"},
    {.Name = "Timer3Box", .Class = ccWidget, .Panel = "pnlTimer3"},
    {.Name = "kvdCurTime", .Class = ccData, .Panel = "pnlClock", .Mem = mlMsg, .Addr = 49,
     .Type = stArray, .MaxVal = 7, .OnLoad = "kvdCurTimeLoad",
     .OnSetEnable = "kvdCurTimeSetEnableEvent", .Control = "bSetTime", .AutoUpdate = true},
    {.Name = "kvdRSTimer1", .Class = ccData, .Panel = "pnlTimer1", .Mem = mlMsg, .Addr = 33,
     .Type = stArray, .MaxVal = 4, .OnLoad = "kvdRSTimer1Load",
     .OnSetEnable = "kvdRSTimer1SetEnableEvent", .Control = "bSetTimer1", .AutoUpdate = true},
    {.Name = "kvdRSTimer2", .Class = ccData, .Panel = "pnlTimer2", .Mem = mlMsg, .Addr = 37,
     .Type = stArray, .MaxVal = 4, .OnLoad = "kvdRSTimer2Load",
     .OnSetEnable = "kvdRSTimer2SetEnableEvent", .Control = "bSetTimer2", .AutoUpdate = true},
    {.Name = "kvdTimer3", .Class = ccData, .Panel = "pnlTimer3", .Mem = mlMsg, .Addr = 41,
     .Type = stArray, .MaxVal = 4, .OnLoad = "kvdNextStartLoad",
     .OnSetEnable = "kvdTimer3SetEnableEvent", .Control = "bSetTimer3", .AutoUpdate = true},
    {.Name = "kvdTimer4", .Class = ccData, .Panel = "pnlTimer3", .Mem = mlMsg, .Addr = 45,
     .Type = stArray, .MaxVal = 4, .OnLoad = "kvdIntervalLoad", .Control = "bSetTimer3",
     .AutoUpdate = true},
    {.Name = "kvdGSMV", .Class = ccData, .Mem = mlMsg, .Addr = 2, .Type = stArray, .MaxVal = 2,
     .OnLoad = "kvdGSMVLoad", .AutoUpdate = true},
};
// clang-format on

} // namespace

// The GSM module's clock, its two engine-start timers and its periodic warm-up.
const TPageTable &GSMTimesTable()
{
    static const TPageTable table = {.ComponentName = "GSMTimes",
                                     .Caption = u"Время",
                                     .DeviceAddress = 3,
                                     .Panels = Panels,
                                     .Controls = Controls};
    return table;
}

} // namespace korvan
