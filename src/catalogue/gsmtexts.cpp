/*
 * Converts raw bytes of the GSM module's memory and event log into display texts, and some of them
 * back. Numbers use the current locale's decimal separator. Fixed scales turn bytes into volts,
 * pulse times, service minutes and delivery codes. Phone numbers span main and continuation bytes,
 * and typed text is checked before it is written. The event log ring is unrolled oldest entry
 * first. The Events table holds, for each event number from 1, a description, two message texts
 * and five flags. No function keeps state.
 */
#include "gsmtexts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QLocale>
#include <QStringEncoder>

namespace korvan::gsm {

namespace {

// Bytes per volt for VoltsText and the charge threshold conversions; for example, byte 140 shows
// as "12.62 В".
constexpr double VoltsFactor = 11.09;
// Bytes per volt for BatteryText; for example, byte 254 shows as "12.00 В".
constexpr double BatteryFactor = 21.16;

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// printf's "%W.Pf" with the locale's decimal separator.
QString Fixed(double value, int width, int precision)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Padded with spaces on the left to the width and never cut; for example, Fixed(3.5, 5, 2)
    // gives " 3.50" in a locale that uses a point.
    return locale.toString(value, 'f', precision).rightJustified(width);
}

QString Two(int value)
{
    // Zero-padded to two digits: 7 gives "07", while 123 stays "123".
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// clang-format off
const TGsmEvent Events[EventCount] = {
    {u"Тревога при открытии двери", u"<<ТРЕВОГА>> двери", u"<<ALARM>> doors", true, true, false, true, false},
    {u"Тревога при открытии багажника", u"<<ТРЕВОГА>> багажник", u"<<ALARM>> trunk", true, true, false, true, false},
    {u"Тревога при открытии капота", u"<<ТРЕВОГА>> капот", u"<<ALARM>> hood", true, true, false, true, false},
    {u"Тревога по микроволновому датчику", u"<<ТРЕВОГА>> датчик объема", u"<<ALARM>> MW sensor", true, true, false, false, false},
    {u"Тревога по датчику удара", u"<<ТРЕВОГА>> датчик удара", u"<<ALARM>> shock sensor", true, true, false, false, false},
    {u"Тревога при включении зажигания", u"<<ТРЕВОГА>> зажигание", u"<<ALARM>> ignition", true, true, false, true, false},
    {u"Тревога после пропадания питания системы", u"<<ТРЕВОГА>> пропадало питание системы", u"<<ALARM>> power supply reset", true, true, false, true, false},
    {u"Низкое напряжение бортовой сети", u"Опасно: низкое напряжение бортовой сети", u"DANGER: low main power supply", true, true, true, false, false},
    {u"Тревога при повышении оборотов двигателя", u"<<ТРЕВОГА>> повышены обороты двигателя", u"<<ALARM>> high idle stroke", true, true, false, false, false},
    {u"Тревога по датчику ПАРК", u"<<ТРЕВОГА>> отказ ручного тормоза", u"<<ALARM>> PARK sensor fault", true, true, false, false, false},
    {u"Тревога при движении автомобиля", u"<<ТРЕВОГА>> движение автомобиля", u"<<ALARM>> moving car", true, true, false, false, false},
    {u"Переход системы в режим \"защита от захвата\"", u"<<ЗАЩИТА ОТ ЗАХВАТА>>", u"<<ANTIHIJACK>>", true, true, false, true, false},
    {u"Пропадание связи с главным модулем системы", u"ОПАСНО: нет связи с системой", u"DANGER: mainboard disconnected", true, true, false, false, false},
    {u"Переход системы в режим \"снято с охраны\"", u"-- СНЯТО С ОХРАНЫ --", u"-- DISARMED --", false, true, false, false, true},
    {u"Переход системы в режим \"охрана\"", u"-- ОХРАНА --", u"-- ARMED --", false, false, false, false, false},
    {u"Переход системы в режим \"автосервис\"", u"-- АВТОСЕРВИС --", u"-- SERVICE MODE --", true, true, true, false, false},
    {u"Система не может выполнить автопостановку", u"Автопостановка невозможна", u"Self-arming unavailable", false, true, false, false, true},
    {u"Исчерпан лимит попыток ввода ПИН-кода", u"Ввод ПИН заблокирован", u"PIN locked", true, true, true, false, false},
    {u"Выполнен дистанционный запуск двигателя", u"Двигатель заведен", u"Engine is running", false, true, false, false, true},
    {u"Отказ при дистанционном запуске двигателя", u"Не удалось завести двигатель", u"Remote start fault", false, true, false, false, false},
    {u"При постановке на охрану дверь осталась открытой", u"Внимание: не закрыта дверь", u"Warning: door is not closed", false, true, false, false, true},
    {u"При постановке на охрану багажник остался открытым", u"Внимание: не закрыт багажник", u"Warning: trunk is not closed", false, true, false, false, true},
    {u"При постановке на охрану капот остался открытым", u"Внимание: не закрыт капот", u"Warning: hood is not closed", false, true, false, false, true},
    {u"Авария - боковой удар", u"Авария: боковой удар", u"Crash: side impact", true, true, false, true, false},
    {u"Авария - продольный удар", u"Авария: продольный удар", u"Crash: front/rear impact", true, true, false, true, false},
    {u"Датчик наклона", u"<<ТРЕВОГА>> наклон автомобиля", u"<<ALARM>> tilt sensor", true, true, false, false, false},
    {u"Сервисное устройство включено", u"Сервисное устройство включено", u"A service device started", false, true, false, false, true},
    {u"Не удалось включить сервисное устройство", u"Не удалось включить сервисное устройство", u"Unable to start a service device", false, true, false, false, false},
};
// clang-format on

QString ServiceMessage(int type, int value, int extra)
{
    return U(u"Служебное сообщение [%1 %2 %3]").arg(type).arg(value).arg(extra);
}

QString Description(int event)
{
    return U(Event(event).Description);
}

// The event of the messages table a log entry of type 8 names, by its extra's low bits and
// its value; 0 for none.
int LoggedEvent(int value, int extra)
{
    // Only the low four bits of extra choose the table. For example, extra 0x10 with value 13
    // takes case 0 and gives event 3, and value 20 gives event 17.
    switch (extra & 0x0F) {
    case 0:
        if (value >= 11 && value <= 19) return value - 10;
        if (value == 20) return 17;
        if (value >= 21 && value <= 23) return value;
        if (value == 30) return 19;
        if (value == 40) return 20;
        if (value == 61) return 10;
        if (value == 62) return 11;
        return 0;
    case 1:
        switch (value) {
        case 1:
            return 15;
        case 2:
            return 14;
        case 3:
            return 16;
        case 4:
            return 12;
        default:
            return 0;
        }
    case 2:
        // Only the low six bits count here, so value 0x41 maps like 1, to event 15.
        switch (value & 0x3F) {
        case 0:
            return 14;
        case 1:
        case 2:
        case 7:
            return 15;
        case 5:
            return 16;
        case 6:
            return 12;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// An empty text means there is no notice, and LogEntryText then falls back to the service message.
QString NoticeText(int value)
{
    switch (value) {
    case 8:
        return U(u"Низкое питание");
    case 11:
        return U(u"Тревога - движение автомобиля");
    case 13:
        return U(u"Нет связи с системой");
    case 18:
        return U(u"Израсходованы попытки ввода ПИН-кода");
    case 56:
        return U(u"Нажата кнопка вызова владельца");
    case 57:
        return U(u"Тревога - боковой удар");
    case 58:
        return U(u"Тревога - продольный удар");
    case 59:
        return U(u"Тревога - наклон");
    case 60:
        return U(u"Сервисное устройство включено");
    case 61:
        return U(u"Сервисное устройство выключено");
    case 100:
        return U(u"Получен запрос параметров");
    case 101:
        return U(u"Получен диагностический запрос \"12\"");
    case 200:
        return U(u"Получен запрос состояния системы");
    default:
        return {};
    }
}

} // namespace

QString VoltsText(int position)
{
    return Fixed(position / VoltsFactor, 5, 2) + U(u" В");
}

QString CapacityText(int position)
{
    // For example, position 100 gives "353 мА/ч".
    return Fixed(position * 3.53, 3, 0) + U(u" мА/ч");
}

int ChargeThresholdFromByte(int byte)
{
    // Single precision, as the module's own arithmetic.
    const float volts = static_cast<float>(byte) / static_cast<float>(VoltsFactor);
    // The rounded volts are tested, not the raw volts. So byte 140 (12.62 V) passes this test and
    // is then clamped from -4 to position 0. Byte 155 (13.98 V) gives (0.98/0.1) ≈ 9.77, so
    // position 10.
    if (std::lround(volts) < 13) return 0;
    const long position = std::lround((volts - 13.0f) / 0.1f);
    return static_cast<int>(std::clamp<long>(position, 0, 19));
}

int ChargeThresholdToByte(int position)
{
    // Inverse of ChargeThresholdFromByte: position 10 gives 14.0*11.09 = 155.26, so byte 155,
    // which reads back as 10.
    return static_cast<int>(std::lround((position * 0.1 + 13) * VoltsFactor));
}

QString ChargeThresholdText(int position)
{
    return Fixed(position * 0.1 + 13, 5, 2) + U(u" В");
}

int SignedByte(int byte)
{
    // Reads the low eight bits as two's complement: 200 gives -56, and 300 gives 44.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte));
}

int LowByte(int value)
{
    return value & 0xFF;
}

QString DegreesText(int position)
{
    return U(u"%1 °C").arg(position);
}

QString CallSecondsText(int position)
{
    return U(u"%1 сек.").arg(position);
}

QString MinutesText(int position)
{
    return U(u"%1 мин").arg(position);
}

std::optional<int> PulseFromByte(int byte)
{
    // Bytes up to 100 are the positions themselves, with 0 and below raised to 1. Bytes 128..237
    // are positions 101..210. Bytes 101..127 and above 237 are unknown.
    if (byte <= 100) return std::max(byte, 1);
    if (byte >= 128 && byte <= 237) return byte - 27;
    return std::nullopt;
}

QString PulseByteText(int byte)
{
    if (const auto position = PulseFromByte(byte)) return PulseText(*position);
    return U(u"неизвестное значение (байт %1)").arg(byte);
}

int PulseFromByteOr(int byte)
{
    if (const auto position = PulseFromByte(byte)) return *position;
    // An unknown byte takes the top position of the nearer range: 100 below 128, otherwise 210.
    return byte < 128 ? 100 : 210;
}

int PulseToByte(int position)
{
    // Position 101 gives byte 128, the same offset of 27 that PulseFromByte takes off.
    return position <= 100 ? position : position + 27;
}

double PulseSeconds(int position)
{
    // There are two scales. Up to position 100 each step is 0.05 s, reaching 5 s. After that each
    // step is 0.5 s, so 110 gives 10 s.
    return position <= 100 ? position * 0.05 : (position - 100) * 0.5 + 5;
}

QString PulseText(int position, int tag)
{
    // For example, PulseText(20, 1) gives "T1 = 1.00 c".
    return U(u"T%1 = %2 c").arg(tag).arg(Fixed(PulseSeconds(position), 4, 2));
}

int ServiceFromByte(int byte)
{
    // Counts only whole 15-minute steps: byte 40 gives position 2, and ServiceToByte(2) then
    // writes 30.
    return byte / 15;
}

int ServiceToByte(int position)
{
    return position * 15;
}

QString ServiceText(int position)
{
    return MinutesText(position * 15);
}

int DeliveryItem(int byte)
{
    const auto it = std::find(DeliveryCodes.begin(), DeliveryCodes.end(), byte);
    // Gives the index of the byte in DeliveryCodes, or -1 when the byte is not listed.
    return it == DeliveryCodes.end() ? -1 : static_cast<int>(it - DeliveryCodes.begin());
}

int DeliveryCode(int item)
{
    // An item outside the list is passed through unchanged as its own code.
    return item >= 0 && item < static_cast<int>(DeliveryCodes.size())
               ? DeliveryCodes[static_cast<std::size_t>(item)]
               : item;
}

QString DeliveryText(int byte)
{
    static const char16_t *const Texts[] = {u"5 мин.", u"10 мин.", u"1 час", u"1 день", u"1 нед."};
    const int item = DeliveryItem(byte);
    if (item < 0) return U(u"неизвестный код %1").arg(byte);
    return U(Texts[item]);
}

int PhoneDigits(int digitsItem)
{
    // Items 0..3 select 11..14 digits; items outside that range are clamped.
    return 11 + std::clamp(digitsItem, 0, 3);
}

TPhoneLoad PhoneFromBytes(std::span<const std::uint8_t> main,
                          std::span<const std::uint8_t> continuation, int digitsItem)
{
    TPhoneLoad load{QString(), false};
    bool ended = false;
    // The first zero byte ends the number, and every later byte is skipped, including continuation
    // bytes. Non-digits before it are dropped and mark the load damaged.
    auto take = [&](std::uint8_t b) {
        if (ended) return;
        if (b == 0) {
            ended = true;
            return;
        }
        if (b >= '0' && b <= '9')
            load.Text += QLatin1Char(static_cast<char>(b));
        else
            load.Damaged = true;
    };
    for (std::size_t i = 0; i < main.size() && i < PhoneMainBytes; ++i)
        take(main[i]);
    // Reads as many continuation bytes as digitsItem allows, up to three; for example, item 2
    // reads two.
    const std::size_t extra = static_cast<std::size_t>(std::clamp(digitsItem, 0, 3));
    for (std::size_t j = 0; j < extra && j < continuation.size(); ++j)
        take(continuation[j]);
    return load;
}

std::uint8_t PhoneMainByte(const QString &text, int index)
{
    // Past the end of the text the byte is 0, which ends the number when it is read back. A
    // character outside Latin-1 also becomes 0 through toLatin1.
    return index < text.size() ? static_cast<std::uint8_t>(text.at(index).toLatin1()) : 0;
}

std::uint8_t PhoneContinuationByte(const QString &text, int index)
{
    return PhoneMainByte(text, PhoneMainBytes + index);
}

QString PhonePartText(std::span<const std::uint8_t> bytes)
{
    QString text;
    for (std::uint8_t b : bytes) {
        if (b == 0) break;
        // Unlike PhoneFromBytes, this shows non-digits as '?' instead of dropping them.
        text += b >= '0' && b <= '9' ? QLatin1Char(static_cast<char>(b)) : QLatin1Char('?');
    }
    return text;
}

QString DigitsRefusal(const QString &text, int maxLength)
{
    for (QChar c : text) {
        // Characters are checked before length, so a text that is too long and holds a letter
        // reports the letter.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return U(u"Допустимы только цифры 0–9 (введено «%1»)").arg(c);
    }
    if (text.size() > maxLength) return U(u"Не более %1 цифр").arg(maxLength);
    return {};
}

QString LatinRefusal(const QString &text)
{
    for (QChar c : text) {
        // Only printable ASCII, 0x20..0x7E, passes.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return U(u"Английский текст: только латинские буквы, цифры и знаки (введено «%1»)")
                .arg(c);
    }
    return {};
}

QString Cp1251Refusal(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20) return U(u"Управляющие символы недопустимы");
        // A character the module's code page lacks (a surrogate pair is one such character).
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = encoder.encode(QStringView(text).mid(i, length));
        if (encoder.hasError() || bytes.isEmpty())
            return U(u"Символ «%1» нельзя передать модулю: его нет в кодировке 1251")
                .arg(text.mid(i, length));
        i += length - 1;
    }
    return {};
}

QString WeekdayName(int weekday)
{
    static const char16_t *const Names[] = {u"понедельник", u"вторник", u"среда",      u"четверг",
                                            u"пятница",     u"суббота", u"воскресенье"};
    if (weekday < 1 || weekday > 7) return QStringLiteral("??");
    return U(Names[weekday - 1]);
}

QString DayName(int day)
{
    // Takes a 0-based day, so 0 is Monday.
    return WeekdayName(day + 1);
}

QString ClockTimeText(int hour, int minute, int second)
{
    return Two(hour) + QLatin1Char(':') + Two(minute) + QLatin1Char(':') + Two(second);
}

QString ClockDateText(int day, int month, int yearByte, int weekday)
{
    // yearByte is added to 2000 and padded to four digits.
    return Two(day) + QLatin1Char('.') + Two(month) + QLatin1Char('.') +
           QString::number(yearByte + 2000).rightJustified(4, QLatin1Char('0')) + U(u", ") +
           WeekdayName(weekday);
}

QString TimerStateText(int state)
{
    if (state == 0) return U(u"не установлен");
    if (state == 1) return U(u"установлен");
    return U(u"неизвестное состояние (%1)").arg(state);
}

QString HourMinuteText(int hour, int minute)
{
    return Two(hour) + QLatin1Char(':') + Two(minute);
}

const TGsmEvent &Event(int number)
{
    // Numbers outside 1..EventCount are clamped to the first or last event, not rejected.
    return Events[std::clamp(number, 1, EventCount) - 1];
}

int RecordAddress(int number)
{
    // Records are numbered from 1: record 1 is at RecordBase, and each next record is RecordSize
    // bytes further on.
    return RecordBase + RecordSize * (number - 1);
}

QString EventCaption(int number)
{
    return QString::number(number).rightJustified(2) + U(u". ") + Description(number);
}

QString LogEntryText(int type, int value, int extra)
{
    switch (type) {
    case 1:
        switch (value) {
        case 0:
            return U(u"Отсутствует сеть GSM");
        case 1:
            return U(u"Ошибка модема (515)");
        case 2:
            return U(u"Сеть GSM найдена");
        case 3:
            return U(u"Ошибка модема (512)");
        default:
            return ServiceMessage(type, value, extra);
        }
    case 2:
    case 3:
    case 4: {
        static const char16_t *const Words[] = {u"Начат",        u"Сделан короткий",
                                                u"Закончен",     u"Ошибка GSM-сети,",
                                                u"Номер занят:", u"Абонент не ответил:"};
        const QString word =
            value >= 1 && value <= 6 ? U(Words[value - 1]) : QString::number(value);
        // Types 2..4 name phones 1..3. Values outside 1..6 are shown as plain numbers.
        return U(u"%1 звонок на телефон %2").arg(word).arg(type - 1);
    }
    case 5:
    case 6:
    case 7: {
        QString phrase;
        if (value == 0) phrase = U(u"Ошибка при отправке смс на телефон");
        if (value == 1) phrase = U(u"Отправлено смс на телефон");
        // Any other value leaves the phrase empty, so only a space and the phone number remain.
        return phrase + QLatin1Char(' ') + QString::number(type - 4);
    }
    case 8: {
        const int kind = extra & 0x0F;
        // Low nibble 0..2 goes through the event table and 3 through the notice list. Other kinds
        // show only the type number.
        if (kind <= 2) {
            const int event = LoggedEvent(value, extra);
            return event ? Description(event) : ServiceMessage(type, value, extra);
        }
        if (kind == 3) {
            const QString text = NoticeText(value);
            return text.isEmpty() ? ServiceMessage(type, value, extra) : text;
        }
        return QString::number(type);
    }
    case 9:
        switch (value) {
        case 0:
            return U(u"Начат заряд батареи");
        case 1:
            return U(u"Включен режим экономии энергии");
        case 2:
            return U(u"Запуск двигателя для подзарядки");
        case 3:
            return extra != 0 ? U(u"Сервисное устройство включено")
                              : U(u"Сервисное устройство выключено");
        case 4:
            return U(u"Запуск двигателя по таймеру");
        case 5:
            if (extra == 0) return U(u"Напряжение питания процессора в норме");
            if (extra == 1) return U(u"Низкое напряжение питания процессора");
            return QString::number(type);
        default:
            return ServiceMessage(type, value, extra);
        }
    default:
        return QString::number(type);
    }
}

QString DamagedHeaderText(int header)
{
    return U(u"Заголовок журнала повреждён (0x%1): показаны все 31 записи")
        .arg(QString::number(header, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

TEventLog FormatEventLog(std::span<const std::uint8_t> log)
{
    TEventLog result;
    // A log shorter than LogBytes gives an empty result, not one with a damaged header.
    if (log.size() < static_cast<std::size_t>(LogBytes)) return result;
    const int header = log[0];
    // The low seven bits of the header are the next slot to be written, and the top bit says the
    // ring has wrapped.
    int next = header & 0x7F;
    const bool wrapped = (header & 0x80) != 0;
    std::vector<int> order;
    if (next > LogEntries - 1) {
        // The module keeps 31 entries: an index beyond them is a damaged header, and no entry
        // is known to be unused.
        result.DamagedHeader = true;
        for (int i = 0; i < LogEntries; ++i)
            order.push_back(i);
    } else {
        // Oldest entry first. After a wrap, slots next..30 come before 0..next-1, so header 0x83
        // gives 3..30 and then 0,1,2. Without the wrap bit, header 0x03 gives only 0,1,2.
        if (wrapped) {
            for (int i = next; i < LogEntries; ++i)
                order.push_back(i);
        }
        for (int i = 0; i < next; ++i)
            order.push_back(i);
    }
    if (result.DamagedHeader) result.Lines << DamagedHeaderText(header);
    for (int i : order) {
        // Each entry is eight bytes after the one-byte header. Bytes 4, 3 and 2 form the dotted
        // date with byte 4 first, and bytes 0 and 1 form hh:mm. Bytes 5..7 are the type, value and
        // extra passed to LogEntryText.
        const std::uint8_t *e = log.data() + 1 + 8 * i;
        result.Lines << QString::number(e[4]).rightJustified(2) + QLatin1Char('.') + Two(e[3]) +
                            QLatin1Char('.') + Two(e[2]) + QLatin1Char(' ') + Two(e[0]) +
                            QLatin1Char(':') + Two(e[1]) + QLatin1Char(' ') +
                            LogEntryText(e[5], e[6], e[7]);
    }
    return result;
}

QString ModuleTemperatureText(int byte)
{
    // Byte 127 shows as unknown. Other bytes are read as signed, so 250 shows as -6.
    if (byte == 127) return QStringLiteral("?");
    return U(u" %1 \"C").arg(SignedByte(byte));
}

QString SupplyText(int byte)
{
    return VoltsText(byte);
}

QString BatteryText(int byte, bool pager)
{
    if (pager) return U(u" - - ");
    return Fixed(byte / BatteryFactor, 5, 2) + U(u" В");
}

QString ChargeCurrentText(int byte, bool pager)
{
    if (pager) return U(u" - - ");
    // For example, byte 66 gives 4*66/5.28 = 50.
    return QString::number(std::lround(4.0 * byte / 5.28));
}

QString SignalText(int byte)
{
    return byte == 99 ? U(u"нет сети") : QString();
}

bool SignalBarVisible(int byte)
{
    return byte != 99;
}

int SignalBarPosition(int byte)
{
    // Bytes 99 and 255 give an empty bar; other bytes are clamped to 0..SignalBarMax.
    if (byte == 99 || byte == 255) return 0;
    return std::clamp(byte, 0, SignalBarMax);
}

} // namespace korvan::gsm
