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
    // The paced send queue's size.
    static constexpr int QueueCapacity = 64;
    // The receive ring holds more than a second of the shortest messages at line rate, so a
    // UI thread busy for a moment (a modal dialog, a long page update) loses nothing.
    static constexpr int RxCapacity = 2048;

    TMsgList RxQueue{RxCapacity};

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

    // Requester side: the request frame has gone out (the adapter acknowledged it, or the
    // acknowledgement wait ended). Nothing heard before counts as its answer.
    void MarkSent();
    // Answers not taken that fit the current or the previous request: heard before the
    // request went out, after its answer was taken, or between tries. Each one means an
    // answer taken around then may belong to another request.
    unsigned long Surplus() const;
    // Waits until Surplus() differs from seen; true when it does.
    bool WaitSurplus(unsigned long seen, std::chrono::milliseconds timeout);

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
    bool sent_ = false;
    TLanMsg pending_;
    TAnswerShape shape_;
    // The patterns of the last two distinct requests, for counting surplus answers.
    TLanMsg last_;
    TAnswerShape lastShape_;
    TLanMsg before_;
    TAnswerShape beforeShape_;
    bool haveLast_ = false;
    bool haveBefore_ = false;
    unsigned long surplus_ = 0;
};

} // namespace korvan
