/*
 * Encodes and reassembles byte-stuffed adapter frames. EncodeAdapterFrame writes the payload
 * backwards, then the length, type and checksum. TFrameAssembler pushes the received bytes onto a
 * stack, so it pops them back as checksum, type, length and then the payload in natural order.
 */
#include "adapterframe.h"

namespace korvan {

namespace {
void PutStuffed(std::vector<std::uint8_t> &out, std::uint8_t b)
{
    // 0x40 goes out as 0x40 0x00 and 0x0D as 0x40 0xCD. The receiver adds the second byte to the
    // first: 0x40 + 0x00 = 0x40, and 0x40 + 0xCD = 0x10D, truncated to 0x0D. So no terminator ever
    // appears inside a frame.
    if (b == FrameEscape) {
        out.push_back(FrameEscape);
        out.push_back(0x00);
    } else if (b == FrameEnd) {
        out.push_back(FrameEscape);
        out.push_back(static_cast<std::uint8_t>(FrameEnd - FrameEscape));
    } else {
        out.push_back(b);
    }
}
} // namespace

std::vector<std::uint8_t> EncodeAdapterFrame(std::uint8_t type, const std::uint8_t *payload,
                                             int length)
{
    std::vector<std::uint8_t> out;
    out.reserve(2 * (length + 3) + 1);
    // The checksum sent is the negated sum of type, length and payload, so all unstuffed bytes add
    // to zero mod 256. Type 22, length 2 and payload 1,2 give sum 27 and checksum 229, and
    // 229+22+2+1+2 = 256.
    std::uint8_t sum = static_cast<std::uint8_t>(type + length);
    for (int i = length - 1; i >= 0; --i) {
        PutStuffed(out, payload[i]);
        sum = static_cast<std::uint8_t>(sum + payload[i]);
    }
    PutStuffed(out, static_cast<std::uint8_t>(length));
    PutStuffed(out, type);
    PutStuffed(out, static_cast<std::uint8_t>(-sum));
    out.push_back(FrameEnd);
    return out;
}

void TFrameAssembler::Reset()
{
    stack_.Clear();
    escape_ = false;
}

TFrameAssembler::Result TFrameAssembler::Feed(std::uint8_t byte)
{
    if (byte != FrameEnd) {
        if (escape_)
            stack_.Top() = static_cast<std::uint8_t>(stack_.Top() + byte);
        else
            stack_.Push(byte);
        escape_ = (byte == FrameEscape);
        return Result::None;
    }

    // A terminator completes the frame.
    if (stack_.Count() < 3) {
        Reset();
        return Result::Malformed;
    }
    std::uint8_t sum = 0;
    const std::uint8_t check = stack_.Pop();
    frame_.Type = stack_.Pop();
    frame_.Length = stack_.Pop();
    sum = static_cast<std::uint8_t>(check + frame_.Type + frame_.Length);
    bool valid = true;
    Result failure = Result::Malformed;
    // Outside type 19 the length byte must lie in 2..17. The payload is still popped, so a TooLong
    // found below overrides this Malformed.
    if ((frame_.Length < 2 || frame_.Length > FramePayloadMax) && frame_.Type != FrameLineStatus)
        valid = false;
    frame_.Payload.fill(0);
    frame_.Count = 0;
    while (!stack_.Empty()) {
        if (frame_.Count >= FramePayloadMax) {
            valid = false;
            failure = Result::TooLong;
            break;
        }
        const std::uint8_t b = stack_.Pop();
        frame_.Payload[frame_.Count++] = b;
        sum = static_cast<std::uint8_t>(sum + b);
    }
    // Reset also discards the bytes left on the stack after a TooLong break.
    Reset();
    if (!valid)
        return failure;
    if (sum != 0)
        return Result::Malformed;
    if (frame_.Type != FrameLineStatus && frame_.Count != frame_.Length)
        return Result::Malformed;
    if (frame_.Type == FrameLineStatus && (frame_.Length < 1 || frame_.Length > frame_.Count))
        return Result::Malformed; // the status byte would lie outside the payload
    return Result::Frame;
}

} // namespace korvan
