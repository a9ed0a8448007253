// The texts and byte codecs the main unit's pages and the version page are built on.

#include <QLocale>
#include <QtTest>

#include "catalogue/pincode.h"
#include "catalogue/slidertexts.h"
#include "catalogue/specialfob.h"
#include "catalogue/timecode.h"
#include "pages/pageset.h"
#include "catalogue/versiontexts.h"

using namespace korvan;

// Checks the text and byte helpers behind the main unit's pages and the version page. It covers
// the slider word lists and their lookup, the two-range time code, PIN nibble packing, the special
// key-fob command table, the version and model decoders, and the help pages held in the resources.
// Each table-driven slot has a _data slot that adds one row per case, and the matching slot
// fetches that row. One slot changes the default QLocale and sets it back, because the time texts
// take their decimal separator from it.
class TstPageTexts : public QObject
{
    Q_OBJECT

private slots:
    void sliderLists();
    void sliderTextOutside_data();
    void sliderTextOutside();
    void sensitivity_data();
    void sensitivity();
    void melody();
    void timeCode_data();
    void timeCode();
    void timeCodeRoundTrip();
    void timeCodeDecimalSeparator();
    void pinNibbles_data();
    void pinNibbles();
    void pinStoreOrder();
    void pinIncomplete();
    void pinZeros();
    void fobTable();
    void mainVersion_data();
    void mainVersion();
    void gsmVersion_data();
    void gsmVersion();
    void mainModel_data();
    void mainModel();
    void modelNames();
    void helpPages_data();
    void helpPages();
};

void TstPageTexts::sliderLists()
{
    // Only sizes and a few chosen entries are pinned; the first and last pulse texts are reused as
    // the in-range rows of sliderTextOutside.
    QCOMPARE(PulseTimes().size(), 9);
    QCOMPARE(PulseTimes().first(), QString::fromUtf16(u"0,8 секунды"));
    QCOMPARE(PulseTimes().last(), QString::fromUtf16(u"0,5 секунды"));
    QCOMPARE(EngineRunTimes().size(), 6);
    QCOMPARE(SelfArmIntervals(),
             QStringList({QString::fromUtf16(u"10 секунд"), QString::fromUtf16(u"30 секунд"),
                          QString::fromUtf16(u"2 минуты"), QString::fromUtf16(u"5 минут")}));
    QCOMPARE(RearmIntervals().size(), 10);
    QCOMPARE(RearmIntervals().at(6), QString::fromUtf16(u"30 секунд"));
    // The cut-off list starts with the "none" word, so position 0 means no delay and position 5
    // reads half a second.
    QCOMPARE(CutOffDelays().size(), 16);
    QCOMPARE(CutOffDelays().first(), QString::fromUtf16(u"нет"));
    QCOMPARE(CutOffDelays().at(5), QString::fromUtf16(u"0,5 сек"));
    QCOMPARE(CutOffDelays().last(), QString::fromUtf16(u"1,5 сек"));
    QCOMPARE(TurboTimes().size(), 8);
    QCOMPARE(DayWords().size(), 3);
}

void TstPageTexts::sliderTextOutside_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // Positions 0 and 8 are the two ends of the nine pulse texts; 9 and -1 fall outside the list
    // and must both give the "?" placeholder.
    QTest::newRow("first") << 0 << QString::fromUtf16(u"0,8 секунды");
    QTest::newRow("last") << 8 << QString::fromUtf16(u"0,5 секунды");
    QTest::newRow("past the end") << 9 << QStringLiteral("?");
    QTest::newRow("negative") << -1 << QStringLiteral("?");
}

void TstPageTexts::sliderTextOutside()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QCOMPARE(SliderText(PulseTimes(), position), text);
}

void TstPageTexts::sensitivity_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    // Position 0 is the off word and 15 the maximum word; between them the text is the position
    // plus one, so 1 reads 2 and 14 reads 15.
    QTest::newRow("off") << 0 << QString::fromUtf16(u"выкл");
    QTest::newRow("one") << 1 << QStringLiteral("2");
    QTest::newRow("fourteen") << 14 << QStringLiteral("15");
    QTest::newRow("maximum") << 15 << QString::fromUtf16(u"макимум");
}

void TstPageTexts::sensitivity()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QCOMPARE(SensitivityText(position), text);
}

void TstPageTexts::melody()
{
    // Melodies are numbered from one: index 0 shows #1 and index 14 shows #15.
    QCOMPARE(MelodyText(0), QStringLiteral("#1"));
    QCOMPARE(MelodyText(14), QStringLiteral("#15"));
}

void TstPageTexts::timeCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("seconds");
    // Codes 0..100 are the short range, one position per code at 0.05 s, so code 100 is 5.0 s.
    // Codes from 128 are the long range at 0.5 s per position, the position being the code minus
    // 27. Code 237 gives 210, which is 5 + 110 × 0.5 = 60 s, and 255 gives 228, or 69 s. Code 101
    // is never written but still reads as position 101, the first long step.
    QTest::newRow("zero") << 0 << 0 << 0.0;
    QTest::newRow("last short step") << 100 << 100 << 5.0;
    QTest::newRow("never encoded") << 101 << 101 << 5.5;
    QTest::newRow("first long step") << 128 << 101 << 5.5;
    QTest::newRow("sixty seconds") << 237 << 210 << 60.0;
    QTest::newRow("beyond the slider") << 255 << 228 << 69.0;
}

void TstPageTexts::timeCode()
{
    QFETCH(int, code);
    QFETCH(int, position);
    QFETCH(double, seconds);
    // The code is narrowed to a byte first, so every row must fit in 0..255.
    QCOMPARE(TimeCodeToPosition(static_cast<std::uint8_t>(code)), position);
    QCOMPARE(TimeCodeSeconds(position), seconds);
}

void TstPageTexts::timeCodeRoundTrip()
{
    // Every slider position must encode to a code outside the unused 101..127 gap and decode back
    // to itself.
    for (int position = 0; position <= TimeCodeMaxPosition; ++position) {
        const std::uint8_t code = PositionToTimeCode(position);
        QVERIFY2(code <= 100 || code >= 128, qPrintable(QString::number(position)));
        QCOMPARE(TimeCodeToPosition(code), position);
    }
    QCOMPARE(PositionToTimeCode(100), std::uint8_t(100));
    QCOMPARE(PositionToTimeCode(210), std::uint8_t(237));
    // Positions past the slider's end are clamped: 500 encodes the same as 210, to 237.
    QCOMPARE(PositionToTimeCode(500), std::uint8_t(237));
}

void TstPageTexts::timeCodeDecimalSeparator()
{
    const QLocale saved;
    // The C locale gives a point; the Russian locale below gives a comma for the same positions.
    QLocale::setDefault(QLocale(QLocale::C));
    QCOMPARE(TimeCodeText(100), QStringLiteral("5.00 c"));
    QCOMPARE(TimeCodeText(210), QStringLiteral("60.00 c"));
    QCOMPARE(TimeCodeText(1), QStringLiteral("0.05 c"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(TimeCodeText(100), QStringLiteral("5,00 c"));
    QCOMPARE(TimeCodeText(101), QStringLiteral("5,50 c"));
    // Restores the default locale taken before the changes, so later slots see the original
    // separator.
    QLocale::setDefault(saved);
}

void TstPageTexts::pinNibbles_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("digits");
    // The byte's low nibble becomes the first of its two digits and the high nibble the second, so
    // 0x21 reads 12. A nibble of 0 or above 9 is shown as 1, as the zero and hex rows show.
    QTest::newRow("plain") << 0x21 << QStringLiteral("12");
    QTest::newRow("zero low") << 0x90 << QStringLiteral("19");
    QTest::newRow("zero high") << 0x05 << QStringLiteral("51");
    QTest::newRow("both zero") << 0x00 << QStringLiteral("11");
    QTest::newRow("hex nibbles") << 0xAF << QStringLiteral("11");
    QTest::newRow("nines") << 0x99 << QStringLiteral("99");
}

void TstPageTexts::pinNibbles()
{
    QFETCH(int, byte);
    QFETCH(QString, digits);
    // Byte 0 replaces the first two digits and byte 1 the last two; the other pair of the
    // four-digit text is kept as it was.
    QCOMPARE(pin::WithByte(QStringLiteral("5555"), 0, static_cast<std::uint8_t>(byte)),
             digits + QStringLiteral("55"));
    QCOMPARE(pin::WithByte(QStringLiteral("5555"), 1, static_cast<std::uint8_t>(byte)),
             QStringLiteral("55") + digits);
}

void TstPageTexts::pinStoreOrder()
{
    // Digit 1 in the low nibble of byte 0, digit 4 in the high nibble of byte 1.
    QCOMPARE(pin::ByteOfDigits(QStringLiteral("1234"), 0), std::optional<std::uint8_t>(0x21));
    QCOMPARE(pin::ByteOfDigits(QStringLiteral("1234"), 1), std::optional<std::uint8_t>(0x43));
    // Starting from an empty text, the two writes still yield four digits, and reading the bytes
    // back returns the same values.
    const QString text = pin::WithByte(pin::WithByte(QString(), 0, 0x87), 1, 0x65);
    QCOMPARE(text, QStringLiteral("7856"));
    QCOMPARE(pin::ByteOfDigits(text, 0), std::optional<std::uint8_t>(0x87));
    QCOMPARE(pin::ByteOfDigits(text, 1), std::optional<std::uint8_t>(0x65));
}

void TstPageTexts::pinIncomplete()
{
    // A byte can be read only when both of its places hold digits: "123" has the first pair only,
    // and the space in "12 4" spoils the second pair.
    QVERIFY(!pin::ByteOfDigits(QStringLiteral("123"), 1));
    QVERIFY(pin::ByteOfDigits(QStringLiteral("123"), 0));
    QVERIFY(!pin::ByteOfDigits(QStringLiteral("12 4"), 1));
    // IsComplete needs all four places to be digits; a letter fails it just as a missing digit
    // does.
    QVERIFY(!pin::IsComplete(QStringLiteral("123")));
    QVERIFY(!pin::IsComplete(QStringLiteral("12a4")));
    QVERIFY(pin::IsComplete(QStringLiteral("1234")));
}

void TstPageTexts::pinZeros()
{
    // Every 0 digit turns into 1, matching how a zero nibble is shown.
    QCOMPARE(pin::WithoutZeros(QStringLiteral("1020")), QStringLiteral("1121"));
}

void TstPageTexts::fobTable()
{
    // The item list has one text per command.
    QCOMPARE(specialfob::Items().size(), specialfob::CommandCount);
    // Command codes 150..156 map to indices 0..6 and 209 to index 7; 157 and 0 are not in the
    // table and give -1.
    QCOMPARE(specialfob::IndexOf(150), 0);
    QCOMPARE(specialfob::IndexOf(156), 6);
    QCOMPARE(specialfob::IndexOf(209), 7);
    QCOMPARE(specialfob::IndexOf(157), -1);
    QCOMPARE(specialfob::IndexOf(0), -1);
    // DefaultIndex holds item indices; this entry must point at the full disarm text.
    QCOMPARE(specialfob::Items().at(specialfob::DefaultIndex[1]),
             QString::fromUtf16(u"снять(полностью)"));
}

void TstPageTexts::mainVersion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Five bytes: major and minor version, then day, month and a two-digit year printed after
    // "20". Each byte is printed as two hex digits, so bytes that are not BCD still print, as the
    // third row shows.
    QTest::newRow("example") << QByteArray::fromHex("0205150309")
                             << QString::fromUtf16(u"02.05 от 15.03.2009");
    QTest::newRow("third generation")
        << QByteArray::fromHex("0301280209") << QString::fromUtf16(u"03.01 от 28.02.2009");
    QTest::newRow("not BCD") << QByteArray::fromHex("0a0b1f0cff")
                             << QString::fromUtf16(u"0a.0b от 1f.0c.20ff");
}

void TstPageTexts::mainVersion()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    std::array<std::uint8_t, 5> b{};
    // The QByteArray is copied byte by byte into the fixed five-byte array that versiontext::Main
    // takes, so each row must hold at least five bytes.
    for (int i = 0; i < 5; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes.at(i));
    QCOMPARE(versiontext::Main(b), text);
}

void TstPageTexts::gsmVersion_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // A major byte of 0x50, ASCII "P", prints as the letter and names the pager. The other rows
    // print the major in decimal, including 0x70 (lower-case "p") as 112, with the minor also in
    // decimal, and name the module.
    QTest::newRow("pager") << 0x50 << 0x07 << QStringLiteral("P.7")
                           << QString::fromUtf16(u"GSM (пейджер)");
    QTest::newRow("module") << 0x02 << 0x07 << QStringLiteral("2.7")
                            << QString::fromUtf16(u"GSM (модуль)");
    QTest::newRow("lower-case p") << 0x70 << 0x0C << QStringLiteral("112.12")
                                  << QString::fromUtf16(u"GSM (модуль)");
}

void TstPageTexts::gsmVersion()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(versiontext::Gsm(static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor)),
             text);
    QCOMPARE(versiontext::GsmCaption(static_cast<std::uint8_t>(major)), caption);
}

void TstPageTexts::mainModel_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<char>("model");
    QTest::addColumn<int>("variant");
    // Bit 2 (0x04) means the third generation, variant 3, even with bit 5 set. Otherwise bits 5
    // and 1 together give A, bit 5 alone gives B and bit 1 alone gives C. Bit 0, or bit 7 as the
    // last row shows, gives D; these are all variant 2. A zero byte gives no model.
    QTest::newRow("none") << 0x00 << '\0' << 2;
    QTest::newRow("third generation wins over bit 5") << 0x24 << '3' << 3;
    QTest::newRow("third generation alone") << 0x04 << '3' << 3;
    QTest::newRow("A") << 0x22 << 'A' << 2;
    QTest::newRow("B") << 0x20 << 'B' << 2;
    QTest::newRow("C") << 0x02 << 'C' << 2;
    QTest::newRow("D") << 0x01 << 'D' << 2;
    QTest::newRow("D, other bits") << 0x80 << 'D' << 2;
}

void TstPageTexts::mainModel()
{
    QFETCH(int, byte);
    QFETCH(char, model);
    QFETCH(int, variant);
    const auto m = versiontext::MainModel(static_cast<std::uint8_t>(byte));
    QCOMPARE(m.Variant, variant);
    // With no model the text is empty and the caption is the plain main-unit caption; otherwise
    // the text is the model name in parentheses after a space, appended to that caption.
    if (model == '\0') {
        QVERIFY(m.Text.isEmpty());
        QCOMPARE(versiontext::MainCaption(m), QString::fromUtf16(u"Главный модуль"));
    } else {
        QCOMPARE(m.Text, QStringLiteral(" (") + versiontext::ModelName(model) + QLatin1Char(')'));
        QCOMPARE(versiontext::MainCaption(m), QString::fromUtf16(u"Главный модуль") + m.Text);
    }
}

void TstPageTexts::modelNames()
{
    QSet<QString> names;
    // Each model letter must have a non-blank name, and a set size of 5 proves that no two names
    // are the same.
    for (char model : {'3', 'A', 'B', 'C', 'D'}) {
        const QString name = versiontext::ModelName(model);
        QVERIFY(!name.trimmed().isEmpty());
        names.insert(name);
    }
    QCOMPARE(names.size(), 5);
}

void TstPageTexts::helpPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("mentions");
    // Each row pairs a help page name with a phrase that page's text must contain.
    QTest::newRow("properties") << "MainProperties" << QString::fromUtf16(u"Тихая постановка");
    QTest::newRow("options") << "MainOptions" << QString::fromUtf16(u"ПИН");
    QTest::newRow("times") << "MainTimes" << QString::fromUtf16(u"Световая дорожка");
    QTest::newRow("sensors") << "MainSensors" << QString::fromUtf16(u"макимум");
    QTest::newRow("key fob") << "MainTX" << QString::fromUtf16(u"особый");
    QTest::newRow("learning") << "MainLearn" << QString::fromUtf16(u"Рестарт системы");
    QTest::newRow("versions") << "VersionInfo" << QString::fromUtf16(u"Не подключен");
    QTest::newRow("validator") << "ValidatorProperties"
                               << QString::fromUtf16(u"Обучить входу");
}

void TstPageTexts::helpPages()
{
    QFETCH(QString, page);
    QFETCH(QString, mentions);
    // Set up before the page's file is opened as :/korvan/help/<page>.html.
    InitPagesHelp();
    QFile file(QStringLiteral(":/korvan/help/") + page + QStringLiteral(".html"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QString html = QString::fromUtf8(file.readAll());
    // Every page must have a top-level heading as well as its row's phrase; the page name goes
    // into the failure message.
    QVERIFY(html.contains(QLatin1String("<h1>")));
    QVERIFY2(html.contains(mentions), qPrintable(page));
}

// No widgets are used, so the test runs with a GUI-less application.
QTEST_GUILESS_MAIN(TstPageTexts)
#include "tst_pagetexts.moc"
