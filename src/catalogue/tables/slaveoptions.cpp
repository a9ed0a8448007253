/*
 * Lays out the slave module's options page with two panels. One holds the module's own settings in
 * mlInt memory. The other holds five check boxes that show bits of the main unit's mlExt memory at
 * bytes 197 and 192 through LanAddr 2. Each check box names MainOptions and a row there through
 * SettingPage and SettingName, tying it to the matching setting on the main unit's page. The
 * recording duration slider converts between memory and position through DurationPosition and
 * DurationByte, and KVData1, bound to that slider, loads and stores byte 43 through its own
 * handlers. The accuracy slider, 192..255 with default 192, has no conversion functions.
 * SlaveOptionsTable returns one static table.
 */
#include "catalogue/pagetables.h"

#include "catalogue/slavelines.h"

namespace korvan {

namespace {

using namespace slave;

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlModule", .Caption = u"Параметры модуля"},
    {.Name = "pnlCompat", .Caption = u"Функции совместимости (главный модуль)"},
};

// The five compatibility settings are the main unit's, listed with its options page; these
// boxes show the same bits.
const TControlRow Controls[] = {
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlModule",
     .Caption = u"Длительность записи события", .Mem = mlInt, .Addr = 5, .Type = stByte,
     .MaxVal = 6, .Min = 10, .Max = 25, .CaptionPosition = lpAbove, .Default = 10,
     .OnChange = "KVTrackBar1Change", .ValueText = DurationText, .FromMemory = DurationPosition,
     .ToMemory = DurationByte},
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlModule",
     .Caption = u"Точность определения", .Mem = mlInt, .Addr = 4, .Type = stByte, .Min = 192,
     .Max = 255, .CaptionPosition = lpAbove, .Default = 192, .ValueText = AccuracyText},
    {.Name = "KVCheckBox8", .Class = ccCheckBox, .Panel = "pnlCompat",
     .Caption = u"Задержка тревоги по дверям, багажнику и датчикам", .LanAddr = 2,
     .Mem = mlExt, .Addr = 197, .Type = stBit, .Bit = sb1, .ReadOnlyAddr = 269,
     .ReadOnlyBit = sb3, .Default = 0, .SettingPage = "MainOptions",
     .SettingName = "KVCheckBox8"},
    {.Name = "KVCheckBox9", .Class = ccCheckBox, .Panel = "pnlCompat",
     .Caption = u"Управление поворотниками при постановке/снятии", .LanAddr = 2, .Mem = mlExt,
     .Addr = 197, .Type = stBit, .Bit = sb4, .ReadOnlyAddr = 269, .ReadOnlyBit = sb7,
     .Default = 0, .SettingPage = "MainOptions", .SettingName = "KVCheckBox9"},
    {.Name = "KVCheckBox10", .Class = ccCheckBox, .Panel = "pnlCompat",
     .Caption = u"Управление замками дверей при постановке/снятии", .LanAddr = 2, .Mem = mlExt,
     .Addr = 197, .Type = stBit, .Bit = sb5, .ReadOnlyAddr = 269, .ReadOnlyBit = sb6,
     .Default = 0, .SettingPage = "MainOptions", .SettingName = "KVCheckBox10"},
    {.Name = "KVCheckBox11", .Class = ccCheckBox, .Panel = "pnlCompat",
     .Caption = u"Проверять наличие метки при снятии", .LanAddr = 2, .Mem = mlExt, .Addr = 197,
     .Type = stBit, .Bit = sb0, .ReadOnlyAddr = 269, .ReadOnlyBit = sb3, .Default = 0,
     .SettingPage = "MainOptions", .SettingName = "KVCheckBox11"},
    {.Name = "KVCheckBox1", .Class = ccCheckBox, .Panel = "pnlCompat",
     .Caption = u"Не ставить в охрану с работающим двигателем", .LanAddr = 2, .Mem = mlExt,
     .Addr = 192, .Type = stBit, .Bit = sb7, .Default = 0, .SettingPage = "MainOptions",
     .SettingName = "KVCheckBox19"},
    // The module's byte derived from the recording duration.
    {.Name = "KVData1", .Class = ccData, .Panel = "pnlModule", .Mem = mlInt, .Addr = 43,
     .Type = stArray, .MaxVal = 1, .OnLoad = "KVData1Load", .OnStore = "KVData1Store",
     .Control = "KVTrackBar1"},
};
// clang-format on

} // namespace

// The slave module's recording duration and detection accuracy, and the main unit's
// compatibility settings for it.
const TPageTable &SlaveOptionsTable()
{
    // Built once on the first call and kept for the program's life. DeviceAddress 4 is the module
    // the mlInt rows address, while the compatibility rows carry LanAddr 2 instead.
    static const TPageTable table = {.ComponentName = "SlaveOptions",
                                     .Caption = u"Опции",
                                     .DeviceAddress = 4,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Each call returns the same table.
    return table;
}

} // namespace korvan
