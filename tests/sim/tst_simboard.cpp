// The simulated main unit's circuit boards: the configuration byte from the options and from
// korvan-sim's command, the memory that holds the assignments, the function-present flags,
// the generation that goes with the board, and the restart on each board.

#include <QtTest>

#include "sim/simcontrol.h"
#include "sim/simoptions.h"
#include "simtestutil.h"

using namespace korvan;
using namespace korvan::test;
using sim::TSimMem;
using sim::TSimOptions;

namespace {

int Byte(const QByteArray &memory, int address)
{
    return std::uint8_t(memory.at(address));
}

bool Bit(const QByteArray &memory, int address, int bit)
{
    return (Byte(memory, address) >> bit) & 1;
}

} // namespace

class TstSimBoard : public QObject
{
    Q_OBJECT

    sim::TSimulator &Sim() { return sim::Shared(); }

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }

    void options_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("variant");
        QTest::newRow("none") << "" << true << -1 << 3;
        QTest::newRow("variant 2 alone") << "variant=2" << true << -1 << 2;
        QTest::newRow("layout C") << "board=0" << true << 0x00 << 2;
        QTest::newRow("layout B siren hex") << "board=0x22" << true << 0x22 << 2;
        QTest::newRow("layout A") << "board=4" << true << 0x04 << 3;
        QTest::newRow("A and B bits are A") << "board=0x24" << true << 0x24 << 3;
        QTest::newRow("A with variant 3") << "variant=3;board=0x04" << true << 0x04 << 3;
        QTest::newRow("C with variant 2 after") << "board=0x02;variant=2" << true << 0x02 << 2;
        QTest::newRow("A with variant 2") << "variant=2;board=0x04" << false << 0 << 0;
        QTest::newRow("B with variant 3") << "board=0x20;variant=3" << false << 0 << 0;
        QTest::newRow("too big") << "board=256" << false << 0 << 0;
        QTest::newRow("not a number") << "board=x" << false << 0 << 0;
    }
    void options()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        TSimOptions o;
        QString error;
        QCOMPARE(sim::ParseSimOptions(text, o, &error), ok);
        if (!ok) {
            QVERIFY(error.startsWith(QLatin1String("bad simulator option")));
            return;
        }
        QTEST(o.Board, "board");
        QTEST(o.MainVariant, "variant");
    }

    // What a board puts in the main unit's memories: the configuration byte, the assignments
    // in the board's memory (the flash only on board A), the function-present flags.
    void contents_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("version");    // byte 0 of the version answer
        QTest::addColumn<bool>("flashUsed"); // assignments in the flash
        QTest::addColumn<int>("leftSide");   // output byte of task 2 in the board's memory
        QTest::addColumn<int>("doorInput");  // input byte of task 1
        QTest::addColumn<bool>("rightSide"); // present flags: 264/1
        QTest::addColumn<bool>("starter");   // 265/3
        QTest::addColumn<bool>("tacho");     // 263/6
        QTest::addColumn<bool>("reserved");  // 265/4
        QTest::addColumn<bool>("hijack");    // 268/3
        QTest::newRow("A") << 0x04 << 3 << true << 0x8C << 0x32 << true << true << true << true
                           << false;
        QTest::newRow("A siren") << 0x06 << 3 << true << 0x8C << 0x32 << true << true << true
                                 << true << false;
        QTest::newRow("B") << 0x20 << 2 << false << 0x4A << 0x24 << false << false << false << true
                           << true;
        QTest::newRow("B siren out1")
            << 0x62 << 2 << false << 0x4A << 0x24 << false << false << false << true << true;
        QTest::newRow("C") << 0x00 << 2 << false << 0x2A << 0x06 << true << true << true << false
                           << true;
        QTest::newRow("C siren") << 0x02 << 2 << false << 0x2A << 0x06 << true << true << true
                                 << false << true;
    }
    void contents()
    {
        QFETCH(int, board);
        QFETCH(bool, flashUsed);
        TSimOptions o = QuietOptions();
        o.Board = board;
        o.MainVariant = sim::SimVariantOfBoard(board);
        Sim().Reset(o);
        TLinkUnderTest link(QStringLiteral("sim"));
        QVERIFY(link.adapter.IsConnected());
        const auto version = link.Exchange(2, 48);
        QVERIFY(version.has_value());
        QTEST(int(version->Data[0]), "version");

        const QByteArray ext = Sim().Memory(2, TSimMem::Ext);
        const QByteArray flash = Sim().Memory(2, TSimMem::Flash);
        QCOMPARE(Byte(ext, 0), board);
        const QByteArray &own = flashUsed ? flash : ext;
        const int outBase = flashUsed ? 62463 : 143;
        const int inBase = flashUsed ? 62719 : 239;
        QTEST(Byte(own, outBase + 2), "leftSide");
        QTEST(Byte(own, inBase + 1), "doorInput");
        if (!flashUsed) {
            // The flash holds no assignment: outputs unassigned, inputs unassigned.
            for (int task = 1; task <= 25; ++task)
                QCOMPARE(Byte(flash, 62463 + task), 0x00);
            for (int task = 1; task <= 13; ++task)
                QCOMPARE(Byte(flash, 62719 + task), 0xFF);
        } else {
            // The EEPROM keeps the bytes of a board B, written back as they are.
            QCOMPARE(Byte(ext, 143 + 2), 0x4A);
        }
        QTEST(Bit(ext, 264, 1), "rightSide");
        QTEST(Bit(ext, 265, 3), "starter");
        QTEST(Bit(ext, 263, 6), "tacho");
        QTEST(Bit(ext, 265, 4), "reserved");
        QTEST(Bit(ext, 268, 3), "hijack");
        // Functions every board has; programs 6 to 8 on none.
        QVERIFY(Bit(ext, 264, 0));
        QVERIFY(Bit(ext, 262, 5));
        QVERIFY(!Bit(ext, 268, 4));
        QVERIFY(!Bit(ext, 268, 6));
    }

    // The siren option moves the siren connector's functions onto the Sonvel siren outputs.
    void sirenOption()
    {
        TSimOptions o = QuietOptions();
        o.Board = 0x22;
        o.MainVariant = 2;
        Sim().Reset(o);
        QByteArray ext = Sim().Memory(2, TSimMem::Ext);
        QCOMPARE(Byte(ext, 143 + 6), 0x00); // no siren function
        QCOMPARE(Byte(ext, 143 + 7), 0x0E); // the pager on pin 1
        QCOMPARE(Byte(ext, 143 + 15), 0xF8);
        QCOMPARE(Byte(ext, 239 + 3), 0xA1); // the hood switch on the siren connector
        o.Board = 0x60;
        Sim().Reset(o);
        ext = Sim().Memory(2, TSimMem::Ext);
        QCOMPARE(Byte(ext, 143 + 6), 0xCF); // the other code of pin 1
        QCOMPARE(Byte(ext, 143 + 15), 0x98);
    }

    // korvan-sim's command changes the board at run time.
    void command()
    {
        TSimOptions o = QuietOptions();
        sim::TSimulator simulator(o);
        sim::TSimControl control(simulator);
        QCOMPARE(control.Execute(QStringLiteral("board")), QStringLiteral("ok 04"));
        QCOMPARE(control.Execute(QStringLiteral("board 02")), QStringLiteral("ok"));
        QCOMPARE(control.Execute(QStringLiteral("board")), QStringLiteral("ok 02"));
        const QByteArray ext = simulator.Memory(2, TSimMem::Ext);
        QCOMPARE(Byte(ext, 0), 0x02);
        QCOMPARE(Byte(ext, 143 + 13), 0x2F); // board C's starter output
        QCOMPARE(Byte(simulator.Memory(2, TSimMem::Flash), 62463 + 2), 0x00);
        QCOMPARE(control.Execute(QStringLiteral("module 2 board 20")), QStringLiteral("ok"));
        QCOMPARE(Byte(simulator.Memory(2, TSimMem::Ext), 0), 0x20);
        QVERIFY(control.Execute(QStringLiteral("board 1FF")).startsWith(QLatin1String("error")));
        QVERIFY(control.Execute(QStringLiteral("board zz")).startsWith(QLatin1String("error")));
        QVERIFY(control.Help().contains(QLatin1String("board [HEX]")));
        QCOMPARE(control.Execute(QStringLiteral("present 2 off")), QStringLiteral("ok"));
        QVERIFY(control.Execute(QStringLiteral("board 04")).startsWith(QLatin1String("error")));
    }

    // The restart on every board: the unit goes quiet, reports why, announces its mode, and
    // keeps its board and assignments. Refusing access and absence are seen on the way there.
    void restart_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("A") << 0x04;
        QTest::newRow("B") << 0x20;
        QTest::newRow("C") << 0x00;
    }
    void restart()
    {
        QFETCH(int, board);
        TSimOptions o = QuietOptions();
        o.Board = board;
        o.MainVariant = sim::SimVariantOfBoard(board);
        Sim().Reset(o);
        TLinkUnderTest link(QStringLiteral("sim"));
        QVERIFY(link.adapter.IsConnected());
        QVERIFY(Sim().SetMemory(2, TSimMem::Ext, 145, QByteArray("\x18", 1)));

        Sim().SetAccessDenied(2, true);
        auto access = link.Exchange(2, 0);
        QVERIFY(access.has_value());
        QCOMPARE(access->Data[0] & 0x10, 0x10);
        Sim().SetAccessDenied(2, false);
        access = link.Exchange(2, 0);
        QVERIFY(access.has_value());
        QCOMPARE(access->Data[0] & 0x10, 0);

        link.hooked.clear();
        link.SendPlain(2, 0, {0x80});
        QVERIFY(link.WaitFor([](const TLanMsg &m) {
            return m.Src == 2 && m.Dst == 1 && m.Cmd == 0 && !m.IsAnswer;
        }));
        QVERIFY(link.WaitFor([](const TLanMsg &m) { return m.Src == 2 && m.Cmd == 7; }));
        QVERIFY(link.Ask(2, 3).has_value());
        const QByteArray ext = Sim().Memory(2, TSimMem::Ext);
        QCOMPARE(Byte(ext, 0), board);
        QCOMPARE(Byte(ext, 145), 0x18);

        Sim().SetPresent(2, false);
        QVERIFY(!link.Ask(2, 3, {}, 100));
    }
};

QTEST_GUILESS_MAIN(TstSimBoard)
#include "tst_simboard.moc"
