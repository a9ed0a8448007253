/*
 * Runs the receiver thread. It reads the backend in 20 ms slices, feeds the bytes through the
 * frame assembler and dispatches each finished frame. Acknowledgements release the sender, and
 * line status wakes a waiting request or becomes a noise notice. Bus frames are decoded and either
 * handed to the waiting request or queued in the ring for the UI thread. Messages lost to a full
 * ring are counted and reported once room appears.
 */
#include "receiver.h"

#include "adaptertexts.h"

namespace korvan {

namespace {
// Bounds how long Stop waits for the loop to see stop_, about one read slice.
constexpr int ReadTimeoutMs = 20;
}

TReceiver::TReceiver(TLinkBackend &backend, TLinkCore &core, Callbacks callbacks)
    : backend_(backend), core_(core), callbacks_(std::move(callbacks))
{
}

TReceiver::~TReceiver()
{
    Stop();
}

void TReceiver::Start()
{
    // A second Start is ignored. The reset drops any partial frame from an earlier run.
    if (thread_.joinable())
        return;
    stop_ = false;
    assembler_.Reset();
    thread_ = std::thread([this] { Run(); });
}

void TReceiver::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void TReceiver::Run()
{
    std::uint8_t buffer[256];
    while (!stop_.load()) {
        const int n = backend_.Read(buffer, sizeof buffer, ReadTimeoutMs);
        // The thread ends without setting stop_, and thread_ stays joinable, so Start does nothing
        // until Stop joins it.
        if (n < 0) {
            // The adapter is gone; the UI thread closes the link.
            if (callbacks_.LinkLost)
                callbacks_.LinkLost();
            return;
        }
        FeedBytes(buffer, n);
        // Also runs after time-outs, so a pending loss report goes out once the UI drains the
        // ring, even when the bus is quiet.
        ReportLosses();
    }
}

void TReceiver::ReportLosses()
{
    // Every message still in the ring came before the loss; once there is room, the UI
    // thread has its wake-ups queued ahead of this report.
    if (unreported_ == 0 || core_.RxQueue.IsFull())
        return;
    if (callbacks_.Lost)
        callbacks_.Lost(unreported_);
    unreported_ = 0;
}

void TReceiver::FeedBytes(const std::uint8_t *data, int length)
{
    for (int i = 0; i < length; ++i) {
        // Bytes go in one at a time; a frame split across reads stays in the assembler until
        // complete.
        switch (assembler_.Feed(data[i])) {
        case TFrameAssembler::Result::None:
            break;
        case TFrameAssembler::Result::Frame:
            HandleFrame(assembler_.Frame());
            break;
        case TFrameAssembler::Result::Malformed:
            if (callbacks_.Notice)
                callbacks_.Notice(NoticeBadFormat);
            break;
        case TFrameAssembler::Result::TooLong:
            if (callbacks_.Notice)
                callbacks_.Notice(NoticeTooLong);
            break;
        }
    }
}

void TReceiver::HandleFrame(const TAdapterFrame &frame)
{
    if (IsAckFrameType(frame.Type)) {
        core_.SetAck();
        return;
    }
    if (frame.Type == FrameLineStatus) {
        const std::uint8_t status = frame.StatusByte();
        lineStatus_ = status;
        // Unsolicited status 64 is not reported; any other unsolicited status is a noise notice.
        if (!core_.OfferLineStatus() && status != 64 && callbacks_.Notice)
            callbacks_.Notice(NoticeNoise);
        return;
    }
    if (frame.Type != FrameBus)
        return;
    lineStatus_ = 0;
    TLanMsg msg;
    if (!msg.DecodeBusFrame(frame.Payload.data(), frame.Length)) {
        if (callbacks_.Notice)
            callbacks_.Notice(NoticeBadFormat);
        return;
    }
    // A taken answer bypasses the ring and fires no MessageQueued.
    if (core_.OfferAnswer(msg))
        return;
    // Reported before Put, so the loss notice is posted ahead of this message's wake-up.
    ReportLosses();
    // When the ring is full the message is dropped. It counts in overflows_ as a running total and
    // in unreported_ until Lost is told.
    if (!core_.RxQueue.Put(msg)) {
        ++overflows_;
        ++unreported_;
        return;
    }
    if (callbacks_.MessageQueued)
        callbacks_.MessageQueued();
}

} // namespace korvan
