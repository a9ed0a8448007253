/*
 * Lays out the main unit's sensor sensitivity page: three panels, one for the shock sensor and one
 * for each microwave sensor, each with a warning-zone slider and an alarm-zone slider. Each pair
 * shares one byte of mlExt memory at 198, 199 or 208, the low half for the warning zone and the
 * high half for the alarm zone. Every slider runs 0..15, starts from factory value 0 and is
 * labelled by SensitivityText. MainSensorsTable returns one static table built from the two
 * arrays.
 */
#include "catalogue/pagetables.h"

#include "catalogue/slidertexts.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlShock", .Caption = u"Чувствительность датчика удара"},
    {.Name = "pnlRadar1", .Caption = u"Чувствительность первого микроволнового датчика"},
    {.Name = "pnlRadar2", .Caption = u"Чувствительность второго микроволнового датчика"},
};

// The two rows of a pair must keep the same Addr and opposite halves. Their read-only bits run
// from 259 bit 7 through 260 bits 0-2 for the first two panels, while those of the second
// microwave sensor sit at 268 bit 7 and 269 bit 0.
const TControlRow Controls[] = {
    {.Name = "KVTrackBar1", .Class = ccTrackBar, .Panel = "pnlShock",
     .Caption = u"Зона предупреждения", .Mem = mlExt, .Addr = 198, .Type = stByteLo, .MaxVal = 15,
     .Min = 0, .Max = 15, .ReadOnlyAddr = 259, .ReadOnlyBit = sb7, .Default = 0,
     .ValueText = SensitivityText},
    {.Name = "KVTrackBar2", .Class = ccTrackBar, .Panel = "pnlShock", .Caption = u"Зона тревоги",
     .Mem = mlExt, .Addr = 198, .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15,
     .ReadOnlyAddr = 260, .ReadOnlyBit = sb0, .Default = 0, .ValueText = SensitivityText},
    {.Name = "KVTrackBar3", .Class = ccTrackBar, .Panel = "pnlRadar1",
     .Caption = u"Зона предупреждения", .Mem = mlExt, .Addr = 199, .Type = stByteLo, .MaxVal = 15,
     .Min = 0, .Max = 15, .ReadOnlyAddr = 260, .ReadOnlyBit = sb1, .Default = 0,
     .ValueText = SensitivityText},
    {.Name = "KVTrackBar4", .Class = ccTrackBar, .Panel = "pnlRadar1", .Caption = u"Зона тревоги",
     .Mem = mlExt, .Addr = 199, .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15,
     .ReadOnlyAddr = 260, .ReadOnlyBit = sb2, .Default = 0, .ValueText = SensitivityText},
    {.Name = "KVTrackBar5", .Class = ccTrackBar, .Panel = "pnlRadar2",
     .Caption = u"Зона предупреждения", .Mem = mlExt, .Addr = 208, .Type = stByteLo, .MaxVal = 15,
     .Min = 0, .Max = 15, .ReadOnlyAddr = 268, .ReadOnlyBit = sb7, .Default = 0,
     .ValueText = SensitivityText},
    {.Name = "KVTrackBar6", .Class = ccTrackBar, .Panel = "pnlRadar2", .Caption = u"Зона тревоги",
     .Mem = mlExt, .Addr = 208, .Type = stByteHi, .MaxVal = 15, .Min = 0, .Max = 15,
     .ReadOnlyAddr = 269, .ReadOnlyBit = sb0, .Default = 0, .ValueText = SensitivityText},
};
// clang-format on

} // namespace

// Sensitivity of the shock sensor and the two microwave sensors the main unit drives.
const TPageTable &MainSensorsTable()
{
    // Built once on the first call and kept for the program's life. DeviceAddress 2 is the same
    // unit the other Main pages address.
    static const TPageTable table = {.ComponentName = "MainSensors",
                                     .Caption = u"Датчики",
                                     .DeviceAddress = 2,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // Each call returns the same table.
    return table;
}

} // namespace korvan
