#pragma once

#include <cstdint>
#include <vector>

namespace korvan {

class TDeviceMemoryItem;

// A byte range of one memory item.
struct TRange
{
    int Address;
    int Count;
};

// What korvan-cli writes into one memory: the ranges and the bytes (Image has the item's
// size; only the ranges are written). Item may belong to any catalogue: only its module's
// address and its memory are used.
struct TWritePlan
{
    TDeviceMemoryItem *Item;
    std::vector<TRange> Ranges;
    std::vector<std::uint8_t> Image;
    int Total = 0;
};

} // namespace korvan
