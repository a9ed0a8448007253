/*
 * Describes the version page as data. It has nine panels, one per module, each with a presence
 * label and a widget for that module's version row, plus ten data rows that name their module
 * through LanAddr instead of through the page. Most versions come from two message bytes at
 * address 0; the GSM row reads from address 2, and the main unit's row reads five bytes from 130.
 * KVData1 reads one byte of the main unit's mlExt memory. Every data row names only a load handler
 * and no panel, and no row names a store handler.
 */
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlMain", .Caption = u"Главный модуль"},
    {.Name = "pnlGSM", .Caption = u"GSM"},
    {.Name = "pnlSlave", .Caption = u"Slave-модуль"},
    {.Name = "pnlShock", .Caption = u"Датчик удара"},
    {.Name = "pnlRadar", .Caption = u"Микроволновый датчик"},
    {.Name = "pnlRadar2", .Caption = u"Микроволновый датчик 2"},
    {.Name = "pnlTilt", .Caption = u"Датчик наклона"},
    {.Name = "pnlValidator", .Caption = u"Validator"},
    {.Name = "pnlTS", .Caption = u"Трансивер"},
};

// The lamps belong to no module (the page drives them); the data items take the version
// answers from the message memories and the model byte from the main unit's settings.
const TControlRow Controls[] = {
    {.Name = "LMainExist", .Class = ccLabel, .Panel = "pnlMain", .Caption = u"Подключен"},
    {.Name = "lblMainVersionRow", .Class = ccWidget, .Panel = "pnlMain"},
    {.Name = "LGSMExist", .Class = ccLabel, .Panel = "pnlGSM", .Caption = u"Подключен"},
    {.Name = "lblGSMVersionRow", .Class = ccWidget, .Panel = "pnlGSM"},
    {.Name = "LSlaveExist", .Class = ccLabel, .Panel = "pnlSlave", .Caption = u"Подключен"},
    {.Name = "lblSlaveVersionRow", .Class = ccWidget, .Panel = "pnlSlave"},
    {.Name = "LShockExist", .Class = ccLabel, .Panel = "pnlShock", .Caption = u"Подключен"},
    {.Name = "lblShockVersionRow", .Class = ccWidget, .Panel = "pnlShock"},
    {.Name = "LMWExist", .Class = ccLabel, .Panel = "pnlRadar", .Caption = u"Подключен"},
    {.Name = "lblRadarVersionRow", .Class = ccWidget, .Panel = "pnlRadar"},
    {.Name = "LMW2Exist", .Class = ccLabel, .Panel = "pnlRadar2", .Caption = u"Подключен"},
    {.Name = "lblRadar2VersionRow", .Class = ccWidget, .Panel = "pnlRadar2"},
    {.Name = "LTiltExist", .Class = ccLabel, .Panel = "pnlTilt", .Caption = u"Подключен"},
    {.Name = "lblTiltVersionRow", .Class = ccWidget, .Panel = "pnlTilt"},
    {.Name = "LValidatorExist", .Class = ccLabel, .Panel = "pnlValidator", .Caption = u"Подключен"},
    {.Name = "lblValidatorVersionRow", .Class = ccWidget, .Panel = "pnlValidator"},
    {.Name = "LTSExist", .Class = ccLabel, .Panel = "pnlTS", .Caption = u"Подключен"},
    {.Name = "lblTSVersionRow", .Class = ccWidget, .Panel = "pnlTS"},
    {.Name = "kvdMainVersion", .Class = ccData, .LanAddr = 2, .Mem = mlMsg, .Addr = 130,
     .Type = stArray, .MaxVal = 5, .OnLoad = "kvdMainVersionLoad"},
    {.Name = "KVData1", .Class = ccData, .LanAddr = 2, .Mem = mlExt, .Addr = 0, .Type = stArray,
     .MaxVal = 1, .OnLoad = "KVData1Load"},
    {.Name = "kvdGSMV", .Class = ccData, .LanAddr = 3, .Mem = mlMsg, .Addr = 2, .Type = stArray,
     .MaxVal = 2, .OnLoad = "kvdGSMVLoad"},
    {.Name = "kvdSlaveV", .Class = ccData, .LanAddr = 4, .Mem = mlMsg, .Addr = 0, .Type = stArray,
     .MaxVal = 2, .OnLoad = "kvdSlaveVLoad"},
    {.Name = "kvdValidatorV", .Class = ccData, .LanAddr = 14, .Mem = mlMsg, .Addr = 0,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdValidatorVLoad"},
    {.Name = "kvdShockV", .Class = ccData, .LanAddr = 20, .Mem = mlMsg, .Addr = 0, .Type = stArray,
     .MaxVal = 2, .OnLoad = "kvdShockVLoad"},
    {.Name = "kvdRadarV", .Class = ccData, .LanAddr = 21, .Mem = mlMsg, .Addr = 0, .Type = stArray,
     .MaxVal = 2, .OnLoad = "kvdRadarVLoad"},
    {.Name = "mrdRadar2V", .Class = ccData, .LanAddr = 22, .Mem = mlMsg, .Addr = 0, .Type = stArray,
     .MaxVal = 2, .OnLoad = "mrdRadar2VLoad"},
    {.Name = "kvdTiltV", .Class = ccData, .LanAddr = 23, .Mem = mlMsg, .Addr = 0, .Type = stArray,
     .MaxVal = 2, .OnLoad = "kvdTiltVLoad"},
    {.Name = "kvdTSV", .Class = ccData, .LanAddr = 5, .Mem = mlMsg, .Addr = 0, .Type = stArray,
     .MaxVal = 2, .OnLoad = "kvdTSVLoad"},
};
// clang-format on

} // namespace

// Presence and firmware of every module, and the main unit's model (no settings).
const TPageTable &VersionInfoTable()
{
    // DeviceAddress is 0 here, while each data row carries its own LanAddr. The slave, validator
    // and tilt rows use 4, 14 and 23, the same values as the DeviceAddress of those modules' own
    // pages. Built once on the first call as a function-local static.
    static const TPageTable table = {.ComponentName = "VersionInfo",
                                     .Caption = u"Сведения",
                                     .DeviceAddress = 0,
                                     .Panels = Panels,
                                     .Controls = Controls};
    return table;
}

} // namespace korvan
