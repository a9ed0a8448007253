#pragma once

#include <cstdint>

namespace korvan {

// How a bound value is encoded in its module memory.
enum TDataType : std::uint8_t {
    stBit = 0,
    stBits = 1,
    stByteLo = 2,
    stByteHi = 3,
    stByte = 4,
    stFloat = 5,
    st2Bytes = 6,
    stHL = 7,
    stString = 8,
    stDate = 9,
    stArray = 10,
    stBitArray = 11,
};

// Which memory of a module.
enum TMemoryLocation : std::uint8_t {
    mlInt = 0,
    mlExt = 1,
    mlRam = 2,
    mlFlash = 3,
    mlMsg = 4,
};

// A bit number inside a byte.
enum TStartBit : std::uint8_t {
    sb0 = 0,
    sb1,
    sb2,
    sb3,
    sb4,
    sb5,
    sb6,
    sb7,
};

// A set of memory locations: bit n stands for the location with ordinal n.
using TMemorySet = std::uint8_t;

constexpr TMemorySet MemoryBit(TMemoryLocation location)
{
    return static_cast<TMemorySet>(1u << location);
}

constexpr bool InMemorySet(TMemorySet set, int location)
{
    return location >= 0 && location < 8 && (set >> location & 1u) != 0;
}

// The memories that reading all, writing all, defaults and configuration files cover.
constexpr TMemorySet StorableMemories = MemoryBit(mlInt) | MemoryBit(mlExt) | MemoryBit(mlFlash);
constexpr TMemorySet AllMemories = StorableMemories | MemoryBit(mlRam) | MemoryBit(mlMsg);

// Number of image bytes a value of this type covers; maxVal is the length of strings and
// arrays (a bit field's MaxVal is its bit count). Unknown ordinals cover nothing.
constexpr int DataSizeOf(int dataType, int maxVal)
{
    switch (dataType) {
    case stBit:
    case stBits:
    case stByteLo:
    case stByteHi:
    case stByte:
    case stDate:
    case stBitArray:
        return 1;
    case stFloat:
    case st2Bytes:
    case stHL:
        return 2;
    case stString:
    case stArray:
        return maxVal;
    default:
        return 0;
    }
}

} // namespace korvan
