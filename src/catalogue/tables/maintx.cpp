/*
 * Lays out the special key fob page. A radio group picks which fob is special (none, fob 2 or fob
 * 3) from the bits of byte 196 starting at bit 5. Three one-byte data rows at 234, 235 and 236
 * hold what each button does. Each data row is bound to its own combo box and names its own load,
 * store and default handlers; its text and factory bytes come from specialfob, indexed 0 to 2 for
 * buttons 1 to 3. Bit 4 of byte 196 belongs to a turbo timer check box on the remote start page,
 * so the fob choice shares that byte.
 */
#include "catalogue/pagetables.h"

#include "catalogue/specialfob.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlSpecTX", .Caption = u"Особый брелок"},
};

// The index i in specialfob::ButtonTextOf<i> and DefaultBytes[i] is the button number minus one.
// It must move with the row if the buttons are reordered or their addresses change.
const TControlRow Controls[] = {
    {.Name = "KVRadioGroup1", .Class = ccRadioGroup, .Panel = "pnlSpecTX",
     .Caption = u"Номер особого брелка", .Mem = mlExt, .Addr = 196, .Type = stBits, .Bit = sb5,
     .MaxVal = 2, .Items = u"нет\nбрелок 2\nбрелок 3", .Columns = 3, .ReadOnlyAddr = 266,
     .ReadOnlyBit = sb5, .Default = 0},
    {.Name = "SpecTXButtons", .Class = ccWidget, .Panel = "pnlSpecTX"},
    {.Name = "kvdSpecTX1", .Class = ccData, .Panel = "pnlSpecTX",
     .Caption = u"Кнопка 1", .Mem = mlExt, .Addr = 234, .Type = stArray, .MaxVal = 1,
     .ReadOnlyAddr = 266, .ReadOnlyBit = sb6, .OnLoad = "kvdSpecTX1Load",
     .OnStore = "kvdSpecTX1Store", .OnSetDefault = "kvdSpecTX1SetDefaultState",
     .Control = "ComboBox1",
     .BytesText = specialfob::ButtonTextOf<0>,
     .DefaultBytes = specialfob::DefaultBytes[0].data()},
    {.Name = "kvdSpecTX2", .Class = ccData, .Panel = "pnlSpecTX",
     .Caption = u"Кнопка 2", .Mem = mlExt, .Addr = 235, .Type = stArray, .MaxVal = 1,
     .ReadOnlyAddr = 266, .ReadOnlyBit = sb7, .OnLoad = "kvdSpecTX2Load",
     .OnStore = "kvdSpecTX2Store", .OnSetDefault = "kvdSpecTX2SetDefaultState",
     .Control = "ComboBox2",
     .BytesText = specialfob::ButtonTextOf<1>,
     .DefaultBytes = specialfob::DefaultBytes[1].data()},
    {.Name = "kvdSpecTX3", .Class = ccData, .Panel = "pnlSpecTX",
     .Caption = u"Кнопка 3", .Mem = mlExt, .Addr = 236, .Type = stArray, .MaxVal = 1,
     .ReadOnlyAddr = 267, .ReadOnlyBit = sb0, .OnLoad = "kvdSpecTX3Load",
     .OnStore = "kvdSpecTX3Store", .OnSetDefault = "kvdSpecTX3SetDefaultState",
     .Control = "ComboBox3",
     .BytesText = specialfob::ButtonTextOf<2>,
     .DefaultBytes = specialfob::DefaultBytes[2].data()},
};
// clang-format on

} // namespace

// The special key fob: which fob it is and the command of each of its buttons.
const TPageTable &MainTXTable()
{
    // Built once on the first call and kept for the program's life, with the main unit's
    // DeviceAddress 2.
    static const TPageTable table = {.ComponentName = "MainTX",
                                     .Caption = u"Спец. брелок",
                                     .DeviceAddress = 2,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Each call returns the same table.
    return table;
}

} // namespace korvan
