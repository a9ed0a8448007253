/*
 * Tests TAdapter against a pseudo-terminal peer that plays the bus adapter. The tests cover
 * connecting, port locking, request and answer, notices, broadcast filtering, malformed frames,
 * receive-ring overflow, the paced send queue and reconnection. init gives each test a fresh peer
 * and a connected adapter whose message hook copies every delivered message into hooked, and
 * cleanup destroys the adapter before the peer. Tests that need queued deliveries to run wait with
 * QTRY_ macros, which process events; WaitFor waits without them.
 */
#include <QtTest>

#include <chrono>
#include <thread>

#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "buslink/noticelist.h"
#include "common/ptypeer.h"
#include "common/timescale.h"

using namespace korvan;
using korvan::test::TPtyPeer;

namespace {

// Waits, without running the event loop, until the condition holds or two seconds (stretched
// by the test scale) pass.
template <typename F> bool WaitFor(F condition)
{
    // The deadline is fixed once, so a condition that keeps failing ends after the scaled two
    // seconds however many checks run.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(korvan::test::Scaled(2000));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // No events are processed here, so queued slots on this thread stay pending; only work
        // outside this thread's event loop can make the condition true.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The length is passed explicitly, so the expected Cyrillic texts are built from UTF-16 literals
// without relying on the source encoding.
QString Text(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

} // namespace

class TstAdapter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPtyPeer> peer;
    std::unique_ptr<TAdapter> adapter;
    // Every message the hook sees, in delivery order; cleared in init so counts start at zero for
    // each test.
    std::vector<TLanMsg> hooked;

    // Relies on the adapter's logger being a TNoticeList; Notices holds the status notices and
    // Messages the messages shown to the user.
    TNoticeList &Log() { return *static_cast<TNoticeList *>(adapter->Logger()); }

private slots:
    void init()
    {
        peer = std::make_unique<TPtyPeer>();
        adapter = std::make_unique<TAdapter>();
        hooked.clear();
        // The hook only records the message and never touches the bool argument.
        adapter->SetMessageHook([this](TAdapter &, const TLanMsg &m, bool &) { hooked.push_back(m); });
        // Setting the description opens the port, so every test starts connected with one
        // adapter-found notice logged.
        adapter->SetDescription(QString::fromStdString(peer->SlavePath()));
        QVERIFY(adapter->IsConnected());
    }
    void cleanup()
    {
        // The adapter goes first so it closes its side while the peer's terminal still exists.
        adapter.reset();
        peer.reset();
    }

    void connectReportsAdapterFound()
    {
        QCOMPARE(Log().Notices.size(), std::size_t(1));
        QCOMPARE(Log().Notices[0].Code, int(NoticeAdapterFound));
        QCOMPARE(Log().Notices[0].Text, Text(u"адаптер обнаружен"));
        QVERIFY(!adapter->IsOffline());
    }

    // Two adapters of one program (or of two) on one port would take each other's answers.
    void secondAdapterOnThePortIsRefused()
    {
        const QString path = QString::fromStdString(peer->SlavePath());
        TAdapter other;
        other.SetDescription(path);
        // A busy port leaves the adapter offline with PortBusy set and a single notice that names
        // the path.
        QVERIFY(other.IsOffline());
        QVERIFY(other.PortBusy());
        const auto &notices = static_cast<TNoticeList *>(other.Logger())->Notices;
        QCOMPARE(notices.size(), std::size_t(1));
        QCOMPARE(notices[0].Code, int(NoticePortBusy));
        QCOMPARE(notices[0].Text, Text(u"порт ") + path + Text(u" занят другой программой"));
        QVERIFY(adapter->IsConnected());
        // Once the first adapter lets go, the second can take the port, and then the first is
        // refused in turn.
        adapter->Disconnect();
        QVERIFY(other.Connect());
        QVERIFY(!other.PortBusy());
        QVERIFY(!adapter->Connect());
        QVERIFY(adapter->PortBusy());
    }

    void missingDeviceConnectsSilently()
    {
        TAdapter other;
        // A device that does not exist leaves the adapter offline without any notice, unlike a
        // busy port.
        other.SetDescription(QStringLiteral("/nonexistent/ttyUSB9"));
        QVERIFY(other.IsOffline());
        QVERIFY(static_cast<TNoticeList *>(other.Logger())->Notices.empty());
    }

    void presenceRequestOnTheWire()
    {
        // The peer answers only command 3 sent to address 2, with two data bytes.
        peer->SetHandler([](TPtyPeer &p, const TLanMsg &m) {
            if (m.Cmd == 3 && m.Dst == 2)
                p.SendMessage(2, 1, 3, {0x05, 0x0A}, true);
        });
        TAdapter::TAnswer answer;
        // Pre-filled so the test can see the adapter overwrite the answer: bytes past the received
        // data become 0.
        answer.fill(0xEE);
        adapter->RequestNoData(1, 2, 3, answer);
        QCOMPARE(int(answer[0]), 5);
        QCOMPARE(int(answer[1]), 10);
        QCOMPARE(int(answer[2]), 0);
        // Every byte the adapter wrote for the request is compared exactly.
        const auto raw = peer->RawReceived();
        const std::vector<std::uint8_t> expected{0x83, 0x10, 0x08, 0x03, 0x16, 0x4C, 0x0D};
        QCOMPARE(raw, expected);
        // The awaited answer reaches neither hook.
        QCoreApplication::processEvents();
        QVERIFY(hooked.empty());
        QVERIFY(Log().Messages.empty());
    }

    void wrongCommandAnswerReachesHooks()
    {
        // The peer answers command 87 with command 88, so the request never matches and waits out
        // its 100 ms.
        peer->SetHandler([](TPtyPeer &p, const TLanMsg &m) {
            if (m.Cmd == 87)
                p.SendMessage(2, 1, 88, {1, 2, 3}, true);
        });
        const std::uint8_t data[3] = {8, 0x23, 0x01};
        TAdapter::TAnswer answer;
        adapter->Request(1, 2, 87, 3, data, answer, 100);
        // A timed-out answer comes back all zero, and one no-answer notice is logged.
        QCOMPARE(answer, TAdapter::TAnswer{});
        QCOMPARE(Log().CountOf(NoticeNoAnswer), 1);
        // The unmatched reply is delivered later through the event loop, to the hook and to the
        // shown messages.
        QTRY_COMPARE(hooked.size(), std::size_t(1));
        QCOMPARE(int(hooked[0].Cmd), 88);
        QCOMPARE(Log().Messages.size(), std::size_t(1));
    }

    void silentModule_data()
    {
        // Runs silentModule once with notices and once with exceptions on time-out.
        QTest::addColumn<bool>("raise");
        QTest::newRow("notice") << false;
        QTest::newRow("exception") << true;
    }
    void silentModule()
    {
        QFETCH(bool, raise);
        adapter->SetRaiseOnTimeout(raise);
        Log().Clear();
        TAdapter::TAnswer answer;
        // Pre-filled to show the answer is zeroed on time-out, even when an exception is thrown.
        answer.fill(0x77);
        bool thrown = false;
        try {
            adapter->RequestNoData(1, 2, 3, answer);
        } catch (const EAdapter &e) {
            thrown = true;
            QCOMPARE(e.Code, 0);
            QCOMPARE(e.Text(), Text(u"Главный модуль не отвечает на запрос"));
        }
        QCOMPARE(thrown, raise);
        QCOMPARE(answer, TAdapter::TAnswer{});
        if (raise) {
            // When raising, the exception replaces the notice; when not raising, the notice
            // carries the same text.
            QVERIFY(Log().Notices.empty());
        } else {
            QCOMPARE(Log().Notices.size(), std::size_t(1));
            QCOMPARE(Log().Notices[0].Text, Text(u"Главный модуль не отвечает на запрос"));
        }
        // In both modes the time-out clears the pending request, so a later request is not
        // refused.
        QVERIFY(!adapter->Core().RequestPending());
    }

    void noiseDuringRequestEndsItEarly()
    {
        // Every request is answered with a line-status frame instead of a bus message.
        peer->SetHandler([](TPtyPeer &p, const TLanMsg &) { p.WriteFrame(FrameLineStatus, {0x01, 0x22}); });
        Log().Clear();
        QElapsedTimer timer;
        timer.start();
        TAdapter::TAnswer answer;
        // The link stretches the 5 s time-out by the same scale; the noise ends it early.
        adapter->Request(1, 2, 87, 0, nullptr, answer, 5000);
        // Well below the 5 s time-out, so the noise frame ended the wait early.
        QVERIFY(timer.elapsed() < korvan::test::Scaled(2500));
        QCOMPARE(Log().CountOf(NoticeNoise), 1);
        QCOMPARE(Log().CountOf(NoticeNoAnswer), 1);
        // The second byte of the line-status frame is kept as the adapter's LineStatus.
        QCOMPARE(int(adapter->LineStatus()), 0x22);
    }

    void lineStatusWithoutRequest()
    {
        Log().Clear();
        // Of these two unsolicited line-status frames, only one produces a noise notice, and
        // nothing else is logged.
        peer->WriteFrame(FrameLineStatus, {0x40});
        peer->WriteFrame(FrameLineStatus, {0x13});
        QTRY_COMPARE(Log().CountOf(NoticeNoise), 1);
        QCOMPARE(Log().Notices.size(), std::size_t(1));
    }

    void reentryRaisesCode4()
    {
        // Marks a request as pending directly on the core, so the next Request finds it busy.
        adapter->Core().BeginRequest(1, 3, 3);
        TAdapter::TAnswer answer;
        peer->ClearReceived();
        try {
            adapter->Request(1, 2, 3, 0, nullptr, answer, 100);
            QFAIL("no exception");
        } catch (const EAdapter &e) {
            // The busy core makes Request throw code 4 before anything is written.
            QCOMPARE(e.Code, 4);
            QCOMPARE(e.Text(), Text(u"внутренняя ошибка #1"));
        }
        // Releases the pending state set above so the Send below can go out.
        adapter->Core().EndRequest();
        // Nothing went out: a later frame is the first the peer sees.
        adapter->Send(1, 2, 9, 0, nullptr, false, false);
        QCOMPARE(peer->FrameCount(), 1);
        // Byte 2 of a bus frame holds the command byte.
        QCOMPARE(int(peer->BusFrames()[0][2]), 9);
    }

    void pollIsAnswered()
    {
        // The adapter answers this incoming poll by itself with the exact frame below, and the
        // poll still reaches the hook.
        peer->SendMessage(20, 1, 1, {}, false, true);
        QTRY_COMPARE(peer->FrameCount(), 1);
        const std::vector<std::uint8_t> expected{0x0C, 0xA0, 0x01};
        QCOMPARE(peer->BusFrames()[0], expected);
        QCOMPARE(hooked.size(), std::size_t(1));
    }

    void broadcastFilters()
    {
        Log().Clear();
        peer->SendShortFrame(2, 7, {0});   // first mode report equals the initial 0: hidden
        peer->SendShortFrame(2, 7, {5});   // shown
        peer->SendShortFrame(2, 7, {5});   // repeat: hidden
        peer->SendShortFrame(2, 6, {1});   // masked broadcasts
        peer->SendShortFrame(2, 8, {1});
        peer->SendShortFrame(2, 127, {1});
        peer->SendMessage(2, 1, 6, {1});   // addressed: shown
        // All seven frames reach the hook, but only two reach the shown messages: the first mode-5
        // report and the addressed message.
        QTRY_COMPARE(hooked.size(), std::size_t(7));
        QCOMPARE(Log().Messages.size(), std::size_t(2));
        QCOMPARE(int(Log().Messages[0].Cmd), 7);
        QCOMPARE(int(Log().Messages[0].Data[0]), 5);
        QCOMPARE(int(Log().Messages[1].Cmd), 6);
        // Mode reports update LastMode even when they are not shown.
        QCOMPARE(int(adapter->LastMode()), 5);
        // Messages arrive in order.
        QCOMPARE(int(hooked[3].Cmd), 6);
        QCOMPARE(int(hooked[5].Cmd), 127);
    }

    void malformedFramesAndTheLinkGoesOn()
    {
        Log().Clear();
        // Each malformed input adds one notice: three bad-format and two too-long, five in all.
        peer->WriteRaw({0x08, 0x10, 0x03, 0x19, 0x00, 0x0D});         // bad checksum
        peer->WriteRaw({0x08, 0x01, 0x19, 0xDE, 0x0D});               // length 1 bus frame
        std::vector<std::uint8_t> big(18, 0x11);
        peer->WriteFrame(FrameBus, big);                              // 18 payload bytes
        std::vector<std::uint8_t> junk(400, 0x33);
        junk.push_back(0x0D);
        peer->WriteRaw(junk);                                         // no frame at all
        peer->WriteFrame(FrameBus, {0x11, 0x17, 0x03});                // bus length 15
        peer->SendMessage(2, 1, 42, {9});
        // Only the good message is delivered, and it still gets through after all the garbage.
        QTRY_COMPARE(hooked.size(), std::size_t(1));
        QCOMPARE(int(hooked[0].Cmd), 42);
        QTRY_COMPARE(Log().CountOf(NoticeBadFormat), 3);
        QCOMPARE(Log().CountOf(NoticeTooLong), 2);
        QCOMPARE(Log().Notices[0].Text, Text(u"неверный формат сообщения"));
        // Bad input never drops the connection.
        QVERIFY(adapter->IsConnected());
    }

    // The UI thread does not run its loop, so nothing is taken from the ring; the loss is
    // noted once the ring has room again, after the messages that came before it and before
    // the next one.
    void fullRingLossIsNoted()
    {
        std::vector<int> lossNoticesBefore;
        // Records how many loss notices existed as each message was delivered, which shows where
        // the loss notice falls in the order.
        adapter->SetMessageHook([&](TAdapter &, const TLanMsg &m, bool &) {
            hooked.push_back(m);
            lossNoticesBefore.push_back(Log().CountOf(NoticeLost));
        });
        // The ring keeps at most RxCapacity - 1 messages, as the Count check below confirms.
        const int held = TLinkCore::RxCapacity - 1;
        // Three messages more than the ring holds. For example, message i carries command i % 100
        // + 10 and data byte i, so the last kept message is held - 1.
        for (int i = 0; i < held + 3; ++i)
            peer->SendMessage(2, 1, std::uint8_t(i % 100 + 10), {std::uint8_t(i)});
        // WaitFor rather than QTRY, so nothing is drained while the ring fills and overflows.
        QVERIFY(WaitFor([this] { return adapter->RxOverflows() == 3; }));
        QCOMPARE(adapter->Core().RxQueue.Count(), held);
        QTRY_COMPARE(hooked.size(), std::size_t(held));
        // The kept messages are the earliest ones; the three that came last are the ones dropped.
        QCOMPARE(int(hooked.back().Data[0]), (held - 1) & 0xFF);
        peer->SendMessage(2, 1, 5, {0xAB});
        QTRY_COMPARE(hooked.size(), std::size_t(held + 1));
        QCOMPARE(int(hooked.back().Cmd), 5);
        // The last kept message arrived before any loss notice, and the next new message after it.
        QCOMPARE(lossNoticesBefore[std::size_t(held - 1)], 0);
        QCOMPARE(lossNoticesBefore.back(), 1);
        QCOMPARE(Log().CountOf(NoticeLost), 1);
        QCOMPARE(Log().Notices.back().Text, Text(u"пропущено 3 сообщения"));
        QCOMPARE(adapter->LostMessages(), 3ul);
    }

    // A loss followed by silence is noted when the link closes.
    void lossBeforeTheLinkClosesIsNoted()
    {
        // One message more than the ring holds, so exactly one is lost.
        for (int i = 0; i < TLinkCore::RxCapacity; ++i)
            peer->SendMessage(2, 1, 10, {std::uint8_t(i)});
        QVERIFY(WaitFor([this] { return adapter->RxOverflows() == 1; }));
        // With no later message to trigger it, disconnecting is what writes the loss notice, using
        // the singular form for a count of 1.
        adapter->Disconnect();
        QCOMPARE(Log().CountOf(NoticeLost), 1);
        QCOMPARE(Log().Notices.back().Text, Text(u"пропущено 1 сообщение"));
        QCOMPARE(adapter->LostMessages(), 1ul);
    }

    void badMessagesAreNotSent()
    {
        Log().Clear();
        peer->ClearReceived();
        const std::uint8_t data[15] = {};
        // Destination 0 is refused by Send, and 15 data bytes are refused by Enqueue; each refusal
        // is logged as bad format.
        adapter->Send(1, 0, 7, 3, data, false, false);
        adapter->Enqueue(1, 2, 7, 15, data, false, false);
        QCOMPARE(Log().CountOf(NoticeBadFormat), 2);
        QCOMPARE(adapter->QueuedCount(), 0);
        // Nothing is queued, so no frame reaches the peer.
        adapter->SendNextQueued(); // empty queue: only the link check
        QCOMPARE(peer->FrameCount(), 0);
    }

    void pacedQueueInOrder()
    {
        peer->ClearReceived();
        const std::uint8_t one = 1;
        // A queued request goes out with bit 0x80 set in its command byte.
        adapter->EnqueueRequest(1, 3, 48);
        adapter->Enqueue(1, 2, 114, 1, &one, false, false);
        QCOMPARE(adapter->QueuedCount(), 2);
        // Each call sends one queued item, oldest first.
        adapter->SendNextQueued();
        adapter->SendNextQueued();
        QCOMPARE(peer->FrameCount(), 2);
        QCOMPARE(int(peer->BusFrames()[0][2]), 0x80 | 48);
        QCOMPARE(int(peer->BusFrames()[1][2]), 114);
        QCOMPARE(int(peer->BusFrames()[1][3]), 1);
    }

    void missingAcknowledgement()
    {
        peer->SetAcknowledge(false);
        Log().Clear();
        adapter->Send(1, 2, 9, 0, nullptr, false, false); // type 22: silent
        QVERIFY(Log().Notices.empty());
        const std::uint8_t payload[2] = {1, 2};
        adapter->SendFrame(30, 2, payload);                 // any other type: adapter lost
        QCOMPARE(Log().CountOf(NoticeAdapterLost), 1);
    }

    void unplugAndReconnect()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("adapter"));
        // A symlink gives the adapter a fixed description while the peer's slave path changes when
        // it reopens.
        QVERIFY(QFile::link(QString::fromStdString(peer->SlavePath()), link));
        adapter->SetDescription(link);
        QVERIFY(adapter->IsConnected());
        Log().Clear();

        peer->Close();
        QTRY_VERIFY(adapter->IsOffline());
        // Sending once the link has dropped logs adapter-lost a single time and suspends the
        // adapter.
        adapter->SendNextQueued();
        QCOMPARE(Log().CountOf(NoticeAdapterLost), 1);
        QVERIFY(adapter->Suspended());

        // While it is away, reconnection attempts are silent.
        adapter->PostReconnect();
        // Lets the posted reconnect run; it fails without adding a notice.
        QCoreApplication::processEvents();
        QVERIFY(adapter->IsOffline());
        QCOMPARE(Log().Notices.size(), std::size_t(1));

        QVERIFY(peer->Open());
        QFile::remove(link);
        // Points the link at the new slave path so reconnection can find the reopened peer.
        QVERIFY(QFile::link(QString::fromStdString(peer->SlavePath()), link));
        // The window's timer asks again every 2 s until the adapter opens; here each turn of
        // the wait asks again, so a slow reopening of the terminal only takes another turn.
        const auto reconnected = [this] {
            if (!adapter->IsConnected()) adapter->PostReconnect();
            return adapter->IsConnected();
        };
        QTRY_VERIFY_WITH_TIMEOUT(reconnected(), test::Scaled(5000));
        QCOMPARE(Log().Notices.back().Text, Text(u"адаптер обнаружен"));
        // Reconnecting logs adapter-found but no second adapter-lost.
        QCOMPARE(Log().CountOf(NoticeAdapterLost), 1);

        // Echoes every message back with source and destination swapped and data byte 7.
        peer->SetHandler([](TPtyPeer &p, const TLanMsg &m) { p.SendMessage(m.Dst, m.Src, m.Cmd, {7}, true); });
        TAdapter::TAnswer answer;
        // The answer ends the wait; the time-out only bounds a machine under load.
        QVERIFY(adapter->Request(1, 5, 3, 0, nullptr, answer, 1000));
        QCOMPARE(int(answer[0]), 7);
    }

    void offlineOperationsDoNothing()
    {
        // An adapter with no description stays offline.
        TAdapter other;
        TAdapter::TAnswer answer;
        answer.fill(0x11);
        other.RequestNoData(1, 2, 3, answer);
        // An offline request leaves the answer untouched, unlike a timed-out one, and logs
        // nothing.
        QCOMPARE(int(answer[0]), 0x11);
        other.EnqueueRequest(1, 2, 3); // queued even while offline
        QCOMPARE(other.QueuedCount(), 1);
        QVERIFY(static_cast<TNoticeList *>(other.Logger())->Notices.empty());
    }
};

// Runs the tests with a QCoreApplication, so there is no GUI, only the event loop the QTRY_ macros
// drive.
QTEST_GUILESS_MAIN(TstAdapter)
#include "tst_adapter.moc"
