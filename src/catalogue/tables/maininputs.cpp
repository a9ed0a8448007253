/*
 * Describes the main unit's inputs page at device address 2 as constant tables: one panel holding
 * the dgIns grid, and data rows each one byte wide. Thirteen rows read settings memory at 240 to
 * 252 and twelve read flash at 62720 to 62732. Every row names the same load, store, default and
 * enable handlers and the same dgIns control, so a row's name, memory, address and read-only flag
 * are all that set one input apart from another. MainInputsTable builds the table once and returns
 * it by reference.
 */
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlIns", .Caption = u"Входы главного модуля"},
};

// The inputs follow the board of the outputs page; each input function has its byte in the
// settings memory (layouts B and C, with the function-present flag as its read-only flag) and
// in the flash memory (layout A; the engine speed sensor has none there).
const TControlRow Controls[] = {
    {.Name = "dgIns", .Class = ccWidget, .Panel = "pnlIns"},
    {.Name = "kvdinDoor", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 240, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 262, .ReadOnlyBit = sb5, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInTrunk", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 241, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 262, .ReadOnlyBit = sb7, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInHood", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 242, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 262, .ReadOnlyBit = sb6, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInIgn", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 243, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 263, .ReadOnlyBit = sb0, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInSw", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 244, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 263, .ReadOnlyBit = sb1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInAdd", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 245, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 263, .ReadOnlyBit = sb5, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInPark", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 246, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 263, .ReadOnlyBit = sb3, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInCharge", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 247, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 263, .ReadOnlyBit = sb4, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInSpeed", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 248, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 263, .ReadOnlyBit = sb5, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInTaho", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 249, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 263, .ReadOnlyBit = sb6, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInCentralLock", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 250, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 268, .ReadOnlyBit = sb1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInDisarm", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 251, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 268, .ReadOnlyBit = sb2, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInAHJ", .Class = ccData, .Panel = "pnlIns", .Mem = mlExt, .Addr = 252, .Type = stArray,
     .MaxVal = 1, .ReadOnlyAddr = 268, .ReadOnlyBit = sb3, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdinDoorFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62720,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInTrunkFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62721,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInHoodFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62722,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInIgnFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62723,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInSwFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62724,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInAddFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62725,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInParkFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62726,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInChargeFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62727,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInSpeedFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62728,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInCentralLockFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62730,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInDisarmFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62731,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
    {.Name = "kvdInAHJFlash", .Class = ccData, .Panel = "pnlIns", .Mem = mlFlash, .Addr = 62732,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdinDoorLoad", .OnStore = "kvdinDoorStore",
     .OnSetDefault = "kvdinDoorSetDefaultState", .OnSetEnable = "dgInsSetEnable", .Control = "dgIns"},
};
// clang-format on

} // namespace

// The main unit's inputs: which sensor function each input feeds, with its polarity and
// trigger type.
const TPageTable &MainInputsTable()
{
    // The flash byte of an input lies at 62720 plus its offset from 240 in settings memory:
    // kvdInCentralLock at 250 pairs with 62730. Offset 9 is kvdInTaho at 249, which has no flash
    // row, so this table uses no row at 62729. Read-only flags are spread over three bytes in no
    // address order: byte 262 holds door, trunk and hood (sb5, sb7, sb6), byte 263 the inputs from
    // ignition to tacho, and byte 268 central lock, disarm and hijack (sb1 to sb3). Flash rows
    // carry no read-only flag. The table is a function-local static, built once with thread-safe
    // initialisation.
    static const TPageTable table = {.ComponentName = "MainInputs",
                                     .Caption = u"Входы",
                                     .DeviceAddress = 2,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Callers get the same object every time; the reference stays valid until static destruction
    // at exit.
    return table;
}

} // namespace korvan
