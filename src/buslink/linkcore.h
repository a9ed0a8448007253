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

    // Requester side (UI thread). The awaited record starts empty with the request flag set,
    // so only a message from dst to src with the same command, the answer flag and a data
    // count that fits the shape is taken as the answer.
    void BeginRequest(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                      TAnswerShape shape = {});
    // Waits for the answer event; true when it was set (answer or line status).
    bool WaitAnswer(std::chrono::milliseconds timeout);
    bool Answered() const;
    TLanMsg Pending() const;
    void EndRequest();
    bool RequestPending() const;

    // Receiver side: hands over the awaited answer. True when the message was taken.
    bool OfferAnswer(const TLanMsg &msg);
    // Receiver side: a line-status frame arrived; true when a request was still waiting for
    // its answer (and is woken up). An answer already handed over is left as it is.
    bool OfferLineStatus();

private:
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    bool ack_ = false;
    bool answerEvent_ = false;
    bool answered_ = false;
    bool requestPending_ = false;
    TLanMsg pending_;
    TAnswerShape shape_;
};

} // namespace korvan
