// The hand-over of an awaited answer: what counts as the answer, and that nothing of an
// earlier one survives.
#include <QtTest>

#include "buslink/adapterframe.h"
#include "buslink/linkcore.h"

using namespace korvan;

namespace {

TLanMsg Message(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd, int dataLen, bool isAnswer,
                std::uint8_t fill = 0x5A)
{
    TLanMsg m;
    m.Src = src;
    m.Dst = dst;
    m.Cmd = cmd;
    m.IsAnswer = isAnswer;
    m.DataLen = static_cast<std::uint8_t>(dataLen);
    for (int i = 0; i < dataLen; ++i)
        m.Data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(fill + i);
    return m;
}

} // namespace

class TstLinkCore : public QObject
{
    Q_OBJECT

private slots:
    void whatCountsAsTheAnswer_data()
    {
        QTest::addColumn<int>("minLen");
        QTest::addColumn<int>("maxLen");
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("dst");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("dataLen");
        QTest::addColumn<bool>("isAnswer");
        QTest::addColumn<bool>("taken");
        // The request: from 1 to 2, command 88, eight bytes asked for.
        QTest::newRow("whole answer") << 8 << 8 << 2 << 1 << 88 << 8 << true << true;
        QTest::newRow("one byte short") << 8 << 8 << 2 << 1 << 88 << 7 << true << false;
        QTest::newRow("one byte long") << 8 << 8 << 2 << 1 << 88 << 9 << true << false;
        QTest::newRow("no answer flag (a report)") << 8 << 8 << 2 << 1 << 88 << 8 << false << false;
        QTest::newRow("other command") << 8 << 8 << 2 << 1 << 89 << 8 << true << false;
        QTest::newRow("other module") << 8 << 8 << 3 << 1 << 88 << 8 << true << false;
        QTest::newRow("to somebody else") << 8 << 8 << 2 << 4 << 88 << 8 << true << false;
        QTest::newRow("access answer with its byte")
            << 1 << 14 << 2 << 1 << 88 << 1 << true << true;
        QTest::newRow("access answer without data")
            << 1 << 14 << 2 << 1 << 88 << 0 << true << false;
        QTest::newRow("any length") << 0 << 14 << 2 << 1 << 88 << 0 << true << true;
    }
    void whatCountsAsTheAnswer()
    {
        QFETCH(int, minLen);
        QFETCH(int, maxLen);
        QFETCH(int, src);
        QFETCH(int, dst);
        QFETCH(int, cmd);
        QFETCH(int, dataLen);
        QFETCH(bool, isAnswer);
        QFETCH(bool, taken);
        TLinkCore core;
        core.BeginRequest(1, 2, 88, TAnswerShape{minLen, maxLen});
        core.MarkSent();
        const TLanMsg m =
            Message(std::uint8_t(src), std::uint8_t(dst), std::uint8_t(cmd), dataLen, isAnswer);
        QCOMPARE(core.OfferAnswer(m), taken);
        QCOMPARE(core.WaitAnswer(std::chrono::milliseconds(0)), taken);
        QCOMPARE(core.Answered(), taken);
        QCOMPARE(core.RequestPending(), !taken);
    }

    void nothingOfAnEarlierAnswerSurvives()
    {
        TLinkCore core;
        core.BeginRequest(1, 2, 88, TAnswerShape::Exactly(8));
        core.SetAck();
        QVERIFY(core.OfferAnswer(Message(2, 1, 88, 8, true, 0xA0)));
        core.EndRequest();
        // The next request gets a two-byte answer: the other twelve bytes are zero, not the
        // tail of the last answer.
        core.BeginRequest(1, 2, 88, TAnswerShape::Exactly(2));
        core.SetAck();
        QVERIFY(core.OfferAnswer(Message(2, 1, 88, 2, true, 0x10)));
        const TLanMsg answer = core.Pending();
        QCOMPARE(int(answer.DataLen), 2);
        QCOMPARE(int(answer.Data[0]), 0x10);
        QCOMPARE(int(answer.Data[1]), 0x11);
        for (std::size_t i = 2; i < answer.Data.size(); ++i)
            QCOMPARE(int(answer.Data[i]), 0);
    }

    void lineStatusAfterTheAnswerKeepsTheAnswer()
    {
        TLinkCore core;
        core.BeginRequest(1, 2, 3);
        core.MarkSent();
        QVERIFY(core.OfferAnswer(Message(2, 1, 3, 0, true)));
        // The noise report arrives before the requester has looked: it does not touch the
        // answer already handed over, and is reported as noise by the receiver instead.
        QVERIFY(!core.OfferLineStatus());
        QVERIFY(core.WaitAnswer(std::chrono::milliseconds(0)));
        QVERIFY(core.Answered());
    }

    // An answer counts only once the request has gone out, and only once: every other answer
    // that fits the current or the previous request is counted as surplus.
    void surplusAnswersAreCountedNotTaken()
    {
        TLinkCore core;
        const TLanMsg answer88 = Message(2, 1, 88, 8, true);
        core.BeginRequest(1, 2, 88, TAnswerShape::Exactly(8));
        // Still queued from before: heard before the acknowledgement.
        QVERIFY(!core.OfferAnswer(answer88));
        QCOMPARE(core.Surplus(), 1ul);
        QVERIFY(!core.Answered());
        core.SetAck();
        QVERIFY(core.OfferAnswer(answer88));
        // A duplicate after the answer was taken.
        QVERIFY(!core.OfferAnswer(answer88));
        QCOMPARE(core.Surplus(), 2ul);
        core.EndRequest();
        // Between requests, and in the next request (another command) before it went out.
        QVERIFY(!core.OfferAnswer(answer88));
        core.BeginRequest(1, 2, 89, TAnswerShape::Exactly(8));
        QVERIFY(!core.OfferAnswer(answer88));
        QCOMPARE(core.Surplus(), 4ul);
        // Not surplus: other traffic, and an answer of the wrong shape.
        QVERIFY(!core.OfferAnswer(Message(3, 1, 88, 8, true)));
        QVERIFY(!core.OfferAnswer(Message(2, 1, 88, 8, false)));
        QVERIFY(!core.OfferAnswer(Message(2, 1, 89, 7, true)));
        QCOMPARE(core.Surplus(), 4ul);
        QVERIFY(core.WaitSurplus(3, std::chrono::milliseconds(0)));
        QVERIFY(!core.WaitSurplus(4, std::chrono::milliseconds(1)));
    }

    void lineStatusWhileWaitingEndsTheWait()
    {
        TLinkCore core;
        core.BeginRequest(1, 2, 3);
        QVERIFY(core.OfferLineStatus());
        QVERIFY(core.WaitAnswer(std::chrono::milliseconds(0)));
        QVERIFY(!core.Answered());
    }

    // The receive ring holds a second of the shortest messages the adapter can deliver (a
    // broadcast without data) at 115200 baud, 11 bits a byte.
    void receiveRingHoldsASecondAtLineRate()
    {
        TBusFrame frame;
        QVERIFY(EncodeBusFrame(false, false, 2, 0, 5, 0, nullptr, frame));
        const auto wire = EncodeAdapterFrame(FrameBus, frame.Bytes.data(), frame.Length);
        const int perSecond = 115200 / 11 / int(wire.size());
        TLinkCore core;
        QCOMPARE(core.RxQueue.Capacity(), TLinkCore::RxCapacity);
        QVERIFY2(TLinkCore::RxCapacity - 1 >= perSecond,
                 qPrintable(QStringLiteral("%1 a second").arg(perSecond)));
        TLanMsg msg;
        for (int i = 0; i < TLinkCore::RxCapacity - 1; ++i)
            QVERIFY(core.RxQueue.Put(msg));
        QVERIFY(!core.RxQueue.Put(msg));
    }
};

QTEST_GUILESS_MAIN(TstLinkCore)
#include "tst_linkcore.moc"
