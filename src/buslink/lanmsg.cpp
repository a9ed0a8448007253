/*
 * Converts bus messages to and from raw frame bytes and matches answers to requests. The first
 * frame byte holds the source in its top five bits, the answer flag in bit 2 and the short-form
 * flag in bit 1. The short (broadcast) form follows with the command byte. The long form follows
 * with a byte of destination and low length bits, then the command byte, and keeps length bit 3 in
 * bit 0 of the first byte. The command byte's top bit is the request flag.
 */
#include "lanmsg.h"

#include <algorithm>

namespace korvan {

void TLanMsg::Assign(const TLanMsg &source)
{
    Src = source.Src;
    Dst = source.Dst;
    Cmd = source.Cmd;
    // Clamped so a DataLen above LanMaxData never copies past the array; bytes of Data beyond
    // DataLen keep their old values.
    DataLen = std::min<std::uint8_t>(source.DataLen, LanMaxData);
    std::copy_n(source.Data.begin(), DataLen, Data.begin());
    IsAnswer = source.IsAnswer;
    IsRequest = source.IsRequest;
}

bool TLanMsg::DecodeBusFrame(const std::uint8_t *bytes, int count)
{
    // Cleared first so bytes past a short or truncated frame read as zero, also when false is
    // returned.
    Data.fill(0);
    if (count < 2)
        return false;
    Src = bytes[0] >> 3;
    IsAnswer = (bytes[0] & 0x04) != 0;
    int first;
    int len;
    if (bytes[0] & 0x02) {
        Dst = 0;
        Cmd = bytes[1] & 0x7F;
        IsRequest = (bytes[1] & 0x80) != 0;
        // The short form has no length field: every byte after the command counts as data, so a
        // 3-byte frame carries 1 data byte.
        len = count - 2;
        first = 2;
    } else {
        if (count < 3)
            return false;
        Dst = bytes[1] >> 3;
        // Example: first byte with bit 0 set and low bits 5 in the second byte give 8 + 5 = 13
        // data bytes; the largest value, 15, fails the check below.
        len = (bytes[1] & 7) + ((bytes[0] & 1) ? 8 : 0);
        Cmd = bytes[2] & 0x7F;
        IsRequest = (bytes[2] & 0x80) != 0;
        first = 3;
    }
    // Src, Dst, Cmd and the flags are already overwritten when this returns false.
    if (len > LanMaxData) {
        DataLen = 0;
        return false;
    }
    // A long frame's length field may promise more bytes than arrived; missing ones stay zero.
    const int available = std::max(0, std::min(len, count - first));
    std::copy_n(bytes + first, available, Data.begin());
    // DataLen is the promised length, not the count that arrived.
    DataLen = static_cast<std::uint8_t>(len);
    return true;
}

bool EncodeBusFrame(bool isAnswer, bool isRequest, std::uint8_t src, std::uint8_t dst,
                    std::uint8_t cmd, int dataLen, const std::uint8_t *data, TBusFrame &out)
{
    // Cleared so unused bytes are zero and Length stays 0 on every false return.
    out.Bytes.fill(0);
    out.Length = 0;
    if (dataLen < 0)
        return false;
    out.Bytes[0] = static_cast<std::uint8_t>((src & 0x1F) << 3);
    if (isAnswer)
        out.Bytes[0] |= 0x04;
    const std::uint8_t cmdByte = static_cast<std::uint8_t>((cmd & 0x7F) | (isRequest ? 0x80 : 0));
    if (dst == 0) {
        out.Bytes[0] |= 0x02;
        if (dataLen > 2)
            return false;
        out.Bytes[1] = cmdByte;
        std::copy_n(data, dataLen, out.Bytes.begin() + 2);
        out.Length = 2 + dataLen;
    } else {
        if (dataLen > LanMaxData)
            return false;
        // Lengths 8 to 14 set bit 0 for the 8 and keep the rest in the low bits of the second
        // byte: 10 gives bit 0 set and low bits 2.
        if (dataLen > 7)
            out.Bytes[0] |= 0x01;
        out.Bytes[1] = static_cast<std::uint8_t>(((dst & 0x1F) << 3) | (dataLen & 7));
        out.Bytes[2] = cmdByte;
        std::copy_n(data, dataLen, out.Bytes.begin() + 3);
        out.Length = 3 + dataLen;
    }
    return true;
}

bool EncodeBusFrame(const TLanMsg &msg, TBusFrame &out)
{
    return EncodeBusFrame(msg.IsAnswer, msg.IsRequest, msg.Src, msg.Dst, msg.Cmd, msg.DataLen,
                          msg.Data.data(), out);
}

bool IsAnswerTo(const TLanMsg &m, const TLanMsg &r)
{
    if (m.Src != r.Dst || m.Dst != r.Src || m.Cmd != r.Cmd)
        return false;
    // A request to one's own address (the line test) is answered by the request itself,
    // heard back on the bus without the answer flag.
    if (r.Src == r.Dst) return true;
    // A request-flagged pattern needs the answer flag; a pattern without the request flag accepts
    // any message with swapped addresses and the same command.
    return !r.IsRequest || m.IsAnswer;
}

} // namespace korvan
