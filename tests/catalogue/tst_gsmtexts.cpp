// The GSM module's value conversions and texts: voltages, charge threshold, temperatures,
// pulse and service times, delivery codes, telephone numbers, input rules, clock texts, the
// event table, the event log and the measurements.

#include <QLocale>
#include <QtTest>

#include "catalogue/gsmtexts.h"

using namespace korvan;
using namespace korvan::gsm;

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

using TBytes = std::vector<std::uint8_t>;

TBytes Ascii(const char *text, std::size_t size)
{
    TBytes bytes(size, 0);
    for (std::size_t i = 0; i < size && text[i]; ++i)
        bytes[i] = static_cast<std::uint8_t>(text[i]);
    return bytes;
}

// A log of 256 bytes whose entry i has hour i, minute 10 + i and day i + 1.
TBytes LogWithEntries(std::uint8_t header)
{
    // Byte 0 is the header, and entry i takes the 8 bytes from offset 1 + 8 * i. Every byte not
    // written below stays zero.
    TBytes log(LogBytes, 0);
    log[0] = header;
    for (int i = 0; i < LogEntries; ++i) {
        // logLine's expected line shows the field order: hour, minute, year, month, day, type,
        // value and extra. Here every entry is type 1, value 2, extra 0, which logEntries fixes as
        // "Сеть GSM найдена".
        std::uint8_t *e = log.data() + 1 + 8 * i;
        // The hour is i % 24, so entries from 24 on still carry a valid hour, not i itself.
        e[0] = static_cast<std::uint8_t>(i % 24);
        e[1] = static_cast<std::uint8_t>(10 + i);
        e[2] = 9;
        e[3] = 3;
        // logOrder reads this day field, i + 1, back from each formatted line to see in what order
        // the entries came out.
        e[4] = static_cast<std::uint8_t>(i + 1);
        e[5] = 1;
        e[6] = 2;
        e[7] = 0;
    }
    return log;
}

} // namespace

class TstGsmTexts : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default QLocale to C before any row runs. Text built through a default-constructed
    // QLocale then uses '.' as the decimal point whatever the machine's locale, as every expected
    // number assumes.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }

    void volts_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        // The texts keep a fixed width: 104 gives " 9.38 В" with a leading space, where 124 and
        // 149 have two integer digits.
        QTest::newRow("124") << 124 << U(u"11.18 В");
        QTest::newRow("149") << 149 << U(u"13.44 В");
        QTest::newRow("104") << 104 << U(u" 9.38 В");
    }
    void volts()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        QCOMPARE(VoltsText(position), text);
    }

    void chargeThreshold_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("position");
        // Positions are tenths of a volt from 13.00 V, as chargeThresholdStore's texts show. 0,
        // 100 and 144 all give position 0, and 165 and 255 both give 19, so no byte reads past the
        // last position.
        QTest::newRow("149 is 13.4 V") << 149 << 4;
        QTest::newRow("100 is below 13 V") << 100 << 0;
        QTest::newRow("144 is 13.0 V") << 144 << 0;
        QTest::newRow("165 is 14.9 V") << 165 << 19;
        QTest::newRow("255 stays at the top") << 255 << 19;
        QTest::newRow("0") << 0 << 0;
    }
    void chargeThreshold()
    {
        QFETCH(int, byte);
        QFETCH(int, position);
        QCOMPARE(ChargeThresholdFromByte(byte), position);
    }

    void chargeThresholdStore_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << 144 << U(u"13.00 В");
        QTest::newRow("4") << 4 << 149 << U(u"13.40 В");
        QTest::newRow("19") << 19 << 165 << U(u"14.90 В");
    }
    void chargeThresholdStore()
    {
        QFETCH(int, position);
        QFETCH(int, byte);
        QFETCH(QString, text);
        // Positions 0, 4 and 19 store as 144, 149 and 165, with texts 13.00, 13.40 and 14.90 V.
        // The last check reads each of these bytes back.
        QCOMPARE(ChargeThresholdToByte(position), byte);
        QCOMPARE(ChargeThresholdText(position), text);
        // Every position comes back from its own byte.
        QCOMPARE(ChargeThresholdFromByte(byte), position);
    }

    void temperatures_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("degrees");
        // The byte is read as two's complement: 0xEE is 238, and 238 - 256 gives -18. LowByte goes
        // the other way and must give the same byte back. DegreesText is the plain number followed
        // by " °C".
        QTest::newRow("0xEE") << 0xEE << -18;
        QTest::newRow("0xF0") << 0xF0 << -16;
        QTest::newRow("0xE2") << 0xE2 << -30;
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("0") << 0 << 0;
    }
    void temperatures()
    {
        QFETCH(int, byte);
        QFETCH(int, degrees);
        QCOMPARE(SignedByte(byte), degrees);
        QCOMPARE(LowByte(degrees), byte);
        QCOMPARE(DegreesText(degrees), QString::number(degrees) + U(u" °C"));
    }

    void pulse_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        // Positions 1 to 100 store as the same byte and step by 0.05 (100 shows 5.00). From 101
        // the byte starts at 128 and each position adds 0.50, so 210 stores as 128 + 109 = 237 and
        // shows 60.00.
        QTest::newRow("1") << 1 << 1 << U(u"T0 = 0.05 c");
        QTest::newRow("100") << 100 << 100 << U(u"T0 = 5.00 c");
        QTest::newRow("101") << 101 << 128 << U(u"T0 = 5.50 c");
        QTest::newRow("210") << 210 << 237 << U(u"T0 = 60.00 c");
    }
    void pulse()
    {
        QFETCH(int, position);
        QFETCH(int, byte);
        QFETCH(QString, text);
        QCOMPARE(PulseToByte(position), byte);
        QCOMPARE(PulseText(position), text);
        // PulseFromByte must recover each stored position exactly.
        QCOMPARE(PulseFromByte(byte), std::optional<int>(position));
    }

    void pulseLoad_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("shown");
        // Bytes 101 and 127 lie between the two stored ranges, and 238 and 255 lie above the top;
        // none of them has a value. PulseFromByteOr then falls back to 100 for the gap and 210
        // above it. Byte 0 counts as known and shows position 1.
        QTest::newRow("0 shows 1") << 0 << true << 1;
        QTest::newRow("101 unknown") << 101 << false << 100;
        QTest::newRow("127 unknown") << 127 << false << 100;
        QTest::newRow("238 unknown") << 238 << false << 210;
        QTest::newRow("255 unknown") << 255 << false << 210;
    }
    void pulseLoad()
    {
        QFETCH(int, byte);
        QFETCH(bool, known);
        QFETCH(int, shown);
        QCOMPARE(PulseFromByte(byte).has_value(), known);
        QCOMPARE(PulseFromByteOr(byte), shown);
    }

    void serviceMinutes_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        // Positions count quarter hours: 45 minutes is position 3 and stores back as 3 * 15. 20
        // minutes is no whole step and rounds down to position 1, shown as "15 мин".
        QTest::newRow("45") << 45 << 3 << U(u"45 мин");
        QTest::newRow("30") << 30 << 2 << U(u"30 мин");
        QTest::newRow("120") << 120 << 8 << U(u"120 мин");
        QTest::newRow("20 rounds down") << 20 << 1 << U(u"15 мин");
    }
    void serviceMinutes()
    {
        QFETCH(int, byte);
        QFETCH(int, position);
        QFETCH(QString, text);
        QCOMPARE(ServiceFromByte(byte), position);
        QCOMPARE(ServiceText(position), text);
        QCOMPARE(ServiceToByte(position), position * 15);
    }

    void delivery_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        // Only the codes 0, 1, 11, 168 and 197 are known, as items 0 to 4 in that order. Any other
        // byte gives item -1 and a text that quotes the code.
        QTest::newRow("0") << 0 << 0 << U(u"5 мин.");
        QTest::newRow("1") << 1 << 1 << U(u"10 мин.");
        QTest::newRow("11") << 11 << 2 << U(u"1 час");
        QTest::newRow("168") << 168 << 3 << U(u"1 день");
        QTest::newRow("197") << 197 << 4 << U(u"1 нед.");
        QTest::newRow("5 unknown") << 5 << -1 << U(u"неизвестный код 5");
        QTest::newRow("255 unknown") << 255 << -1 << U(u"неизвестный код 255");
    }
    void delivery()
    {
        QFETCH(int, byte);
        QFETCH(int, item);
        QFETCH(QString, text);
        QCOMPARE(DeliveryItem(byte), item);
        QCOMPARE(DeliveryText(byte), text);
        // DeliveryCode is checked only for known items, because item -1 has no code to give back.
        if (item >= 0) QCOMPARE(DeliveryCode(item), byte);
    }

    void phoneLoad_data()
    {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("continuation");
        QTest::addColumn<int>("digitsItem");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("damaged");
        // main is the 11-byte item and continuation the 3-byte one. digitsItem 0 allows 11 digits,
        // so "890" is ignored here, while item 3 allows 14 and appends it.
        QTest::newRow("11 digits")
            << QByteArray("79161234567") << QByteArray("890", 3) << 0 << U(u"79161234567") << false;
        QTest::newRow("14 digits") << QByteArray("79161234567") << QByteArray("890", 3) << 3
                                   << U(u"79161234567890") << false;
        // With item 3, a zero byte in the continuation ends the number at 13 digits without
        // counting as damage.
        QTest::newRow("13 of 14 allowed") << QByteArray("79161234567") << QByteArray("89\0", 3) << 3
                                          << U(u"7916123456789") << false;
        // A zero inside the main item ends the number there, and the digits after it, "6789", are
        // dropped as well as the continuation.
        QTest::newRow("short number stops at zero")
            << QByteArray("12345\0"
                          "6789\0\0",
                          11)
            << QByteArray("890", 3) << 3 << U(u"12345") << false;
        // A zero first byte gives an empty number that is not damaged, unlike items left at 0xFF.
        QTest::newRow("first byte zero") << QByteArray("\0"
                                                       "9161234567",
                                                       11)
                                         << QByteArray("890", 3) << 3 << QString() << false;
        QTest::newRow("empty FF bytes are damaged")
            << QByteArray(11, char(0xFF)) << QByteArray(3, char(0xFF)) << 0 << QString() << true;
        // The letter is left out of the text, the remaining digits still come through, and the
        // load is marked damaged.
        QTest::newRow("a letter is flagged") << QByteArray("7916A234567") << QByteArray("\0\0\0", 3)
                                             << 0 << U(u"7916234567") << true;
    }
    void phoneLoad()
    {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, continuation);
        QFETCH(int, digitsItem);
        QFETCH(QString, text);
        QFETCH(bool, damaged);
        // Views a QByteArray's storage as unsigned bytes without copying. The span borrows the
        // array, so main and continuation must stay alive until PhoneFromBytes returns.
        const auto bytes = [](const QByteArray &b) {
            return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(b.data()),
                                                 static_cast<std::size_t>(b.size()));
        };
        const TPhoneLoad load = PhoneFromBytes(bytes(main), bytes(continuation), digitsItem);
        QCOMPARE(load.Text, text);
        QCOMPARE(load.Damaged, damaged);
    }

    // A 13-digit number: digits 12 and 13 in the continuation, then 0.
    void phoneStore()
    {
        const QString number = QStringLiteral("7916123456789");
        // Ascii lays the first 11 digits into PhoneMainBytes bytes, zero-padded if the item is
        // longer. Each byte PhoneMainByte gives is compared with it.
        const TBytes main = Ascii("79161234567", PhoneMainBytes);
        for (int i = 0; i < PhoneMainBytes; ++i)
            QCOMPARE(PhoneMainByte(number, i), main[static_cast<std::size_t>(i)]);
        QCOMPARE(PhoneContinuationByte(number, 0), std::uint8_t('8'));
        QCOMPARE(PhoneContinuationByte(number, 1), std::uint8_t('9'));
        QCOMPARE(PhoneContinuationByte(number, 2), std::uint8_t(0));
        // A short number fills the rest of the main item with zeros.
        QCOMPARE(PhoneMainByte(QStringLiteral("123"), 3), std::uint8_t(0));
        // With only 3 digits, the first continuation byte is 0 as well.
        QCOMPARE(PhoneContinuationByte(QStringLiteral("123"), 0), std::uint8_t(0));
    }

    void phoneDigits_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("digits");
        // Items 0 to 3 allow 11 to 14 digits, one more per item. phoneLoad relies on this limit
        // for items 0 and 3.
        QTest::newRow("11") << 0 << 11;
        QTest::newRow("12") << 1 << 12;
        QTest::newRow("13") << 2 << 13;
        QTest::newRow("14") << 3 << 14;
    }
    void phoneDigits()
    {
        QFETCH(int, item);
        QFETCH(int, digits);
        QCOMPARE(PhoneDigits(item), digits);
    }

    void inputRules_data()
    {
        QTest::addColumn<int>("rule"); // 0 digits (max 11), 1 Latin, 2 code page 1251
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        // An empty reason means the text is accepted. Rule 0 gets a limit of 11, so a 12th digit
        // is refused while an empty number passes.
        QTest::newRow("11 digits") << 0 << U(u"79161234567") << false;
        QTest::newRow("12th digit") << 0 << U(u"791612345678") << true;
        QTest::newRow("letter in a number") << 0 << U(u"7916a") << true;
        QTest::newRow("plus in a number") << 0 << U(u"+7916") << true;
        // Only ASCII 0 to 9 count: an Arabic-Indic digit is refused, though Unicode classes it as
        // a decimal digit.
        QTest::newRow("Arabic-Indic digit") << 0 << U(u"٣") << true;
        QTest::newRow("empty number") << 0 << QString() << false;
        QTest::newRow("English text") << 1 << U(u"<<ALARM>> front/rear: 1!") << false;
        QTest::newRow("Cyrillic in English") << 1 << U(u"ALARM двери") << true;
        QTest::newRow("accent in English") << 1 << U(u"café") << true;
        // The 1251 rule takes Cyrillic, Latin, "№" and "ё"/"Ё". It refuses a CJK character and an
        // emoji, and also refuses a newline.
        QTest::newRow("Russian text") << 2 << U(u"<<ТРЕВОГА>> двери №1 ёЁ") << false;
        QTest::newRow("Latin in Russian") << 2 << U(u"SMS двери") << false;
        QTest::newRow("Chinese in Russian") << 2 << U(u"двери 门") << true;
        QTest::newRow("emoji in Russian") << 2 << U(u"двери 😀") << true;
        QTest::newRow("newline in Russian") << 2 << U(u"двери\nкапот") << true;
    }
    void inputRules()
    {
        QFETCH(int, rule);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        // The rule column picks the refusal function. Only whether the reason is empty is
        // compared, never its wording.
        const QString reason = rule == 0   ? DigitsRefusal(text, 11)
                               : rule == 1 ? LatinRefusal(text)
                                           : Cp1251Refusal(text);
        QCOMPARE(!reason.isEmpty(), refused);
    }

    void weekdays_data()
    {
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << 1 << U(u"понедельник");
        QTest::newRow("3") << 3 << U(u"среда");
        QTest::newRow("7") << 7 << U(u"воскресенье");
        QTest::newRow("0") << 0 << U(u"??");
        QTest::newRow("8") << 8 << U(u"??");
        QTest::newRow("255") << 255 << U(u"??");
    }
    void weekdays()
    {
        QFETCH(int, weekday);
        QFETCH(QString, name);
        QCOMPARE(WeekdayName(weekday), name);
    }

    void clockTexts()
    {
        // Every field is zero-padded to two digits. ClockDateText takes day, month, year and
        // weekday, so (3, 4, 9, 5) shows year 9 as 2009 and weekday 5 as "пятница".
        QCOMPARE(ClockTimeText(7, 5, 9), U(u"07:05:09"));
        QCOMPARE(ClockDateText(3, 4, 9, 5), U(u"03.04.2009, пятница"));
        QCOMPARE(HourMinuteText(18, 0), U(u"18:00"));
        QCOMPARE(TimerStateText(0), U(u"не установлен"));
        QCOMPARE(TimerStateText(1), U(u"установлен"));
        // Any state other than 0 and 1 is reported with its number in the text.
        QCOMPARE(TimerStateText(2), U(u"неизвестное состояние (2)"));
    }

    void events()
    {
        // Event 14: call and short call, no SMS; event 15: nothing.
        QVERIFY(Event(14).Call);
        QVERIFY(Event(14).ShortCall);
        QVERIFY(!Event(14).Sms);
        QVERIFY(!Event(15).Call && !Event(15).Sms && !Event(15).ScreenOnly &&
                !Event(15).NotifyAll && !Event(15).ShortCall);
        // Record 1 starts at 1792 and record 20 at 1792 + 19 * 80 = 3312. The end of record 28
        // equals 1792 + 28 * 80, so records are RecordSize = 80 bytes long and follow each other
        // without gaps.
        QCOMPARE(RecordAddress(1), 1792);
        QCOMPARE(RecordAddress(20), 3312);
        QCOMPARE(RecordAddress(20) + 1, 3313);
        QCOMPARE(RecordAddress(28) + RecordSize, 1792 + 28 * 80);
        // Numbers below 10 get a leading space, so they line up with "28.".
        QCOMPARE(EventCaption(1), U(u" 1. Тревога при открытии двери"));
        QCOMPARE(EventCaption(28), U(u"28. Не удалось включить сервисное устройство"));
    }

    void logEntries_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("text");
        // Each row fixes the text for one (type, value, extra) triple. A triple the table does not
        // know comes out as "Служебное сообщение" with the three numbers in brackets, as 1/9/4,
        // 8/99/0 and 9/6/0 show.
        QTest::newRow("1/2") << 1 << 2 << 0 << U(u"Сеть GSM найдена");
        QTest::newRow("1/9") << 1 << 9 << 4 << U(u"Служебное сообщение [1 9 4]");
        QTest::newRow("2/3") << 2 << 3 << 0 << U(u"Закончен звонок на телефон 1");
        QTest::newRow("4/5") << 4 << 5 << 0 << U(u"Номер занят: звонок на телефон 3");
        QTest::newRow("3/9") << 3 << 9 << 0 << U(u"9 звонок на телефон 2");
        QTest::newRow("6/1") << 6 << 1 << 0 << U(u"Отправлено смс на телефон 2");
        QTest::newRow("5/0") << 5 << 0 << 0 << U(u"Ошибка при отправке смс на телефон 1");
        QTest::newRow("7/4") << 7 << 4 << 0 << U(u" 3");
        // For type 8 the extra byte selects which values are known. With extra 0, values 12, 40
        // and 62 are known; with extra 2, 0x47 is known but 3 is not; with extra 3, 101 is known
        // but 7 is not.
        QTest::newRow("8/12/0") << 8 << 12 << 0 << U(u"Тревога при открытии багажника");
        QTest::newRow("8/40/0") << 8 << 40 << 0 << U(u"Отказ при дистанционном запуске двигателя");
        QTest::newRow("8/62/0x10") << 8 << 62 << 0x10 << U(u"Тревога при движении автомобиля");
        QTest::newRow("8/99/0") << 8 << 99 << 0 << U(u"Служебное сообщение [8 99 0]");
        QTest::newRow("8/2/1") << 8 << 2 << 1 << U(u"Переход системы в режим \"снято с охраны\"");
        QTest::newRow("8/0x47/2") << 8 << 0x47 << 2 << U(u"Переход системы в режим \"охрана\"");
        QTest::newRow("8/3/2") << 8 << 3 << 2 << U(u"Служебное сообщение [8 3 2]");
        QTest::newRow("8/101/3") << 8 << 101 << 3 << U(u"Получен диагностический запрос \"12\"");
        QTest::newRow("8/7/3") << 8 << 7 << 3 << U(u"Служебное сообщение [8 7 3]");
        QTest::newRow("8/1/4") << 8 << 1 << 4 << U(u"8");
        // For type 9, value 3, the extra byte says on (1) or off (0).
        QTest::newRow("9/3 on") << 9 << 3 << 1 << U(u"Сервисное устройство включено");
        QTest::newRow("9/3 off") << 9 << 3 << 0 << U(u"Сервисное устройство выключено");
        QTest::newRow("9/5/1") << 9 << 5 << 1 << U(u"Низкое напряжение питания процессора");
        QTest::newRow("9/5/2") << 9 << 5 << 2 << U(u"9");
        QTest::newRow("9/6") << 9 << 6 << 0 << U(u"Служебное сообщение [9 6 0]");
        QTest::newRow("12") << 12 << 0 << 0 << U(u"12");
    }
    void logEntries()
    {
        QFETCH(int, type);
        QFETCH(int, value);
        QFETCH(int, extra);
        QFETCH(QString, text);
        QCOMPARE(LogEntryText(type, value, extra), text);
    }

    void logOrder_data()
    {
        QTest::addColumn<int>("header");
        QTest::addColumn<QList<int>>("days"); // day = entry + 1
        QTest::addColumn<bool>("damaged");
        // An entry's day is its index + 1, so each expected list is the order in which the entries
        // must appear.
        QList<int> wrapped;
        for (int i = 5; i <= 30; ++i)
            wrapped << i + 1;
        wrapped << 1 << 2 << 3 << 4 << 5;
        QList<int> all;
        for (int i = 0; i <= 30; ++i)
            all << i + 1;
        // With header 0x85 the high bit is set and the low part is 5. Entries 5 to 30 come first,
        // then 0 to 4, that is days 6 to 31 and then 1 to 5. 0x05 without the bit shows only the
        // first 5 entries, 0x00 shows none, and 0x80 shows all 31 in stored order.
        QTest::newRow("0x85") << 0x85 << wrapped << false;
        QTest::newRow("0x05") << 0x05 << QList<int>{1, 2, 3, 4, 5} << false;
        QTest::newRow("0x00 empty") << 0x00 << QList<int>{} << false;
        QTest::newRow("0x80 full") << 0x80 << all << false;
        // The low part of 0x9E is 30, so entry 30 (day 31) leads and entries 0 to 29 follow.
        QTest::newRow("0x9E") << 0x9E << (QList<int>{31} + all.mid(0, 30)) << false;
        // 0x1F, which has a low part of 31 without the high bit, and 0xFF are both flagged
        // damaged. They list all 31 entries in stored order, after a warning line.
        QTest::newRow("0x1F damaged") << 0x1F << all << true;
        QTest::newRow("0xFF damaged") << 0xFF << all << true;
    }
    void logOrder()
    {
        QFETCH(int, header);
        QFETCH(QList<int>, days);
        QFETCH(bool, damaged);
        // FormatEventLog takes the whole byte image. DamagedHeader reports the bad header while
        // the entries are still listed.
        const TEventLog log = FormatEventLog(LogWithEntries(static_cast<std::uint8_t>(header)));
        QCOMPARE(log.DamagedHeader, damaged);
        QStringList lines = log.Lines;
        // A damaged log puts its warning first, and it is removed before the days are read.
        if (damaged) QVERIFY(lines.takeFirst().contains(U(u"повреждён")));
        QList<int> got;
        for (const QString &line : lines)
            got << line.left(2).trimmed().toInt();
        QCOMPARE(got, days);
    }

    void logLine()
    {
        TBytes log(LogBytes, 0);
        log[0] = 1;
        // The bytes are hour 9, minute 5, year 9, month 3, day 7, type 6, value 1 and extra 0.
        // Header 1 means a single entry, and its line is the date, the time and the 6/1 text from
        // logEntries.
        const std::uint8_t entry[] = {9, 5, 9, 3, 7, 6, 1, 0};
        std::copy(std::begin(entry), std::end(entry), log.begin() + 1);
        const TEventLog formatted = FormatEventLog(log);
        QCOMPARE(formatted.Lines, QStringList{U(u" 7.03.09 09:05 Отправлено смс на телефон 2")});
        // A log not yet complete shows nothing.
        QVERIFY(FormatEventLog(std::span(log).first(200)).Lines.isEmpty());
    }

    void measurements()
    {
        // 0xFB is read as signed, giving -5, right-aligned in three characters. 127 gives "?"
        // instead of a temperature.
        QCOMPARE(ModuleTemperatureText(0xFB), U(u" -5 \"C"));
        QCOMPARE(ModuleTemperatureText(23), U(u" 23 \"C"));
        QCOMPARE(ModuleTemperatureText(127), U(u"?"));
        QCOMPARE(SupplyText(140), U(u"12.62 В"));
        // A true second argument replaces the value with " - - ", for the battery as for the
        // charge current.
        QCOMPARE(BatteryText(87, false), U(u" 4.11 В"));
        QCOMPARE(BatteryText(87, true), U(u" - - "));
        QCOMPARE(ChargeCurrentText(40, false), U(u"30"));
        QCOMPARE(ChargeCurrentText(40, true), U(u" - - "));
    }

    void signal_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("position");
        // Only 99 gives the text "нет сети" and hides the bar. The other bytes give no text and
        // show the bar; 50 is held at position 31, and 255 gives position 0.
        QTest::newRow("99") << 99 << U(u"нет сети") << false << 0;
        QTest::newRow("255") << 255 << QString() << true << 0;
        QTest::newRow("20") << 20 << QString() << true << 20;
        QTest::newRow("31") << 31 << QString() << true << 31;
        QTest::newRow("50 kept to 31") << 50 << QString() << true << 31;
    }
    void signal()
    {
        QFETCH(int, byte);
        QFETCH(QString, text);
        QFETCH(bool, bar);
        QFETCH(int, position);
        QCOMPARE(SignalText(byte), text);
        QCOMPARE(SignalBarVisible(byte), bar);
        QCOMPARE(SignalBarPosition(byte), position);
    }
};

QTEST_GUILESS_MAIN(TstGsmTexts)
#include "tst_gsmtexts.moc"
