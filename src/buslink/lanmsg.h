#pragma once

#include <array>
#include <cstdint>

namespace korvan {

// Bus addresses with a fixed role.
enum : std::uint8_t {
    AddrBroadcast = 0,
    AddrPC = 1,
    AddrMain = 2,
    AddrGSM = 3,
    AddrSlave = 4,
    AddrTS = 5,
    AddrValidator = 14,
    AddrShock = 20,
    AddrMicrowave1 = 21,
    AddrMicrowave2 = 22,
    AddrTilt = 23,
};

constexpr int LanMaxData = 14;
constexpr int BusFrameMax = 17;

// One bus message.
class TLanMsg
{
public:
    bool IsAnswer = false;
    bool IsRequest = false;
    std::uint8_t Src = 0;
    std::uint8_t Dst = 0;
    std::uint8_t Cmd = 0;
    std::array<std::uint8_t, LanMaxData> Data{};
    std::uint8_t DataLen = 0;

    TLanMsg() = default;
    TLanMsg(const TLanMsg &) = default;
    TLanMsg &operator=(const TLanMsg &) = default;
    virtual ~TLanMsg() = default;

    // Copies addresses, command, flags and the first DataLen data bytes.
    virtual void Assign(const TLanMsg &source);

    // Decodes a received bus frame; false when its length field or data count is out of range.
    bool DecodeBusFrame(const std::uint8_t *bytes, int count);

    std::uint8_t FirstDataByte() const { return Data[0]; }
};

struct TBusFrame
{
    std::array<std::uint8_t, BusFrameMax> Bytes{};
    int Length = 0;
};

// Encodes one message as a bus frame: the long form when dst != 0, the short form for
// broadcasts (at most 2 data bytes). Returns false when the data does not fit.
bool EncodeBusFrame(bool isAnswer, bool isRequest, std::uint8_t src, std::uint8_t dst,
                    std::uint8_t cmd, int dataLen, const std::uint8_t *data, TBusFrame &out);
bool EncodeBusFrame(const TLanMsg &msg, TBusFrame &out);

// How many data bytes an answer must carry to count (a block read asks for an exact count).
struct TAnswerShape
{
    int MinLen = 0;
    int MaxLen = LanMaxData;
    static constexpr TAnswerShape Exactly(int n) { return {n, n}; }
    static constexpr TAnswerShape AtLeast(int n) { return {n, LanMaxData}; }
    bool Fits(int dataLen) const { return dataLen >= MinLen && dataLen <= MaxLen; }
};

// M answers the pending request R when it comes from R's addressee to R's sender with the
// same command, and carries the answer flag when R has the request flag (unless R is
// addressed to its own sender: then the request heard back is the answer).
bool IsAnswerTo(const TLanMsg &m, const TLanMsg &r);

} // namespace korvan
