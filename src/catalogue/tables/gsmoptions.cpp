/*
 * Declares the GSM module's options page as fixed rows: eight panels and the controls on them. The
 * option rows name no memory; only the version row reads message memory. Track bars pair a slider
 * range with a value-text function. Where the slider position and the stored byte differ, they
 * also set FromMemory and ToMemory, for example SignedByte and LowByte for the temperatures
 * -30..10. Several check boxes share one byte as separate bits: address 0 holds bits 3, 5 and 7,
 * address 38 holds bits 1, 2 and 4, and address 39 holds bits 0 and 1. Rows of class ccWidget,
 * such as bCLIPOn, only place a named widget on a panel.
 */
#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

using namespace gsm;

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlCLIP", .Caption = u"Определение номера звонящего"},
    {.Name = "pnlLowVoltage", .Caption = u"Реакция на низкое напряжение"},
    {.Name = "pnlCharge", .Caption = u"Заряд батареи"},
    {.Name = "pnlTemperature", .Caption = u"Реакция на снижение температуры"},
    {.Name = "pnlShortCall", .Caption = u"Короткий звонок"},
    {.Name = "pnlNetwork", .Caption = u"Работа в сети GSM"},
    {.Name = "pnlHijack", .Caption = u"Действия при команде \"включить защиту от захвата\""},
    {.Name = "pnlInputs", .Caption = u"Входы и выходы"},
};

// The module's settings memory; each track bar's label shows its value in the module's units.
const TControlRow Controls[] = {
    {.Name = "KVRadioGroup2", .Class = ccRadioGroup, .Panel = "pnlCLIP",
     .Caption = u"Игнорировать первые цифры номера при его определении:", .Addr = 7,
     .Type = stByte, .Items = u"0 цифр\nодну\nдве\nтри\nчетыре\nпять", .Columns = 3,
     .CaptionPosition = lpAbove, .Default = 1},
    {.Name = "bCLIPOn", .Class = ccWidget, .Panel = "pnlCLIP"},
    {.Name = "bCLIPOff", .Class = ccWidget, .Panel = "pnlCLIP"},
    {.Name = "KVCheckBox1", .Class = ccCheckBox, .Panel = "pnlLowVoltage",
     .Caption = u"Запускать двигатель при снижении напряжения", .Addr = 0, .Type = stBit,
     .Bit = sb5},
    {.Name = "tbAccuRStart", .Class = ccTrackBar, .Panel = "pnlLowVoltage",
     .Caption = u"Порог низкого напряжения", .Addr = 1, .Type = stByte, .Min = 104, .Max = 152,
     .Default = 124, .ValueText = VoltsText},
    {.Name = "tbChargeCurrent", .Class = ccTrackBar, .Panel = "pnlCharge",
     .Caption = u"Емкость батареи", .Addr = 9, .Type = stByte, .Min = 1, .Max = 255,
     .Default = 156, .ValueText = CapacityText},
    {.Name = "tbChargeVoltage", .Class = ccTrackBar, .Panel = "pnlCharge",
     .Caption = u"Напряжение разрешения заряда", .Addr = 2, .Type = stByte, .Min = 0, .Max = 19,
     .Default = 4, .ValueText = ChargeThresholdText, .FromMemory = ChargeThresholdFromByte,
     .ToMemory = ChargeThresholdToByte},
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlTemperature",
     .Caption = u"Температура включения (обогрева)", .Addr = 3, .Type = stByte, .Min = -30,
     .Max = 10, .Default = -18, .ValueText = DegreesText, .FromMemory = SignedByte,
     .ToMemory = LowByte},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlTemperature",
     .Caption = u"Температура выключения обогрева", .Addr = 4, .Type = stByte, .Min = -30,
     .Max = 10, .Default = -16, .ValueText = DegreesText, .FromMemory = SignedByte,
     .ToMemory = LowByte},
    {.Name = "KVCheckBox6", .Class = ccCheckBox, .Panel = "pnlTemperature",
     .Caption = u"Запуск двигателя при снижении температуры", .Addr = 0, .Type = stBit,
     .Bit = sb3},
    {.Name = "tbShortCallTime", .Class = ccTrackBar, .Panel = "pnlShortCall",
     .Caption = u"Длительность", .Addr = 34, .Type = stByte, .Min = 3, .Max = 15, .Default = 5,
     .ValueText = CallSecondsText},
    {.Name = "cbGSMMonitor", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Сигнал на пейджер при отсутствии сети", .Addr = 0, .Type = stBit, .Bit = sb7,
     .Default = 1},
    {.Name = "kvdLifeSignal", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Регулярный SMS-отчёт в 12.00", .Addr = 217, .Type = stBit, .Bit = sb0},
    {.Name = "KVCheckBox8", .Class = ccCheckBox, .Panel = "pnlNetwork",
     .Caption = u"Не спать в режиме Автосервис", .Addr = 38, .Type = stBit, .Bit = sb4},
    {.Name = "rgID", .Class = ccRadioGroup, .Panel = "pnlHijack", .Caption = u"Выбор устройства:",
     .Addr = 35, .Type = stByte, .Items = u"нет\nMR\nSRA\nSRW\nSRT\nSRI\nSRS", .Columns = 4,
     .CaptionPosition = lpAbove, .Default = 1},
    {.Name = "rgAction", .Class = ccRadioGroup, .Panel = "pnlHijack", .Caption = u"Действие",
     .Addr = 36, .Type = stByte, .Items = u"выключить\nимпульс", .Columns = 2,
     .CaptionPosition = lpAbove, .Default = 0},
    // The slider starts at 1: a byte of 0 shows as 1, which is its default.
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlHijack",
     .Caption = u"Длительность импульса", .Addr = 37, .Type = stByte, .Min = 1, .Max = 210,
     .Default = 1, .ValueText = [](int p) { return PulseText(p); }, .FromMemory = PulseFromByteOr,
     .ToMemory = PulseToByte,
     .MemoryText = [](const TControlRow &row, const TMemoryImage &memory, const TOtherMemory &) {
         // Reads the byte at row.Addr directly and passes it to PulseByteText, without going
         // through FromMemory. So the text describes the stored byte, including a stored 0 that
         // the slider shows as 1. The third parameter, the other memory, is unused.
         return PulseByteText(memory.At(row.Addr));
     }},
    {.Name = "KVCheckBox2", .Class = ccCheckBox, .Panel = "pnlInputs",
     .Caption = u"Работа с сервисным устройством", .Addr = 38, .Type = stBit, .Bit = sb1},
    {.Name = "KVCheckBox3", .Class = ccCheckBox, .Panel = "pnlInputs",
     .Caption = u"Вход \"вызов водителя\" по плюсу", .Addr = 39, .Type = stBit, .Bit = sb0},
    {.Name = "KVCheckBox4", .Class = ccCheckBox, .Panel = "pnlInputs",
     .Caption = u"Вход \"проверка сервисного устройства\" по плюсу", .Addr = 39, .Type = stBit,
     .Bit = sb1},
    {.Name = "KVCheckBox5", .Class = ccCheckBox, .Panel = "pnlInputs",
     .Caption = u"Проверять запуск сервисного устройства", .Addr = 38, .Type = stBit, .Bit = sb2},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlInputs",
     .Caption = u"Проверять через:", .Addr = 40, .Type = stByte, .Min = 1, .Max = 15,
     .Default = 8, .ValueText = MinutesText},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlInputs",
     .Caption = u"Время работы сервисного устройства", .Addr = 41, .Type = stByte, .Min = 1,
     .Max = 8, .Default = 2, .ValueText = ServiceText, .FromMemory = ServiceFromByte,
     .ToMemory = ServiceToByte},
    {.Name = "kvdGSMV", .Class = ccData, .Mem = mlMsg, .Addr = 2, .Type = stArray, .MaxVal = 2,
     .OnLoad = "kvdGSMVLoad", .AutoUpdate = true},
};
// clang-format on

} // namespace

// The GSM module's options: caller identification, reactions to low voltage and cold, battery
// charging, the short call, network work, the anti-hijack action and the service device.
const TPageTable &GSMOptionsTable()
{
    // Built once, on the first call, from the file-scope arrays. It uses the same device address 3
    // as the diagnostics and messages pages, so all three pages address the same module.
    static const TPageTable table = {.ComponentName = "GSMOptions",
                                     .Caption = u"Опции",
                                     .DeviceAddress = 3,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Returns a reference to the static, so every caller shares one table.
    return table;
}

} // namespace korvan
