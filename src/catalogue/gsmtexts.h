#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <QString>
#include <QStringList>

namespace korvan::gsm {

// The GSM module's value conversions and texts, shared by its pages and the settings
// catalogue. Numbers use the decimal separator of the default locale.

// A major version byte "P" marks the pager variant of the module.
constexpr std::uint8_t PagerVariant = 'P';

// Voltage bytes hold volts × 11.09: "%5.2f В".
QString VoltsText(int position);
// Battery capacity: "%3.0f мА/ч" with position × 3.53.
QString CapacityText(int position);

// The charge threshold, 13.0 to 14.9 V in steps of 0.1 V (positions 0..19). A byte below
// 12.5 V loads as position 0; positions beyond 19 are kept to 19.
int ChargeThresholdFromByte(int byte);
int ChargeThresholdToByte(int position);
QString ChargeThresholdText(int position);

// Temperatures are signed bytes: "%d °C".
int SignedByte(int byte);
int LowByte(int value);
QString DegreesText(int position);

// "%d сек."
QString CallSecondsText(int position);
// "%d мин"
QString MinutesText(int position);

// The pulse duration: bytes 1..100 are 50 ms steps (positions 1..100), bytes 128..237 are
// 0.5 s steps from 5.5 s (positions 101..210). Bytes 101..127 and above 237 have no
// position (nullopt); byte 0 loads as position 1.
std::optional<int> PulseFromByte(int byte);
int PulseFromByteOr(int byte); // the position the track bar shows: the nearest valid one
int PulseToByte(int position);
double PulseSeconds(int position);
// "T%d = %4.2f c" with the track bar's tag and the duration.
QString PulseText(int position, int tag = 0);
// The pulse duration a byte holds, or "неизвестное значение (байт N)" for a byte the slider
// has no position for (the page keeps it until the slider is moved).
QString PulseByteText(int byte);

// The service device's run time, stored in minutes in steps of 15 (positions 1..8).
int ServiceFromByte(int byte);
int ServiceToByte(int position);
QString ServiceText(int position);

// "Период доставки": item 0..4 stores 0, 1, 11, 168, 197. Any other byte has no item.
constexpr std::array<std::uint8_t, 5> DeliveryCodes = {0, 1, 11, 168, 197};
int DeliveryItem(int byte); // -1: not a code of the module
int DeliveryCode(int item);
QString DeliveryText(int byte);

// Telephone numbers: 11 + k digits (k = 0..3, "Число цифр номера"), the first 11 in a main
// item, digits 12..14 in a continuation item.
constexpr int PhoneMainBytes = 11;
constexpr int PhoneContinuationBytes = 3;
constexpr int PhoneMaxDigits = 14;
int PhoneDigits(int digitsItem);

struct TPhoneLoad
{
    QString Text; // the digits up to the first zero byte
    bool Damaged; // a byte up to there was no digit (it is not shown)
};
// Reads the main bytes, then, when they are all filled, the first k continuation bytes;
// stops at the first zero byte.
TPhoneLoad PhoneFromBytes(std::span<const std::uint8_t> main,
                          std::span<const std::uint8_t> continuation, int digitsItem);
// Byte i of the main item: character i or 0; byte j of the continuation: character 11 + j.
std::uint8_t PhoneMainByte(const QString &text, int index);
std::uint8_t PhoneContinuationByte(const QString &text, int index);
// The characters of one item's bytes up to the first zero byte (a non-digit shows as "?").
QString PhonePartText(std::span<const std::uint8_t> bytes);

// Input rules of the GSM texts. Each returns the reason a text is refused, or an empty
// string when it is accepted.
QString DigitsRefusal(const QString &text, int maxLength);
// The English SMS text: printable Latin (ASCII) characters only.
QString LatinRefusal(const QString &text);
// Other texts: characters of code page 1251 only.
QString Cp1251Refusal(const QString &text);

// The module's clock and timers.
QString WeekdayName(int weekday); // 1 Monday .. 7 Sunday, "??" otherwise
QString ClockTimeText(int hour, int minute, int second);
QString ClockDateText(int day, int month, int yearByte, int weekday);
QString TimerStateText(int state);
QString HourMinuteText(int hour, int minute);
// Day i (0 Monday .. 6 Sunday) of a day mask.
QString DayName(int day);

// The 28 events of the module's message records.
constexpr int EventCount = 28;
constexpr int RecordBase = 1792;
constexpr int RecordSize = 80;
constexpr int SmsTextBytes = 39;
struct TGsmEvent
{
    const char16_t *Description;
    const char16_t *Russian;
    const char16_t *English;
    bool Sms;
    bool Call;
    bool ScreenOnly;
    bool NotifyAll;
    bool ShortCall;
};
const TGsmEvent &Event(int number); // 1..28
int RecordAddress(int number);      // the flag byte of event 1..28
QString EventCaption(int number);   // "%2d. %s"

// The module's event log: 256 bytes, header then 31 entries of 8 bytes.
constexpr int LogBytes = 256;
constexpr int LogEntries = 31;
QString LogEntryText(int type, int value, int extra);
struct TEventLog
{
    QStringList Lines;
    // The header's index was above 30: every entry is shown, and this says so.
    bool DamagedHeader = false;
};
TEventLog FormatEventLog(std::span<const std::uint8_t> log);
QString DamagedHeaderText(int header);

// The diagnostics page's measurements (six bytes from message memory 19).
QString ModuleTemperatureText(int byte);
QString SupplyText(int byte);
QString BatteryText(int byte, bool pager);
QString ChargeCurrentText(int byte, bool pager);
// The signal level: "нет сети" for 99, else empty (the level is the progress bar's).
QString SignalText(int byte);
bool SignalBarVisible(int byte);
int SignalBarPosition(int byte); // 0..31
constexpr int SignalBarMax = 31;

} // namespace korvan::gsm
