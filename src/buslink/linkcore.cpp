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
    cond_.notify_all();
}

bool TLinkCore::WaitAck(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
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
    requestPending_ = true;
    answerEvent_ = false;
    answered_ = false;
}

bool TLinkCore::WaitAnswer(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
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

bool TLinkCore::OfferAnswer(const TLanMsg &msg)
{
    {
        std::lock_guard lock(mutex_);
        if (!requestPending_ || !IsAnswerTo(msg, pending_) || !shape_.Fits(msg.DataLen))
            return false;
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
            answered_ = false;
            answerEvent_ = true;
        }
    }
    if (pending)
        cond_.notify_all();
    return pending;
}

} // namespace korvan
