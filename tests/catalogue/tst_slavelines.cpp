// The slave module's line model and event table: the conversions between the model and the
// module's bytes, the version rules, where recorded samples are drawn, the option bytes and
// the settings texts.

#include <QtTest>

#include "catalogue/slavelines.h"

using namespace korvan;
using namespace korvan::slave;

namespace {

// Wraps one UTF-16 literal as a QString for the Cyrillic captions.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// Each slot builds its own TSlaveModel, so no state passes between tests.
class TstSlaveLines : public QObject
{
    Q_OBJECT

private slots:
    void initialModel()
    {
        const TSlaveModel m;
        const int bits[LineCount] = {4, 3, 2, 1, 0, 5};
        const int polarity[LineCount] = {1, 0, 0, 0, 0, 1};
        for (int i = 0; i < LineCount; ++i) {
            QCOMPARE(m.Lines[i].Index, i);
            QCOMPARE(int(m.Lines[i].Bit), bits[i]);
            QCOMPARE(m.Lines[i].PolaritySelectable, i >= 1 && i <= 4);
            QCOMPARE(int(m.Lines[i].Polarity), polarity[i]);
        }
        // Every event starts with mask 0x3F, that is, all six lines. Its command is 255 with
        // CommandSet false, meaning no command, and it is not enabled.
        for (const TEvent &e : m.Events) {
            QCOMPARE(int(e.Mask), 0x3F);
            QCOMPARE(int(e.Command), 255);
            QVERIFY(!e.CommandSet);
            QVERIFY(!e.Enabled);
        }
        QCOMPARE(m.LineOfBit(1), 3);
        QCOMPARE(m.LineOfBit(6), -1);
    }

    // Bit p of the polarity byte clear = the line with Bit p positive; lines 0 and 5 keep
    // their polarity; the store sets the top nibble.
    void polarity_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QList<int>>("polarities");
        QTest::addColumn<int>("stored");
        QTest::newRow("0x0F") << 0x0F << QList<int>{1, 0, 0, 0, 0, 1} << 0xFF;
        QTest::newRow("0x00") << 0x00 << QList<int>{1, 1, 1, 1, 1, 1} << 0xF0;
        QTest::newRow("0xF8 (bit 3 only)") << 0xF8 << QList<int>{1, 0, 1, 1, 1, 1} << 0xF8;
        QTest::newRow("0x31 (bits 0 and high)") << 0x31 << QList<int>{1, 1, 1, 1, 0, 1} << 0xF1;
    }
    void polarity()
    {
        QFETCH(int, byte);
        QFETCH(QList<int>, polarities);
        QFETCH(int, stored);
        TSlaveModel m;
        m.Lines[0].Polarity = 1;
        m.LoadUpDown(std::uint8_t(byte));
        for (int i = 0; i < LineCount; ++i)
            QCOMPARE(int(m.Lines[i].Polarity), polarities[i]);
        QCOMPARE(int(m.StoreUpDown()), stored);
        QVERIFY(!m.TogglePolarity(0));
        QVERIFY(!m.TogglePolarity(5));
        QVERIFY(m.TogglePolarity(4));
        QCOMPARE(int(m.StoreUpDown()) & 1, polarities[4]);
    }

    // Bytes 96..111 are commands; other bytes are no command and are written back unchanged.
    void commands_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("caption");
        // Byte b in 96..111 gives command b - 96: 96 gives 0, 99 gives 3 and 111 gives 15. Other
        // bytes give 255 and no caption.
        QTest::newRow("0") << 0 << 255 << false << QString();
        QTest::newRow("95") << 95 << 255 << false << QString();
        QTest::newRow("96") << 96 << 0 << true << U(u"Поставить на охрану");
        QTest::newRow("99") << 99 << 3 << true << U(u"Снять \"полностью\"");
        QTest::newRow("111") << 111 << 15 << true << U(u"Включить прогр. выход");
        QTest::newRow("112") << 112 << 255 << false << QString();
        QTest::newRow("255") << 255 << 255 << false << QString();
    }
    void commands()
    {
        QFETCH(int, byte);
        QFETCH(int, command);
        QFETCH(bool, set);
        QFETCH(QString, caption);
        TSlaveModel m;
        m.LoadCommand(3, std::uint8_t(byte));
        QCOMPARE(int(m.Events[3].Command), command);
        QCOMPARE(m.Events[3].CommandSet, set);
        QCOMPARE(CommandCaption(m.Events[3].Command), caption);
        // Storing gives back the loaded byte, even a byte that is not a command.
        QCOMPARE(int(m.StoreCommand(3)), byte);
        // Picking a command replaces whatever byte was there.
        m.ChooseCommand(3, 13);
        // Command 13 is stored as 96 + 13 = 109.
        QCOMPARE(int(m.StoreCommand(3)), 109);
        QCOMPARE(CommandCaption(13), U(u"Прекратить тревогу"));
        // 16 is past the sixteen commands and leaves the byte at 109.
        m.ChooseCommand(3, 16);
        QCOMPARE(int(m.StoreCommand(3)), 109);
    }

    void commandDefaults()
    {
        TSlaveModel m;
        const int bytes[EventCount] = {96, 98, 0, 0, 0, 0, 0, 0};
        for (int e = 0; e < EventCount; ++e) {
            // Byte 120 is outside 96..111. The test expects each event then to store its
            // DefaultCmd byte: 96 and 98 for events 0 and 1, 0 for the rest.
            m.LoadCommand(e, 120);
            QCOMPARE(int(m.DefaultCommandOf(e)), bytes[e]);
            QCOMPARE(int(m.StoreCommand(e)), bytes[e]);
            QCOMPARE(int(DefaultCmd[e]), bytes[e]);
            QCOMPARE(m.Events[e].CommandSet, e < 2);
        }
        QCOMPARE(int(m.Events[0].Command), 0);
        QCOMPARE(int(m.Events[1].Command), 2);
        QCOMPARE(int(m.Events[2].Command), 255);
    }

    void learnedAndMasks()
    {
        TSlaveModel m;
        // Bit e enables event e: 0x85 is bits 0, 2 and 7.
        m.LoadLearned(0x85);
        QVERIFY(m.Events[0].Enabled);
        QVERIFY(m.Events[2].Enabled);
        QVERIFY(m.Events[7].Enabled);
        QVERIFY(!m.Events[1].Enabled);
        QCOMPARE(int(m.StoreLearned()), 0x85);
        // Enabling needs a command; disabling does not.
        QVERIFY(!m.ToggleEnabled(1));
        QVERIFY(m.ToggleEnabled(0));
        QCOMPARE(int(m.StoreLearned()), 0x84);
        // Byte 100 is command 4, so event 1 can now be enabled, giving 0x86.
        m.LoadCommand(1, 100);
        QVERIFY(m.ToggleEnabled(1));
        QCOMPARE(int(m.StoreLearned()), 0x86);

        m.LoadMask(4, 0x15);
        QCOMPARE(int(m.StoreMask(4)), 0x15);
        m.ToggleMask(4, 3); // the line with Bit 1
        QCOMPARE(int(m.StoreMask(4)), 0x17);
        m.ToggleMask(4, 0); // Bit 4
        QCOMPARE(int(m.StoreMask(4)), 0x07);

        // ToggleSource(e) flips bit e of SeqEvent: events 2 and 5 give 0x24, and flipping 2 again
        // leaves 0x20.
        m.ToggleSource(2);
        m.ToggleSource(5);
        QCOMPARE(int(m.SeqEvent), 0x24);
        m.ToggleSource(2);
        QCOMPARE(int(m.SeqEvent), 0x20);
    }

    void states()
    {
        TSlaveModel m;
        m.LoadStates(0x12); // bits 1 and 4
        QCOMPARE(int(m.Lines[3].State), 1);
        QCOMPARE(int(m.Lines[0].State), 1);
        QCOMPARE(int(m.Lines[1].State), 0);
        QVERIFY(m.IsActive(0));  // polarity 1, level 1
        QVERIFY(!m.IsActive(3)); // polarity 0, level 1
        QVERIFY(m.IsActive(1));
        QVERIFY(!m.IsActive(5));
    }

    // The data-source column: shown at version 0 and from 0x0510; a version in between writes
    // SeqEvent 0. Sequences need a known version from 0x0510 and the event's bit.
    void versionRules_data()
    {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<int>("seqEvent");
        QTest::addColumn<bool>("sequence");
        // Version 0 counts as unknown and keeps the column but allows no sequences; 0x0001..0x050F
        // hide the column and clear SeqEvent.
        QTest::newRow("0x0510") << 0x05 << 0x10 << true << 0x02 << true;
        QTest::newRow("0x0600") << 0x06 << 0x00 << true << 0x02 << true;
        QTest::newRow("0x050F") << 0x05 << 0x0F << false << 0x00 << false;
        QTest::newRow("0x0001") << 0x00 << 0x01 << false << 0x00 << false;
        QTest::newRow("unknown (0)") << 0x00 << 0x00 << true << 0x02 << false;
    }
    void versionRules()
    {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(bool, supported);
        QFETCH(int, seqEvent);
        QFETCH(bool, sequence);
        TSlaveModel m;
        m.SeqEvent = 0x02;
        // The high byte alone does not complete the version, so LoadVersion returns false; the low
        // byte does, and ModuleVersion becomes high * 256 + low.
        QVERIFY(!m.LoadVersion(0, std::uint8_t(high)));
        QVERIFY(m.LoadVersion(1, std::uint8_t(low)));
        QCOMPARE(int(m.ModuleVersion), high * 256 + low);
        QCOMPARE(m.ApplySourceRule(), supported);
        QCOMPARE(int(m.SeqEvent), seqEvent);
        // Event 1's bit is set in 0x02 and event 0's is not, so event 0 never allows a sequence.
        QCOMPARE(SequenceMode(m.ModuleVersion, 0x02, 1), sequence);
        QVERIFY(!SequenceMode(m.ModuleVersion, 0x02, 0));
    }

    // Recording pointers: 0x1A00 + 128 e and 0x1800 + 64 e; a record is accepted only inside
    // the data memory.
    void recordPointers_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("fits");
        // A record fits when all size bytes end within the 8192-byte memory, so "one past" fails.
        // A negative address never fits.
        QTest::newRow("first record") << 0x1A00 << RecordSize << true;
        QTest::newRow("last record") << 0x1D80 << RecordSize << true;
        QTest::newRow("ends at the end") << 8192 - RecordSize << RecordSize << true;
        QTest::newRow("one past") << 8192 - RecordSize + 1 << RecordSize << false;
        QTest::newRow("beyond") << 0xFFFF << RecordSize << false;
        QTest::newRow("sequence 8") << 0x19C0 << SequenceSize << true;
        // A sequence starting 15 bytes before the end runs past it, so SequenceSize is more than
        // 15.
        QTest::newRow("last sequence byte out") << 8192 - 15 << SequenceSize << false;
        QTest::newRow("negative") << -1 << SequenceSize << false;
    }
    void recordPointers()
    {
        QFETCH(int, address);
        QFETCH(int, size);
        QFETCH(bool, fits);
        QCOMPARE(RecordFits(address, size, 8192), fits);
    }
    void defaultPointers()
    {
        // Records step by 0x80 bytes from 0x1A00, and sequences by 0x40 from 0x1800.
        const int records[EventCount] = {0x1A00, 0x1A80, 0x1B00, 0x1B80,
                                         0x1C00, 0x1C80, 0x1D00, 0x1D80};
        const int sequences[EventCount] = {0x1800, 0x1840, 0x1880, 0x18C0,
                                           0x1900, 0x1940, 0x1980, 0x19C0};
        for (int e = 0; e < EventCount; ++e) {
            QCOMPARE(DefaultRecordAddress(e), records[e]);
            QCOMPARE(DefaultSequenceAddress(e), sequences[e]);
        }
    }

    // Record byte i holds samples of the line whose Bit is i mod 6, group i div 6.
    void samplePlaces_data()
    {
        QTest::addColumn<int>("recordByte");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("firstSample");
        QTest::newRow("byte 7") << 7 << 3 << 4 << 2 << 8;
        QTest::newRow("byte 0") << 0 << 4 << 5 << 1 << 0;
        QTest::newRow("byte 4") << 4 << 0 << 1 << 1 << 0;
        QTest::newRow("byte 5") << 5 << 5 << 6 << 1 << 0;
        QTest::newRow("byte 89") << 89 << 5 << 6 << 15 << 112;
    }
    void samplePlaces()
    {
        QFETCH(int, recordByte);
        QFETCH(int, line);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, firstSample);
        QCOMPARE(SamplePlace(recordByte), (TSamplePlace{line, row, column, firstSample}));
        // Byte 90 would start a sixteenth group and lies outside, as does -1; both give an empty
        // place.
        QCOMPARE(SamplePlace(90), TSamplePlace{});
        QCOMPARE(SamplePlace(-1), TSamplePlace{});
    }

    void optionBytes_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("derived");
        QTest::addColumn<QString>("text");
        // The stored byte is ten times the position. Reading divides and drops the remainder, so
        // byte + 9 gives the same position. The text shows the position in tenths: 25 gives "2.5
        // [c]".
        QTest::newRow("25") << 25 << 250 << 80 << QStringLiteral("2.5 [c]");
        QTest::newRow("10") << 10 << 100 << 200 << QStringLiteral("1.0 [c]");
        QTest::newRow("15") << 15 << 150 << 133 << QStringLiteral("1.5 [c]");
    }
    void optionBytes()
    {
        QFETCH(int, position);
        QFETCH(int, byte);
        QFETCH(int, derived);
        QFETCH(QString, text);
        QCOMPARE(DurationByte(position), byte);
        QCOMPARE(DurationPosition(byte), position);
        QCOMPARE(DurationPosition(byte + 9), position);
        QCOMPARE(DerivedByte(position), derived);
        QCOMPARE(DurationText(position), text);
    }

    void accuracy_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        // The position out of 255 as a whole percent, rounded: 224 is 87.8% and shows "88%", and
        // 200 is 78.4% and shows "78%".
        QTest::newRow("224") << 224 << QStringLiteral("88%");
        QTest::newRow("192") << 192 << QStringLiteral("75%");
        QTest::newRow("255") << 255 << QStringLiteral("100%");
        QTest::newRow("200") << 200 << QStringLiteral("78%");
    }
    void accuracy()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        QCOMPARE(AccuracyText(position), text);
    }

    void settingTexts()
    {
        const std::uint8_t polarity[] = {0xF9};
        QCOMPARE(PolarityText(polarity), U(u"отрицательные: 2, 5"));
        const std::uint8_t none[] = {0x00};
        QCOMPARE(PolarityText(none), U(u"отрицательные: нет"));
        // Bit e lists event e + 1: 0x81 gives "1, 8".
        const std::uint8_t learned[] = {0x81};
        QCOMPARE(LearnedText(learned), QStringLiteral("1, 8"));
        QCOMPARE(LearnedText(none), U(u"нет"));
        const std::uint8_t masks[8] = {0x3F, 0x02, 0, 0x3F, 0x3F, 0x3F, 0x3F, 0x10};
        QCOMPARE(MaskText(masks), U(u"1: 1 2 3 4 5 6; 2: 4; 3: нет; 4: 1 2 3 4 5 6; "
                                    u"5: 1 2 3 4 5 6; 6: 1 2 3 4 5 6; 7: 1 2 3 4 5 6; 8: 1"));
        // DefaultCmd holds 96 and 98 (commands 0 and 2) for events 1 and 2; the zero bytes are no
        // command.
        QCOMPARE(CommandText(DefaultCmd),
                 U(u"1: Поставить на охрану; 2: Снять с охраны; 3: нет; 4: нет; 5: нет; "
                   u"6: нет; 7: нет; 8: нет"));
        // Bits 0 and 2 of SeqEvent list events 1 and 3.
        const std::uint8_t seq[] = {0x05};
        QCOMPARE(SourcesText(seq), U(u"ручной ввод: 1, 3"));
        QCOMPARE(SourceText(false), U(u"автомобиль"));
    }
};

QTEST_MAIN(TstSlaveLines)
#include "tst_slavelines.moc"
