#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "lanmsg.h"
#include "msglist.h"

namespace korvan {

// The state the receiver thread shares with the UI thread: the received-message ring, the
// acknowledgement event and the hand-over of an awaited answer. Standard primitives only.
class TLinkCore
{
public:
    static constexpr int QueueCapacity = 64;

    TMsgList RxQueue{QueueCapacity};

    // Acknowledgement of a sent frame. The sender clears before writing, then waits.
    void ClearAck();
    void SetAck();
    bool WaitAck(std::chrono::milliseconds timeout);

    // Requester side (UI thread).
    void BeginRequest(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd);
    // Waits for the answer event; true when it was set (answer or line status).
    bool WaitAnswer(std::chrono::milliseconds timeout);
    bool Answered() const;
    TLanMsg Pending() const;
    void EndRequest();
    bool RequestPending() const;

    // Receiver side: hands over the awaited answer. True when the message was taken.
    bool OfferAnswer(const TLanMsg &msg);
    // Receiver side: a line-status frame arrived; true when a request was pending (and is
    // woken up).
    bool OfferLineStatus();

private:
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    bool ack_ = false;
    bool answerEvent_ = false;
    bool answered_ = false;
    bool requestPending_ = false;
    TLanMsg pending_;
};

} // namespace korvan
