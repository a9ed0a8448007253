// korvan-sim on a pseudo-terminal, driven through Korvan's own serial backend and scripted
// with its control commands.

#include <QtTest>

#include "buslink/adaptertexts.h"
#include "sim/simprocess.h"
#include "simtestutil.h"

using namespace korvan;
using namespace korvan::test;

namespace {
// Low byte of v, for example 0x1A05 gives 0x05.
std::uint8_t Lo(int v)
{
    return std::uint8_t(v & 0xFF);
}
// Bits 8 and up of v, for example 0x1A05 gives 0x1A. It is used here for 16-bit addresses.
std::uint8_t Hi(int v)
{
    return std::uint8_t(v >> 8);
}
// Prepended to every start's arguments, so each run has broadcast and poll at 0 and learn at 100
// unless extra arguments add more.
const QStringList Quiet{QStringLiteral("--broadcast"), QStringLiteral("0"),
                        QStringLiteral("--poll"),      QStringLiteral("0"),
                        QStringLiteral("--learn"),     QStringLiteral("100")};
} // namespace

// Each test starts its own korvan-sim process through Start and connects a link to the device path
// that process reports. cleanup drops the link before the process, so the device is closed before
// the simulator stops.
class TstSimPty : public QObject
{
    Q_OBJECT

    std::unique_ptr<sim::TSimProcess> process;
    std::unique_ptr<TLinkUnderTest> link;
    // One temporary directory serves the whole run for link paths and state files. QTemporaryDir
    // removes it when the test object goes.
    QTemporaryDir dir;

    // The extra arguments follow Quiet. Start waits until "host" reports the device open, so the
    // first request is not sent into a line the simulator is not yet reading.
    void Start(QStringList extra = {})
    {
        process = std::make_unique<sim::TSimProcess>();
        QString error;
        QVERIFY2(process->Start(Quiet + extra, &error), qPrintable(error));
        link = std::make_unique<TLinkUnderTest>(process->DevicePath());
        QVERIFY(link->adapter.IsConnected());
        // korvan-sim notices the open device within a few milliseconds; what it sends
        // before that is lost, as it would be on a real line.
        QTRY_COMPARE(process->Command(QStringLiteral("host")), QStringLiteral("ok open"));
    }

private slots:
    void cleanup()
    {
        link.reset();
        process.reset();
    }

    // Without --link the device is the pseudo-terminal's slave under /dev/pts.
    void printsTheSlaveDevice()
    {
        Start();
        QVERIFY(process->DevicePath().startsWith(QLatin1String("/dev/pts/")));
        QCOMPARE(process->Command(QStringLiteral("modules")),
                 QStringLiteral("ok 2,3,4,5,14,20,21,22,23"));
    }

    void presenceAndAccessOverTheLine_data()
    {
        QTest::addColumn<int>("address");
        for (int a : {2, 3, 4, 5, 14, 20, 21, 22, 23})
            QTest::addRow("address %d", a) << a;
    }
    // --refuse 14 at start sets bit 0x10 in module 14's answer to command 0 only. "refuse N
    // on/off" then sets and clears that bit for any address, which for 14 also clears the start-up
    // refusal.
    void presenceAndAccessOverTheLine()
    {
        QFETCH(int, address);
        Start({QStringLiteral("--refuse"), QStringLiteral("14")});
        QVERIFY(link->Ask(std::uint8_t(address), 3, {}, 100).has_value());
        const auto access = link->Ask(std::uint8_t(address), 0, {0}, 100);
        QVERIFY(access.has_value());
        QCOMPARE(int((*access)[0] & 0x10), address == 14 ? 0x10 : 0);
        QCOMPARE(process->Command(QStringLiteral("refuse %1 on").arg(address)),
                 QStringLiteral("ok"));
        QCOMPARE(int((*link->Ask(std::uint8_t(address), 0, {0}, 100))[0] & 0x10), 0x10);
        QCOMPARE(process->Command(QStringLiteral("refuse %1 off").arg(address)),
                 QStringLiteral("ok"));
        QCOMPARE(int((*link->Ask(std::uint8_t(address), 0, {0}, 100))[0] & 0x10), 0);
    }

    // Only 2 and 20 are simulated, so 3 and 14 give no answer within 100 ms.
    void absentModulesStaySilent()
    {
        Start({QStringLiteral("--modules"), QStringLiteral("2,20")});
        QVERIFY(link->Ask(2, 3, {}, 100).has_value());
        QVERIFY(!link->Ask(3, 3, {}, 100));
        QVERIFY(!link->Ask(14, 3, {}, 100));
    }

    // The first two data bytes are the address, low byte first. {0x10, 0x01} is 0x110, and {0xFF,
    // 0x7F} is 32767. The read {8, 200, 0} asks for 8 bytes at 200. "last" then shows that same
    // request: sender 1, module 14, command 87 and data 08 c8 00.
    void writesLandAndReadsReturnThem()
    {
        Start();
        // Main unit settings (81/88), GSM messages (81/88), validator settings (80/87).
        QVERIFY(link->Ask(2, 81, {0x10, 0x01, 0xDE, 0xAD, 0x0D, 0x40}).has_value());
        QCOMPARE(process->Command(QStringLiteral("mem 2 ext 0x110 4")),
                 QStringLiteral("ok dead0d40"));
        QVERIFY(link->Ask(3, 81, {0xFF, 0x7F, 0x5A}).has_value());
        QCOMPARE(process->Command(QStringLiteral("mem 3 ext 32767 1")), QStringLiteral("ok 5a"));
        QCOMPARE(process->Command(QStringLiteral("set 14 int 200 0102030405060708")),
                 QStringLiteral("ok"));
        const auto read = link->Ask(14, 87, {8, 200, 0});
        QVERIFY(read.has_value());
        for (int i = 0; i < 8; ++i)
            QCOMPARE(int((*read)[std::size_t(i)]), i + 1);
        QCOMPARE(process->Command(QStringLiteral("last")), QStringLiteral("ok 1 14 87 r 08c800"));
    }

    // The write's answer echoes the byte count and the address: 3 bytes at 0x1A05 give {3, 0x05,
    // 0x1A}. Command 80 to this module is answered with no data.
    void slaveFlashWriteIsEchoed()
    {
        Start();
        const int at = 0x1A05;
        const auto answer = link->Exchange(4, 83, {Lo(at), Hi(at), 1, 2, 3});
        QVERIFY(answer.has_value());
        QCOMPARE(DataOf(*answer), (TBytes{3, Lo(at), Hi(at)}));
        const auto settings = link->Exchange(4, 80, {0x30, 0x00, 9});
        QVERIFY(settings.has_value());
        QCOMPARE(int(settings->DataLen), 0);
    }

    // Command 85 returns the single byte at the given address: 5, 6 and 7 give 0xA1, 0xB2 and
    // 0xC3.
    void sensorSingleByteReads()
    {
        Start();
        QCOMPARE(process->Command(QStringLiteral("set 20 ram 5 a1b2c3")), QStringLiteral("ok"));
        for (int at : {5, 6, 7}) {
            const auto answer = link->Ask(20, 85, {std::uint8_t(at)});
            QVERIFY(answer.has_value());
            QCOMPARE(int((*answer)[0]), 0xA1 + 0x11 * (at - 5));
        }
    }

    void finishCommandsReachTheModules()
    {
        Start();
        link->SendPlain(2, 0, {0x20});
        link->SendPlain(14, 0, {0x21});
        // The line carries messages in order, so this answer comes only after the simulator has
        // read both plain messages, and the counts below include them.
        QVERIFY(link->Ask(14, 3).has_value());
        QCOMPARE(process->Command(QStringLiteral("finish 2")), QStringLiteral("ok 1"));
        QCOMPARE(process->Command(QStringLiteral("finish 14")), QStringLiteral("ok 1"));
    }

    // silent-after 2 2 lets module 2 answer two requests and then stop. Each answer is filled with
    // 0xEE beforehand, so a block counts as unanswered only when it comes back as zeros. Blocks 3
    // and 4 each add one NoAnswer notice.
    void moduleFallsSilentInTheMiddleOfARead()
    {
        Start();
        QCOMPARE(process->Command(QStringLiteral("set 2 ext 0 0102030405060708090a0b0c0d0e0f10"
                                                 "1112131415161718191a1b1c1d1e1f20")),
                 QStringLiteral("ok"));
        QCOMPARE(process->Command(QStringLiteral("silent-after 2 2")), QStringLiteral("ok"));
        TAdapter::TAnswer answer{};
        int answered = 0;
        for (int block = 0; block < 4; ++block) {
            const std::uint8_t data[3] = {8, std::uint8_t(8 * block), 0};
            answer.fill(0xEE);
            link->adapter.Request(1, 2, 88, 3, data, answer, 250);
            if (answer != TAdapter::TAnswer{}) ++answered;
        }
        // The first two blocks come, then only notices and zeros.
        QCOMPARE(answered, 2);
        QCOMPARE(link->Log().CountOf(NoticeNoAnswer), 2);
        QCOMPARE(process->Command(QStringLiteral("silent 2 off")), QStringLiteral("ok"));
        QVERIFY(link->Ask(2, 3).has_value());
    }

    // Each of the four malformed kinds gives a BadFormat notice, and only overlong gives TooLong.
    // The "quiet" status after "noise" adds no second noise notice.
    void lineFaultsAsTheLinkSeesThem()
    {
        Start();
        QCOMPARE(process->Command(QStringLiteral("noise")), QStringLiteral("ok"));
        QTRY_COMPARE(link->Log().CountOf(NoticeNoise), 1);
        QCOMPARE(process->Command(QStringLiteral("quiet")), QStringLiteral("ok"));
        for (const char *kind : {"checksum", "length", "short-length", "short"})
            QCOMPARE(process->Command(QStringLiteral("malformed %1").arg(QLatin1String(kind))),
                     QStringLiteral("ok"));
        QTRY_COMPARE(link->Log().CountOf(NoticeBadFormat), 4);
        QCOMPARE(process->Command(QStringLiteral("malformed overlong")), QStringLiteral("ok"));
        QTRY_COMPARE(link->Log().CountOf(NoticeTooLong), 1);
        QCOMPARE(link->Log().CountOf(NoticeNoise), 1); // the quiet status reports nothing
        // The link still works.
        QVERIFY(link->Ask(2, 3).has_value());
    }

    // Each of the 300 flood messages must either reach the hook or be counted as a receive
    // overflow, so the sum reaches exactly 300.
    void floodArrivesWhole()
    {
        Start();
        QCOMPARE(process->Command(QStringLiteral("flood 300")), QStringLiteral("ok"));
        auto isFlood = [](const TLanMsg &m) { return m.Src == 2 && m.Dst == 0 && m.Cmd == 127; };
        QTRY_COMPARE_WITH_TIMEOUT(std::count_if(link->hooked.begin(), link->hooked.end(), isFlood) +
                                      long(link->adapter.RxOverflows()),
                                  300L, Scaled(10000));
    }

    // With --link the device path is the given link. After "vanish", Connect fails until "return",
    // which the process announces as an event naming the link. The byte written at ext 0x0300
    // before the loss reads back afterwards.
    void adapterVanishesAndReturns()
    {
        const QString linkPath = dir.filePath(QStringLiteral("ttyKorvan"));
        Start({QStringLiteral("--link"), linkPath});
        QCOMPARE(process->DevicePath(), linkPath);
        QVERIFY(link->Ask(2, 81, {0x00, 0x03, 0x77}).has_value());

        QCOMPARE(process->Command(QStringLiteral("vanish")), QStringLiteral("ok"));
        QTRY_VERIFY(link->adapter.IsOffline());
        QCOMPARE(link->Log().CountOf(NoticeAdapterLost), 1);
        link->adapter.SetSuspended(false);
        QVERIFY(!link->adapter.Connect());

        QCOMPARE(process->Command(QStringLiteral("return")), QStringLiteral("ok"));
        QCOMPARE(process->NextEvent(), QStringLiteral("returned ") + linkPath);
        QVERIFY(link->adapter.Connect());
        const auto read = link->Ask(2, 88, {1, 0x00, 0x03});
        QVERIFY(read.has_value());
        QCOMPARE(int((*read)[0]), 0x77);
    }

    // The link is dropped before Stop so the device is closed and the process can exit with code
    // 0. A second process given the same state file returns the two bytes written at 0x0020 to
    // module 3.
    void memoriesSurviveInTheStateFile()
    {
        const QString state = dir.filePath(QStringLiteral("memories.json"));
        Start({QStringLiteral("--state"), state});
        QVERIFY(link->Ask(3, 80, {0x20, 0x00, 0x31, 0x32}).has_value());
        link.reset();
        QCOMPARE(process->Stop(), 0);
        QVERIFY(QFile::exists(state));

        Start({QStringLiteral("--state"), state});
        const auto read = link->Ask(3, 87, {2, 0x20, 0x00});
        QVERIFY(read.has_value());
        QCOMPARE(int((*read)[0]), 0x31);
        QCOMPARE(int((*read)[1]), 0x32);
    }

    // Bytes 1020..1027 of module 2's ext are refused, as are "zz" and the absent address 40. After
    // these errors "modules" still answers normally.
    void badCommandsAreRefused()
    {
        Start();
        QVERIFY(process->Command(QStringLiteral("refuse 40")).startsWith(QLatin1String("error")));
        QVERIFY(process->Command(QStringLiteral("mem 2 ext 1020 8"))
                    .startsWith(QLatin1String("error")));
        QVERIFY(
            process->Command(QStringLiteral("set 20 ram 0 zz")).startsWith(QLatin1String("error")));
        QVERIFY(process->Command(QStringLiteral("frobnicate")).startsWith(QLatin1String("error")));
        QCOMPARE(process->Command(QStringLiteral("modules")),
                 QStringLiteral("ok 2,3,4,5,14,20,21,22,23"));
    }

    // A --link path that names an existing regular file makes the start fail with exit code 1, and
    // the file keeps its contents.
    void linkNeverReplacesAFile()
    {
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        sim::TSimProcess bad;
        QVERIFY(!bad.Start(Quiet + QStringList{QStringLiteral("--link"), path}));
        bad.Process().waitForFinished(5000);
        QCOMPARE(bad.Process().exitCode(), 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    // An invalid module address stops the process with exit code 2, unlike the exit code 1 of a
    // refused link path, and the error carries the option parser's prefix.
    void badOptionsStopAtOnce()
    {
        sim::TSimProcess bad;
        QString error;
        QVERIFY(!bad.Start({QStringLiteral("--modules"), QStringLiteral("2,99")}, &error));
        bad.Process().waitForFinished(5000);
        QCOMPARE(bad.Process().state(), QProcess::NotRunning);
        QCOMPARE(bad.Process().exitCode(), 2);
        QVERIFY(error.contains(QLatin1String("bad simulator option")));
    }
};

QTEST_GUILESS_MAIN(TstSimPty)
#include "tst_simpty.moc"
