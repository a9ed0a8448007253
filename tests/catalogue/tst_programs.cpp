// The main unit's user programs: where each record lies in the block, the event, impulse and
// time bytes, and the value text of a record.

#include <QtTest>

#include "catalogue/pagetable.h"
#include "catalogue/programs.h"
#include "catalogue/timecode.h"

using namespace korvan;

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

class TstPrograms : public QObject
{
    Q_OBJECT

private slots:
    // Programs lie in the block in the order 7, 8, 1, 2 … 6, eight bytes each, so program p's
    // expected offset is ((p + 1) mod 8) × 8 and its address is that offset plus 336: for p = 1, 2
    // × 8 = 16 and 16 + 336 = 352.
    void recordPlaces_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("address");
        QTest::newRow("program 7 first") << 7 << 0 << 336;
        QTest::newRow("program 8") << 8 << 8 << 344;
        QTest::newRow("program 1") << 1 << 16 << 352;
        QTest::newRow("program 2") << 2 << 24 << 360;
        QTest::newRow("program 6 last") << 6 << 56 << 392;
        // Numbers outside 1..8, zero and negatives included, have no record and give -1 for both
        // the offset and the address.
        QTest::newRow("program 0") << 0 << -1 << -1;
        QTest::newRow("program 9") << 9 << -1 << -1;
        QTest::newRow("negative") << -1 << -1 << -1;
    }
    void recordPlaces()
    {
        QFETCH(int, program);
        QFETCH(int, offset);
        QFETCH(int, address);
        QCOMPARE(ProgramBlockOffset(program), offset);
        QCOMPARE(ProgramRecordAddress(program), address);
    }

    // The inverse of the offset rule: index / 8 = 0 gives program 7, 1 gives 8, and 2..7 give
    // programs 1..6; indices outside 0..63 give program 0.
    void programOfIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("program");
        QTest::newRow("0") << 0 << 7;
        QTest::newRow("7") << 7 << 7;
        QTest::newRow("8") << 8 << 8;
        QTest::newRow("15") << 15 << 8;
        QTest::newRow("16") << 16 << 1;
        QTest::newRow("23") << 23 << 1;
        QTest::newRow("24") << 24 << 2;
        QTest::newRow("56") << 56 << 6;
        QTest::newRow("63") << 63 << 6;
        QTest::newRow("64 beyond") << 64 << 0;
        QTest::newRow("-1") << -1 << 0;
    }
    void programOfIndex()
    {
        QFETCH(int, index);
        QFETCH(int, program);
        QCOMPARE(ProgramOfBlockIndex(index), program);
    }

    // Program 1's T1 lies at 355: byte 19 of the block.
    void programOneT1()
    {
        // 352 + pbT1 = 355 holds only while pbT1 is byte 3 of a record.
        QCOMPARE(ProgramRecordAddress(1) + pbT1, 355);
        TProgramRecords records{};
        // The index is relative to the block start, and records[0] is program 1: records are
        // indexed by program number minus one, not by memory order.
        QVERIFY(LoadProgramByte(records, 355 - ProgramBlockAddress, 0x42));
        QCOMPARE(int(records[0][pbT1]), 0x42);
    }

    // Every block byte lands in exactly one record byte and comes back from it.
    void blockRoundTrip()
    {
        std::array<std::uint8_t, ProgramBlockSize> block{};
        // Each byte gets its one-based position, so a byte in the wrong place shows as a wrong
        // value rather than as a zero.
        for (int i = 0; i < ProgramBlockSize; ++i)
            block[std::size_t(i)] = std::uint8_t(i + 1);
        const TProgramRecords records = LoadProgramBlock(block);
        // Program 7 holds bytes 1..8 of the block, program 1 bytes 17..24, program 6 57..64.
        QCOMPARE(int(records[6][0]), 1);
        QCOMPARE(int(records[6][7]), 8);
        QCOMPARE(int(records[7][0]), 9);
        QCOMPARE(int(records[0][0]), 17);
        QCOMPARE(int(records[0][7]), 24);
        QCOMPARE(int(records[5][7]), 64);
        // Storing the records back must rebuild the very same 64 bytes, so load and store must
        // agree on one mapping.
        QCOMPARE(StoreProgramBlock(records), block);
    }

    void indexOutsideBlock()
    {
        TProgramRecords records{};
        records[0].fill(0x11);
        const TProgramRecords before = records;
        // Index 64 is one past the end and -1 lies before the start; both fail and leave every
        // record byte as it was.
        QVERIFY(!LoadProgramByte(records, 64, 0x99));
        QVERIFY(!LoadProgramByte(records, -1, 0x99));
        QCOMPARE(records, before);
        std::uint8_t value = 0x55;
        // A failed store does not write the output byte, which still holds 0x55.
        QVERIFY(!StoreProgramByte(records, 64, value));
        QCOMPARE(int(value), 0x55);
        // Block index 16 is byte 0 of program 1, which records[0].fill set to 0x11.
        QVERIFY(StoreProgramByte(records, 16, value));
        QCOMPARE(int(value), 0x11);
    }

    void shortAndLongBlocks()
    {
        // A block shorter than 64 bytes fills only as many bytes as it has, starting with program
        // 7's record; the rest stay zero.
        const std::uint8_t shortBlock[3] = {5, 6, 7};
        const TProgramRecords records = LoadProgramBlock(shortBlock);
        QCOMPARE(int(records[6][0]), 5);
        QCOMPARE(int(records[6][2]), 7);
        QCOMPARE(int(records[6][3]), 0);
        // Bytes past the 64th are ignored: every record byte comes out 3.
        std::array<std::uint8_t, 70> longBlock{};
        longBlock.fill(3);
        const TProgramRecords all = LoadProgramBlock(longBlock);
        for (const TProgramRecord &r : all)
            for (std::uint8_t b : r)
                QCOMPARE(int(b), 3);
    }

    void eventBytes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // Code 0 and any code outside 200..235 give index 0, whose text is the dashes.
        QTest::newRow("0 none") << 0 << 0 << QStringLiteral("--------");
        QTest::newRow("199 below the list") << 199 << 0 << QStringLiteral("--------");
        QTest::newRow("1 below the list") << 1 << 0 << QStringLiteral("--------");
        QTest::newRow("200 first") << 200 << 1 << U(u"Автопостановка");
        // The list text keeps its trailing space; ProgramRecordText trims it, as the "event text
        // trimmed" row shows.
        QTest::newRow("213 trailing space kept")
            << 213 << 14 << U(u"Получена команда открытия багажника ");
        QTest::newRow("222 control command 1") << 222 << 23 << U(u"Команда управления №1");
        QTest::newRow("235 last") << 235 << 36 << U(u"Тревога по MW датчику");
        QTest::newRow("236 beyond the list") << 236 << 0 << QStringLiteral("--------");
        QTest::newRow("255 beyond the list") << 255 << 0 << QStringLiteral("--------");
    }
    void eventBytes()
    {
        QFETCH(int, code);
        QFETCH(int, index);
        QFETCH(QString, text);
        // Inside 200..235 the index is code − 199: 213 − 199 = 14, 235 − 199 = 36.
        QCOMPARE(ProgramEventIndex(std::uint8_t(code)), index);
        QCOMPARE(ProgramEventText(index), text);
    }

    void eventCodes()
    {
        QCOMPARE(int(ProgramEventCode(0)), 0);
        QCOMPARE(int(ProgramEventCode(1)), 200);
        QCOMPARE(int(ProgramEventCode(36)), 235);
        QCOMPARE(int(ProgramEventCode(37)), 0);
        QCOMPARE(int(ProgramEventCode(-1)), 0);
        // Code and index round-trip for every index up to ProgramEventCount, with index 0 going
        // through code 0.
        for (int index = 0; index <= ProgramEventCount; ++index)
            QCOMPARE(ProgramEventIndex(ProgramEventCode(index)), index);
        // Indices out of range give an empty text, unlike index 0, whose text is the dashes.
        QVERIFY(ProgramEventText(37).isEmpty());
        QVERIFY(ProgramEventText(-1).isEmpty());
        QCOMPARE(ProgramEventText(18),
                 U(u"При вкл. зажигания: веден ПИН-код (нет защиты от захвата)"));
    }

    void impulseBytes_data()
    {
        // Impulse bytes 0..3 are types 0..3, shown as Тип 1..4 and needing as many times as that
        // number; any other byte is type -1 with no text.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("times");
        QTest::newRow("0") << 0 << 0 << U(u"Тип 1") << 1;
        QTest::newRow("1") << 1 << 1 << U(u"Тип 2") << 2;
        QTest::newRow("2") << 2 << 2 << U(u"Тип 3") << 3;
        QTest::newRow("3") << 3 << 3 << U(u"Тип 4") << 4;
        // Type -1 still counts one time, so a record with an unknown impulse still shows T1.
        QTest::newRow("4 none") << 4 << -1 << QString() << 1;
        QTest::newRow("255 none") << 255 << -1 << QString() << 1;
    }
    void impulseBytes()
    {
        QFETCH(int, value);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, times);
        QCOMPARE(ProgramImpulseType(std::uint8_t(value)), type);
        QCOMPARE(ImpulseTypeText(type), text);
        QCOMPARE(ImpulseTimeCount(type), times);
    }

    void modeAndConditionTexts()
    {
        // The lists follow bit order: bit 0 of the modes byte is the first mode (0x01 gives "Снято
        // с охраны" in blockText), and 0x20 gives "Автосервис" in recordText.
        QCOMPARE(ProgramModeTexts(),
                 QStringList({U(u"Снято с охраны"), U(u"Охрана"), U(u"Тревога"), U(u"Запуск"),
                              U(u"Защита от захвата"), U(u"Автосервис")}));
        QCOMPARE(ProgramConditionTexts(),
                 QStringList({U(u"Кнопки 1+2"), U(u"Кнопки 1+3"), U(u"Открытие двери"),
                              U(u"Закрытие двери"), U(u"Включение зажигания"),
                              U(u"Выключение зажигания")}));
    }

    // Both ranges of the time code and their edges, as the editor's sliders take them.
    void timePositions_data()
    {
        QTest::addColumn<int>("t1");
        QTest::addColumn<int>("t2");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<double>>("seconds");
        // Codes 0..100 are positions 0..100 at 0.05 s each; T1 may be 0, but T2..T4 read as at
        // least position 1, which is 0.05 s.
        QTest::newRow("zeroes: T2..T4 at least 1")
            << 0 << 0 << QList<int>{0, 1, 1, 1} << QList<double>{0.0, 0.05, 0.05, 0.05};
        QTest::newRow("end of the short range")
            << 100 << 100 << QList<int>{100, 100, 1, 1} << QList<double>{5.0, 5.0, 0.05, 0.05};
        // Codes 101..127 pass through as positions, and above position 100 each step is 0.5 s: 127
        // gives 5 + 27 × 0.5 = 18.5 s.
        QTest::newRow("never encoded 101..127")
            << 127 << 101 << QList<int>{127, 101, 1, 1} << QList<double>{18.5, 5.5, 0.05, 0.05};
        // From code 128 the position is code − 27: 128 gives 101 (5.5 s) and 129 gives 102 (6.0
        // s).
        QTest::newRow("start of the long range")
            << 128 << 129 << QList<int>{101, 102, 1, 1} << QList<double>{5.5, 6.0, 0.05, 0.05};
        QTest::newRow("sixty seconds")
            << 237 << 237 << QList<int>{210, 210, 1, 1} << QList<double>{60.0, 60.0, 0.05, 0.05};
        // Codes above 237 clamp to position 210, the sliders' top, which is 5 + 110 × 0.5 = 60 s.
        QTest::newRow("beyond the slider clamps")
            << 238 << 255 << QList<int>{210, 210, 1, 1} << QList<double>{60.0, 60.0, 0.05, 0.05};
    }
    void timePositions()
    {
        QFETCH(int, t1);
        QFETCH(int, t2);
        QFETCH(QList<int>, positions);
        QFETCH(QList<double>, seconds);
        TProgramRecord record{};
        record[pbT1] = std::uint8_t(t1);
        record[pbT2] = std::uint8_t(t2);
        const std::array<int, 4> got = ProgramTimePositions(record);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(got[std::size_t(i)], positions[i]);
            QCOMPARE(TimeCodeSeconds(got[std::size_t(i)]), seconds[i]);
        }
    }

    // Positions stored back give the codes the module knows: 0..100 and 128..237.
    void timeCodeRoundTrip_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("100") << 100 << 100;
        // Positions above 100 store as position + 27, so 101 becomes 128 and 210 becomes 237;
        // codes 101..127 are never produced.
        QTest::newRow("101") << 101 << 128;
        QTest::newRow("150") << 150 << 177;
        QTest::newRow("210") << 210 << 237;
    }
    void timeCodeRoundTrip()
    {
        QFETCH(int, position);
        QFETCH(int, code);
        QCOMPARE(int(PositionToTimeCode(position)), code);
        TProgramRecord record{};
        record[pbT1] = std::uint8_t(code);
        // The stored code, read back as T1, must give the same position.
        QCOMPARE(ProgramTimePositions(record)[0], position);
    }

    void recordText_data()
    {
        QTest::addColumn<QList<int>>("bytes");
        QTest::addColumn<QString>("text");
        // The bytes are modes, conditions, event, T1, impulse, T2, T3, T4. With event 0 the
        // conditions are listed: 0x06 sets mode bits 1 and 2, 0x11 sets condition bits 0 and 4.
        // Type 1 shows T1 only: 10 × 0.05 = 0.50 s.
        QTest::newRow("type 1 by conditions")
            << QList<int>{0x06, 0x11, 0, 10, 0, 20, 30, 40}
            << U(u"Тип 1, T1 = 0.50 c; по условиям: Охрана, Тревога, Кнопки 1+2, "
                 u"Включение зажигания");
        // A known event replaces the conditions. Type 4 shows four times: codes 128, 0, 100 and
        // 237 read as 5.50, 0.05 (at least one step), 5.00 and 60.00 s.
        QTest::newRow("type 4 by event")
            << QList<int>{0, 0, 200, 128, 3, 0, 100, 237}
            << U(u"Тип 4, T1 = 5.50 c, T2 = 0.05 c, T3 = 5.00 c, T4 = 60.00 c; по событию: "
                 u"Автопостановка");
        // Type 2 shows T1 and T2, and the event text loses its trailing space.
        QTest::newRow("event text trimmed")
            << QList<int>{0, 0, 213, 1, 1, 2, 0, 0}
            << U(u"Тип 2, T1 = 0.05 c, T2 = 0.10 c; по событию: Получена команда открытия "
                 u"багажника");
        QTest::newRow("nothing chosen")
            << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << U(u"Тип 1, T1 = 0.00 c; по условиям: нет");
        // Event 250 lies outside 200..235, so the conditions are listed instead; impulse byte 9
        // has no type, so it prints as "Тип ? (9)" with T1 only.
        QTest::newRow("impulse and event outside their ranges")
            << QList<int>{0x20, 0, 250, 20, 9, 0, 0, 0}
            << U(u"Тип ? (9), T1 = 1.00 c; по условиям: Автосервис");
    }
    void recordText()
    {
        QFETCH(QList<int>, bytes);
        QFETCH(QString, text);
        // The texts use the default locale's decimal separator, and C gives the point the expected
        // strings hold. The saved locale is restored before QCOMPARE, which returns on failure and
        // would otherwise leave the default changed for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::C));
        std::vector<std::uint8_t> raw;
        for (int b : bytes)
            raw.push_back(std::uint8_t(b));
        const QString got = ProgramRecordText(raw);
        QLocale::setDefault(saved);
        QCOMPARE(got, text);
    }

    void recordTextOfShortBytes()
    {
        // Both texts fit a data item's value text in a page table.
        [[maybe_unused]] const TBytesText record = ProgramRecordText;
        [[maybe_unused]] const TBytesText block = ProgramBlockText;
        const std::uint8_t bytes[5] = {};
        // Five bytes are too few for a record or a block, and both texts fall back to "?".
        QCOMPARE(ProgramRecordText(bytes), QStringLiteral("?"));
        QCOMPARE(ProgramBlockText(bytes), QStringLiteral("?"));
    }

    // The block text lists the programs by number, not in memory order.
    void blockText()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::C));
        std::array<std::uint8_t, ProgramBlockSize> block{};
        // Block byte 0 + pbEvent is program 7's event byte, because program 7's record lies first.
        block[0 + pbEvent] = 201;   // program 7
        block[16 + pbModes] = 0x01; // program 1
        const QString text = ProgramBlockText(block);
        QLocale::setDefault(saved);
        // Programs are joined by " | ", one part for each of the eight, in the order №1..№8
        // although memory starts with program 7.
        const QStringList parts = text.split(QStringLiteral(" | "));
        QCOMPARE(parts.size(), 8);
        QCOMPARE(parts[0], U(u"№1: Тип 1, T1 = 0.00 c; по условиям: Снято с охраны"));
        QCOMPARE(parts[1], U(u"№2: Тип 1, T1 = 0.00 c; по условиям: нет"));
        QCOMPARE(parts[6], U(u"№7: Тип 1, T1 = 0.00 c; по событию: Автоснятие"));
    }
};

QTEST_GUILESS_MAIN(TstPrograms)
#include "tst_programs.moc"
