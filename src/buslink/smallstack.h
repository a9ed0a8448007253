#pragma once

#include <array>
#include <cstdint>

namespace korvan {

// Fixed byte stack: a push onto a full stack drops the byte, a pop from an empty one yields 0.
class TSmallStack
{
public:
    static constexpr int Capacity = 255;

    void Clear() { count_ = 0; }
    bool Empty() const { return count_ == 0; }
    int Count() const { return count_; }
    void Push(std::uint8_t b)
    {
        if (count_ < Capacity)
            buffer_[count_++] = b;
    }
    std::uint8_t Pop() { return count_ > 0 ? buffer_[--count_] : 0; }
    std::uint8_t &Top() { return buffer_[count_ > 0 ? count_ - 1 : 0]; }

private:
    std::array<std::uint8_t, Capacity> buffer_{};
    int count_ = 0;
};

} // namespace korvan
