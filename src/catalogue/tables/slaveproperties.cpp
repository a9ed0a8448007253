/*
 * Describes the slave module's property page as data for the module at device address 4, the
 * LanAddr the version page reads the slave's version from. Its single events panel holds rows,
 * most of which name the grid dgSlave. The mlInt rows name settings bytes, each with load, store
 * and set-default handlers, a text function and default bytes; the mask and command rows span
 * eight bytes (MaxVal 8, from addresses 6 and 14). The mlMsg rows name message bytes and only a
 * load handler. SlavePropertiesTable returns the single table built over these arrays.
 */
#include "catalogue/pagetables.h"

#include "catalogue/slavelines.h"

namespace korvan {

namespace {

using namespace slave;

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlEvents", .Caption = u"События"},
};

// The event table and the lines, all shown in grid dgSlave.
const TControlRow Controls[] = {
    {.Name = "dgSlave", .Class = ccWidget, .Panel = "pnlEvents"},
    {.Name = "kvdUpDown", .Class = ccData, .Panel = "pnlEvents", .Caption = u"Полярность входов",
     .Mem = mlInt, .Addr = 1, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdUpDownLoad",
     .OnStore = "kvdUpDownStore", .OnSetDefault = "kvdUpDownSetDefaultState",
     .Control = "dgSlave", .BytesText = PolarityText, .DefaultBytes = DefaultUpDown},
    {.Name = "kvdLearned", .Class = ccData, .Panel = "pnlEvents",
     .Caption = u"Разрешение обработки событий", .Mem = mlInt, .Addr = 2, .Type = stArray,
     .MaxVal = 1, .OnLoad = "kvdLearnedLoad", .OnStore = "kvdLearnedStore",
     .OnSetDefault = "kvdLearnedSetDefaultState", .Control = "dgSlave",
     .BytesText = LearnedText, .DefaultBytes = DefaultLearned},
    {.Name = "kvdMask", .Class = ccData, .Panel = "pnlEvents",
     .Caption = u"Маска учета входов при определении события", .Mem = mlInt, .Addr = 6,
     .Type = stArray, .MaxVal = 8, .OnLoad = "kvdMaskLoad", .OnStore = "kvdMaskStore",
     .OnSetDefault = "kvdMaskSetDefaultState", .Control = "dgSlave", .BytesText = MaskText,
     .DefaultBytes = DefaultMask},
    {.Name = "kvdCmd", .Class = ccData, .Panel = "pnlEvents", .Caption = u"Команды событий",
     .Mem = mlInt, .Addr = 14, .Type = stArray, .MaxVal = 8, .OnLoad = "kvdCmdLoad",
     .OnStore = "kvdCmdStore", .OnSetDefault = "kvdCmdSetDefaultState", .Control = "dgSlave",
     .BytesText = CommandText, .DefaultBytes = DefaultCmd},
    {.Name = "kvdLearnEvent", .Class = ccData, .Panel = "pnlEvents", .Mem = mlMsg, .Addr = 3,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdLearnEventLoad"},
    {.Name = "kvdInputs", .Class = ccData, .Panel = "pnlEvents", .Mem = mlMsg, .Addr = 2,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdInputsLoad", .Control = "dgSlave",
     .AutoUpdate = true},
    {.Name = "kvdSeqEvent", .Class = ccData, .Panel = "pnlEvents", .Caption = u"Источник данных",
     .Mem = mlInt, .Addr = 42, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdSeqEventLoad",
     .OnStore = "kvdSeqEventStore", .OnSetDefault = "kvdSeqEventSetDefaultState",
     .Control = "dgSlave", .BytesText = SourcesText, .DefaultBytes = DefaultSeqEvent},
    {.Name = "kvdSlaveV", .Class = ccData, .Panel = "pnlEvents", .Mem = mlMsg, .Addr = 0,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdSlaveVLoad", .AutoUpdate = true},
};
// clang-format on

} // namespace

// The slave module: its event table, the lines' polarities and their live states.
const TPageTable &SlavePropertiesTable()
{
    // A function-local static is built on the first call, once even if threads call together, and
    // every later call returns the same object. Its Panels and Controls refer to the arrays above,
    // which have static storage, so the returned reference stays valid until the program exits.
    static const TPageTable table = {.ComponentName = "SlaveProperties",
                                     .Caption = u"Свойства",
                                     .DeviceAddress = 4,
                                     .Panels = Panels,
                                     .Controls = Controls};
    return table;
}

} // namespace korvan
