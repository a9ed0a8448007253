// The simulated modules' reports, polls, broadcasts and direct commands, as Korvan's bus link
// receives them.

#include <QtTest>

#include "simtestutil.h"

using namespace korvan;
using namespace korvan::test;
using sim::TSimMem;

class TstSimReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLinkUnderTest> link;
    // The test drives the one shared simulator, and init resets it before each test.
    sim::TSimulator &Sim() { return sim::Shared(); }

    // Returns the first captured message with this source, destination and command, or nothing
    // once timeoutMs passes. The 3000 ms default suits reports that must come; shorter waits are
    // passed where a test checks that a report does not come.
    std::optional<TLanMsg> WaitMsg(int src, int dst, int cmd, int timeoutMs = 3000)
    {
        return link->WaitFor(
            [=](const TLanMsg &m) { return m.Src == src && m.Dst == dst && m.Cmd == cmd; },
            timeoutMs);
    }
    // Counts matching messages among everything captured since the link was made or last cleared,
    // without waiting, so callers let time pass or use QTRY first.
    long Count(int src, int dst, int cmd) const
    {
        return std::count_if(link->hooked.begin(), link->hooked.end(), [=](const TLanMsg &m) {
            return m.Src == src && m.Dst == dst && m.Cmd == cmd;
        });
    }

private slots:
    // The simulated backend is registered once, before any link opens it by the name "sim".
    void initTestCase() { sim::RegisterSimBackend(); }
    void init()
    {
        // QuietOptions comes from the shared test utilities; tests that need other timing call
        // Reset again with their own options.
        Sim().Reset(QuietOptions());
        // A fresh link for each test starts with an empty capture list and must connect at once.
        link = std::make_unique<TLinkUnderTest>(QStringLiteral("sim"));
        QVERIFY(link->adapter.IsConnected());
    }
    // The link is dropped after each test, before the next init resets the simulator.
    void cleanup() { link.reset(); }

    // Each row gives a module address, a command, the request bytes and the data length that
    // module's answer must have. Rows 117 and 40 carry a one-byte request; the rest send none.
    void pollAnswers_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("length");
        QTest::newRow("main unit 117") << 2 << 117 << QByteArray("\x01", 1) << 7;
        QTest::newRow("main unit 53") << 2 << 53 << QByteArray() << 5;
        QTest::newRow("main unit clock 116") << 2 << 116 << QByteArray() << 4;
        QTest::newRow("GSM status 3") << 3 << 3 << QByteArray() << 2;
        QTest::newRow("GSM measurements 40") << 3 << 40 << QByteArray("\x01", 1) << 6;
        QTest::newRow("GSM 43") << 3 << 43 << QByteArray() << 7;
        QTest::newRow("GSM clock 44") << 3 << 44 << QByteArray() << 7;
        QTest::newRow("GSM timer 64") << 3 << 64 << QByteArray() << 4;
        QTest::newRow("GSM timer 65") << 3 << 65 << QByteArray() << 4;
        QTest::newRow("GSM warm-up 66") << 3 << 66 << QByteArray() << 4;
        QTest::newRow("GSM interval 67") << 3 << 67 << QByteArray() << 4;
        QTest::newRow("slave lines 3") << 4 << 3 << QByteArray() << 1;
        QTest::newRow("TS 3") << 5 << 3 << QByteArray() << 1;
        QTest::newRow("validator 3") << 14 << 3 << QByteArray() << 4;
        QTest::newRow("shock sensor 0") << 20 << 0 << QByteArray() << 1;
        QTest::newRow("shock sensor 3") << 20 << 3 << QByteArray() << 1;
        QTest::newRow("microwave 49") << 21 << 49 << QByteArray() << 1;
        QTest::newRow("tilt 3") << 23 << 3 << QByteArray() << 1;
    }
    // Each row sends one request and needs an answer of exactly the listed data length, flagged as
    // an answer rather than a report.
    void pollAnswers()
    {
        QFETCH(int, address);
        QFETCH(int, cmd);
        QFETCH(QByteArray, request);
        QFETCH(int, length);
        const auto answer = link->Exchange(std::uint8_t(address), std::uint8_t(cmd),
                                           TBytes(request.begin(), request.end()));
        QVERIFY(answer.has_value());
        QCOMPARE(int(answer->DataLen), length);
        QVERIFY(answer->IsAnswer);
    }

    // Sets and reads back the GSM clock, a timer, and the warm-up and interval settings.
    void gsmClockAndTimers()
    {
        // Set the clock to 14:07:30 on 5 March 2009 and read it back.
        link->SendPlain(3, 44, {14, 7, 30, 9, 3, 5});
        const auto clock = link->Exchange(3, 44);
        QVERIFY(clock.has_value());
        QCOMPARE(int(clock->Data[0]), 14);
        QCOMPARE(int(clock->Data[1]), 7);
        // Data[2], the seconds, is left unchecked.
        QCOMPARE(int(clock->Data[3]), 9);
        QCOMPARE(int(clock->Data[4]), 3);
        QCOMPARE(int(clock->Data[5]), 5);
        QCOMPARE(int(clock->Data[6]), 4); // a Thursday

        // A timer written with four bytes reads back the same four bytes.
        link->SendPlain(3, 64, {1, 6, 45, 0x1F});
        auto timer = link->Exchange(3, 64);
        QVERIFY(timer.has_value());
        QCOMPARE(DataOf(*timer), (TBytes{1, 6, 45, 0x1F}));
        // Writing the single byte 0 clears the first byte on the next read.
        link->SendPlain(3, 64, {0});
        timer = link->Exchange(3, 64);
        QVERIFY(timer.has_value());
        QCOMPARE(int(timer->Data[0]), 0);

        // Three bytes written to 66 change what 67 reports: the interval comes back as 0, 2, 30,
        // 0, while 66 itself answers with 1 as its first byte.
        link->SendPlain(3, 66, {1, 2, 30});
        const auto interval = link->Exchange(3, 67);
        QVERIFY(interval.has_value());
        QCOMPARE(DataOf(*interval), (TBytes{0, 2, 30, 0}));
        const auto warmUp = link->Exchange(3, 66);
        QVERIFY(warmUp.has_value());
        QCOMPARE(int(warmUp->Data[0]), 1);
    }

    // The signal is measured only when asked (data byte 1); fixed bytes and no network.
    void gsmMeasurements()
    {
        // Sends 40 with the given first byte and returns the answer's data, or nothing when no
        // answer came.
        auto measure = [&](std::uint8_t full) {
            const auto answer = link->Exchange(3, 40, {full});
            return answer ? DataOf(*answer) : TBytes{};
        };
        TBytes live = measure(1);
        QCOMPARE(live.size(), std::size_t(6));
        // A live measurement gives at most 31 in byte 4, while a request with byte 0 gets 255
        // there.
        QVERIFY(live[4] <= 31);
        QCOMPARE(int(measure(0)[4]), 255);
        // Fixing the measurement to the given hex bytes makes a full request return them as they
        // are. A request with byte 0 gets the same bytes, except byte 4 becomes 0xFF.
        QCOMPARE(Sim().ModuleControl(3, {QStringLiteral("measure"), QStringLiteral("fb"),
                                         QStringLiteral("8c"), QStringLiteral("57"),
                                         QStringLiteral("28"), QStringLiteral("14"),
                                         QStringLiteral("0")}),
                 QStringLiteral("ok"));
        QCOMPARE(measure(1), (TBytes{0xFB, 0x8C, 0x57, 0x28, 0x14, 0}));
        QCOMPARE(measure(0), (TBytes{0xFB, 0x8C, 0x57, 0x28, 0xFF, 0}));
        // The values go back to automatic. With the network off, a full request then gives 99 in
        // byte 4.
        QCOMPARE(Sim().ModuleControl(3, {QStringLiteral("measure"), QStringLiteral("auto")}),
                 QStringLiteral("ok"));
        QCOMPARE(Sim().ModuleControl(3, {QStringLiteral("network"), QStringLiteral("off")}),
                 QStringLiteral("ok"));
        QCOMPARE(int(measure(1)[4]), 99);
        QCOMPARE(Sim().ModuleControl(3, {QStringLiteral("network"), QStringLiteral("on")}),
                 QStringLiteral("ok"));
        // An unknown measure argument is refused with an empty reply instead of "ok".
        QVERIFY(Sim().ModuleControl(3, {QStringLiteral("measure"), QStringLiteral("1")}).isEmpty());
    }

    void gsmCallerIdentificationAndCharging()
    {
        // Caller identification sent with '0' comes back as report 46 carrying '0', '1'. Sent with
        // '1', its first byte is '1'.
        link->SendPlain(3, 46, {'0'});
        auto clip = WaitMsg(3, 1, 46);
        QVERIFY(clip.has_value());
        QCOMPARE(DataOf(*clip), (TBytes{'0', '1'}));
        // Clearing the capture keeps the next wait from finding the report just checked.
        link->hooked.clear();
        link->SendPlain(3, 46, {'1'});
        clip = WaitMsg(3, 1, 46);
        QVERIFY(clip.has_value());
        QCOMPARE(int(clip->Data[0]), int('1'));

        // Each answer the program gives to command 69 draws a report from the GSM module; the
        // first carries 1 and the second 0.
        for (int expected : {1, 0}) {
            link->hooked.clear();
            link->adapter.SendAnswer(1, 3, 69, false, false);
            const auto charge = WaitMsg(3, 1, 69);
            QVERIFY(charge.has_value());
            QCOMPARE(int(charge->Data[0]), expected);
        }
    }

    void gsmRestarts()
    {
        // Restarting the modem draws report 39. After the capture is cleared, a second 39 follows
        // once the modem is ready again.
        link->SendPlain(3, 0, {0x40}); // the modem
        QVERIFY(WaitMsg(3, 1, 39).has_value());
        link->hooked.clear();
        QVERIFY(WaitMsg(3, 1, 39).has_value()); // ready again
        link->hooked.clear();
        // The whole module then goes silent: a status request with a 100 ms timeout gets no
        // answer, its restart report carries 0x80, and it answers status again afterwards.
        link->SendPlain(3, 0, {0x80}); // the whole module
        QVERIFY(!link->Ask(3, 3, {}, 100));
        const auto restarted = WaitMsg(3, 1, 0);
        QVERIFY(restarted.has_value());
        QCOMPARE(int(restarted->Data[0]), 0x80);
        QVERIFY(link->Ask(3, 3).has_value());
    }

    void sensorModes()
    {
        // Set by the program; bits 4 and 5 of the answer are not the mode's.
        link->SendPlain(21, 0, {0x4D});
        // Mode 0x4D, set by the program, reads back unchanged.
        auto mode = link->Exchange(21, 0);
        QVERIFY(mode.has_value());
        QCOMPARE(int(mode->Data[0]), 0x4D);
        // Set by the main unit as it arms and disarms: 0 once armed, 2 once disarmed. The
        // last mode must have reached each sensor before it is asked.
        for (int i = 0; i < 5; ++i)
            Sim().LiveStep();
        // After five live steps, each of sensors 20, 21 and 22 must have been sent mode 0x02 by
        // the main unit before 21 is asked.
        for (int sensor : {20, 21, 22}) {
            QVERIFY(link->WaitFor([sensor](const TLanMsg &m) {
                return m.Src == 2 && m.Dst == sensor && m.Cmd == 0 && m.DataLen == 1 &&
                       m.Data[0] == 0x02;
            }));
        }
        mode = link->Exchange(21, 0);
        QVERIFY(mode.has_value());
        QCOMPARE(int(mode->Data[0]), 0x02); // off while disarmed
    }

    void liveBroadcasts()
    {
        // A 10 ms interval makes broadcasts from the main unit, the GSM module and the shock
        // sensor come well within the default waits.
        Sim().SetBroadcastInterval(10);
        QVERIFY(WaitMsg(2, 0, 7).has_value());
        QVERIFY(WaitMsg(2, 0, 3).has_value());
        QVERIFY(WaitMsg(2, 0, 55).has_value());
        QVERIFY(WaitMsg(3, 0, 3).has_value());
        QVERIFY(WaitMsg(20, 0, 3).has_value());
        // Broadcasts stop before the captured list is scanned. Every main-unit state broadcast
        // found there must hold exactly one byte.
        Sim().SetBroadcastInterval(0);
        // One flag per state broadcast: its number and its state in bit 7.
        for (const TLanMsg &m : link->hooked)
            if (m.Src == 2 && m.Dst == 0 && m.Cmd == 3) QCOMPARE(int(m.DataLen), 1);
    }

    void modulesPollAndTheProgramAnswers()
    {
        // Address 20 is polled, and the answer count is retried until it reaches 1; exactly one
        // poll must have gone out.
        Sim().Poll(20);
        QTRY_COMPARE(Sim().PollsAnswered(20), 1);
        QCOMPARE(Sim().PollsSent(20), 1);
        // The main unit's poll is answered by every module as well.
        link->hooked.clear();
        Sim().Poll(2);
        QTRY_COMPARE(Sim().PollsAnswered(2), 1);
        // Each listed module must answer the main unit's poll with command 1 addressed to 2.
        for (int module : {3, 4, 5, 14, 20, 21, 22, 23})
            QVERIFY(WaitMsg(module, 2, 1).has_value());
    }

    void pollsOnTheirOwn()
    {
        // With a 10 ms poll interval the simulator polls by itself. Answered polls at addresses 2
        // and 3 together must reach two before polling is switched off again.
        Sim().SetPollInterval(10);
        QTRY_VERIFY(Sim().PollsAnswered(2) + Sim().PollsAnswered(3) >= 2);
        Sim().SetPollInterval(0);
    }

    void tachometerStream()
    {
        // Turning the stream on makes the main unit send command 4 to the program; at least three
        // samples are awaited.
        link->SendPlain(2, 4, {1});
        QTRY_VERIFY(Count(2, 1, 4) >= 3);
        for (const TLanMsg &m : link->hooked)
            if (m.Cmd == 4 && m.Src == 2) {
                QCOMPARE(int(m.DataLen), 2);
                // The period arrives low byte first: bytes 0xC2, 0x01 give 194 + 256 = 450, inside
                // the accepted 401 to 519.
                const int period = m.Data[0] + 256 * m.Data[1];
                QVERIFY(period > 400 && period < 520);
            }
        link->SendPlain(2, 4, {0});
        // Waiting for a status answer after the stop gives the stop time to reach the main unit
        // before the count is taken.
        QVERIFY(link->Ask(2, 3).has_value());
        const long stopped = Count(2, 1, 4);
        // Five periods of the stream (40 ms) on an idle machine, watched for one more report.
        QTest::qWait(Scaled(200));
        QVERIFY(Count(2, 1, 4) <= stopped + 1); // at most one already on its way
    }

    // At line rate the samples follow each other as fast as the link carries them.
    void tachometerStreamAtLineRate()
    {
        // With TachoMs 0 and pacing, samples go out back to back, limited only by the link; 300
        // must arrive within the scaled 5000 ms.
        sim::TSimOptions options = QuietOptions();
        options.TachoMs = 0;
        options.Pacing = true;
        Sim().Reset(options);
        link->SendPlain(2, 4, {1});
        QTRY_VERIFY_WITH_TIMEOUT(Count(2, 1, 4) >= 300, Scaled(5000));
        link->SendPlain(2, 4, {0});
        QVERIFY(link->Ask(2, 3).has_value());
        const long stopped = Count(2, 1, 4);
        // The two further status round trips leave time for samples already queued. At most eight
        // more than the count taken after the first round trip may arrive.
        QVERIFY(link->Ask(2, 3).has_value());
        QVERIFY(link->Ask(2, 3).has_value());
        // A few already on their way when the stop arrived; none after that.
        QVERIFY(Count(2, 1, 4) <= stopped + 8);
    }

    void slaveLearning()
    {
        // Learning event 1 on the slave echoes 1 and ends with broadcast 4 carrying 1. It also
        // sets 0x02 in the first byte that command 87 reads back; event n shows as bit n, as the
        // later checks with 0x08 and 0x20 also use.
        const auto echo = link->Exchange(4, 112, {1});
        QVERIFY(echo.has_value());
        QCOMPARE(DataOf(*echo), TBytes{1});
        const auto done = WaitMsg(4, 0, 4);
        QVERIFY(done.has_value());
        QCOMPARE(int(done->Data[0]), 1);
        const auto learned = link->Ask(4, 87, {1, 2, 0});
        QVERIFY(learned.has_value());
        QCOMPARE(int((*learned)[0] & 0x02), 0x02);
    }

    // The slave's version can be set or withheld; a wrong echo learns nothing; "complete"
    // broadcasts the result; recordings land where the settings point.
    void slaveControls()
    {
        // Each control is split on spaces into the argument list ModuleControl takes. "version
        // 050f" makes command 48 answer 0x05, 0x0F, and "version none" leaves it unanswered.
        QCOMPARE(Sim().ModuleControl(4, QStringLiteral("version 050f").split(QLatin1Char(' '))),
                 QStringLiteral("ok"));
        auto version = link->Ask(4, 48);
        QVERIFY(version.has_value());
        QCOMPARE(int((*version)[0]), 0x05);
        QCOMPARE(int((*version)[1]), 0x0F);
        QCOMPARE(Sim().ModuleControl(4, QStringLiteral("version none").split(QLatin1Char(' '))),
                 QStringLiteral("ok"));
        QVERIFY(!link->Ask(4, 48).has_value());

        // In "wrong" mode the echo differs from the event sent. "hold" gives a correct echo, but
        // the run then waits for "complete", whose argument 255 is broadcast as the result.
        QCOMPARE(Sim().ModuleControl(4, QStringLiteral("learn wrong").split(QLatin1Char(' '))),
                 QStringLiteral("ok"));
        const auto wrong = link->Exchange(4, 112, {3});
        QVERIFY(wrong.has_value());
        QVERIFY(wrong->Data[0] != 3);
        QCOMPARE(Sim().ModuleControl(4, QStringLiteral("learn hold").split(QLatin1Char(' '))),
                 QStringLiteral("ok"));
        QCOMPARE(int(link->Exchange(4, 112, {3})->Data[0]), 3);
        QCOMPARE(Sim().ModuleControl(4, QStringLiteral("complete 255").split(QLatin1Char(' '))),
                 QStringLiteral("ok"));
        const auto cancelled = WaitMsg(4, 0, 4);
        QVERIFY(cancelled.has_value());
        QCOMPARE(int(cancelled->Data[0]), 255);
        auto learned = link->Ask(4, 87, {1, 2, 0});
        // After that result, event 3 (0x08) is not marked learned.
        QCOMPARE(int((*learned)[0] & 0x08), 0);

        // "record" and "sequence" each place a byte that the matching command 90 read then
        // returns: 0xA5 and 0x5A here.
        QCOMPARE(Sim().ModuleControl(4, QStringLiteral("record 2 a5").split(QLatin1Char(' '))),
                 QStringLiteral("ok"));
        const auto record = link->Ask(4, 90, {1, 0x80, 0x1A});
        QVERIFY(record.has_value());
        QCOMPARE(int((*record)[0]), 0xA5);
        QCOMPARE(Sim().ModuleControl(4, QStringLiteral("sequence 3 5a").split(QLatin1Char(' '))),
                 QStringLiteral("ok"));
        const auto step = link->Ask(4, 90, {1, 0x80, 0x18});
        QVERIFY(step.has_value());
        QCOMPARE(int((*step)[0]), 0x5A);
    }

    void learningCancelled()
    {
        // Learning takes long enough here that the cancellation surely comes first.
        sim::TSimOptions options = QuietOptions();
        // A scaled 500 ms learn time keeps the run open while the cancel is sent.
        options.LearnMs = Scaled(500);
        Sim().Reset(options);
        QVERIFY(link->Exchange(4, 112, {5}).has_value());
        // Sending 255 to command 112 cancels the run, and the echo carries 255.
        const auto cancel = link->Exchange(4, 112, {255});
        QVERIFY(cancel.has_value());
        QCOMPARE(int(cancel->Data[0]), 255);
        // The validator learns for as long, and starts later: its report comes after the one
        // the slave module would have sent. (Sent without clearing what arrived so far.)
        const std::uint8_t code = 0;
        // The validator's report shows enough time has passed for the slave's report, had there
        // been one, and none was captured.
        link->adapter.Send(AddrPC, 14, 112, 1, &code, true, false);
        QVERIFY(WaitMsg(14, 0, 4).has_value());
        QCOMPARE(Count(4, 0, 4), 0L);
        // Nor did the simulated bus carry one, before or after the cancellation.
        const auto trace = Sim().Trace();
        QCOMPARE(std::count_if(trace.begin(), trace.end(),
                               [](const sim::TSimTrace &t) {
                                   return !t.FromHost && t.Msg.Src == 4 && t.Msg.Cmd == 4;
                               }),
                 0L);
        // Both the learn and the cancel reached the slave, so the missing report is not a lost
        // request.
        QCOMPARE(Sim().CountReceived(4, 112), 2);
        const auto learned = link->Ask(4, 87, {1, 2, 0});
        QVERIFY(learned.has_value());
        QCOMPARE(int((*learned)[0] & 0x20), 0); // event 5 was not learned
    }

    void validatorLearning()
    {
        // Code learning on the validator echoes 0 and then reports a non-zero code with command 4.
        // Channel learning with 113 echoes 9 and reports with 114.
        auto echo = link->Exchange(14, 112, {0});
        QVERIFY(echo.has_value());
        QCOMPARE(int(echo->Data[0]), 0);
        const auto code = WaitMsg(14, 0, 4);
        QVERIFY(code.has_value());
        QVERIFY(code->Data[0] != 0);

        echo = link->Exchange(14, 113, {9});
        QVERIFY(echo.has_value());
        QCOMPARE(int(echo->Data[0]), 9);
        const auto channel = WaitMsg(14, 0, 114);
        QVERIFY(channel.has_value());
        QVERIFY(channel->Data[0] != 0);
        // The read with 2, 82, 0 returns the learned channels as bits from byte 82 on. Channel 9
        // is in the second byte, at bit 9 % 8 = 1.
        const auto learned = link->Ask(14, 87, {2, 82, 0});
        QVERIFY(learned.has_value());
        QCOMPARE(int((*learned)[1] & 0x02), 0x02); // channel 9 is bit 1 of byte 83
    }

    // How the validator's learning runs end, as the control commands choose.
    void validatorLearningModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("echo");   // -1: no answer
        QTest::addColumn<int>("report"); // -1: no report
        // Fail rows echo the request and report 0. Wrong rows echo another byte (0x5A, or the
        // channel XOR 0x5A: 12 ^ 0x5A = 0x56) and report nothing. Silent gives neither. Hold
        // echoes and reports 16 once completed by hand.
        QTest::newRow("code fails") << "fail" << 112 << 0 << 0 << 0;
        QTest::newRow("channel fails") << "fail" << 113 << 3 << 3 << 0;
        QTest::newRow("code wrong echo") << "wrong" << 112 << 0 << 0x5A << -1;
        QTest::newRow("channel wrong echo") << "wrong" << 113 << 12 << (12 ^ 0x5A) << -1;
        QTest::newRow("code silent") << "silent" << 112 << 0 << -1 << -1;
        QTest::newRow("channel completed by hand") << "hold" << 113 << 15 << 15 << 16;
    }
    void validatorLearningModes()
    {
        QFETCH(QString, mode);
        QFETCH(int, cmd);
        QFETCH(int, byte);
        QFETCH(int, echo);
        QFETCH(int, report);
        sim::TSimOptions options = QuietOptions();
        // A 20 ms learn time ends each run quickly, so expected reports come well inside the wait.
        options.LearnMs = 20;
        Sim().Reset(options);
        QCOMPARE(Sim().ModuleControl(14, {QStringLiteral("learn"), mode}), QStringLiteral("ok"));
        const auto answer = link->Exchange(14, std::uint8_t(cmd), {std::uint8_t(byte)});
        QCOMPARE(answer.has_value(), echo >= 0);
        if (answer) QCOMPARE(int(answer->Data[0]), echo);
        // Code learning (112) reports with command 4; channel learning (113) reports with 114.
        const int reportCmd = cmd == 112 ? 4 : 114;
        if (mode == QLatin1String("hold")) {
            // Nothing until the run is completed.
            QVERIFY(!WaitMsg(14, 0, reportCmd, 200).has_value());
            QCOMPARE(Sim().ModuleControl(14, {QStringLiteral("complete"), QStringLiteral("1")}),
                     QStringLiteral("ok"));
        }
        // Absent reports are waited for only 300 ms, so those rows do not spend the full 3000.
        const auto done = WaitMsg(14, 0, reportCmd, report >= 0 ? 3000 : 300);
        QCOMPARE(done.has_value(), report >= 0);
        if (done) QCOMPARE(int(done->Data[0]), report);
        // Only a successful run marks the channel learned.
        const auto learned = link->Ask(14, 87, {2, 82, 0});
        QVERIFY(learned.has_value());
        // Only channel rows are checked. Channel 15, for example, is bit 15 % 8 = 7 of byte 15 / 8
        // = 1. The bit must be set only for a positive report, so fail rows (0) and wrong rows
        // (-1) leave it clear.
        if (cmd == 113) {
            const int bit = ((*learned)[byte / 8] >> (byte % 8)) & 1;
            QCOMPARE(bit, report > 0 ? 1 : 0);
        }
    }

    // The line states the control command sets are reported at once and answer the poll.
    void validatorLines()
    {
        // The hex arguments 31, 05 and a0 become the three line bytes. They are broadcast at once
        // with command 3 and returned by the status request.
        QCOMPARE(Sim().ModuleControl(14, {QStringLiteral("lines"), QStringLiteral("31"),
                                          QStringLiteral("05"), QStringLiteral("a0")}),
                 QStringLiteral("ok"));
        const auto lines = WaitMsg(14, 0, 3);
        QVERIFY(lines.has_value());
        QCOMPARE(DataOf(*lines), (TBytes{0x31, 0x05, 0xA0}));
        const auto status = link->Exchange(14, 3);
        QVERIFY(status.has_value());
        QCOMPARE(int(status->Data[0]), 0x31);
        QCOMPARE(int(status->Data[2]), 0xA0);
    }

    // With the page open the lines change now and then: inputs, outputs and analog channels.
    void validatorLinesChange()
    {
        // The page is opened with command 0 and byte 1, and a status round trip follows before
        // stepping.
        link->SendPlain(14, 0, {1});
        QVERIFY(link->Ask(14, 3).has_value());
        std::uint8_t digital = 0, analog1 = 0, analog2 = 0;
        for (int i = 0; i < 30; ++i) {
            Sim().LiveStep();
            const auto lines = WaitMsg(14, 0, 3, 100);
            if (!lines) continue;
            // XOR with 0x0F flips the low four bits, so those count when seen cleared, while bits
            // 4 and 5 count when seen set. Across up to 30 steps, bits 0, 3, 4 and 5 must each
            // have counted, and both analog bytes must have been non-zero at least once.
            digital |= std::uint8_t(lines->Data[0] ^ 0x0F);
            analog1 |= lines->Data[1];
            analog2 |= lines->Data[2];
            // Clearing after each report lets the next wait find only a new one.
            link->hooked.clear();
        }
        QVERIFY(digital & 0x08);
        QVERIFY(digital & 0x01);
        QVERIFY(digital & 0x10);
        QVERIFY(digital & 0x20);
        QVERIFY(analog1 != 0);
        QVERIFY(analog2 != 0);
    }

    void pagesOpenLiveReports_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("length");
        // The slave module's line broadcast is one byte long, the validator's three.
        QTest::newRow("slave module") << 4 << 1;
        QTest::newRow("validator") << 14 << 3;
    }
    void pagesOpenLiveReports()
    {
        QFETCH(int, address);
        QFETCH(int, length);
        // Command 0 with 1 opens the page, and two live steps must then produce a line broadcast.
        link->SendPlain(std::uint8_t(address), 0, {1});
        QVERIFY(link->Ask(std::uint8_t(address), 3).has_value());
        Sim().LiveStep();
        Sim().LiveStep();
        const auto lines = WaitMsg(address, 0, 3);
        QVERIFY(lines.has_value());
        QCOMPARE(int(lines->DataLen), length); // a broadcast longer than two bytes decodes
        // With the page closed and the capture cleared, four live steps must bring no broadcast.
        // The status answer and processEvents let anything queued arrive before counting.
        link->SendPlain(std::uint8_t(address), 0, {0});
        QVERIFY(link->Ask(std::uint8_t(address), 3).has_value());
        link->hooked.clear();
        for (int i = 0; i < 4; ++i)
            Sim().LiveStep();
        QVERIFY(link->Ask(std::uint8_t(address), 3).has_value());
        QCoreApplication::processEvents();
        QCOMPARE(Count(address, 0, 3), 0L);
    }

    void mainUnitClock()
    {
        // 05.03.2009 14:07: minute, hour, day - 1, (year - 2003) x 16 + month - 1.
        link->SendPlain(2, 116, {7, 14, 4, 0x62});
        // Worked: (2009 - 2003) x 16 + 3 - 1 = 98 = 0x62, and day 5 becomes 4.
        const auto clock = link->Exchange(2, 116);
        QVERIFY(clock.has_value());
        // The minute may have advanced once between set and read, so 7 or 8 is accepted.
        QVERIFY(clock->Data[0] == 7 || clock->Data[0] == 8);
        QCOMPARE(int(clock->Data[1]), 14);
        QCOMPARE(int(clock->Data[2]), 4);
        QCOMPARE(int(clock->Data[3]), 0x62);
    }

    void mainUnitRestart()
    {
        // Restart flag 128 leaves the main unit silent to a 100 ms status request. It then reports
        // a reason with command 0, broadcasts command 7 and answers status again.
        link->SendPlain(2, 0, {128});
        QVERIFY(!link->Ask(2, 3, {}, 100));
        const auto reason = WaitMsg(2, 1, 0);
        QVERIFY(reason.has_value());
        QVERIFY(WaitMsg(2, 0, 7).has_value());
        QVERIFY(link->Ask(2, 3).has_value());
    }

    void directCommands()
    {
        // The two bytes at external address 224 are preset, and the measurement must overwrite
        // them with 0x81, 0xD5 within the scaled wait.
        QVERIFY(Sim().SetMemory(2, TSimMem::Ext, 224, QByteArray("\x80\x00", 2)));
        link->SendPlain(2, 114, {0}); // measure the engine speed
        QTRY_COMPARE_WITH_TIMEOUT(Sim().Memory(2, TSimMem::Ext).mid(224, 2),
                                  QByteArray("\x81\xD5", 2), Scaled(5000));
        link->SendPlain(2, 114, {2}); // learn tags: the main unit reports its learning mode
        const auto mode = WaitMsg(2, 0, 7);
        QVERIFY(mode.has_value());
        // Only the low six bits of the broadcast mode byte are compared.
        QCOMPARE(int(mode->Data[0] & 0x3F), 4);
    }
};

// QTEST_GUILESS_MAIN runs every private slot without a GUI application. The moc include supplies
// the meta-object code for this class, declared in the .cpp.
QTEST_GUILESS_MAIN(TstSimReports)
#include "tst_simreports.moc"
