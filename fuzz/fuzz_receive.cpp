// Feeds arbitrary bytes from the adapter through the receiver's frame handling twice: whole,
// and cut into pieces where the input says (at most 256 bytes each, as the receiver thread
// reads). No input may crash, hang or leak, and:
// - both feedings give the same messages, notices, answer and losses;
// - a handed-over answer comes from the request's addressee to its sender with its command,
//   and is the first such message decoded;
// - the answer, the messages queued and those lost to overflow add up to the bus frames
//   decoded; the ring holds the first of the others in the order they came;
// - every frame taken apart and encoded again reassembles to the same frame.
//
// Input: the stream of adapter bytes first; from the end, a control byte (bit 0: a request is
// pending, bit 1: its addressee and command follow, otherwise main unit 87), the number of
// cuts and their lengths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "buslink/adapterframe.h"
#include "buslink/adaptertexts.h"
#include "buslink/lanmsg.h"
#include "buslink/linkcore.h"
#include "buslink/receiver.h"

using namespace korvan;

namespace {

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (line %d)\n", #condition, __LINE__);            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

class TNullBackend : public TLinkBackend
{
public:
    bool Open() override { return true; }
    void Close() override {}
    int Write(const std::uint8_t *, int length) override { return length; }
    int Read(std::uint8_t *, int, int) override { return 0; }
    bool CheckStatus() override { return true; }
};

bool SameMessage(const TLanMsg &a, const TLanMsg &b)
{
    if (a.Src != b.Src || a.Dst != b.Dst || a.Cmd != b.Cmd || a.IsAnswer != b.IsAnswer ||
        a.IsRequest != b.IsRequest || a.DataLen != b.DataLen || a.DataLen > LanMaxData)
        return false;
    for (int i = 0; i < a.DataLen; ++i) {
        if (a.Data[std::size_t(i)] != b.Data[std::size_t(i)]) return false;
    }
    return true;
}

struct TRequest
{
    bool Pending = false;
    std::uint8_t Src = AddrPC;
    std::uint8_t Dst = AddrMain;
    std::uint8_t Cmd = 87;
};

// What one receiver made of the stream.
struct TOutcome
{
    std::vector<int> Notices;
    std::vector<TLanMsg> Queued;
    unsigned long Overflows = 0;
    int Wakeups = 0;
    bool Answered = false; // the request is no longer pending: its answer was handed over
    TLanMsg Answer;
    std::uint8_t LineStatus = 0;
};

TOutcome Feed(const TRequest &request, const std::vector<std::vector<std::uint8_t>> &pieces)
{
    static TNullBackend backend;
    TLinkCore core;
    TOutcome out;
    TReceiver::Callbacks callbacks;
    callbacks.MessageQueued = [&out] { ++out.Wakeups; };
    callbacks.Notice = [&out](int code) { out.Notices.push_back(code); };
    TReceiver receiver(backend, core, callbacks);
    if (request.Pending) {
        core.BeginRequest(request.Src, request.Dst, request.Cmd);
        // The request went out before the first byte of the stream arrived.
        core.MarkSent();
    }
    for (const auto &piece : pieces)
        receiver.FeedBytes(piece.data(), static_cast<int>(piece.size()));
    CHECK(core.RxQueue.Count() <= core.RxQueue.Capacity() - 1);
    TLanMsg msg;
    while (core.RxQueue.Take(msg))
        out.Queued.push_back(msg);
    out.Overflows = receiver.Overflows();
    out.Answered = request.Pending && !core.RequestPending();
    if (out.Answered) out.Answer = core.Pending();
    out.LineStatus = receiver.LineStatus();
    return out;
}

// What the stream holds, taken apart frame by frame: the bus messages decoded and the notices
// due, with the request's answer picked out as the receiver is to pick it.
struct TExpected
{
    std::vector<TLanMsg> Decoded; // every bus message, in order
    std::vector<TLanMsg> Others;  // those that are not the answer
    bool Answered = false;
    TLanMsg Answer;
    std::vector<int> Notices;
};

TExpected TakeApart(const TRequest &request, const std::vector<std::uint8_t> &stream)
{
    TExpected expected;
    bool pending = request.Pending;
    TFrameAssembler assembler;
    for (std::uint8_t byte : stream) {
        switch (assembler.Feed(byte)) {
        case TFrameAssembler::Result::None:
            break;
        case TFrameAssembler::Result::Malformed:
            expected.Notices.push_back(NoticeBadFormat);
            break;
        case TFrameAssembler::Result::TooLong:
            expected.Notices.push_back(NoticeTooLong);
            break;
        case TFrameAssembler::Result::Frame: {
            const TAdapterFrame &frame = assembler.Frame();
            CHECK(frame.Count <= FramePayloadMax);
            // Encoded again, the frame reassembles to itself.
            if (frame.Type != FrameLineStatus || frame.Count == frame.Length) {
                TFrameAssembler again;
                TFrameAssembler::Result result = TFrameAssembler::Result::None;
                for (std::uint8_t b :
                     EncodeAdapterFrame(frame.Type, frame.Payload.data(), frame.Count))
                    result = again.Feed(b);
                CHECK(result == TFrameAssembler::Result::Frame);
                CHECK(again.Frame().Type == frame.Type && again.Frame().Count == frame.Count);
                for (int i = 0; i < frame.Count; ++i)
                    CHECK(again.Frame().Payload[std::size_t(i)] == frame.Payload[std::size_t(i)]);
            }
            if (frame.Type == FrameLineStatus) {
                if (!pending && frame.StatusByte() != 64) expected.Notices.push_back(NoticeNoise);
            } else if (frame.Type == FrameBus) {
                TLanMsg msg;
                if (!msg.DecodeBusFrame(frame.Payload.data(), frame.Length)) {
                    expected.Notices.push_back(NoticeBadFormat);
                    break;
                }
                CHECK(msg.DataLen <= LanMaxData);
                expected.Decoded.push_back(msg);
                // The answer: from the addressee, to the requester, same command, answer flag.
                if (pending && msg.Src == request.Dst && msg.Dst == request.Src &&
                    msg.Cmd == request.Cmd && msg.IsAnswer) {
                    pending = false;
                    expected.Answered = true;
                    expected.Answer = msg;
                } else {
                    expected.Others.push_back(msg);
                }
            }
            break;
        }
        }
    }
    return expected;
}

bool SameOutcome(const TOutcome &a, const TOutcome &b)
{
    if (a.Notices != b.Notices || a.Queued.size() != b.Queued.size() ||
        a.Overflows != b.Overflows || a.Wakeups != b.Wakeups || a.Answered != b.Answered ||
        a.LineStatus != b.LineStatus)
        return false;
    for (std::size_t i = 0; i < a.Queued.size(); ++i) {
        if (!SameMessage(a.Queued[i], b.Queued[i])) return false;
    }
    return !a.Answered || SameMessage(a.Answer, b.Answer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    TRequest request;
    const std::uint8_t control = input.ConsumeIntegral<std::uint8_t>();
    request.Pending = control & 1;
    if (control & 2) {
        request.Dst = input.ConsumeIntegral<std::uint8_t>() & 0x1F;
        request.Cmd = input.ConsumeIntegral<std::uint8_t>() & 0x7F;
    }
    std::vector<int> cuts(input.ConsumeIntegralInRange<std::size_t>(0, 16));
    for (int &cut : cuts)
        cut = input.ConsumeIntegralInRange<int>(0, 256);
    const std::vector<std::uint8_t> stream = input.ConsumeRemainingBytes<std::uint8_t>();

    // Whole, and in pieces of the chosen lengths, the rest in reads of 256 bytes.
    const TOutcome whole = Feed(request, {stream});
    std::vector<std::vector<std::uint8_t>> pieces;
    std::size_t at = 0;
    for (int cut : cuts) {
        const std::size_t n = std::min(stream.size() - at, std::size_t(cut));
        pieces.emplace_back(stream.begin() + std::ptrdiff_t(at),
                            stream.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
    while (at < stream.size()) {
        const std::size_t n = std::min(stream.size() - at, std::size_t(256));
        pieces.emplace_back(stream.begin() + std::ptrdiff_t(at),
                            stream.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
    const TOutcome split = Feed(request, pieces);
    CHECK(SameOutcome(whole, split));

    const TExpected expected = TakeApart(request, stream);
    CHECK(whole.Notices == expected.Notices);
    // The answer: handed over exactly when one came, the first from the addressee.
    CHECK(whole.Answered == expected.Answered);
    if (whole.Answered) {
        CHECK(whole.Answer.Src == request.Dst && whole.Answer.Dst == request.Src &&
              whole.Answer.Cmd == request.Cmd);
        CHECK(SameMessage(whole.Answer, expected.Answer));
    }
    // Nothing vanishes: answer + queued + lost = decoded; the ring keeps the first others.
    CHECK((whole.Answered ? 1u : 0u) + whole.Queued.size() + whole.Overflows ==
          expected.Decoded.size());
    const std::size_t room = std::size_t(TLinkCore::RxCapacity - 1);
    CHECK(whole.Queued.size() == std::min(room, expected.Others.size()));
    for (std::size_t i = 0; i < whole.Queued.size(); ++i)
        CHECK(SameMessage(whole.Queued[i], expected.Others[i]));
    CHECK(whole.Wakeups == static_cast<int>(whole.Queued.size()));

    // The bus-frame decoder on its own, for every prefix length up to 20 bytes.
    TLanMsg msg;
    for (std::size_t n = 0; n <= stream.size() && n <= 20; ++n) {
        if (msg.DecodeBusFrame(stream.data(), static_cast<int>(n)))
            CHECK(msg.DataLen <= LanMaxData);
    }
    return 0;
}
