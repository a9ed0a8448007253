/*
 * Describes the validator's property page as data for device address 14, spread over three panels.
 * The slave panel's rows bind the settings bytes of line polarity, inversion, analog use, roles
 * and the code mask to the grid dgSlave. The analog panel's rows bind two-byte channel masks to
 * dgAnalogDigital. The parameter panel holds sliders and check boxes over single bytes or bits,
 * and the three-byte service PIN. Text and default functions come from validatorinputs, and the
 * two converters below scale the key-interval byte to its slider and back.
 */
#include "catalogue/pagetables.h"

#include "catalogue/validatorinputs.h"

namespace korvan {

namespace {

// Slider position from the key-interval byte: byte 150 is position 15, which KeyIntervalText shows
// as 1.5 " [c]".
int Tenths(int value)
{
    // Integer division drops the units digit, so bytes 150..159 all give 15, and TimesTen writes
    // 150 back.
    return value / 10;
}

int TimesTen(int position)
{
    return position * 10;
}

using namespace validator;

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlSlave", .Caption = u"Назначение входов\\выходов"},
    {.Name = "pnlParams", .Caption = u"Параметры модуля"},
    {.Name = "pnlAnalog", .Caption = u"Конфигурация аналоговых входов"},
};

// Text for the mask row that reads the whole settings image rather than the row's own bytes.
// MaskMemoryText combines byte 6 with the role bytes at 57, 60 and 69, so the shown mask leaves
// out lines holding a role. The row and the other memory are not used.
QString MaskRowText(const TControlRow &, const TMemoryImage &memory, const TOtherMemory &)
{
    return MaskMemoryText(memory);
}

// Several rows share a byte: the three check boxes at 77 use bits 0..2 and the two at 84 use bits
// 0 and 1, so each toggles only its own bit. The role rows at 57, 60 and 69 and the mask row at 6
// are exactly the addresses MaskMemoryText reads, and the mask row's MaxVal 8 matches the eight
// DefaultMask bytes. The code-time bar runs 0..240, which CodeTimeText shows as, for example, 125
// = "2[мин] 5[c]". Rows in message memory name no store handler, and KVData1 names only a
// set-default handler.
const TControlRow Controls[] = {
    {.Name = "dgSlave", .Class = ccWidget, .Panel = "pnlSlave"},
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlParams",
     .Caption = u"Интервал между нажатиями кнопок", .Mem = mlInt, .Addr = 43, .Type = stByte,
     .MaxVal = 6, .Min = 10, .Max = 25, .CaptionPosition = lpAbove, .Default = 10,
     .ValueText = KeyIntervalText, .FromMemory = Tenths, .ToMemory = TimesTen},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlParams",
     .Caption = u"Игнорировать  пропадания сигнала активизации", .Mem = mlInt, .Addr = 65,
     .Type = stByte, .MaxVal = 1, .Min = 1, .Max = 30, .CaptionPosition = lpAbove, .Default = 1,
     .ValueText = SecondsText},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlParams",
     .Caption = u"Время звучания сирены/клаксона", .Mem = mlInt, .Addr = 64, .Type = stByte,
     .MaxVal = 1, .Min = 1, .Max = 30, .CaptionPosition = lpAbove, .Default = 1,
     .ValueText = SecondsText},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlParams",
     .Caption = u"Время на ввод кода", .Mem = mlInt, .Addr = 66, .Type = stByte, .MaxVal = 1,
     .Min = 0, .Max = 240, .CaptionPosition = lpAbove, .Default = 0,
     .OnChange = "KVTrackBar5Change", .ValueText = CodeTimeText},
    {.Name = "CheckBox1", .Class = ccWidget, .Panel = "pnlParams"},
    {.Name = "KVCheckBox1", .Class = ccCheckBox, .Panel = "pnlParams",
     .Caption = u"Разрешить ввод кода до активации", .Mem = mlInt, .Addr = 77, .Type = stBit,
     .Bit = sb0, .MaxVal = 1, .Default = 0},
    {.Name = "KVCheckBox2", .Class = ccCheckBox, .Panel = "pnlParams",
     .Caption = u"Разблокировать модуль до активации", .Mem = mlInt, .Addr = 77, .Type = stBit,
     .Bit = sb1, .MaxVal = 1, .Default = 0},
    {.Name = "KVCheckBox3", .Class = ccCheckBox, .Panel = "pnlParams",
     .Caption = u"заблокировать после активации", .Mem = mlInt, .Addr = 77, .Type = stBit,
     .Bit = sb2, .MaxVal = 1, .Default = 0},
    {.Name = "KVCheckBox4", .Class = ccCheckBox, .Panel = "pnlParams",
     .Caption = u"Сигнализировать сиреной за 15 сек до окончания времени на ввод кода",
     .Mem = mlInt, .Addr = 84, .Type = stBit, .Bit = sb0, .MaxVal = 1, .Default = 0},
    {.Name = "KVCheckBox5", .Class = ccCheckBox, .Panel = "pnlParams",
     .Caption = u"Импульсный сигнал активизации", .Mem = mlInt, .Addr = 84, .Type = stBit,
     .Bit = sb1, .MaxVal = 1, .Default = 0},
    {.Name = "PinHost", .Class = ccWidget, .Panel = "pnlParams"},
    {.Name = "FuseHost", .Class = ccWidget, .Panel = "pnlParams"},
    {.Name = "Panel3", .Class = ccWidget, .Panel = "pnlAnalog"},

    // The lines and the code, shown in the grids (the grids' bytes are no plain settings:
    // one grid shows several of them, and the code mask loses the bits of lines with a role).
    {.Name = "kvdUpDown", .Class = ccData, .Panel = "pnlSlave", .Caption = u"Полярность входов",
     .Mem = mlInt, .Addr = 1, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdUpDownLoad",
     .OnStore = "kvdUpDownStore", .OnSetDefault = "kvdUpDownSetDefaultState",
     .Control = "dgSlave", .BytesText = PolarityText, .DefaultBytes = DefaultUpDown},
    {.Name = "kvdLearned", .Class = ccData, .Panel = "pnlSlave", .Caption = u"Код",
     .Mem = mlInt, .Addr = 2, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdLearnedLoad",
     .OnStore = "kvdLearnedStore", .OnSetDefault = "kvdLearnedSetDefaultState",
     .Control = "dgSlave", .BytesText = LearnedText, .DefaultBytes = DefaultLearned},
    {.Name = "kvdMask", .Class = ccData, .Panel = "pnlSlave",
     .Caption = u"Маска учета входов при опознании кода", .Mem = mlInt, .Addr = 6,
     .Type = stArray, .MaxVal = 8, .OnLoad = "kvdMaskLoad", .OnStore = "kvdMaskStore",
     .OnSetDefault = "kvdMaskSetDefaultState", .OnAsString = "kvdMaskAsString", .Control = "dgSlave", .BytesText = MaskText, .DefaultBytes = DefaultMask, .MemoryText = MaskRowText},
    {.Name = "kvdLearnEvent", .Class = ccData, .Panel = "pnlSlave", .Mem = mlMsg, .Addr = 5,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdLearnEventLoad", .Control = "dgSlave"},
    {.Name = "kvdSeqEvent", .Class = ccData, .Panel = "pnlSlave", .Mem = mlInt, .Addr = 42,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdSeqEventLoad", .OnStore = "kvdSeqEventStore",
     .OnSetDefault = "kvdSeqEventSetDefaultState", .Control = "dgSlave"},
    {.Name = "kvdSlaveV", .Class = ccData, .Panel = "pnlSlave", .Mem = mlMsg, .Addr = 0,
     .Type = stArray, .MaxVal = 2, .OnLoad = "kvdSlaveVLoad", .Control = "dgSlave",
     .AutoUpdate = true},
    {.Name = "KVData7", .Class = ccData, .Panel = "pnlParams",
     .Caption = u"ПИН для входа в режим автосервис (выход - 4 коротких нажатия)", .Mem = mlInt,
     .Addr = 54, .Type = stArray, .MaxVal = 3, .OnLoad = "KVData7Load", .OnStore = "KVData7Store",
     .OnSetDefault = "KVData7SetDefaultState", .Control = "MaskEdit1", .BytesText = PinText,
     .DefaultBytes = DefaultPinBytes},
    {.Name = "kvdInputs", .Class = ccData, .Panel = "pnlSlave", .Mem = mlMsg, .Addr = 2,
     .Type = stArray, .MaxVal = 3, .OnLoad = "kvdInputsLoad", .Control = "dgSlave",
     .AutoUpdate = true},
    {.Name = "kvdPIN_copy", .Class = ccData, .Panel = "pnlSlave", .Caption = u"Дублёр кнопки ПИН",
     .Mem = mlInt, .Addr = 57, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdPIN_copyLoad",
     .OnStore = "kvdPIN_copyStore", .OnSetDefault = "kvdPIN_copySetDefaultState",
     .Control = "dgSlave", .BytesText = PinCopyText, .DefaultBytes = DefaultNoLine},
    {.Name = "kvdStatus", .Class = ccData, .Panel = "pnlSlave",
     .Caption = u"Вход сигнала активизации", .Mem = mlInt, .Addr = 60, .Type = stArray,
     .MaxVal = 1, .OnLoad = "kvdStatusLoad", .OnStore = "kvdStatusStore",
     .OnSetDefault = "kvdStatusSetDefaultState", .Control = "dgSlave", .BytesText = StatusText, .DefaultBytes = DefaultNoLine},
    {.Name = "kvdTypeBlock", .Class = ccData, .Panel = "pnlSlave", .Caption = u"Выход 1",
     .Mem = mlInt, .Addr = 58, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdTypeBlockLoad",
     .OnStore = "kvdTypeBlockStore", .OnSetDefault = "kvdTypeBlockSetDefaultState",
     .Control = "dgSlave", .BytesText = Output1Text, .DefaultBytes = DefaultTypeBlock},
    {.Name = "kvdVix6", .Class = ccData, .Panel = "pnlSlave", .Caption = u"Выход 6",
     .Mem = mlInt, .Addr = 61, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdVix6Load",
     .OnStore = "kvdVix6Store", .OnSetDefault = "kvdVix6SetDefaultState", .Control = "dgSlave", .BytesText = Output6Text, .DefaultBytes = DefaultVix6},
    {.Name = "kvdStatusEn", .Class = ccData, .Panel = "pnlSlave",
     .Caption = u"Вход сигнала отложенной активизации", .Mem = mlInt, .Addr = 69,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdStatusEnLoad", .OnStore = "kvdStatusEnStore",
     .OnSetDefault = "kvdStatusEnSetDefaultState", .Control = "dgSlave", .BytesText = StatusEnText, .DefaultBytes = DefaultNoLine},
    {.Name = "kvdInv", .Class = ccData, .Panel = "pnlSlave", .Caption = u"Инверсия входов",
     .Mem = mlInt, .Addr = 59, .Type = stArray, .MaxVal = 1, .OnLoad = "kvdInvLoad",
     .OnStore = "kvdInvStore", .OnSetDefault = "kvdInvSetDefaultState", .Control = "dgSlave", .BytesText = InversionText, .DefaultBytes = DefaultInv},
    {.Name = "kvFuse_err", .Class = ccData, .Panel = "pnlParams", .Mem = mlInt, .Addr = 76,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvFuse_errLoad", .OnStore = "kvFuse_errStore",
     .OnSetDefault = "kvFuse_errSetDefaultState", .Control = "Memo1"},
    {.Name = "kvdAnalogDigit", .Class = ccData, .Panel = "pnlSlave",
     .Caption = u"Аналоговые входы", .Mem = mlInt, .Addr = 78, .Type = stArray, .MaxVal = 1,
     .OnLoad = "kvdAnalogDigitLoad", .OnStore = "kvdAnalogDigitStore",
     .OnSetDefault = "kvdAnalogDigitSetDefaultState", .Control = "dgSlave", .BytesText = AnalogDigitText, .DefaultBytes = DefaultAnalogDigit},
    {.Name = "kvdAnalogMask", .Class = ccData, .Panel = "pnlAnalog", .Caption = u"Маска входа",
     .Mem = mlInt, .Addr = 79, .Type = stArray, .MaxVal = 2, .OnLoad = "kvdAnalogMaskLoad",
     .OnStore = "kvdAnalogMaskStore", .OnSetDefault = "kvdAnalogMaskSetDefaultState",
     .Control = "dgAnalogDigital", .BytesText = AnalogMaskText, .DefaultBytes = DefaultAnalogMask},
    {.Name = "kvdAnalogInpLearn", .Class = ccData, .Panel = "pnlAnalog",
     .Caption = u"Обучен входу", .Mem = mlInt, .Addr = 82, .Type = stArray, .MaxVal = 2,
     .OnLoad = "kvdAnalogInpLearnLoad", .OnStore = "kvdAnalogInpLearnStore",
     .OnSetDefault = "kvdAnalogInpLearnSetDefaultState", .Control = "dgAnalogDigital", .BytesText = AnalogLearnedText, .DefaultBytes = DefaultAnalogLearned},
    {.Name = "kvdAnalogInputLnd", .Class = ccData, .Panel = "pnlAnalog", .Mem = mlMsg, .Addr = 6,
     .Type = stArray, .MaxVal = 1, .OnLoad = "kvdAnalogInputLndLoad",
     .Control = "dgAnalogDigital"},
    {.Name = "KVData1", .Class = ccData, .Panel = "pnlAnalog", .Mem = mlInt, .Addr = 62,
     .Type = stArray, .MaxVal = 1, .OnSetDefault = "KVData1SetDefaultState",
     .Control = "Panel3"},
};
// clang-format on

} // namespace

// The validator: its lines and their roles, the code, the module's times, the service PIN
// and the analog inputs.
const TPageTable &ValidatorPropertiesTable()
{
    // Built once on the first call as a function-local static over the static arrays above, so
    // every caller gets the same object and the reference stays valid. Address 14 is also the
    // LanAddr of the version page's validator row.
    static const TPageTable table = {.ComponentName = "ValidatorProperties",
                                     .Caption = u"Свойства",
                                     .DeviceAddress = 14,
                                     .Panels = Panels,
                                     .Controls = Controls};
    return table;
}

} // namespace korvan
