/*
 * Checks the bus link's codec from message to wire and back. EncodeBusFrame packs the addressee,
 * command and data into a bus frame, and EncodeAdapterFrame wraps that frame for the adapter: the
 * payload goes out in reverse order with byte stuffing, followed by a length byte, a type byte, a
 * checksum and a 0x0D terminator. TFrameAssembler is fed one byte at a time; it rebuilds each
 * frame or reports Malformed or TooLong, and it keeps working after either. DecodeBusFrame turns
 * bus bytes back into a TLanMsg, and IsAnswerTo pairs a message with a pending request; the small
 * byte stack, the message ring and the node names are checked as well.
 */
#include <QtTest>

#include "buslink/adapterframe.h"
#include "buslink/lanmsg.h"
#include "buslink/lannodes.h"
#include "buslink/msglist.h"
#include "buslink/smallstack.h"

using namespace korvan;

using Bytes = std::vector<std::uint8_t>;
// Needed so QTest columns and QFETCH can carry Bytes values.
Q_DECLARE_METATYPE(Bytes)

namespace {
Bytes FromHex(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex));
    return Bytes(b.begin(), b.end());
}

// Feeds a wire image to a fresh assembler and returns the results in order.
std::vector<TFrameAssembler::Result> FeedAll(TFrameAssembler &a, const Bytes &wire)
{
    // Results of None are dropped, so the vector holds one entry per finished frame or failure.
    std::vector<TFrameAssembler::Result> out;
    for (auto b : wire) {
        auto r = a.Feed(b);
        if (r != TFrameAssembler::Result::None)
            out.push_back(r);
    }
    return out;
}
} // namespace

class TstCodec : public QObject
{
    Q_OBJECT

private slots:
    void workedExample()
    {
        TBusFrame frame;
        // Asks for addressee 2, command 3 and no data.
        QVERIFY(EncodeBusFrame(false, true, 1, 2, 3, 0, nullptr, frame));
        QCOMPARE(Bytes(frame.Bytes.begin(), frame.Bytes.begin() + frame.Length), FromHex("081083"));
        const Bytes wire = EncodeAdapterFrame(FrameSend, frame.Bytes.data(), frame.Length);
        // On the wire the three bus bytes come in reverse order (83 10 08), then the length 3, the
        // type 0x16, the checksum 0x4C and the terminator 0x0D.
        QCOMPARE(wire, FromHex("8310080316" "4C0D"));

        TFrameAssembler a;
        const auto results = FeedAll(a, wire);
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(results[0], TFrameAssembler::Result::Frame);
        QCOMPARE(a.Frame().Type, std::uint8_t(22));
        QCOMPARE(a.Frame().Length, std::uint8_t(3));
        QCOMPARE(Bytes(a.Frame().Payload.begin(), a.Frame().Payload.begin() + 3), FromHex("081083"));
        // Type, length, checksum and payload add up to 0x100: 0x16 + 0x03 + 0x4C + 0x08 + 0x10 +
        // 0x83 = 256, so the checksum brings the sum to 0 mod 256.
        int sum = a.Frame().Type + a.Frame().Length + 0x4C;
        for (int i = 0; i < 3; ++i)
            sum += a.Frame().Payload[i];
        QCOMPARE(sum % 256, 0);
    }

    void stuffing_data()
    {
        QTest::addColumn<Bytes>("payload");
        QTest::addColumn<Bytes>("wire");
        // Source address 8 gives byte 0 = 0x40.
        QTest::newRow("0x40 in payload") << FromHex("4010") << FromHex("10" "4000" "02" "19" "95" "0D");
        // 0x40 goes out as 40 00 and 0x0D as 40 CD, so a raw 0x0D appears only as the terminator;
        // the checksum is escaped the same way.
        QTest::newRow("0x0D in payload") << FromHex("0D10") << FromHex("10" "40CD" "02" "19" "C8" "0D");
        // 0x19 + 2 + 0x10 + 0x95 = 0xC0, checksum 0x40.
        QTest::newRow("checksum 0x40") << FromHex("9510") << FromHex("10" "95" "02" "19" "4000" "0D");
        // 0x19 + 2 + 0x10 + 0xC8 = 0xF3, checksum 0x0D.
        QTest::newRow("checksum 0x0D") << FromHex("C810") << FromHex("10" "C8" "02" "19" "40CD" "0D");
    }
    void stuffing()
    {
        QFETCH(Bytes, payload);
        QFETCH(Bytes, wire);
        QCOMPARE(EncodeAdapterFrame(FrameBus, payload.data(), int(payload.size())), wire);
        TFrameAssembler a;
        const auto results = FeedAll(a, wire);
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(results[0], TFrameAssembler::Result::Frame);
        // Count is the number of payload bytes left after unstuffing, and they must match the two
        // bytes encoded.
        QCOMPARE(Bytes(a.Frame().Payload.begin(), a.Frame().Payload.begin() + a.Frame().Count), payload);
    }

    void encodeLimits_data()
    {
        QTest::addColumn<int>("dst");
        QTest::addColumn<int>("len");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<Bytes>("head"); // first two bytes when ok
        // A broadcast takes at most 2 data bytes and an addressed frame at most 14; anything
        // larger makes EncodeBusFrame return false.
        QTest::newRow("broadcast 2 bytes") << 0 << 2 << true << FromHex("0A07");
        QTest::newRow("broadcast 3 bytes refused") << 0 << 3 << false << Bytes{};
        QTest::newRow("14 bytes") << 5 << 14 << true << FromHex("092E");
        QTest::newRow("8 bytes") << 5 << 8 << true << FromHex("0928");
        QTest::newRow("7 bytes") << 5 << 7 << true << FromHex("082F");
        QTest::newRow("15 bytes refused") << 5 << 15 << false << Bytes{};
    }
    void encodeLimits()
    {
        QFETCH(int, dst);
        QFETCH(int, len);
        QFETCH(bool, ok);
        QFETCH(Bytes, head);
        // Distinct values 1 to 15, enough bytes for the largest refused length.
        std::uint8_t data[15];
        for (int i = 0; i < 15; ++i)
            data[i] = std::uint8_t(i + 1);
        TBusFrame frame;
        QCOMPARE(EncodeBusFrame(false, false, 1, std::uint8_t(dst), 7, len, data, frame), ok);
        if (!ok)
            return;
        // Addressed frames carry three header bytes and broadcasts two: addressee 5 with 14 bytes
        // gives 17, a broadcast with 2 bytes gives 4.
        QCOMPARE(frame.Length, (dst ? 3 : 2) + len);
        QCOMPARE(frame.Bytes[0], head[0]);
        QCOMPARE(frame.Bytes[1], head[1]);
        TLanMsg msg;
        // Decoding the encoded frame must give back the length, the addressee, the command and
        // every data byte.
        QVERIFY(msg.DecodeBusFrame(frame.Bytes.data(), frame.Length));
        QCOMPARE(int(msg.DataLen), len);
        QCOMPARE(int(msg.Dst), dst);
        QCOMPARE(int(msg.Cmd), 7);
        for (int i = 0; i < len; ++i)
            QCOMPARE(msg.Data[std::size_t(i)], data[i]);
    }

    void decodeForms()
    {
        TLanMsg msg;
        // Short form of 5 bytes: 3 data bytes, no addressee.
        const Bytes shortFrame = FromHex("A2070A0B0C");
        QVERIFY(msg.DecodeBusFrame(shortFrame.data(), int(shortFrame.size())));
        QCOMPARE(int(msg.Src), 20);
        QCOMPARE(int(msg.Dst), 0);
        QCOMPARE(int(msg.Cmd), 7);
        QCOMPARE(int(msg.DataLen), 3);
        QCOMPARE(int(msg.Data[2]), 0x0C);
        // Bytes past DataLen read as 0.
        QCOMPARE(int(msg.Data[3]), 0);
        // Long form whose length bits say 15.
        const Bytes fifteen = FromHex("1117" "03") ;
        QVERIFY(!msg.DecodeBusFrame(fifteen.data(), int(fifteen.size())));
        // Short form with 15 data bytes.
        Bytes tooMany = FromHex("1207");
        tooMany.resize(17, 0x55);
        QVERIFY(!msg.DecodeBusFrame(tooMany.data(), int(tooMany.size())));
        // Flags: answer bit and request bit.
        const Bytes answer = FromHex("14088A01");
        QVERIFY(msg.DecodeBusFrame(answer.data(), int(answer.size())));
        QVERIFY(msg.IsAnswer);
        QVERIFY(msg.IsRequest);
        QCOMPARE(int(msg.Src), 2);
        QCOMPARE(int(msg.Dst), 1);
        QCOMPARE(int(msg.Cmd), 10);
    }

    void answerMatching_data()
    {
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("dst");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<bool>("isAnswer");
        QTest::addColumn<bool>("pendingIsRequest");
        QTest::addColumn<bool>("match");
        // The pending request goes from 1 to 2 with command 87, so a match needs source 2,
        // addressee 1 and command 87, plus the answer flag only when the request has IsRequest
        // set.
        QTest::newRow("answer") << 2 << 1 << 87 << true << true << true;
        QTest::newRow("answer flag missing") << 2 << 1 << 87 << false << true << false;
        QTest::newRow("no flag needed") << 2 << 1 << 87 << false << false << true;
        QTest::newRow("other command") << 2 << 1 << 88 << true << true << false;
        QTest::newRow("other module") << 3 << 1 << 87 << true << true << false;
        QTest::newRow("to someone else") << 2 << 4 << 87 << true << true << false;
    }
    void answerMatching()
    {
        QFETCH(int, src);
        QFETCH(int, dst);
        QFETCH(int, cmd);
        QFETCH(bool, isAnswer);
        QFETCH(bool, pendingIsRequest);
        QFETCH(bool, match);
        TLanMsg r;
        r.Src = 1;
        r.Dst = 2;
        r.Cmd = 87;
        r.IsRequest = pendingIsRequest;
        TLanMsg m;
        m.Src = std::uint8_t(src);
        m.Dst = std::uint8_t(dst);
        m.Cmd = std::uint8_t(cmd);
        m.IsAnswer = isAnswer;
        QCOMPARE(IsAnswerTo(m, r), match);
    }

    // The line test: a request to the PC's own address is answered by itself, heard back
    // without the answer flag; only that exact address pair and command.
    void ownRequestHeardBack()
    {
        TLanMsg r;
        r.Src = AddrPC;
        r.Dst = AddrPC;
        r.Cmd = 9;
        r.IsRequest = true;
        TLanMsg echo = r;
        echo.IsAnswer = false;
        QVERIFY(IsAnswerTo(echo, r));
        TLanMsg other = echo;
        other.Cmd = 8;
        QVERIFY(!IsAnswerTo(other, r));
        other = echo;
        // Changing only the source breaks the pair, even with the same command.
        other.Src = AddrMain;
        QVERIFY(!IsAnswerTo(other, r));
    }

    void assemblerRejects_data()
    {
        QTest::addColumn<Bytes>("wire");
        QTest::addColumn<int>("result");
        using R = TFrameAssembler::Result;
        QTest::newRow("lone terminator") << FromHex("0D") << int(R::Malformed);
        QTest::newRow("two bytes") << FromHex("19000D") << int(R::Malformed);
        // The worked payload with type 0x19 and checksum 0x00; the sum 0x83 + 0x10 + 0x08 + 0x03 +
        // 0x19 is not 0 mod 256.
        QTest::newRow("bad checksum") << FromHex("831008031900" "0D") << int(R::Malformed);
        // Length byte 1 on a bus frame fails the range test, whatever the checksum.
        QTest::newRow("length 1 type 25") << FromHex("0801" "19" "DE" "0D") << int(R::Malformed);
        // The same length passes for type 0x13: 0x40 (sent escaped as 40 00) + 1 + 0x13 + 0xAC =
        // 256.
        QTest::newRow("length 1 type 19") << FromHex("4000" "01" "13" "AC" "0D") << int(R::Frame);
        // The checksum holds (0x08 + 0x10 + 3 + 0x19 + 0xCC = 256), but the length byte says 3
        // where only two bytes came.
        QTest::newRow("count differs") << FromHex("08100319" "CC" "0D") << int(R::Malformed);
    }
    void assemblerRejects()
    {
        QFETCH(Bytes, wire);
        QFETCH(int, result);
        TFrameAssembler a;
        const auto results = FeedAll(a, wire);
        // Each bad wire gives exactly one result.
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(int(results[0]), result);
        // The assembler goes on: the worked example still decodes afterwards.
        const auto next = FeedAll(a, FromHex("831008031" "64C0D"));
        QCOMPARE(next.size(), std::size_t(1));
        QCOMPARE(next[0], TFrameAssembler::Result::Frame);
    }

    void assemblerOverlong()
    {
        // An 18-byte payload is more than the assembler takes, so the frame ends as TooLong rather
        // than Frame.
        Bytes payload(18, 0x11);
        Bytes wire = EncodeAdapterFrame(FrameBus, payload.data(), 18);
        TFrameAssembler a;
        auto results = FeedAll(a, wire);
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(results[0], TFrameAssembler::Result::TooLong);
        // 300 bytes without terminator overflow the stack silently, then fail as too long.
        Bytes junk(300, 0x22);
        junk.push_back(0x0D);
        results = FeedAll(a, junk);
        QCOMPARE(results.size(), std::size_t(1));
        QCOMPARE(results[0], TFrameAssembler::Result::TooLong);
        // After both overflows the assembler still decodes the worked example.
        results = FeedAll(a, FromHex("8310080316" "4C0D"));
        QCOMPARE(results[0], TFrameAssembler::Result::Frame);
    }

    void lineStatus()
    {
        const Bytes payload = FromHex("0140");
        TFrameAssembler a;
        FeedAll(a, EncodeAdapterFrame(FrameLineStatus, payload.data(), 2));
        // StatusByte gives 0x40, the second byte of the payload as passed to the encoder; this
        // byte also needs escaping on the wire.
        QCOMPARE(int(a.Frame().StatusByte()), 0x40);
    }

    void smallStack()
    {
        TSmallStack s;
        // Pop on an empty stack gives 0 and leaves it empty.
        QCOMPARE(int(s.Pop()), 0);
        QVERIFY(s.Empty());
        for (int i = 0; i < 300; ++i)
            s.Push(std::uint8_t(i));
        // The 300 pushes stop adding to the count at Capacity, and the top then holds 254.
        QCOMPARE(s.Count(), TSmallStack::Capacity);
        QCOMPARE(int(s.Pop()), 254);
    }

    void ringHolds63()
    {
        // A ring built with 64 takes 63 messages and then refuses; Take returns them first in,
        // first out, and false once the ring is empty.
        TMsgList ring(64);
        TLanMsg msg;
        for (int i = 0; i < 63; ++i) {
            msg.Cmd = std::uint8_t(i);
            QVERIFY(ring.Put(msg));
        }
        QVERIFY(ring.IsFull());
        msg.Cmd = 99;
        QVERIFY(!ring.Put(msg));
        TLanMsg out;
        for (int i = 0; i < 63; ++i) {
            QVERIFY(ring.Take(out));
            QCOMPARE(int(out.Cmd), i);
        }
        QVERIFY(ring.IsEmpty());
        QVERIFY(!ring.Take(out));
    }

    void nodeNames()
    {
        QCOMPARE(LanNodeName(2), QString::fromUtf16(u"Главный модуль"));
        QCOMPARE(LanNodeName(0), QString());
        // The placeholder letter is the Cyrillic one.
        QCOMPARE(LanNodeName(12).at(0).unicode(), char16_t(0x0410));
        // Addresses without a name read as the Cyrillic А followed by the number, so 31 gives А31;
        // 0 gives an empty string.
        QCOMPARE(LanNodeName(31), QString::fromUtf16(u"А31"));
        QCOMPARE(LanNodeName(14), QStringLiteral("Validator"));
    }
};

// No application object is created; these tests need no event loop.
QTEST_APPLESS_MAIN(TstCodec)
#include "tst_codec.moc"
