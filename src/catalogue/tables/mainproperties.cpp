/*
 * Describes the main unit's properties page at device address 2. Its six panels hold rows that
 * bind check boxes, radio groups and track bars to single bits, bit fields, or the low or high
 * part of a byte in settings memory (mlExt), each row with a hint and a default. Every row but
 * cbHorn also names a read-only flag in byte 256 or 257. Track bars take their value labels from
 * MelodyText, RearmIntervalText and SelfArmIntervalText. MainPropertiesTable builds the table once
 * and returns it by reference.
 */
#include "catalogue/pagetables.h"

#include "catalogue/slidertexts.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlSound", .Caption = u"Звуковые сигналы"},
    {.Name = "pnlAlarm", .Caption = u"Индикация тревоги"},
    {.Name = "pnlProtection", .Caption = u"Функции защиты"},
    {.Name = "pnlAutoArm", .Caption = u"Автоматические постановка и снятие"},
    {.Name = "pnlDoorLock", .Caption = u"Запирание дверей"},
    {.Name = "pnlPager", .Caption = u"Пейджер"},
};

// Several rows share a byte. Byte 193 holds silent arming (sb0), alarm type (field from sb3),
// automatic arming (field from sb5) and voice messages (sb7). Byte 194 holds automatic disarming
// (from sb0), locking on automatic arming (sb2) and the channel check (sb6). Byte 195 holds the
// immobiliser (sb0), hijack protection (sb1), locking in motion (sb6) and locking on ignition
// (sb7). Byte 204 splits into siren volume (low part, 0 to 3) and melody (high part, 0 to 14);
// byte 205 splits into the rearm interval (low, 0 to 9) and arming time (high, 0 to 3).
const TControlRow Controls[] = {
    {.Name = "cbSilentArm", .Class = ccCheckBox, .Panel = "pnlSound",
     .Caption = u"Тихая постановка", .Hint = u"Отключает звуковые сигналы при постановке/снятии",
     .Mem = mlExt, .Addr = 193, .Type = stBit, .Bit = sb0, .ReadOnlyAddr = 256, .ReadOnlyBit = sb0,
     .Default = 0},
    {.Name = "cbVoiceMessages", .Class = ccCheckBox, .Panel = "pnlSound",
     .Caption = u"Голосовые сообщения",
     .Hint = u"При наличии сирены Sonvel разрешает голосовые сообщения", .Mem = mlExt, .Addr = 193,
     .Type = stBit, .Bit = sb7, .ReadOnlyAddr = 256, .ReadOnlyBit = sb1, .Default = 1},
    {.Name = "rgSirenVolume", .Class = ccRadioGroup, .Panel = "pnlSound",
     .Caption = u"Громкость сирены",
     .Hint = u"Громкость сигналов постановки и снятия для сирены Sonvel", .Mem = mlExt, .Addr = 204,
     .Type = stByteLo, .MaxVal = 3, .Items = u"тихо\nсредне\nнорма\nгромко", .Columns = 4,
     .ReadOnlyAddr = 256, .ReadOnlyBit = sb2, .Default = 3},
    {.Name = "rgAlarmType", .Class = ccRadioGroup, .Panel = "pnlAlarm", .Caption = u"Тип тревоги",
     .Hint = u"Способ оповещения о тревоге", .Mem = mlExt, .Addr = 193, .Type = stBits, .Bit = sb3,
     .MaxVal = 3, .Items = u"полная\nтихая\nскрытая", .Columns = 3, .ReadOnlyAddr = 256,
     .ReadOnlyBit = sb3, .Default = 0},
    {.Name = "tbSirenMelody", .Class = ccTrackBar, .Panel = "pnlAlarm",
     .Caption = u"Мелодия тревоги", .Hint = u"Номер мелодии тревоги для сирены Sonvel",
     .Mem = mlExt, .Addr = 204, .Type = stByteHi, .MaxVal = 14, .Min = 0, .Max = 14,
     .ReadOnlyAddr = 256, .ReadOnlyBit = sb4, .Default = 0, .ValueText = MelodyText},
    {.Name = "cbHorn", .Class = ccCheckBox, .Panel = "pnlAlarm", .Caption = u"Клаксон",
     .Hint = u"Прерывистый сигнал сирены или клаксона в тревоге", .Mem = mlExt, .Addr = 196,
     .Type = stBit, .Bit = sb3, .Default = 0},
    {.Name = "cbAHJ", .Class = ccCheckBox, .Panel = "pnlProtection",
     .Caption = u"Защита от захвата",
     .Hint = u"Разрешает режим защиты от захвата при отсутствии метки", .Mem = mlExt, .Addr = 195,
     .Type = stBit, .Bit = sb1, .ReadOnlyAddr = 256, .ReadOnlyBit = sb5, .Default = 0},
    {.Name = "cbImmobilizer", .Class = ccCheckBox, .Panel = "pnlProtection",
     .Caption = u"Иммобилайзер", .Hint = u"Разрешает работу иммобилайзера в режиме снято с охраны",
     .Mem = mlExt, .Addr = 195, .Type = stBit, .Bit = sb0, .ReadOnlyAddr = 256, .ReadOnlyBit = sb6,
     .Default = 0},
    {.Name = "tbImmRearm", .Class = ccTrackBar, .Panel = "pnlProtection",
     .Caption = u"Переподключение иммобилайзера",
     .Hint = u"Если открыть дверь при выключенном зажигании, иммобилайзер включится автоматически через это время.",
     .Mem = mlExt, .Addr = 205, .Type = stByteLo, .MaxVal = 9, .Min = 0, .Max = 9,
     .ReadOnlyAddr = 256, .ReadOnlyBit = sb7, .Default = 6, .ValueText = RearmIntervalText},
    {.Name = "tbSelfArmTime", .Class = ccTrackBar, .Panel = "pnlAutoArm",
     .Caption = u"Время автопостановки", .Hint = u"Задает время автопостановки", .Mem = mlExt,
     .Addr = 205, .Type = stByteHi, .MaxVal = 3, .Min = 0, .Max = 3, .ReadOnlyAddr = 257,
     .ReadOnlyBit = sb2, .Default = 0, .ValueText = SelfArmIntervalText},
    {.Name = "rgSelfDisarm", .Class = ccRadioGroup, .Panel = "pnlAutoArm", .Caption = u"Автоснятие",
     .Hint = u"Устанавливает режим автоснятия", .Mem = mlExt, .Addr = 194, .Type = stBits,
     .Bit = sb0, .MaxVal = 3, .Items = u"нет\nметка\nметка и датчик", .Columns = 3,
     .ReadOnlyAddr = 257, .ReadOnlyBit = sb0, .Default = 0},
    {.Name = "rgSelfArm", .Class = ccRadioGroup, .Panel = "pnlAutoArm",
     .Caption = u"Автопостановка", .Hint = u"Устанавливает режим автопостановки", .Mem = mlExt,
     .Addr = 193, .Type = stBits, .Bit = sb5, .MaxVal = 3,
     .Items = u"нет\nдатчики\nметка и датчики", .Columns = 3, .ReadOnlyAddr = 257,
     .ReadOnlyBit = sb1, .Default = 0},
    {.Name = "cbSelfArmDoorLock", .Class = ccCheckBox, .Panel = "pnlDoorLock",
     .Caption = u"При автопостановке", .Hint = u"Разрешает запирание дверей при автопостановке",
     .Mem = mlExt, .Addr = 194, .Type = stBit, .Bit = sb2, .ReadOnlyAddr = 257, .ReadOnlyBit = sb3,
     .Default = 0},
    {.Name = "cbIgnDoorLock", .Class = ccCheckBox, .Panel = "pnlDoorLock",
     .Caption = u"При включении зажигания",
     .Hint = u"Разрешает запирание дверей при включении зажигания", .Mem = mlExt, .Addr = 195,
     .Type = stBit, .Bit = sb7, .ReadOnlyAddr = 257, .ReadOnlyBit = sb4, .Default = 0},
    {.Name = "cbMovementDoorLock", .Class = ccCheckBox, .Panel = "pnlDoorLock",
     .Caption = u"В поездке", .Hint = u"Разрешает запирание дверей при начале движения",
     .Mem = mlExt, .Addr = 195, .Type = stBit, .Bit = sb6, .ReadOnlyAddr = 257, .ReadOnlyBit = sb5,
     .Default = 0},
    {.Name = "cbCheckChannel", .Class = ccCheckBox, .Panel = "pnlPager",
     .Caption = u"Контроль канала", .Hint = u"Разрешает ежеминутный сигнал проверки связи",
     .Mem = mlExt, .Addr = 194, .Type = stBit, .Bit = sb6, .ReadOnlyAddr = 257, .ReadOnlyBit = sb6,
     .Default = 0},
};
// clang-format on

} // namespace

// The main unit's properties: sounds, alarm signalling, protection, automatic arming and
// disarming, door locking and the pager's channel check.
const TPageTable &MainPropertiesTable()
{
    // A function-local static built on the first call and shared by later calls. Read-only flags
    // fill byte 256 sb0 to sb7 in row order from cbSilentArm to tbImmRearm, skipping cbHorn, which
    // has none. Byte 257 sb0 to sb6 covers automatic disarming, automatic arming, arming time, the
    // three door-locking boxes and the channel check. The non-zero defaults are volume item 3,
    // voice messages on and rearm item 6.
    static const TPageTable table = {.ComponentName = "MainProperties",
                                     .Caption = u"Свойства",
                                     .DeviceAddress = 2,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // The reference stays valid until static destruction at exit.
    return table;
}

} // namespace korvan
