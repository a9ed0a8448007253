/*
 * Lays out the slave module's chart page: eight panels, one per event, each with a chart widget
 * dg1..dg8. Every event has a two-byte item in mlInt memory at 22 + 2 × (event − 1), so event 5
 * sits at 30, plus a 90-size and a 16-size item in mlFlash memory, both bound to that event's
 * chart. Beside these come the module's version from message byte 0, marked AutoUpdate, a two-size
 * item at 44 and an eight-size item at 46. Rows of one kind all name the handlers of event 1, such
 * as kvdA1Load, kvdM1Load and kvdMS1Load, so each of those handlers serves eight rows; only kvdM1
 * names a store handler. SlaveDataTable returns one static table.
 */
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
// Category i shows event i + 1.
const TPanelRow Panels[] = {
    {.Name = "pnl1", .Caption = u"Событие 1 "},
    {.Name = "pnl2", .Caption = u"Событие 2"},
    {.Name = "pnl3", .Caption = u"Событие 3"},
    {.Name = "pnl4", .Caption = u"Событие 4"},
    {.Name = "pnl5", .Caption = u"Событие 5"},
    {.Name = "pnl6", .Caption = u"Событие 6"},
    {.Name = "pnl7", .Caption = u"Событие 7"},
    {.Name = "pnl8", .Caption = u"Событие 8"},
};

// Per event: where its recording and sequence lie (settings memory), the recording and the
// sequence themselves (data memory). Nothing here is a setting: the page writes no byte of
// its own.
const TControlRow Controls[] = {
    {.Name = "dg1", .Class = ccWidget, .Panel = "pnl1"},
    {.Name = "dg2", .Class = ccWidget, .Panel = "pnl2"},
    {.Name = "dg3", .Class = ccWidget, .Panel = "pnl3"},
    {.Name = "dg4", .Class = ccWidget, .Panel = "pnl4"},
    {.Name = "dg5", .Class = ccWidget, .Panel = "pnl5"},
    {.Name = "dg6", .Class = ccWidget, .Panel = "pnl6"},
    {.Name = "dg7", .Class = ccWidget, .Panel = "pnl7"},
    {.Name = "dg8", .Class = ccWidget, .Panel = "pnl8"},
    {.Name = "kvdSlaveV", .Class = ccData, .Panel = "pnl1", .Mem = mlMsg, .Addr = 0,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdSlaveVLoad", .AutoUpdate = true},
    {.Name = "kvdA1", .Class = ccData, .Panel = "pnl1", .Mem = mlInt, .Addr = 22,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM1", .Class = ccData, .Panel = "pnl1", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load", .OnStore = "kvdM1Store",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg1"},
    {.Name = "kvdA2", .Class = ccData, .Panel = "pnl2", .Mem = mlInt, .Addr = 24,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM2", .Class = ccData, .Panel = "pnl2", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg2"},
    {.Name = "kvdA3", .Class = ccData, .Panel = "pnl3", .Mem = mlInt, .Addr = 26,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM3", .Class = ccData, .Panel = "pnl3", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg3"},
    {.Name = "kvdA4", .Class = ccData, .Panel = "pnl4", .Mem = mlInt, .Addr = 28,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM4", .Class = ccData, .Panel = "pnl4", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg4"},
    {.Name = "kvdA5", .Class = ccData, .Panel = "pnl5", .Mem = mlInt, .Addr = 30,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM5", .Class = ccData, .Panel = "pnl5", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg5"},
    {.Name = "kvdA6", .Class = ccData, .Panel = "pnl6", .Mem = mlInt, .Addr = 32,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM6", .Class = ccData, .Panel = "pnl6", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg6"},
    {.Name = "kvdA7", .Class = ccData, .Panel = "pnl7", .Mem = mlInt, .Addr = 34,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM7", .Class = ccData, .Panel = "pnl7", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg7"},
    {.Name = "kvdA8", .Class = ccData, .Panel = "pnl8", .Mem = mlInt, .Addr = 36,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdA1Load", .OnSetDefault = "kvdA1SetDefaultState"},
    {.Name = "kvdM8", .Class = ccData, .Panel = "pnl8", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 90, .OnLoad = "kvdM1Load",
     .OnSetDefault = "kvdM1SetDefaultState", .Control = "dg8"},
    {.Name = "kvdSA1", .Class = ccData, .Panel = "pnl1", .Mem = mlInt, .Addr = 44,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdSA1Load", .OnSetDefault = "kvdSA1SetDefaultState"},
    {.Name = "kvdMS1", .Class = ccData, .Panel = "pnl1", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg1"},
    {.Name = "kvdMS2", .Class = ccData, .Panel = "pnl2", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg2"},
    {.Name = "kvdMS3", .Class = ccData, .Panel = "pnl3", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg3"},
    {.Name = "kvdMS4", .Class = ccData, .Panel = "pnl4", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg4"},
    {.Name = "kvdMS5", .Class = ccData, .Panel = "pnl5", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg5"},
    {.Name = "kvdMS6", .Class = ccData, .Panel = "pnl6", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg6"},
    {.Name = "kvdMS7", .Class = ccData, .Panel = "pnl7", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg7"},
    {.Name = "kvdMS8", .Class = ccData, .Panel = "pnl8", .Mem = mlFlash, .Addr = 0,
     .Type = stArray, .MaxVal = 16, .OnLoad = "kvdMS1Load", .OnSetDefault = "kvdMS1SetDefaultState",
     .Control = "dg8"},
    {.Name = "kvdSeqLens", .Class = ccData, .Panel = "pnl1", .Mem = mlInt, .Addr = 46,
     .Type = stArray, .MaxVal = 8, .OnLoad = "kvdSeqLensLoad",
     .OnSetDefault = "kvdSeqLensSetDefaultState"},
};
// clang-format on

} // namespace

// The slave module's recordings: one chart per event.
const TPageTable &SlaveDataTable()
{
    // Built once on the first call and kept for the program's life. DeviceAddress 4 matches the
    // slave options page, so both pages address the same module, and no row here carries a LanAddr
    // of its own. Every flash row has Addr 0, so the rows of different events differ only in their
    // panel and chart, not in their address.
    static const TPageTable table = {.ComponentName = "SlaveData",
                                     .Caption = u"Графики",
                                     .DeviceAddress = 4,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Each call returns the same table.
    return table;
}

} // namespace korvan
