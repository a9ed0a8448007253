#pragma once

#include <atomic>
#include <vector>

#include "lanmsg.h"

namespace korvan {

// Fixed ring of message slots for one producer and one consumer. One slot stays free, so a
// ring of capacity N holds at most N - 1 messages. A slot is written before WriteIndex is
// published, and read before ReadIndex advances.
class TMsgList
{
public:
    explicit TMsgList(int capacity) : slots_(static_cast<std::size_t>(capacity)) {}

    int Capacity() const { return static_cast<int>(slots_.size()); }
    bool IsEmpty() const
    {
        return write_.load(std::memory_order_acquire) == read_.load(std::memory_order_acquire);
    }
    bool IsFull() const
    {
        return Next(write_.load(std::memory_order_acquire)) ==
               read_.load(std::memory_order_acquire);
    }
    int Count() const
    {
        const int w = write_.load(std::memory_order_acquire);
        const int r = read_.load(std::memory_order_acquire);
        return w >= r ? w - r : w + Capacity() - r;
    }

    // Producer side: copies the message in; false when the ring is full.
    bool Put(const TLanMsg &msg)
    {
        const int w = write_.load(std::memory_order_relaxed);
        if (Next(w) == read_.load(std::memory_order_acquire))
            return false;
        slots_[static_cast<std::size_t>(w)].Assign(msg);
        write_.store(Next(w), std::memory_order_release);
        return true;
    }

    // Consumer side: copies the oldest message out; false when the ring is empty.
    bool Take(TLanMsg &msg)
    {
        const int r = read_.load(std::memory_order_relaxed);
        if (r == write_.load(std::memory_order_acquire))
            return false;
        msg.Assign(slots_[static_cast<std::size_t>(r)]);
        read_.store(Next(r), std::memory_order_release);
        return true;
    }

    void Clear() { read_.store(write_.load(std::memory_order_acquire), std::memory_order_release); }

private:
    int Next(int i) const { return i + 1 >= Capacity() ? 0 : i + 1; }

    std::vector<TLanMsg> slots_;
    std::atomic<int> write_{0};
    std::atomic<int> read_{0};
};

} // namespace korvan
