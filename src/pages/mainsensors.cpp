#include "mainsensors.h"

#include "shell/frame/pagebuilder.h"
#include "slidertexts.h"
#include "valuelabels.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlShock", .Caption = u"Чувствительность датчика удара"},
    {.Name = "pnlRadar1", .Caption = u"Чувствительность первого микроволнового датчика"},
    {.Name = "pnlRadar2", .Caption = u"Чувствительность второго микроволнового датчика"},
};

const TControlRow Controls[] = {
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlShock",
     .Caption = u"Зона предупреждения", .Mem = mlExt, .Addr = 198, .Type = stByteLo, .MaxVal = 15,
     .Min = 0, .Max = 15, .ReadOnlyAddr = 259, .ReadOnlyBit = sb7, .Default = 0,
     .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlShock", .Caption = u"Зона тревоги",
     .Mem = mlExt, .Addr = 198, .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15,
     .ReadOnlyAddr = 260, .ReadOnlyBit = sb0, .Default = 0, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlRadar1",
     .Caption = u"Зона предупреждения", .Mem = mlExt, .Addr = 199, .Type = stByteLo, .MaxVal = 15,
     .Min = 0, .Max = 15, .ReadOnlyAddr = 260, .ReadOnlyBit = sb1, .Default = 0,
     .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlRadar1", .Caption = u"Зона тревоги",
     .Mem = mlExt, .Addr = 199, .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15,
     .ReadOnlyAddr = 260, .ReadOnlyBit = sb2, .Default = 0, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlRadar2",
     .Caption = u"Зона предупреждения", .Mem = mlExt, .Addr = 208, .Type = stByteLo, .MaxVal = 15,
     .Min = 0, .Max = 15, .ReadOnlyAddr = 268, .ReadOnlyBit = sb7, .Default = 0,
     .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar6", .Class = ccTrackBar, .Panel = "pnlRadar2", .Caption = u"Зона тревоги",
     .Mem = mlExt, .Addr = 208, .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15,
     .ReadOnlyAddr = 269, .ReadOnlyBit = sb0, .Default = 0, .OnChange = "KVTrackBar1Change"},
};
// clang-format on

} // namespace

TMainSensors::TMainSensors(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    handlers_.Add<TNotifyEvent>("KVTrackBar1Change", ValueLabelText(SensitivityText));
    TPageBuilder(*this, handlers_).Build(Panels, Controls);
}

} // namespace korvan
