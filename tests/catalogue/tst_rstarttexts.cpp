// The value texts of the remote-start page and the main unit's date and clock codes: day
// words, the tachometer period and the engine speeds it gives, volts and times, the date
// byte pair and the year the module can hold.

#include <QLocale>
#include <QtTest>

#include "catalogue/moduledate.h"
#include "catalogue/rstarttexts.h"

using namespace korvan;

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

class TstRStartTexts : public QObject
{
    Q_OBJECT

private slots:
    // The expected strings use point decimals, so the default locale is C for every test;
    // decimalComma switches it briefly and sets it back.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }

    void dailyTimer_data()
    {
        // Russian plurals: a last digit of 1 takes "день", 2..4 takes "дня", and others take
        // "дней", but last two digits 11..14 always take "дней", as 11, 12, 14 and 111 check.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << U(u"1 день");
        QTest::newRow("2") << 2 << U(u"2 дня");
        QTest::newRow("4") << 4 << U(u"4 дня");
        QTest::newRow("5") << 5 << U(u"5 дней");
        QTest::newRow("10") << 10 << U(u"10 дней");
        QTest::newRow("11") << 11 << U(u"11 дней");
        QTest::newRow("12") << 12 << U(u"12 дней");
        QTest::newRow("14") << 14 << U(u"14 дней");
        QTest::newRow("21") << 21 << U(u"21 день");
        QTest::newRow("22") << 22 << U(u"22 дня");
        QTest::newRow("111") << 111 << U(u"111 дней");
    }
    void dailyTimer()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        QCOMPARE(DailyTimerText(days), text);
    }

    // printf's widths: left-justified periods, right-justified speeds.
    void tachoPeriod_data()
    {
        // Period units are 0.08 ms: 1250 gives 100.00 ms, and the speed is 30000 / ms = 300 rpm. A
        // double pulse doubles the period to 200 ms, giving 150 rpm. The period pads to six
        // characters and the speed to five, which 375000 overflows.
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("doublePulse");
        QTest::addColumn<QString>("text");
        QTest::newRow("1250") << 1250 << false << U(u"100.00 мс [  300 об/мин]");
        QTest::newRow("1250 double") << 1250 << true << U(u"200.00 мс [  150 об/мин]");
        QTest::newRow("469") << 469 << false << U(u"37.52  мс [  800 об/мин]");
        QTest::newRow("1") << 1 << false << U(u"0.08   мс [375000 об/мин]");
        // A zero period gives no bracketed speed, only the zero period.
        QTest::newRow("0") << 0 << false << U(u"0.00 ");
        QTest::newRow("0 double") << 0 << true << U(u"0.00 ");
    }
    void tachoPeriod()
    {
        QFETCH(int, period);
        QFETCH(bool, doublePulse);
        QFETCH(QString, text);
        QCOMPARE(TachoPeriodText(period, doublePulse), text);
    }

    void engineSpeed_data()
    {
        // The coefficient is position / 16: 64 gives 4.00 and 27 gives 1.6875, shown as 1.69. The
        // speed uses the unrounded rpm: 469 is 37.52 ms, 30000 / 37.52 ≈ 799.57, × 1.6875 ≈
        // 1349.3, so 1349 and not 800 × 1.6875 = 1350.
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("doublePulse");
        QTest::addColumn<QString>("text");
        QTest::newRow("64 at 1250") << 64 << 1250 << false << U(u"T x 4.00= 1200 об/мин");
        QTest::newRow("64 at 1250 double") << 64 << 1250 << true << U(u"T x 4.00=  600 об/мин");
        QTest::newRow("8 at 1250") << 8 << 1250 << false << U(u"T x 0.50=  150 об/мин");
        QTest::newRow("27 at 469") << 27 << 469 << false << U(u"T x 1.69= 1349 об/мин");
        // With a zero period only the coefficient is shown.
        QTest::newRow("64 at 0") << 64 << 0 << false << U(u"4.00");
        QTest::newRow("27 at 0") << 27 << 0 << true << U(u"1.69");
    }
    void engineSpeed()
    {
        QFETCH(int, position);
        QFETCH(int, period);
        QFETCH(bool, doublePulse);
        QFETCH(QString, text);
        QCOMPARE(EngineSpeedText(position, period, doublePulse), text);
        // The catalogue's text is the coefficient, whatever the period.
        QCOMPARE(SpeedCoefficientText(position), EngineSpeedText(position, 0, false));
    }

    void sliderTexts()
    {
        // Run times go in 5-minute steps, from 5 at position 0 to 30 at position 5; position 6
        // lies beyond and gives "?".
        QCOMPARE(EngineRunTimeText(0), U(u"5 минут"));
        QCOMPARE(EngineRunTimeText(5), U(u"30 минут"));
        QCOMPARE(EngineRunTimeText(6), U(u"?"));
        QCOMPARE(TurboTimeText(1), U(u"1 минута"));
        QCOMPARE(TurboTimeText(7), U(u"5 минут"));
        // Tacho levels step by 0.04 V (6 gives 0.24, 150 gives 6.00), speed periods by 0.08 ms
        // (800 gives 64.00), and charge tolerance by tenths of a second.
        QCOMPARE(TachoLevelText(6), U(u"0.24 В"));
        QCOMPARE(TachoLevelText(150), U(u"6.00 В"));
        QCOMPARE(SpeedPeriodText(800), U(u"64.00  мс"));
        QCOMPARE(SpeedPeriodText(0), U(u"0.00   мс"));
        QCOMPARE(ChargeToleranceText(3), U(u"0.3  с"));
        QCOMPARE(ChargeToleranceText(15), U(u"1.5  с"));
    }

    // The system's decimal separator.
    void decimalComma()
    {
        QLocale::setDefault(QLocale(QLocale::Russian));
        const QString period = TachoPeriodText(1250, false);
        const QString speed = EngineSpeedText(64, 1250, false);
        const QString volts = TachoLevelText(6);
        QLocale::setDefault(QLocale(QLocale::C));
        QCOMPARE(period, U(u"100,00 мс [  300 об/мин]"));
        QCOMPARE(speed, U(u"T x 4,00= 1200 об/мин"));
        QCOMPARE(volts, U(u"0,24 В"));
    }

    void period()
    {
        // Only the low 15 bits are the period; bit 15 is dropped, so 0x84E2 and 0x04E2 both give
        // 0x04E2 and 0xFFFF gives 0x7FFF.
        QCOMPARE(TachoPeriodOf(0x84E2), 0x04E2);
        QCOMPARE(TachoPeriodOf(0x04E2), 0x04E2);
        QCOMPARE(TachoPeriodOf(0xFFFF), 0x7FFF);
    }

    void moduleDate_data()
    {
        // The day byte is the day minus one; the other byte holds year − 2003 in its high nibble
        // and month − 1 in its low nibble, so 0x62 is March 2009 and 0xFB is December 2018.
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("yearMonth");
        QTest::addColumn<QDate>("date");
        QTest::newRow("5 March 2009") << 4 << 0x62 << QDate(2009, 3, 5);
        // 1 January 2003 would be both bytes 0: no date.
        QTest::newRow("unset") << 0 << 0x00 << QDate();
        QTest::newRow("2 January 2003") << 1 << 0x00 << QDate(2003, 1, 2);
        QTest::newRow("31 December 2018") << 30 << 0xFB << QDate(2018, 12, 31);
        // A low nibble of 12 would be month 13, and day byte 30 in February is the 31st; both
        // decode to an invalid date rather than rolling over. Leap years count: 29 February
        // decodes in 2008 but not 2009.
        QTest::newRow("month 13") << 0 << 0x6C << QDate();
        QTest::newRow("31 February") << 30 << 0x61 << QDate();
        QTest::newRow("29 February 2008") << 28 << 0x51 << QDate(2008, 2, 29);
        QTest::newRow("29 February 2009") << 28 << 0x61 << QDate();
    }
    void moduleDate()
    {
        QFETCH(int, day);
        QFETCH(int, yearMonth);
        QFETCH(QDate, date);
        const QDate decoded = ModuleDate(std::uint8_t(day), std::uint8_t(yearMonth));
        // Invalid dates are compared by validity only.
        QCOMPARE(decoded.isValid(), date.isValid());
        if (date.isValid()) QCOMPARE(decoded, date);
    }

    // The clock's year has four bits from 2003: 2026 reads back as 2010.
    void clockBytes_data()
    {
        // The four bytes are minute, hour, day − 1 and the year/month byte: 14:35 on 20 July 2015
        // gives 0x23, 0x0E, 0x13 and 0xC6, which is year 12 and month 6.
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("readBack");
        QTest::addColumn<bool>("fits");
        QTest::newRow("2015") << QDateTime(QDate(2015, 7, 20), QTime(14, 35))
                              << QByteArray::fromHex("230e13c6") << 2015 << true;
        // Unlike ModuleDate, the clock encodes 1 January 2003 as all zeros and has no unset case.
        QTest::newRow("2003") << QDateTime(QDate(2003, 1, 1), QTime(0, 0))
                              << QByteArray::fromHex("00000000") << 2003 << true;
        QTest::newRow("2018") << QDateTime(QDate(2018, 12, 31), QTime(23, 59))
                              << QByteArray::fromHex("3b171efb") << 2018 << true;
        // 2019 needs year 16, which wraps to 0 in four bits, so it reads back as 2003 and
        // ModuleYearFits is false; 2018 is the last year that fits.
        QTest::newRow("2019") << QDateTime(QDate(2019, 1, 1), QTime(8, 0))
                              << QByteArray::fromHex("00080000") << 2003 << false;
        QTest::newRow("2026") << QDateTime(QDate(2026, 12, 13), QTime(5, 30))
                              << QByteArray::fromHex("1e050c7b") << 2010 << false;
    }
    void clockBytes()
    {
        QFETCH(QDateTime, time);
        QFETCH(QByteArray, bytes);
        QFETCH(int, readBack);
        QFETCH(bool, fits);
        const auto encoded = ModuleClockBytes(time);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(encoded.data()), 4).toHex(),
                 bytes.toHex());
        QCOMPARE(ModuleYearReadBack(time.date()), readBack);
        QCOMPARE(ModuleYearFits(time.date().year()), fits);
    }
};

QTEST_GUILESS_MAIN(TstRStartTexts)
#include "tst_rstarttexts.moc"
