/*
 * Implements the hand-over between the UI thread, which sends a request and waits, and the
 * receiver thread, which offers each decoded message and line status. One mutex guards every flag,
 * and one condition variable wakes every waiter, so each wait re-checks its own predicate. A
 * request runs BeginRequest, the acknowledged send and MarkSent, then WaitAnswer with Answered and
 * Pending. It ends with EndRequest, or when OfferAnswer takes an answer. Messages fitting the
 * current or the last two distinct request patterns but not taken raise the surplus counter.
 */
#include "linkcore.h"

namespace korvan {

void TLinkCore::ClearAck()
{
    std::lock_guard lock(mutex_);
    ack_ = false;
}

void TLinkCore::SetAck()
{
    {
        std::lock_guard lock(mutex_);
        ack_ = true;
    }
    // Notified after unlocking, so woken waiters need not block on the mutex at once.
    cond_.notify_all();
}

bool TLinkCore::WaitAck(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate makes an acknowledgement that arrived before the wait still count, because
    // ack_ stays set until cleared.
    return cond_.wait_for(lock, timeout, [this] { return ack_; });
}

void TLinkCore::BeginRequest(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                             TAnswerShape shape)
{
    std::lock_guard lock(mutex_);
    // Nothing of an earlier answer may survive into this one.
    pending_ = TLanMsg();
    pending_.Src = src;
    pending_.Dst = dst;
    pending_.Cmd = cmd;
    pending_.IsRequest = true;
    shape_ = shape;
    // A retry of the same request leaves last_ and before_ alone, so repeats never push out the
    // previous distinct request: A, A, B leaves last_ = B and before_ = A.
    if (!haveLast_ || last_.Src != src || last_.Dst != dst || last_.Cmd != cmd) {
        before_ = last_;
        beforeShape_ = lastShape_;
        haveBefore_ = haveLast_;
        last_ = pending_;
        lastShape_ = shape;
        haveLast_ = true;
    }
    // Set even on a retry, so surplus counting uses the newest shape.
    lastShape_ = shape;
    // Reset so an acknowledgement or answer event of the previous request cannot end this one.
    requestPending_ = true;
    sent_ = false;
    ack_ = false;
    answerEvent_ = false;
    answered_ = false;
}

bool TLinkCore::WaitAnswer(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Line status also sets the event, so Answered tells an answer from a woken wait.
    return cond_.wait_for(lock, timeout, [this] { return answerEvent_; });
}

bool TLinkCore::Answered() const
{
    std::lock_guard lock(mutex_);
    return answered_;
}

TLanMsg TLinkCore::Pending() const
{
    std::lock_guard lock(mutex_);
    return pending_;
}

void TLinkCore::EndRequest()
{
    std::lock_guard lock(mutex_);
    requestPending_ = false;
}

bool TLinkCore::RequestPending() const
{
    std::lock_guard lock(mutex_);
    return requestPending_;
}

void TLinkCore::MarkSent()
{
    std::lock_guard lock(mutex_);
    sent_ = true;
}

unsigned long TLinkCore::Surplus() const
{
    std::lock_guard lock(mutex_);
    return surplus_;
}

bool TLinkCore::WaitSurplus(unsigned long seen, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Compared by inequality, so any change counts, wrap-around included.
    return cond_.wait_for(lock, timeout, [this, seen] { return surplus_ != seen; });
}

bool TLinkCore::OfferAnswer(const TLanMsg &msg)
{
    {
        std::lock_guard lock(mutex_);
        // Example: a request from 1 to 2 with command 5 and Exactly(4) fits a message from 2 to 1,
        // command 5, answer flag, 4 data bytes; 3 bytes do not fit.
        const bool fitsPending = requestPending_ && IsAnswerTo(msg, pending_) &&
                                 shape_.Fits(msg.DataLen);
        // The module cannot answer a request it has not heard yet: until the request has
        // gone out (its acknowledgement), an answer that fits is left over from before.
        if (!fitsPending || !(ack_ || sent_)) {
            const bool fitsLast = haveLast_ && IsAnswerTo(msg, last_) && lastShape_.Fits(msg.DataLen);
            const bool fitsBefore =
                haveBefore_ && IsAnswerTo(msg, before_) && beforeShape_.Fits(msg.DataLen);
            if (fitsPending || fitsLast || fitsBefore) {
                ++surplus_;
                cond_.notify_all();
            }
            return false;
        }
        // Clearing requestPending_ makes later copies of this answer count as surplus.
        pending_.Assign(msg);
        requestPending_ = false;
        answered_ = true;
        answerEvent_ = true;
    }
    cond_.notify_all();
    return true;
}

bool TLinkCore::OfferLineStatus()
{
    bool pending;
    {
        std::lock_guard lock(mutex_);
        pending = requestPending_;
        if (pending) {
            // answered_ false tells the requester the wait ended on line status, not an answer.
            answered_ = false;
            answerEvent_ = true;
        }
    }
    if (pending)
        cond_.notify_all();
    return pending;
}

} // namespace korvan
