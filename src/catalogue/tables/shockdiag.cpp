#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlShock", .Caption = u"Режим датчика удара"},
    {.Name = "pnlRadar1", .Caption = u"Режим МКВ-датчика 1"},
    {.Name = "pnlRadar2", .Caption = u"Режим МКВ-датчика 2"},
};

// Each panel's check boxes, button and text are the page's own widgets. Its mode byte comes
// from either of two messages: the sensor's own command-0 answer (byte 3 of the sensor's
// message memory) or the main unit's last command 0 to the sensor (bytes 135..137 of the main
// unit's). The sensor's item comes first, so that the main unit decides the panel's enabling
// when the page is shown.
const TControlRow Controls[] = {
    {.Name = "ShockBoxes", .Class = ccWidget, .Panel = "pnlShock"},
    {.Name = "kvdMode", .Class = ccData, .Panel = "pnlShock", .Caption = u"Режим датчика удара",
     .LanAddr = 20, .Mem = mlMsg, .Addr = 3, .Type = stArray, .MaxVal = 1,
     .OnLoad = "kvdModeLoad", .OnSetEnable = "kvdModeSetEnable", .Control = "cbMute"},
    {.Name = "KVData2", .Class = ccData, .Panel = "pnlShock", .Caption = u"Режим датчика удара",
     .LanAddr = 2, .Mem = mlMsg, .Addr = 135, .Type = stArray, .MaxVal = 1,
     .OnLoad = "kvdModeLoad", .OnSetEnable = "kvdModeSetEnable", .Control = "cbMute"},
    {.Name = "Radar1Boxes", .Class = ccWidget, .Panel = "pnlRadar1"},
    {.Name = "kvdRMode1", .Class = ccData, .Panel = "pnlRadar1",
     .Caption = u"Режим МКВ-датчика 1", .LanAddr = 21, .Mem = mlMsg, .Addr = 3, .Type = stArray,
     .MaxVal = 1, .OnLoad = "kvdRMode1Load", .OnSetEnable = "kvdRMode1SetEnable",
     .Control = "cbR1Mute"},
    {.Name = "KVRMode11", .Class = ccData, .Panel = "pnlRadar1",
     .Caption = u"Режим МКВ-датчика 1", .LanAddr = 2, .Mem = mlMsg, .Addr = 136, .Type = stArray,
     .MaxVal = 1, .OnLoad = "kvdRMode1Load", .OnSetEnable = "kvdRMode1SetEnable",
     .Control = "cbR1Mute"},
    {.Name = "Radar2Boxes", .Class = ccWidget, .Panel = "pnlRadar2"},
    {.Name = "kvdRMode2", .Class = ccData, .Panel = "pnlRadar2",
     .Caption = u"Режим МКВ-датчика 2", .LanAddr = 22, .Mem = mlMsg, .Addr = 3, .Type = stArray,
     .MaxVal = 1, .OnLoad = "kvdRMode2Load", .OnSetEnable = "kvdRMode2SetEnable",
     .Control = "cbR2Mute"},
    {.Name = "KVRMode21", .Class = ccData, .Panel = "pnlRadar2",
     .Caption = u"Режим МКВ-датчика 2", .LanAddr = 2, .Mem = mlMsg, .Addr = 137, .Type = stArray,
     .MaxVal = 1, .OnLoad = "kvdRMode2Load", .OnSetEnable = "kvdRMode2SetEnable",
     .Control = "cbR2Mute"},
};
// clang-format on

} // namespace

// The working modes of the shock sensor and the two microwave sensors, sent to the sensors
// directly.
const TPageTable &ShockDiagTable()
{
    static const TPageTable table = {.ComponentName = "ShockDiag",
                                     .Caption = u"Режимы датчиков",
                                     .DeviceAddress = 20,
                                     .Panels = Panels,
                                     .Controls = Controls};
    return table;
}

} // namespace korvan
