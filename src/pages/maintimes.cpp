#include "maintimes.h"

#include "shell/frame/pagebuilder.h"
#include "slidertexts.h"
#include "timecode.h"
#include "valuelabels.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlDoorPulses", .Caption = u"Длительность импульсов управления приводами дверей"},
    {.Name = "pnlPulses",
     .Caption = u"Длительность импульсов на стеклоподъемники, замки капота и багажника"},
    {.Name = "pnlAutoArm", .Caption = u"Автопостановка и Иммобилайзер"},
    {.Name = "pnlLightRoad", .Caption = u"Световая дорожка и свободные руки"},
    {.Name = "pnlCutOff", .Caption = u"Задержки срабатывания блокировок"},
};

const TControlRow Controls[] = {
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlDoorPulses", .Caption = u"Отпирание",
     .Mem = mlExt, .Addr = 200, .Type = stByteLo, .MaxVal = 2, .Min = 0, .Max = 8,
     .ReadOnlyAddr = 259, .ReadOnlyBit = sb2, .Default = 0, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlDoorPulses", .Caption = u"Запирание",
     .Mem = mlExt, .Addr = 200, .Type = stByteHi, .MaxVal = 7, .Min = 0, .Max = 8,
     .ReadOnlyAddr = 259, .ReadOnlyBit = sb3, .Default = 0, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlPulses",
     .Caption = u"Стеклоподъемники", .Mem = mlExt, .Addr = 201, .Type = stByteHi, .MaxVal = 7,
     .Min = 0, .Max = 7, .ReadOnlyAddr = 259, .ReadOnlyBit = sb4, .Default = 0,
     .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlPulses", .Caption = u"Замок капота",
     .Mem = mlExt, .Addr = 203, .Type = stByteLo, .MaxVal = 7, .Min = 0, .Max = 7,
     .ReadOnlyAddr = 259, .ReadOnlyBit = sb5, .Default = 0, .OnChange = "KVTrackBar1Change"},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlPulses",
     .Caption = u"Замок багажника", .Mem = mlExt, .Addr = 203, .Type = stByteHi, .MaxVal = 7,
     .Min = 0, .Max = 8, .ReadOnlyAddr = 259, .ReadOnlyBit = sb6, .Default = 0,
     .OnChange = "KVTrackBar1Change"},
    {.Name = "tbSelfArmTime", .Class = ccTrackBar, .Panel = "pnlAutoArm",
     .Caption = u"Время автопостановки", .Mem = mlExt, .Addr = 205, .Type = stByteHi, .MaxVal = 3,
     .Min = 0, .Max = 3, .ReadOnlyAddr = 257, .ReadOnlyBit = sb2, .Default = 0,
     .OnChange = "tbSelfArmTimeChange"},
    {.Name = "tbImmRearm", .Class = ccTrackBar, .Panel = "pnlAutoArm",
     .Caption = u"Переподключение иммобилайзера", .Mem = mlExt, .Addr = 205, .Type = stByteLo,
     .MaxVal = 9, .Min = 0, .Max = 9, .ReadOnlyAddr = 256, .ReadOnlyBit = sb7, .Default = 6,
     .OnChange = "tbImmRearmChange"},
    {.Name = "tbLightRoad", .Class = ccTrackBar, .Panel = "pnlLightRoad",
     .Caption = u"Световая дорожка", .Mem = mlExt, .Addr = 210, .Type = stByte, .MaxVal = 210,
     .Min = 100, .Max = 210, .ReadOnlyAddr = 258, .ReadOnlyBit = sb4, .Default = 150,
     .OnLoad = "tbLightRoadLoad", .OnStore = "tbLightRoadStore", .OnChange = "tbLightRoadChange"},
    {.Name = "tbCutOff2_On", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка включения блокировки №2",
     .Hint = u"Задержка срабатывания блокировки №2 после выключения зажигания", .Mem = mlExt,
     .Addr = 206, .Type = stByteLo, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 258,
     .ReadOnlyBit = sb2, .Default = 5, .OnChange = "KVTrackBar6Change"},
    {.Name = "tbCutOff1_Off", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка снятия блокировки №1",
     .Hint = u"Задержка снятия блокировки №1 после включения зажигания", .Mem = mlExt, .Addr = 206,
     .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 258, .ReadOnlyBit = sb3,
     .Default = 5, .OnChange = "KVTrackBar6Change"},
    {.Name = "KVTrackBar6", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка включения блокировки №1",
     .Hint = u"Задержка срабатывания блокировки №1 после выключения зажигания", .Mem = mlExt,
     .Addr = 209, .Type = stByteLo, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 270,
     .ReadOnlyBit = sb0, .Default = 0, .OnChange = "KVTrackBar6Change"},
    {.Name = "KVTrackBar7", .Class = ccTrackBar, .Panel = "pnlCutOff",
     .Caption = u"Задержка снятия блокировки №2",
     .Hint = u"Задержка снятия блокировки №2 после включения зажигания", .Mem = mlExt, .Addr = 209,
     .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15, .ReadOnlyAddr = 270, .ReadOnlyBit = sb1,
     .Default = 0, .OnChange = "KVTrackBar6Change"},
};
// clang-format on

} // namespace

TMainTimes::TMainTimes(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress)
{
    handlers_.Add<TNotifyEvent>("KVTrackBar1Change", ValueLabelList(PulseTimes()));
    handlers_.Add<TNotifyEvent>("tbSelfArmTimeChange", ValueLabelList(SelfArmIntervals()));
    handlers_.Add<TNotifyEvent>("tbImmRearmChange", ValueLabelList(RearmIntervals()));
    handlers_.Add<TNotifyEvent>("KVTrackBar6Change", ValueLabelList(CutOffDelays()));
    // The light road's byte is a two-range time code; the slider shows its position.
    handlers_.Add<TNotifyEvent>("tbLightRoadChange", ValueLabelText(TimeCodeText));
    handlers_.Add<TLoadIntIntEvent>("tbLightRoadLoad", [](QObject *, int src, int &value) {
        value = TimeCodeToPosition(static_cast<std::uint8_t>(src));
    });
    handlers_.Add<TStoreIntIntEvent>("tbLightRoadStore", [](QObject *, int src, int &value) {
        value = PositionToTimeCode(src);
    });
    TPageBuilder(*this, handlers_).Build(Panels, Controls);
}

} // namespace korvan
