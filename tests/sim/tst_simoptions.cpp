// The simulator's options (the text after "sim:" and korvan-sim's command line) and its
// control commands.

#include <QtTest>

#include "sim/simcontrol.h"
#include "sim/simoptions.h"
#include "sim/simulator.h"

using namespace korvan::sim;

// Each private slot is a QtTest case; a slot ending in _data adds rows, and the slot of the same
// name without the suffix runs once per row and reads that row's columns with QFETCH.
class TstSimOptions : public QObject
{
    Q_OBJECT

private slots:
    // Only text and ok describe the input. The other columns hold the expected option values and
    // are read only when the text parses. The "empty" row gives the values a parse leaves when
    // nothing is set: no modules, pacing off, delay 0, broadcast 1500, variant 3. Rejected rows
    // repeat those values only to fill their columns.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("modules");
        QTest::addColumn<bool>("pacing");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("broadcast");
        QTest::addColumn<int>("variant");
        QTest::newRow("empty") << QString() << true << QString() << false << 0 << 1500 << 3;
        QTest::newRow("modules") << QStringLiteral("modules=2,3,20") << true
                                 << QStringLiteral("2,3,20") << false << 0 << 1500 << 3;
        QTest::newRow("pace flag")
            << QStringLiteral("pace") << true << QString() << true << 0 << 1500 << 3;
        QTest::newRow("pacing=off")
            << QStringLiteral("pacing=off") << true << QString() << false << 0 << 1500 << 3;
        // Spaces around keys, values and separators are ignored, ';' separates entries, and 0x14
        // is read as hex, so modules lists the decimal 20.
        QTest::newRow("several, spaces, hex")
            << QStringLiteral(" modules = 0x14 ; delay=5;broadcast=0 ;variant=2 ") << true
            << QStringLiteral("20") << false << 5 << 0 << 2;
        QTest::newRow("trailing separator")
            << QStringLiteral("pace;") << true << QString() << true << 0 << 1500 << 3;
        QTest::newRow("unknown key")
            << QStringLiteral("colour=blue") << false << QString() << false << 0 << 1500 << 3;
        // Addresses 0 and 32 are both refused. The refuse key is checked the same way as modules.
        QTest::newRow("address 0")
            << QStringLiteral("modules=0") << false << QString() << false << 0 << 1500 << 3;
        QTest::newRow("address 32")
            << QStringLiteral("refuse=32") << false << QString() << false << 0 << 1500 << 3;
        QTest::newRow("not a number")
            << QStringLiteral("delay=soon") << false << QString() << false << 0 << 1500 << 3;
        // A negative interval is refused, not clamped. Variants 2 and 3 pass, while 4 fails.
        QTest::newRow("negative") << QStringLiteral("broadcast=-1") << false << QString() << false
                                  << 0 << 1500 << 3;
        QTest::newRow("variant 4")
            << QStringLiteral("variant=4") << false << QString() << false << 0 << 1500 << 3;
        // The pacing=off row shows a flag can take a value, and "maybe" is not one it accepts.
        QTest::newRow("bad flag") << QStringLiteral("pace=maybe") << false << QString() << false
                                  << 0 << 1500 << 3;
    }
    // On failure only the error's prefix is checked, because the option fields then carry no
    // expected values. On success the module list is joined with commas, so order counts, and an
    // empty list gives an empty string that equals QString().
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        TSimOptions options;
        QString error;
        QCOMPARE(ParseSimOptions(text, options, &error), ok);
        if (!ok) {
            QVERIFY(error.startsWith(QLatin1String("bad simulator option")));
            return;
        }
        QFETCH(QString, modules);
        QFETCH(bool, pacing);
        QFETCH(int, delay);
        QFETCH(int, broadcast);
        QFETCH(int, variant);
        QStringList list;
        for (int a : options.Modules)
            list << QString::number(a);
        QCOMPARE(list.join(QLatin1Char(',')), modules);
        QCOMPARE(options.Pacing, pacing);
        QCOMPARE(options.BusDelayMs, delay);
        QCOMPARE(options.BroadcastMs, broadcast);
        QCOMPARE(options.MainVariant, variant);
    }

    void optionsOfDescription()
    {
        // A bare "sim" carries no options, so the result is empty.
        QCOMPARE(SimOptionsOfDescription(QStringLiteral("sim")), QString());
        QCOMPARE(SimOptionsOfDescription(QStringLiteral("sim:pace;delay=2")),
                 QStringLiteral("pace;delay=2"));
        // Only the first colon splits the description, so the colon inside the state path stays in
        // the options.
        QCOMPARE(SimOptionsOfDescription(QStringLiteral("sim:state=/tmp/a:b")),
                 QStringLiteral("state=/tmp/a:b"));
    }

    // Every row runs on a fresh simulator, so rows such as "refuse 3" or "set 14 int 10 a5" leave
    // nothing for later rows. A reply starts with "ok", sometimes followed by data, or with
    // "error" and a reason.
    void controlCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("reply");
        QTest::newRow("modules") << QStringLiteral("modules")
                                 << QStringLiteral("ok 2,3,4,5,14,20,21,22,23");
        // Read data comes back as two hex digits a byte, here one byte.
        QTest::newRow("board byte") << QStringLiteral("mem 2 ext 0 1") << QStringLiteral("ok 04");
        // Verbs and memory names ignore case, and numbers may be hex. 0x1fe is 510, so bytes 510
        // and 511 are read.
        QTest::newRow("case and hex address")
            << QStringLiteral("MEM 0x2 EXT 0x1fe 2") << QStringLiteral("ok 0000");
        // Bytes 15 and 16 do not both fit in module 4's ram, so the whole read is refused.
        QTest::newRow("past the end")
            << QStringLiteral("mem 4 ram 15 2") << QStringLiteral("error no such bytes");
        // A memory the module lacks gets the same reply as a range past the end.
        QTest::newRow("no such memory")
            << QStringLiteral("mem 20 ext 0 1") << QStringLiteral("error no such bytes");
        QTest::newRow("set") << QStringLiteral("set 14 int 10 a5") << QStringLiteral("ok");
        // An odd number of hex digits cannot form whole bytes.
        QTest::newRow("set odd hex")
            << QStringLiteral("set 14 int 10 a") << QStringLiteral("error bad hex bytes");
        // Address 7 is not among the simulated modules.
        QTest::newRow("refuse absent")
            << QStringLiteral("refuse 7") << QStringLiteral("error no module at 7");
        QTest::newRow("refuse") << QStringLiteral("refuse 3") << QStringLiteral("ok");
        QTest::newRow("silent off") << QStringLiteral("silent 3 off") << QStringLiteral("ok");
        QTest::newRow("silent bad switch") << QStringLiteral("silent 3 perhaps")
                                           << QStringLiteral("error usage: silent ADDR [on|off]");
        QTest::newRow("wrong") << QStringLiteral("wrong 4 echo") << QStringLiteral("ok");
        QTest::newRow("wrong repeat") << QStringLiteral("wrong 2 repeat 1") << QStringLiteral("ok");
        // The optional arguments fill COUNT, MS and SKIP in the order the usage text gives.
        QTest::newRow("wrong double") << QStringLiteral("wrong 2 double 1 500 40")
                                      << QStringLiteral("ok");
        QTest::newRow("wrong kind")
            << QStringLiteral("wrong 4 loud")
            << QStringLiteral("error usage: wrong ADDR none|command|echo|short|long|noflag|late|"
                              "repeat|double [COUNT [MS [SKIP]]]");
        QTest::newRow("finish count") << QStringLiteral("finish 2") << QStringLiteral("ok 0");
        QTest::newRow("count nothing")
            << QStringLiteral("count 14 112 00") << QStringLiteral("ok 0");
        QTest::newRow("validator learn mode")
            << QStringLiteral("module 14 learn fail") << QStringLiteral("ok");
        QTest::newRow("validator lines")
            << QStringLiteral("module 14 lines 0f 01 80") << QStringLiteral("ok");
        // Completing is refused while no learning run is in progress.
        QTest::newRow("validator nothing to complete")
            << QStringLiteral("module 14 complete 1") << QStringLiteral("error no learning run");
        QTest::newRow("validator unknown") << QStringLiteral("module 14 learn loud")
                                           << QStringLiteral("error unknown module command");
        // A version takes up to four hex digits or "none". "10000" has five and is refused.
        QTest::newRow("slave version")
            << QStringLiteral("module 4 version 050f") << QStringLiteral("ok");
        QTest::newRow("slave version withheld")
            << QStringLiteral("module 4 version none") << QStringLiteral("ok");
        QTest::newRow("slave version too big") << QStringLiteral("module 4 version 10000")
                                               << QStringLiteral("error unknown module command");
        QTest::newRow("slave learn mode")
            << QStringLiteral("module 4 learn wrong") << QStringLiteral("ok");
        QTest::newRow("slave record")
            << QStringLiteral("module 4 record 8 0102") << QStringLiteral("ok");
        // A record is accepted for event 8 but refused for event 9.
        QTest::newRow("slave record of event 9") << QStringLiteral("module 4 record 9 01")
                                                 << QStringLiteral("error unknown module command");
        // Learning is not offered by every module. Modules 5 and 20, and the absent 7, all get the
        // same generic refusal.
        QTest::newRow("ts module has no learning")
            << QStringLiteral("module 5 learn ok")
            << QStringLiteral("error unknown module command");
        QTest::newRow("module a sensor does not know")
            << QStringLiteral("module 20 learn ok")
            << QStringLiteral("error unknown module command");
        QTest::newRow("module absent") << QStringLiteral("module 7 learn ok")
                                       << QStringLiteral("error unknown module command");
        QTest::newRow("polls") << QStringLiteral("polls 20") << QStringLiteral("ok 0 0");
        QTest::newRow("send long broadcast")
            << QStringLiteral("send 14 0 3 010203") << QStringLiteral("ok");
        // Three data bytes pass, fifteen do not, and the reply is the usage text.
        QTest::newRow("send too much")
            << QStringLiteral("send 2 1 3 000102030405060708090a0b0c0d0e")
            << QStringLiteral("error usage: send SRC DST CMD [HEX]");
        QTest::newRow("malformed") << QStringLiteral("malformed overlong") << QStringLiteral("ok");
        QTest::newRow("malformed unknown")
            << QStringLiteral("malformed weird")
            << QStringLiteral("error usage: malformed checksum|length|short-length|overlong|short");
        QTest::newRow("flood zero")
            << QStringLiteral("flood 0") << QStringLiteral("error usage: flood N");
        // No host has opened the device in this process, so it reports closed.
        QTest::newRow("host") << QStringLiteral("host") << QStringLiteral("ok closed");
        QTest::newRow("nothing received")
            << QStringLiteral("last") << QStringLiteral("error nothing received");
        // Whitespace alone counts as an empty command.
        QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("error empty command");
        QTest::newRow("unknown") << QStringLiteral("dance")
                                 << QStringLiteral("error unknown command dance");
    }
    // The intervals are zeroed before construction because the simulator takes its options in its
    // constructor. With polling off, "polls 20" stays at "ok 0 0".
    void controlCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, reply);
        TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        TSimulator simulator(options);
        TSimControl control(simulator);
        QCOMPARE(control.Execute(command), reply);
    }

    // Checks each command's effect through the simulator's own accessors, not through its replies.
    // "c0ffee" lands as three bytes at 100..102, and "vanish" and "return" close and reopen the
    // host side.
    void controlChangesTheSystem()
    {
        TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        TSimulator simulator(options);
        TSimControl control(simulator);
        QCOMPARE(control.Execute(QStringLiteral("set 3 ext 100 c0ffee")), QStringLiteral("ok"));
        QCOMPARE(simulator.Memory(3, TSimMem::Ext).mid(100, 3), QByteArray("\xC0\xFF\xEE", 3));
        QCOMPARE(control.Execute(QStringLiteral("present 21 off")), QStringLiteral("ok"));
        QVERIFY(!simulator.IsPresent(21));
        QCOMPARE(control.Execute(QStringLiteral("present 21 on")), QStringLiteral("ok"));
        QVERIFY(simulator.IsPresent(21));
        QCOMPARE(control.Execute(QStringLiteral("vanish")), QStringLiteral("ok"));
        QVERIFY(simulator.Vanished());
        QVERIFY(!simulator.HostOpen());
        QCOMPARE(control.Execute(QStringLiteral("return")), QStringLiteral("ok"));
        QVERIFY(simulator.HostOpen());
    }
};

QTEST_GUILESS_MAIN(TstSimOptions)
#include "tst_simoptions.moc"
