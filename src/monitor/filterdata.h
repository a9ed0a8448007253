#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "buslink/lanmsg.h"

namespace korvan {

// One filter of the bus monitor. A simple filter tests source, destination, command and the
// masked first data byte; a list filter catches listed (source, destination) pairs except
// for the commands of its exception list. Whether a caught message is hidden or shown is
// the logger's choice (inverse filtering).
class TFilterData
{
public:
    static constexpr int MaxList = 32;

    std::uint8_t MatchSrc = 0;
    bool AnyData = true;
    bool AnySrc = true;
    bool AnyDst = true;
    bool AnyCmd = true;
    bool NoDstList = true;
    bool NoSrcList = true;
    bool NoCmdList = true;
    std::uint8_t MatchCmd = 0;
    std::uint8_t CmdCount = 0;
    std::uint8_t DstCount = 0;
    std::uint8_t SrcCount = 0;
    std::array<std::uint8_t, MaxList> CmdList{};
    std::array<std::uint8_t, MaxList> DstList{};
    std::array<std::uint8_t, MaxList> SrcList{};
    std::uint8_t MatchDst = 0;
    std::uint8_t DataMask = 0;
    std::uint8_t DataValue = 0;
    bool DataInvert = false;

    // Catches every message.
    TFilterData() = default;

    static TFilterData ByDestination(std::uint8_t dst);
    static TFilterData BySource(std::uint8_t src);
    // Source and command, and the first data byte masked with mask must equal mask (or, with
    // DataInvert set afterwards, be zero).
    static TFilterData BySourceCommand(std::uint8_t src, std::uint8_t cmd, std::uint8_t mask);
    static TFilterData BySourceDestinationCommand(std::uint8_t src, std::uint8_t dst,
                                                  std::uint8_t cmd, std::uint8_t mask);
    // A list filter: commands never caught, and the (source i, destination i) pairs caught.
    // An empty list stays unused; lists longer than MaxList are cut.
    static TFilterData Lists(std::span<const std::uint8_t> cmdList,
                             std::span<const std::uint8_t> srcList,
                             std::span<const std::uint8_t> dstList);

    bool IsSimple() const { return NoCmdList && NoSrcList && NoDstList; }

    // Whether the filter catches the message.
    bool Catches(const TLanMsg &msg) const;
    // Whether the filter is the one to remove when a filter like other is switched off.
    bool SameAs(const TFilterData &other) const;
};

} // namespace korvan
