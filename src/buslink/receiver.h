#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "adapterframe.h"
#include "linkbackend.h"
#include "linkcore.h"

namespace korvan {

// The receiver thread of an open link: reads the backend, reassembles adapter frames, and
// acts on them. It never waits on the UI thread: received messages go into the ring, and
// the UI thread is woken through the callbacks, which must only post.
class TReceiver
{
public:
    struct Callbacks
    {
        std::function<void()> MessageQueued;         // one message was put into the ring
        std::function<void(int code)> Notice;        // a notification code of the link
        std::function<void()> LinkLost;              // the backend reported the adapter gone
        // count messages were lost to a full ring, told once the ring has room again (so
        // after the messages that were waiting and before the next one) or at Stop
        std::function<void(unsigned long count)> Lost;
    };

    TReceiver(TLinkBackend &backend, TLinkCore &core, Callbacks callbacks);
    ~TReceiver();

    void Start();
    void Stop(); // joins the thread

    std::uint8_t LineStatus() const { return lineStatus_.load(); }
    // Messages lost because the ring was full.
    unsigned long Overflows() const { return overflows_.load(); }
    // Losses not yet passed to Lost (receiver thread, or after Stop).
    unsigned long Unreported() const { return unreported_; }

    // The frame handling, also used directly by the fuzz target.
    void FeedBytes(const std::uint8_t *data, int length);

private:
    void Run();
    void HandleFrame(const TAdapterFrame &frame);
    void ReportLosses();

    TLinkBackend &backend_;
    TLinkCore &core_;
    Callbacks callbacks_;
    TFrameAssembler assembler_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint8_t> lineStatus_{0};
    std::atomic<unsigned long> overflows_{0};
    unsigned long unreported_ = 0;
};

} // namespace korvan
