// Faults and timing of the simulated system as Korvan's bus link sees them, in process.

#include <QtTest>

#include <thread>

#include "buslink/adapterframe.h"
#include "buslink/adaptertexts.h"
#include "sim/simcontrol.h"
#include "simtestutil.h"

using namespace korvan;
using namespace korvan::test;
using sim::TSimMem;

class TstSimFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLinkUnderTest> link;
    sim::TSimulator &Sim() { return sim::Shared(); }

    // Bytes an adapter frame of this bus frame puts on the line (stuffing included).
    static int FrameBytes(std::uint8_t type, const TBytes &payload)
    {
        return int(EncodeAdapterFrame(type, payload.data(), int(payload.size())).size());
    }

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }
    void init()
    {
        Sim().Reset(QuietOptions());
        link = std::make_unique<TLinkUnderTest>(QStringLiteral("sim"));
        QVERIFY(link->adapter.IsConnected());
    }
    void cleanup() { link.reset(); }

    void moduleFallsSilentAfterSomeAnswers()
    {
        QVERIFY(Sim().SetMemory(2, TSimMem::Ext, 0, QByteArray(24, '\x5A')));
        Sim().SetSilentAfter(2, 2);
        TAdapter::TAnswer answer{};
        int answered = 0;
        for (int block = 0; block < 3; ++block) {
            const std::uint8_t data[3] = {8, std::uint8_t(8 * block), 0};
            link->adapter.Request(1, 2, 88, 3, data, answer, 250);
            answered += answer[0] == 0x5A ? 1 : 0;
        }
        QCOMPARE(answered, 2);
        QCOMPARE(link->Log().CountOf(NoticeNoAnswer), 1);
        QCOMPARE(answer, TAdapter::TAnswer{}); // the unanswered block reads as zeros
        Sim().SetSilent(2, false);
        QVERIFY(link->Ask(2, 3).has_value());
    }

    void silentModuleHearsNothing()
    {
        Sim().SetSilent(3, true);
        QVERIFY(!link->Ask(3, 80, {0x00, 0x00, 0x99}));
        QVERIFY(Sim().Memory(3, TSimMem::Int)[0] != char(0x99));
    }

    void answerWithTheWrongCommand()
    {
        Sim().SetWrongAnswers(3, sim::TSimWrongAnswer::Command);
        QVERIFY(!link->Ask(3, 80, {0x05, 0x00, 0x42}));
        // The stray answer reaches the hook; the write itself was stored.
        const auto stray =
            link->WaitFor([](const TLanMsg &m) { return m.Src == 3 && m.Cmd == 81; });
        QVERIFY(stray.has_value());
        QVERIFY(stray->IsAnswer);
        QCOMPARE(Sim().Memory(3, TSimMem::Int)[5], char(0x42));
        Sim().SetWrongAnswers(3, sim::TSimWrongAnswer::None);
        QVERIFY(link->Ask(3, 80, {0x05, 0x00, 0x43}).has_value());
    }

    void slaveEchoWithTheWrongCount()
    {
        Sim().SetWrongAnswers(4, sim::TSimWrongAnswer::Echo);
        const auto flash = link->Exchange(4, 83, {0x00, 0x10, 1, 2, 3, 4});
        QVERIFY(flash.has_value());
        QCOMPARE(DataOf(*flash), (TBytes{5, 0x00, 0x10}));
        const auto settings = link->Exchange(4, 80, {0x30, 0x00, 7});
        QVERIFY(settings.has_value());
        QCOMPARE(int(settings->DataLen), 0);
    }

    // A worn cell: the write block is acknowledged as always, the byte keeps its value; the
    // other bytes of the block are stored. Off again, it stores.
    void stuckByteIsAcknowledgedButNotStored()
    {
        sim::TSimControl control(Sim());
        QVERIFY(Sim().SetMemory(3, TSimMem::Int, 4, QByteArray(3, '\x11')));
        QCOMPARE(control.Execute(QStringLiteral("stuck 3 int 5")), QStringLiteral("ok"));
        QVERIFY(link->Ask(3, 80, {0x04, 0x00, 0x21, 0x22, 0x23}).has_value());
        QCOMPARE(Sim().Memory(3, TSimMem::Int).mid(4, 3), QByteArray("\x21\x11\x23", 3));
        QCOMPARE(control.Execute(QStringLiteral("stuck 3 int 5 off")), QStringLiteral("ok"));
        QVERIFY(link->Ask(3, 80, {0x05, 0x00, 0x22}).has_value());
        QCOMPARE(Sim().Memory(3, TSimMem::Int).at(5), '\x22');
        for (const char *bad : {"stuck 3 int 512", "stuck 9 int 0", "stuck 3 flash 0", "stuck 3"})
            QVERIFY2(control.Execute(QLatin1String(bad)).startsWith(QLatin1String("error")), bad);
    }

    void noiseWhileARequestWaits()
    {
        Sim().SetSilent(2, true);
        // Once the request is on the bus, the adapter reports a noisy line.
        std::thread noise([this] {
            QDeadlineTimer deadline(Scaled(2000));
            while (Sim().CountReceived(2, 3) == 0 && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Sim().InjectNoise();
        });
        QElapsedTimer t;
        t.start();
        TAdapter::TAnswer answer{};
        // The link stretches the 3 s time-out by the same scale.
        link->adapter.Request(1, 2, 3, 0, nullptr, answer, 3000);
        const qint64 elapsed = t.elapsed();
        noise.join();
        QVERIFY2(elapsed < Scaled(1500), "the line status ends the wait early");
        QCOMPARE(link->Log().CountOf(NoticeNoise), 1);
        QCOMPARE(link->Log().CountOf(NoticeNoAnswer), 1);
    }

    void lineStatusFrames_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("noticed");
        QTest::newRow("quiet") << 64 << 0;
        QTest::newRow("noisy 0") << 0 << 1;
        QTest::newRow("noisy 0x41") << 0x41 << 1;
    }
    void lineStatusFrames()
    {
        QFETCH(int, status);
        QFETCH(int, noticed);
        Sim().SendLineStatus(std::uint8_t(status));
        // With no request waiting, the status is only remembered and, when noisy, noticed.
        QTRY_COMPARE(link->adapter.LineStatus(), std::uint8_t(status));
        QTRY_COMPARE(link->Log().CountOf(NoticeNoise), noticed);
        QVERIFY(link->Ask(2, 3).has_value());
        QCOMPARE(link->adapter.LineStatus(), std::uint8_t(0)); // a bus frame clears it
        QCOMPARE(link->Log().CountOf(NoticeNoise), noticed);
    }

    void malformedFrames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("notice");
        QTest::newRow("bad checksum")
            << int(sim::TSimMalformed::BadChecksum) << int(NoticeBadFormat);
        QTest::newRow("bad length") << int(sim::TSimMalformed::BadLength) << int(NoticeBadFormat);
        QTest::newRow("length 1") << int(sim::TSimMalformed::ShortLength) << int(NoticeBadFormat);
        QTest::newRow("too short") << int(sim::TSimMalformed::TooShort) << int(NoticeBadFormat);
        QTest::newRow("overlong") << int(sim::TSimMalformed::Overlong) << int(NoticeTooLong);
    }
    void malformedFrames()
    {
        QFETCH(int, kind);
        QFETCH(int, notice);
        Sim().InjectMalformed(sim::TSimMalformed(kind));
        QTRY_COMPARE(link->Log().CountOf(notice), 1);
        QCOMPARE(link->Log().Notices.size(), std::size_t(2)); // "адаптер обнаружен" and this
        QVERIFY(link->hooked.empty());
        QVERIFY(link->Ask(2, 3).has_value());
    }

    void adapterVanishesAndReturns()
    {
        QVERIFY(link->Ask(2, 81, {0x40, 0x01, 0x66}).has_value());
        Sim().Vanish();
        QTRY_VERIFY(link->adapter.IsOffline());
        QCOMPARE(link->Log().CountOf(NoticeAdapterLost), 1);
        link->adapter.SetSuspended(false);
        QVERIFY(!link->adapter.Connect());
        Sim().Return();
        QVERIFY(link->adapter.Connect());
        const auto read = link->Ask(2, 88, {1, 0x40, 0x01});
        QVERIFY(read.has_value());
        QCOMPARE(int((*read)[0]), 0x66);
    }

    void floodAtLineRate()
    {
        TLanMsg msg;
        msg.Src = 20;
        msg.Cmd = 3;
        msg.DataLen = 1;
        msg.Data[0] = 0xC0;
        const int count = 400;
        TBusFrame frame;
        QVERIFY(EncodeBusFrame(msg, frame));
        const int bytes =
            FrameBytes(FrameBus, TBytes(frame.Bytes.begin(), frame.Bytes.begin() + frame.Length));
        QElapsedTimer t;
        t.start();
        Sim().Flood(count, msg);
        auto isFlood = [](const TLanMsg &m) {
            return m.Src == 20 && m.Cmd == 3 && m.Data[0] == 0xC0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(std::count_if(link->hooked.begin(), link->hooked.end(), isFlood) +
                                      long(link->adapter.RxOverflows()),
                                  long(count), Scaled(10000));
        // At 115200 baud, 11 bits a byte, the flood cannot arrive sooner.
        const double wireMs = count * bytes * 11 * 1000.0 / 115200;
        QVERIFY2(t.elapsed() >= wireMs * 0.95,
                 qPrintable(
                     QStringLiteral("%1 ms for %2 ms of wire time").arg(t.elapsed()).arg(wireMs)));
    }

    void pacingHoldsEveryExchangeToTheWire()
    {
        Sim().SetPacing(true);
        // Request, acknowledgement and answer of a 3-byte presence query and its answer.
        const TBytes request{0x08, 0x10, 0x83};
        const int wireBytes =
            2 * FrameBytes(FrameSend, request) + FrameBytes(FrameBus, {0x14, 0x08, 0x03});
        const double wireMs = wireBytes * 11 * 1000.0 / 115200;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 20; ++i)
            QVERIFY(link->Ask(2, 3).has_value());
        QVERIFY2(
            t.nsecsElapsed() / 1e6 >= 20 * wireMs * 0.95,
            qPrintable(
                QStringLiteral("%1 ms for %2 ms of wire time").arg(t.elapsed()).arg(20 * wireMs)));
    }

    void busDelayPerMessage()
    {
        Sim().SetBusDelay(40);
        QElapsedTimer t;
        t.start();
        QVERIFY(link->Ask(2, 3, {}, 500).has_value());
        QVERIFY(t.elapsed() >= 80); // the request and the answer each cross the bus
        Sim().SetBusDelay(0);
    }

    // The commands window's line test sends requests to address 1: no module answers them,
    // the adapter hears each back on the bus as it went out (no answer flag, same data).
    void theProgramsOwnAddressIsHeardBack()
    {
        link->hooked.clear();
        link->adapter.Send(AddrPC, AddrPC, 9, 2, std::array<std::uint8_t, 2>{0x34, 0x12}.data(),
                           true, false);
        const std::optional<TLanMsg> back = link->WaitFor(
            [](const TLanMsg &m) { return m.Src == AddrPC && m.Dst == AddrPC && m.Cmd == 9; });
        QVERIFY(back);
        QVERIFY(!back->IsAnswer);
        QVERIFY(back->IsRequest);
        QCOMPARE(back->DataLen, 2);
        QCOMPARE(back->Data[0], std::uint8_t{0x34});
        QCOMPARE(back->Data[1], std::uint8_t{0x12});
        QCOMPARE(Sim().CountReceived(1, 9), 1);
        // The request itself is the answer the line test waits for.
        QVERIFY(link->Ask(1, 9, {0x01, 0x00}, 100));
        // A message to another module is never handed back.
        link->hooked.clear();
        link->adapter.Send(AddrPC, AddrMain, 9, 0, nullptr, false, false);
        QVERIFY(!link->WaitFor([](const TLanMsg &m) { return m.Src == AddrPC; }, 300));
    }
};

QTEST_GUILESS_MAIN(TstSimFaults)
#include "tst_simfaults.moc"
