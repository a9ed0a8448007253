/*
 * Builds and tests the monitor's message filters. Each factory function sets the Match fields it
 * constrains and clears the matching Any or No flag. Catches applies the first-data-byte test
 * first, then either the simple field comparison or the list rules. SameAs decides which stored
 * filter a switched-off filter stands for.
 */
#include "filterdata.h"

#include <algorithm>

namespace korvan {

namespace {

// Copies at most MaxList entries and returns how many were taken, so a list of 40 gives 32, which
// fits the uint8_t count.
std::uint8_t CopyList(std::span<const std::uint8_t> from,
                      std::array<std::uint8_t, TFilterData::MaxList> &to)
{
    const std::size_t n = std::min<std::size_t>(from.size(), to.size());
    std::copy_n(from.begin(), n, to.begin());
    return static_cast<std::uint8_t>(n);
}

// A count as far as the list holds entries; the fields are public and may be set directly.
int Used(std::uint8_t count)
{
    return std::min<int>(count, TFilterData::MaxList);
}

} // namespace

TFilterData TFilterData::ByDestination(std::uint8_t dst)
{
    TFilterData f;
    f.MatchDst = dst;
    f.AnyDst = false;
    return f;
}

TFilterData TFilterData::BySource(std::uint8_t src)
{
    TFilterData f;
    f.MatchSrc = src;
    f.AnySrc = false;
    return f;
}

TFilterData TFilterData::BySourceCommand(std::uint8_t src, std::uint8_t cmd, std::uint8_t mask)
{
    TFilterData f;
    f.MatchSrc = src;
    f.AnySrc = false;
    f.MatchCmd = cmd;
    f.AnyCmd = false;
    f.DataMask = mask;
    // DataValue equal to the mask means every masked bit must be set: mask 0x04 passes a first
    // byte of 0x0C and fails 0x08.
    f.DataValue = mask;
    f.AnyData = false;
    return f;
}

TFilterData TFilterData::BySourceDestinationCommand(std::uint8_t src, std::uint8_t dst,
                                                    std::uint8_t cmd, std::uint8_t mask)
{
    TFilterData f = BySourceCommand(src, cmd, mask);
    f.MatchDst = dst;
    f.AnyDst = false;
    return f;
}

TFilterData TFilterData::Lists(std::span<const std::uint8_t> cmdList,
                               std::span<const std::uint8_t> srcList,
                               std::span<const std::uint8_t> dstList)
{
    TFilterData f;
    // Each list is marked used only when it has entries, so Lists with three empty spans behaves
    // like the default filter and catches everything.
    if (!cmdList.empty()) {
        f.CmdCount = CopyList(cmdList, f.CmdList);
        f.NoCmdList = false;
    }
    if (!srcList.empty()) {
        f.SrcCount = CopyList(srcList, f.SrcList);
        f.NoSrcList = false;
    }
    if (!dstList.empty()) {
        f.DstCount = CopyList(dstList, f.DstList);
        f.NoDstList = false;
    }
    return f;
}

bool TFilterData::Catches(const TLanMsg &msg) const
{
    if (!AnyData) {
        // A message without data is tested as if its first byte were 0, so with DataInvert set it
        // always passes the data test.
        const std::uint8_t d0 = msg.DataLen > 0 ? msg.Data[0] : 0;
        const std::uint8_t masked = d0 & DataMask;
        const bool passes = DataInvert ? masked == 0 : masked == DataValue;
        if (!passes) return false;
    }
    if (IsSimple()) {
        return (AnySrc || MatchSrc == msg.Src) && (AnyDst || MatchDst == msg.Dst) &&
               (AnyCmd || MatchCmd == msg.Cmd);
    }
    if (!NoCmdList) {
        const auto end = CmdList.begin() + Used(CmdCount);
        // A command in the exception list is never caught, whatever the pairs say.
        if (std::find(CmdList.begin(), end, msg.Cmd) != end) return false;
    }
    if (NoSrcList) return false;
    // Pairs are matched by position, SrcList[i] with DstList[i], over the first SrcCount
    // positions.
    for (int i = 0; i < Used(SrcCount); ++i) {
        if (SrcList[static_cast<std::size_t>(i)] == msg.Src &&
            DstList[static_cast<std::size_t>(i)] == msg.Dst)
            return true;
    }
    return false;
}

bool TFilterData::SameAs(const TFilterData &other) const
{
    // A field counts only when both filters constrain it; a field left free in either one is not
    // compared.
    const bool src = !AnySrc && !other.AnySrc;
    const bool dst = !AnyDst && !other.AnyDst;
    const bool cmd = !AnyCmd && !other.AnyCmd;
    const bool data = !AnyData && !other.AnyData;
    const bool lists = !NoCmdList && !other.NoCmdList;
    const int listLength = lists ? std::max(Used(CmdCount), Used(other.CmdCount)) : 0;

    // n counts the compared fields plus the longer exception list, and each equal field or list
    // entry takes one off. Two BySource(5) filters give n = 1, then 0, so they are the same; two
    // default filters give n = 0 and are never the same.
    int n = int(src) + int(dst) + int(cmd) + int(data) + listLength;
    if (n == 0) return false;
    if (src && MatchSrc == other.MatchSrc) --n;
    if (dst && MatchDst == other.MatchDst) --n;
    if (cmd && MatchCmd == other.MatchCmd) --n;
    // Only the masks are compared, not DataValue.
    if (data && DataMask == other.DataMask) --n;
    for (int i = 0; i < listLength; ++i) {
        if (CmdList[static_cast<std::size_t>(i)] == other.CmdList[static_cast<std::size_t>(i)]) --n;
    }
    return n == 0 && DataInvert == other.DataInvert;
}

} // namespace korvan
