// korvan-cli's commands run in this process against the simulated system, which the tests
// script and inspect.
#include <QtTest>

#include "buslink/adapter.h"
#include "buslink/lanmsg.h"
#include "buslink/lannodes.h"
#include "cli/cliapp.h"
#include "clitestutil.h"
#include "cli/hexbytes.h"
#include "common/timescale.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;

namespace {

// Wraps a UTF-16 literal in a QString, so the Cyrillic texts the program prints can be compared
// exactly, whatever the source file's narrow-string handling.
QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

using TRun = test::TCliRun;

// Runs TCliApp in this process with both streams captured, returning the exit status with
// everything written to standard output and standard error.
TRun RunCli(const QStringList &args)
{
    return test::RunCliApp(args);
}

// Only source, command and data are filled; every other field keeps TLanMsg's default. DataLen is
// cast to one byte and std::copy does no bounds check, so data must fit in Data.
TLanMsg Broadcast(std::uint8_t src, std::uint8_t cmd, std::vector<std::uint8_t> data)
{
    TLanMsg m;
    m.Src = src;
    m.Cmd = cmd;
    m.DataLen = std::uint8_t(data.size());
    std::copy(data.begin(), data.end(), m.Data.begin());
    return m;
}

// An empty array when the file cannot be opened, so a file that was never written compares equal
// to empty content.
QByteArray ReadFileBytes(const QString &path)
{
    return test::FileBytes(path);
}

// The read test decodes setting files as windows-1251, so damaged contents are encoded the same
// way; the only thing wrong in each row is then the damage itself.
QByteArray Cp1251(const char16_t *text)
{
    QStringEncoder encoder("windows-1251");
    return encoder(QString::fromUtf16(text));
}

// Plain "sim" uses the shared simulator as each test left it (init() resets it quietly).
const QStringList Quiet{QStringLiteral("--adapter"), QStringLiteral("sim")};

} // namespace

// Each test drives korvan-cli against the shared simulator that the "sim" adapter uses; the
// temporary directory holds the setting files and lasts as long as the test object.
class TstCli : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The same instance the CLI reaches through "--adapter sim", so memory changes, damage and
    // silence set here are what the CLI sees.
    sim::TSimulator &Sim() { return sim::Shared(); }
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    // The backend is registered once for the whole run; the directory is checked here because
    // every Path() call depends on it.
    void initTestCase()
    {
        sim::RegisterSimBackend();
        QVERIFY(dir.isValid());
    }

    void init()
    {
        // Every test starts from factory memories with all modules on the bus.
        test::ResetQuietSim();
    }

    // Each row is a command line the program must refuse as misused. Address 32 is out of range,
    // so bus addresses stop at 31. Destination 0 with three data bytes is rejected as too long for
    // a broadcast.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
        QTest::newRow("adapter without value") << QStringList{QStringLiteral("--adapter")};
        QTest::newRow("bad hex") << QStringList{QStringLiteral("decode"), QStringLiteral("12 0G")};
        QTest::newRow("odd hex") << QStringList{QStringLiteral("decode"), QStringLiteral("120")};
        QTest::newRow("send without dst") << QStringList{QStringLiteral("send"), QStringLiteral("--cmd"), QStringLiteral("3")};
        QTest::newRow("address out of range") << QStringList{QStringLiteral("send"), QStringLiteral("--dst"), QStringLiteral("32"), QStringLiteral("--cmd"), QStringLiteral("3")};
        QTest::newRow("broadcast too long") << QStringList{QStringLiteral("send"), QStringLiteral("--dst"), QStringLiteral("0"), QStringLiteral("--cmd"), QStringLiteral("7"), QStringLiteral("--data"), QStringLiteral("010203")};
        QTest::newRow("read without out") << QStringList{QStringLiteral("read")};
        QTest::newRow("unknown module") << QStringList{QStringLiteral("read"), QStringLiteral("--module"), QStringLiteral("Тостер"), QStringLiteral("--out"), QStringLiteral("x.ini")};
        QTest::newRow("unknown memory") << QStringList{QStringLiteral("read"), QStringLiteral("--memory"), QStringLiteral("ram"), QStringLiteral("--out"), QStringLiteral("x.ini")};
    }
    // Quiet goes in front of every row, so even the empty command line names an adapter. A usage
    // error prints its reason on standard error and nothing on standard output.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        const TRun r = RunCli(Quiet + args);
        QCOMPARE(r.Status, int(TCliApp::UsageError));
        QVERIFY(!r.Err.isEmpty());
        QVERIFY(r.Out.isEmpty());
    }

    // Hex is accepted with or without spaces between pairs; "10097317" and "10 09 73 17" are the
    // same bytes. The eight arguments give seven lines, and the one-byte "12" and "11 17 03" each
    // print the format error.
    void decodeFollowsModeReports()
    {
        const TRun r = RunCli({QStringLiteral("decode"), QStringLiteral("12 07 05"), QStringLiteral("120700"),
                               QStringLiteral("10097317"), QStringLiteral("10 09 73 17"), QStringLiteral("2A7E"),
                               QStringLiteral("11 17 03"), QStringLiteral("12")});
        QCOMPARE(r.Status, 0);
        const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith(U(u"Главный модуль: Режим <")));
        QCOMPARE(lines[2], U(u"Главный модуль->PC: Количество брелков: 3; меток: 2"));
        QCOMPARE(lines[3], U(u"Главный модуль->PC: Диагностика при снятии: \"открыт капот при постановке в охрану\""));
        QCOMPARE(lines[4], U(u"Трансивер: 7E <>"));
        QCOMPARE(lines[5], U(u"неверный формат сообщения"));
        QCOMPARE(lines[6], U(u"неверный формат сообщения"));
    }

    // Modules 2, 3, 4 and 20 are on the bus, 3 refuses access, and broadcasts and polls are off.
    // Nine catalogue entries are printed with five tab-separated fields: address, name, presence,
    // access and version. Address 14 is not on the bus, so it shows absent with dashes for access
    // and version. Module 3 answers but is denied.
    void modulesListsTheCatalogue()
    {
        const TRun r = RunCli({QStringLiteral("--adapter"), QStringLiteral("sim:modules=2,3,4,20;refuse=3;broadcast=0;poll=0"),
                               QStringLiteral("modules")});
        QCOMPARE(r.Status, 0);
        const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 9);
        QMap<int, QStringList> byAddress;
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char('\t'));
            QCOMPARE(f.size(), 5);
            byAddress[f[0].toInt()] = f;
        }
        QCOMPARE(byAddress[2][1], U(u"Главный модуль"));
        QCOMPARE(byAddress[2][2], QStringLiteral("present"));
        QCOMPARE(byAddress[2][3], QStringLiteral("granted"));
        QVERIFY(QRegularExpression(U(u"^\\d\\d\\.\\d\\d от \\d\\d\\.\\d\\d\\.20\\d\\d$")).match(byAddress[2][4]).hasMatch());
        QCOMPARE(byAddress[3][3], QStringLiteral("denied"));
        QCOMPARE(byAddress[14][2], QStringLiteral("absent"));
        QCOMPARE(byAddress[14][3], QStringLiteral("-"));
        QCOMPARE(byAddress[14][4], QStringLiteral("-"));
        QCOMPARE(byAddress[20][2], QStringLiteral("present"));
    }

    // Damaged answers (every second frame from the adapter) cost retries, never a module,
    // its access or its version.
    void modulesAnswerThroughDamagedFrames()
    {
        // The clean run sets the baseline: nine present modules and no missing answers.
        const QStringList args = Quiet + QStringList{QStringLiteral("modules")};
        const TRun clean = RunCli(args);
        QCOMPARE(clean.Status, 0);
        QCOMPARE(clean.Out.count(QStringLiteral("\tpresent\t")), 9);
        QCOMPARE(clean.Out.count(QStringLiteral("no-answer")), 0);
        // Every second frame gets a bad checksum; the setting is turned off right after the
        // damaged run, before any assertion can return early.
        Sim().DamageEvery(2, sim::TSimulator::TSimDamage::Checksum);
        const TRun damaged = RunCli(args);
        Sim().DamageEvery(0, sim::TSimulator::TSimDamage::Checksum);
        QVERIFY2(damaged.Status == 0, qPrintable(damaged.Out + damaged.Err));
        QCOMPARE(damaged.Out, clean.Out);
        // The damage did reach the program: the retries are on record.
        QVERIFY2(damaged.Err.contains(U(u"повтор 2 из 3")), qPrintable(damaged.Err));
    }

    // A module that answers its presence query but never its version is not listed as if
    // all were well.
    void moduleWithoutVersionAnswerFails()
    {
        // Module 4 still answers its presence query but never its version, so it is listed present
        // and granted with "no-answer" in place of a version. Its two retry messages show three
        // tries before the command gives up.
        QCOMPARE(Sim().ModuleControl(4, {QStringLiteral("version"), QStringLiteral("none")}), QStringLiteral("ok"));
        const TRun r = RunCli(Quiet + QStringList{QStringLiteral("modules")});
        QCOMPARE(r.Status, int(TCliApp::Failed));
        const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.filter(QStringLiteral("no-answer")),
                 QStringList{U(u"4\tSlave-модуль\tpresent\tgranted\tno-answer")});
        QVERIFY2(r.Err.contains(U(u"Slave-модуль: версия")), qPrintable(r.Err));
        QCOMPARE(r.Err.count(U(u"Slave-модуль не отвечает на запрос, повтор")), 2);
    }

    void missingAdapterFails()
    {
        // A device path that does not exist must end in Failed with the adapter-not-found message.
        const TRun r = RunCli({QStringLiteral("--adapter"), QStringLiteral("/nonexistent/ttyUSB7"), QStringLiteral("modules")});
        QCOMPARE(r.Status, int(TCliApp::Failed));
        QVERIFY(r.Err.contains(U(u"адаптер не найден")));
    }

    void readDefaultsToSettingsOfPresentModules()
    {
        // Without --memory only the settings memory of present modules is read: Slave-модуль (4)
        // is not on this bus and no Flash section is written. The file is windows-1251 with CRLF
        // line ends. The main unit's 1024 bytes go out in chunks of 1023 and 1, so chunk 1 holds
        // two hex digits, which must equal byte 1023 of the simulator's image.
        const QString file = Path("default.ini");
        const TRun r = RunCli({QStringLiteral("--adapter"),
                               QStringLiteral("sim:modules=2,3,20;broadcast=0;poll=0"),
                               QStringLiteral("read"), QStringLiteral("--out"), file});
        QCOMPARE(r.Status, 0);
        const QByteArray bytes = ReadFileBytes(file);
        QStringDecoder cp1251("windows-1251");
        const QString text = cp1251(bytes);
        QVERIFY(text.contains(U(u"[Главный модуль]\r\nПамять настроек0=")));
        QVERIFY(text.contains(U(u"[GSM]\r\n")));
        QVERIFY(!text.contains(U(u"[Slave-модуль]"))); // not installed
        QVERIFY(!text.contains(U(u"Flash")));
        // Whole images: the main unit's 1024 bytes in chunks of 1023 and 1.
        const QRegularExpression chunk1(U(u"Память настроек1=([0-9A-F]*)\r\n"));
        const auto m = chunk1.match(text);
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1).size(), 2);
        const QByteArray image = Sim().Memory(2, sim::TSimMem::Ext);
        QCOMPARE(m.captured(1), QString::fromLatin1(image.mid(1023, 1).toHex().toUpper()));
    }

    void readChosenAbsentOrRefusingModuleFails_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("message");
        // Both rows target the Validator at address 14: the first by name, with only module 2 on
        // the bus, the second by address with 14 refusing. Either failure must leave the existing
        // file byte for byte as it was.
        QTest::newRow("absent") << QStringLiteral("modules=2") << QStringLiteral("Validator") << U(u"не отвечает");
        QTest::newRow("refusing") << QStringLiteral("refuse=14") << QStringLiteral("14") << U(u"отказано в доступе");
    }
    void readChosenAbsentOrRefusingModuleFails()
    {
        QFETCH(QString, options);
        QFETCH(QString, module);
        QFETCH(QString, message);
        const QString file = Path("refused.ini");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[old]\r\nkeep=1\r\n");
        }
        const TRun r = RunCli({QStringLiteral("--adapter"), QStringLiteral("sim:") + options + QStringLiteral(";broadcast=0;poll=0"),
                               QStringLiteral("read"), QStringLiteral("--module"), module, QStringLiteral("--out"), file});
        QCOMPARE(r.Status, int(TCliApp::Failed));
        QVERIFY2(r.Out.contains(QStringLiteral("14\tValidator\t")), qPrintable(r.Out));
        QVERIFY2(r.Out.contains(message), qPrintable(r.Out));
        QCOMPARE(ReadFileBytes(file), QByteArray("[old]\r\nkeep=1\r\n"));
    }

    void readFailingMidwayLeavesNoFile()
    {
        // The file is removed first, so its absence afterwards shows the failed read wrote
        // nothing, not even a part.
        const QString file = Path("midway.ini");
        QFile::remove(file);
        // Module 2 falls silent after the arguments given here, which takes effect partway through
        // its read.
        Sim().SetSilentAfter(2, 10);
        const TRun r = RunCli(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--module"), QStringLiteral("2"),
                                                  QStringLiteral("--out"), file});
        QCOMPARE(r.Status, int(TCliApp::Failed));
        QVERIFY2(r.Out.startsWith(U(u"2\tГлавный модуль\tfailed\t")), qPrintable(r.Out));
        QVERIFY(!QFile::exists(file));
    }

    void backupModifyRestore()
    {
        // The backup takes both memories of every present module. The "before" images are taken
        // after that read, so they are what the write must bring back.
        const QString backup = Path("backup.ini");
        const QString after = Path("after.ini");
        QCOMPARE(RunCli(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--memory"), QStringLiteral("ext"),
                                            QStringLiteral("--memory"), QStringLiteral("int"), QStringLiteral("--out"), backup})
                     .Status,
                 0);
        const QByteArray mainBefore = Sim().Memory(2, sim::TSimMem::Ext);
        const QByteArray gsmBefore = Sim().Memory(3, sim::TSimMem::Int);

        // Change the installation: bytes of the main unit and of the GSM module.
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 1018, QByteArray("\x11\x22\x33\x44\x55\x66", 6)));
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, QByteArray(16, '\x7F')));
        QVERIFY(Sim().Memory(2, sim::TSimMem::Ext) != mainBefore);

        // The trace is cleared so that ReceivedMessages holds only what the write sent.
        Sim().ClearTrace();
        const TRun w = RunCli(Quiet + QStringList{QStringLiteral("write"), backup});
        QCOMPARE(w.Status, 0);
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext), mainBefore);
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int), gsmBefore);
        // Each module's pass ended with its finish command.
        int finishes = 0;
        // A finish is command 0 with one data byte, 0x20 or 0x21. Six are expected across the
        // write's module passes.
        for (const TLanMsg &m : Sim().ReceivedMessages())
            finishes += (m.Cmd == 0 && m.DataLen == 1 && (m.Data[0] == 0x20 || m.Data[0] == 0x21)) ? 1 : 0;
        QCOMPARE(finishes, 6);

        QCOMPARE(RunCli(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--memory"), QStringLiteral("ext"),
                                            QStringLiteral("--memory"), QStringLiteral("int"), QStringLiteral("--out"), after})
                     .Status,
                 0);
        // Reading again after the write must give exactly the backup file, bytes and layout alike.
        QCOMPARE(ReadFileBytes(after), ReadFileBytes(backup));
    }

    void writeOnlyChosenModule()
    {
        const QString backup = Path("one.ini");
        QCOMPARE(RunCli(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--out"), backup}).Status, 0);
        // The GSM byte must differ from 0x42 before the change; otherwise restoring it could not
        // be told apart from leaving it alone.
        const char gsmOriginal = Sim().Memory(3, sim::TSimMem::Int).at(5);
        QVERIFY(gsmOriginal != '\x42');
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 5, QByteArray(1, '\x42')));
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 5, QByteArray(1, '\x42')));
        // Only the GSM section is written back. The main unit keeps the 0x42 set above even though
        // the backup holds its old byte.
        QCOMPARE(RunCli(Quiet + QStringList{QStringLiteral("write"), backup, QStringLiteral("--module"), QStringLiteral("GSM")}).Status, 0);
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).at(5), gsmOriginal);
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext).at(5), '\x42');
    }

    void damagedFileWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Rows: an odd number of hex digits, letters that are not hex, raw bytes with a broken
        // section header, and chunk 9, which lies past the end of the GSM memory.
        QTest::newRow("odd hex") << Cp1251(u"[GSM]\r\nПамять настроек0=ABC\r\n");
        QTest::newRow("not hex") << Cp1251(u"[GSM]\r\nПамять настроек0=ZZ11\r\n");
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xff\xfe[GSM\r\n\x7f\x80", 12);
        QTest::newRow("beyond memory") << Cp1251(u"[GSM]\r\nПамять настроек9=00\r\n");
    }
    void damagedFileWritesNothing()
    {
        QFETCH(QByteArray, content);
        const QString file = Path("damaged.ini");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        Sim().ClearTrace();
        const TRun r = RunCli(Quiet + QStringList{QStringLiteral("write"), file});
        QCOMPARE(r.Status, int(TCliApp::Failed));
        QVERIFY(!r.Err.isEmpty());
        // Commands 80..83 are taken as the write commands. None may go out, because the file is
        // checked before anything is sent.
        for (const TLanMsg &m : Sim().ReceivedMessages())
            QVERIFY2(m.Cmd < 80 || m.Cmd > 83, "a write command went out");
    }

    void sendAndWait()
    {
        // Command 88 with 02 00 00 is sent to module 2 and answered within the wait. The printed
        // hex must match the first two bytes of its settings memory.
        const TRun r = RunCli(Quiet + QStringList{QStringLiteral("send"), QStringLiteral("--dst"), QStringLiteral("2"),
                                                  QStringLiteral("--cmd"), QStringLiteral("88"), QStringLiteral("--data"),
                                                  QStringLiteral("02 00 00"), QStringLiteral("--wait"), QStringLiteral("250")});
        QCOMPARE(r.Status, 0);
        const QByteArray image = Sim().Memory(2, sim::TSimMem::Ext);
        QCOMPARE(r.Out.trimmed(), HexBytesText(reinterpret_cast<const std::uint8_t *>(image.constData()), 2));

        // With only module 2 on the bus, a query to address 3 gets no answer. The command fails,
        // names GSM in the error and prints nothing on standard output.
        const TRun silent = RunCli({QStringLiteral("--adapter"), QStringLiteral("sim:modules=2;broadcast=0;poll=0"),
                                    QStringLiteral("send"), QStringLiteral("--dst"), QStringLiteral("3"),
                                    QStringLiteral("--cmd"), QStringLiteral("3"), QStringLiteral("--wait"), QStringLiteral("100")});
        QCOMPARE(silent.Status, int(TCliApp::Failed));
        QVERIFY(silent.Err.contains(U(u"GSM не отвечает на запрос")));
        QVERIFY(silent.Out.isEmpty());
    }

    void monitorPrintsScriptedBroadcasts()
    {
        // The broadcasts arrive while the monitor runs its loop, which lasts long enough
        // (stretched by the test scale) for them to be printed on a loaded machine.
        QTimer::singleShot(100, [this] {
            Sim().SendFromModule(Broadcast(2, 7, {5}));
            Sim().SendFromModule(Broadcast(2, 7, {5}));  // repeated mode report: hidden
            Sim().SendFromModule(Broadcast(2, 127, {1})); // never shown
            Sim().Poll(4);                                // answered and shown
            Sim().SendFromModule(Broadcast(2, 7, {0}));
        });
        const TRun r =
            RunCli(Quiet + QStringList{QStringLiteral("monitor"), QStringLiteral("--seconds"),
                                       QString::number(test::TimeoutScale())});
        QCOMPARE(r.Status, 0);
        const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // Each line is a three-digit counter, a time with dots and the decoded text. The third
        // line carries 003, so the counter numbers only printed records, not hidden ones.
        const QRegularExpression format(QStringLiteral("^\\d{3} \\d\\d\\.\\d\\d\\.\\d\\d (.+)$"));
        for (const QString &line : lines)
            QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
        QVERIFY(lines[0].startsWith(QStringLiteral("001 ")));
        QVERIFY(lines[0].contains(U(u"Главный модуль: Режим <")));
        QVERIFY(lines[1].contains(U(u"Slave-модуль")));
        QVERIFY(lines[2].startsWith(QStringLiteral("003 ")));
        // The poll's answer is recorded by the simulator, possibly after the monitor returns, so
        // the check retries until it shows.
        QTRY_COMPARE(Sim().PollsAnswered(4), 1);
    }

    // The monitor's loop stalls (as a reader blocked on a full terminal does) through a flood
    // longer than the receive ring: the lost messages are printed as a record of their own
    // after the ring's messages, and the monitor fails.
    void monitorReportsMessagesLostToAStall()
    {
        // The ring holds RxCapacity - 1 messages, so a flood of that many plus 500 loses exactly
        // 500.
        constexpr int Flooded = TLinkCore::RxCapacity - 1 + 500;
        bool stalled = false;
        // This lambda runs inside the monitor's loop and blocks it until every flooded message is
        // either queued or counted as an overflow, or 20 scaled seconds pass. Stalled shows that
        // it ran with a connected adapter.
        QTimer::singleShot(0, [this, &stalled] {
            TAdapter *adapter = TAdapter::Instance();
            if (!adapter || !adapter->IsConnected()) return;
            TLanMsg msg;
            // Source 6 is no catalogue module, so no message is hidden as a repeat. The output is
            // then the held messages plus one line for the losses.
            msg.Src = 6; // no catalogue module: every message is shown
            msg.Dst = AddrPC;
            msg.Cmd = 42;
            msg.DataLen = 1;
            Sim().Flood(Flooded, msg);
            const QDeadlineTimer deadline(test::Scaled(20000));
            while (adapter->RxOverflows() + adapter->Core().RxQueue.Count() < Flooded &&
                   !deadline.hasExpired())
                QThread::msleep(5);
            stalled = true;
        });
        const TRun r = RunCli(Quiet + QStringList{QStringLiteral("monitor"),
                                                  QStringLiteral("--seconds"),
                                                  QStringLiteral("1")});
        QVERIFY(stalled);
        QCOMPARE(r.Status, int(TCliApp::Failed));
        // The loss record comes last, after every message the ring kept, and none of the earlier
        // lines mentions a loss.
        const int held = TLinkCore::RxCapacity - 1;
        const QString lost = U(u"пропущено 500 сообщений");
        QVERIFY2(r.Err.contains(lost), qPrintable(r.Err));
        const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), held + 1);
        QVERIFY2(lines.back().endsWith(lost), qPrintable(lines.back()));
        for (int i = 0; i < held; ++i)
            QVERIFY2(!lines[i].contains(U(u"пропущено")), qPrintable(lines[i]));
    }

    void monitorEndsWhenTheAdapterVanishes()
    {
        // The adapter vanishes 200 ms into a 20-second monitor run, which must then end early as
        // Failed.
        QTimer::singleShot(200, [this] { Sim().Vanish(); });
        const TRun r = RunCli(Quiet + QStringList{QStringLiteral("monitor"), QStringLiteral("--seconds"), QStringLiteral("20")});
        // The adapter is brought back before the assertions, because a failing QCOMPARE returns at
        // once and would otherwise leave later tests without an adapter.
        Sim().Return();
        QCOMPARE(r.Status, int(TCliApp::Failed));
        QVERIFY(r.Err.contains(U(u"адаптер не найден")));
    }
};

// Uses a QCoreApplication without a GUI, enough for the QTimer::singleShot calls that drive the
// monitor tests.
QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
