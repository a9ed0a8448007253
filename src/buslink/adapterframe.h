#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "smallstack.h"

namespace korvan {

// Adapter frame types.
enum : std::uint8_t {
    FrameAck1 = 1,
    FrameLineStatus = 19,
    FrameSend = 22,
    FrameAck23 = 23,
    FrameBus = 25,
    FrameAck33 = 33,
    FrameAck43 = 43,
    FrameAck44 = 44,
};

constexpr std::uint8_t FrameEnd = 0x0D;
constexpr std::uint8_t FrameEscape = 0x40;
constexpr int FramePayloadMax = 17;

inline bool IsAckFrameType(std::uint8_t type)
{
    return type == FrameAck1 || type == FrameAck23 || type == FrameAck33 || type == FrameAck43 ||
           type == FrameAck44;
}

// Builds the wire image of one adapter frame: payload reversed, length, type, checksum (all
// stuffed), terminator.
std::vector<std::uint8_t> EncodeAdapterFrame(std::uint8_t type, const std::uint8_t *payload,
                                             int length);

// A complete adapter frame as taken apart by the receiver.
struct TAdapterFrame
{
    std::uint8_t Type = 0;
    std::uint8_t Length = 0;                              // the frame's length byte
    std::array<std::uint8_t, FramePayloadMax> Payload{}; // natural order
    int Count = 0;                                        // payload bytes actually received

    // The line-status byte of a type-19 frame.
    std::uint8_t StatusByte() const
    {
        const int i = Length > 0 ? Length - 1 : 0;
        return i < FramePayloadMax ? Payload[i] : 0;
    }
};

// Receive-side reassembly: undoes the stuffing, collects bytes up to the terminator and
// checks the frame. Pure data handling, used by the receiver thread, the simulated
// adapter and the fuzz target.
class TFrameAssembler
{
public:
    enum class Result {
        None,      // byte taken, frame not complete
        Frame,     // a valid frame is in Frame()
        Malformed, // notification "неверный формат сообщения"
        TooLong,   // notification "слишком длинное сообщение"
    };

    Result Feed(std::uint8_t byte);
    const TAdapterFrame &Frame() const { return frame_; }
    void Reset();

private:
    TSmallStack stack_;
    bool escape_ = false;
    TAdapterFrame frame_;
};

} // namespace korvan
