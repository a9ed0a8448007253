/*
 * Describes the GSM module's settings page as constant tables that the page machinery reads: named
 * panels, and control rows that each bind a widget, check box, radio group, memo or data item to
 * an address, a storage type and, for some, a bit. Only kvdGSMV names a memory (message memory);
 * the other rows leave Mem unset. Each phone number comes from a macro that emits a main row and a
 * continuation row. The delivery period converts between selected item and stored code through
 * DeliveryItem and DeliveryCode. GSMPropertiesTable builds the table once and hands out the same
 * object.
 */
#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

using namespace gsm;

// All-zero bytes, PhoneMainBytes long, that every row built by KORVAN_PHONE_ITEMS names as its
// DefaultBytes, main and continuation rows alike; constexpr, so it is constant and lives for the
// whole program.
constexpr std::uint8_t NoNumber[PhoneMainBytes] = {};

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlPhones", .Caption = u"Телефоны"},
    {.Name = "pnlPhone1", .Caption = u"Телефон владельца"},
    {.Name = "pnlPhone2", .Caption = u"Телефон №2"},
    {.Name = "pnlPhone3", .Caption = u"Телефон №3"},
    {.Name = "pnlSMS", .Caption = u"СМС"},
    {.Name = "pnlPIN", .Caption = u"ПИН-код"},
};

// Each phone has a category of its own, so that its check boxes are told apart in lists.
// Each number lives in two data items of its field: digits 1 to 11 and digits 12 to 14. The
// digit count loads before the numbers, and each continuation after its main item. Restoring
// defaults leaves the numbers as the module has them.
#define KORVAN_PHONE_ITEMS(NAME, PANEL, CAPTION, MAIN, CON)                                       \
    {.Name = "kvd" NAME, .Class = ccData, .Panel = PANEL, .Caption = CAPTION, .Addr = MAIN,       \
     .Type = stArray, .MaxVal = PhoneMainBytes, .OnLoad = "kvd" NAME "Load",                      \
     .OnStore = "kvd" NAME "Store", .OnSetDefault = "kvd" NAME "SetDefaultState",                 \
     .Control = NAME, .BytesText = PhonePartText, .DefaultBytes = NoNumber,                      \
     .KeepOnClear = true},                                                                        \
    {.Name = "kvd" NAME "_con", .Class = ccData, .Panel = PANEL,                                  \
     .Caption = CAPTION u", цифры 12–14", .Addr = CON, .Type = stArray,                           \
     .MaxVal = PhoneContinuationBytes, .OnLoad = "kvd" NAME "_conLoad",                           \
     .OnStore = "kvd" NAME "_conStore", .OnSetDefault = "kvd" NAME "_conSetDefaultState",         \
     .Control = NAME, .BytesText = PhonePartText, .DefaultBytes = NoNumber, .KeepOnClear = true}

// In the check boxes the address picks the action and the bit picks the phone: byte 10 is calling,
// 11 SMS, 12 demanding the PIN and 13 callback, with sb0 for phone 1, sb1 for phone 2 and sb2 for
// phone 3, so KVCheckBox7 is bit sb1 of byte 12. Main number items sit 11 bytes apart (149, 160,
// 171, 182) and continuations 3 apart (205 to 214), matching their spans of 11 and 3 digits. The
// SMS language defaults to item 1, Russian, and the digit count to item 0, 11 digits.
const TControlRow Controls[] = {
    {.Name = "Phone1Row", .Class = ccWidget, .Panel = "pnlPhone1"},
    {.Name = "KVCheckBox1", .Class = ccCheckBox, .Panel = "pnlPhone1", .Caption = u"Звонить",
     .Addr = 10, .Type = stBit, .Bit = sb0},
    {.Name = "KVCheckBox2", .Class = ccCheckBox, .Panel = "pnlPhone1", .Caption = u"СМС",
     .Addr = 11, .Type = stBit, .Bit = sb0},
    {.Name = "KVCheckBox3", .Class = ccCheckBox, .Panel = "pnlPhone1",
     .Caption = u"Требовать ПИН-код", .Addr = 12, .Type = stBit, .Bit = sb0},
    {.Name = "KVCheckBox4", .Class = ccCheckBox, .Panel = "pnlPhone1",
     .Caption = u"Обратный звонок", .Addr = 13, .Type = stBit, .Bit = sb0},
    {.Name = "Phone2Row", .Class = ccWidget, .Panel = "pnlPhone2"},
    {.Name = "KVCheckBox5", .Class = ccCheckBox, .Panel = "pnlPhone2", .Caption = u"Звонить",
     .Addr = 10, .Type = stBit, .Bit = sb1},
    {.Name = "KVCheckBox6", .Class = ccCheckBox, .Panel = "pnlPhone2", .Caption = u"СМС",
     .Addr = 11, .Type = stBit, .Bit = sb1},
    {.Name = "KVCheckBox7", .Class = ccCheckBox, .Panel = "pnlPhone2",
     .Caption = u"Требовать ПИН-код", .Addr = 12, .Type = stBit, .Bit = sb1},
    {.Name = "KVCheckBox8", .Class = ccCheckBox, .Panel = "pnlPhone2",
     .Caption = u"Обратный звонок", .Addr = 13, .Type = stBit, .Bit = sb1},
    {.Name = "Phone3Row", .Class = ccWidget, .Panel = "pnlPhone3"},
    {.Name = "KVCheckBox9", .Class = ccCheckBox, .Panel = "pnlPhone3", .Caption = u"Звонить",
     .Addr = 10, .Type = stBit, .Bit = sb2},
    {.Name = "KVCheckBox10", .Class = ccCheckBox, .Panel = "pnlPhone3", .Caption = u"СМС",
     .Addr = 11, .Type = stBit, .Bit = sb2},
    {.Name = "KVCheckBox11", .Class = ccCheckBox, .Panel = "pnlPhone3",
     .Caption = u"Требовать ПИН-код", .Addr = 12, .Type = stBit, .Bit = sb2},
    {.Name = "KVCheckBox12", .Class = ccCheckBox, .Panel = "pnlPhone3",
     .Caption = u"Обратный звонок", .Addr = 13, .Type = stBit, .Bit = sb2},
    {.Name = "KVRadioGroup3", .Class = ccRadioGroup, .Panel = "pnlPhones",
     .Caption = u"Число цифр номера", .Addr = 204, .Type = stByte, .Items = u"11\n12\n13\n14",
     .Columns = 4, .Default = 0},
    {.Name = "PhoneNote", .Class = ccWidget, .Panel = "pnlPhones"},
    {.Name = "PhoneCSRow", .Class = ccWidget, .Panel = "pnlSMS"},
    {.Name = "KVRadioGroup1", .Class = ccRadioGroup, .Panel = "pnlSMS", .Caption = u"Язык СМС",
     .Addr = 0, .Type = stBit, .Bit = sb1, .Items = u"английский\nрусский", .Columns = 2,
     .Default = 1},
    {.Name = "KVRadioGroup2", .Class = ccRadioGroup, .Panel = "pnlSMS",
     .Caption = u"Период доставки", .Addr = 8, .Type = stByte,
     .Items = u"5 мин.\n10 мин.\n1 час\n1 день\n1 нед.", .Columns = 5, .Default = 0,
     .FromMemory = DeliveryItem, .ToMemory = DeliveryCode,
     .MemoryText = [](const TControlRow &row, const TMemoryImage &memory, const TOtherMemory &) {
         // The shown text comes straight from the stored code at byte 8, passed to DeliveryText,
         // not from the selected item; the third argument is ignored.
         return DeliveryText(memory.At(row.Addr));
     }},
    {.Name = "lblDelivery", .Class = ccWidget, .Panel = "pnlSMS"},
    {.Name = "KVLabeledMemo4", .Class = ccLabeledMemo, .Panel = "pnlPIN", .Caption = u"ПИН-код",
     .Addr = 14, .Type = stString, .MaxVal = 4, .DefaultText = u"9437"},
    KORVAN_PHONE_ITEMS("Phone1", "pnlPhone1", u"Телефон владельца", 160, 205),
    KORVAN_PHONE_ITEMS("Phone2", "pnlPhone2", u"Телефон №2", 171, 208),
    KORVAN_PHONE_ITEMS("Phone3", "pnlPhone3", u"Телефон №3", 182, 211),
    KORVAN_PHONE_ITEMS("PhoneCS", "pnlSMS", u"Номер телефона центра обслуживания СМС", 149, 214),
    {.Name = "kvdGSMV", .Class = ccData, .Mem = mlMsg, .Addr = 2, .Type = stArray, .MaxVal = 2,
     .OnLoad = "kvdGSMVLoad", .AutoUpdate = true},
};
#undef KORVAN_PHONE_ITEMS
// clang-format on

} // namespace

// The GSM module's subscribers: three telephone numbers with what the module does for each,
// the SMS centre, the SMS language and delivery period, and the PIN code.
const TPageTable &GSMPropertiesTable()
{
    // A function-local static, built on the first call with C++'s one-time thread-safe
    // initialisation and shared by all later calls; the GSM times page uses the same DeviceAddress
    // 3.
    static const TPageTable table = {.ComponentName = "GSMProperties",
                                     .Caption = u"Свойства",
                                     .DeviceAddress = 3,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // The reference stays valid until static destruction at exit.
    return table;
}

} // namespace korvan
