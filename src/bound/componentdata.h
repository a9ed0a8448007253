#pragma once

#include <cstdint>
#include <functional>

#include "boundtypes.h"

namespace korvan {

class IBoundControl;
class TBaseDeviceMemoryItem;

// Events a page may attach to a binding; carried as data, nothing fires them.
using TStoreIntEvent = std::function<void(IBoundControl *sender, int src, std::uint8_t &value)>;
using TLoadIntEvent = std::function<void(IBoundControl *sender, std::uint8_t src, int &value)>;

// Where a bound control's value lives: module, memory, address and encoding, plus an
// optional read-only flag in the same memory. Owned by its control; refers to (never owns)
// the memory item it is attached to.
class TComponentData
{
public:
    // The owner is the control the record belongs to: attaching registers it with the memory
    // item's listeners, re-attaching or destroying the record removes it.
    explicit TComponentData(IBoundControl *owner = nullptr) : owner_(owner) {}
    ~TComponentData();
    TComponentData(const TComponentData &) = delete;
    TComponentData &operator=(const TComponentData &) = delete;

    bool AutoUpdate = false;
    int Addr = 0;
    TDataType DataType = stBit;
    std::uint8_t LanAddr = 0;
    int MaxVal = 0;
    TMemoryLocation MemID = mlInt;
    TStartBit StartBit = sb0;
    TStoreIntEvent OnStoreData;
    TLoadIntEvent OnLoadData;
    TStartBit ReadOnlyBit = sb0;
    int ReadOnlyAddr = 0;
    int UpdateInterval = 0;
    // Restoring defaults leaves this value as the module has it (a setting with no factory
    // value of its own, such as a radio chip's register).
    bool KeepOnClear = false;

    // Copies the location (Addr, DataType, LanAddr, MemID, StartBit) only.
    void Assign(const TComponentData &source);
    // Copies every stored field (not the attachment): used where a record is replaced.
    void AssignAll(const TComponentData &source);

    TBaseDeviceMemoryItem *Mem() const { return mem_; }
    // Attaches to a memory item (nullptr detaches) and registers the owner as its listener.
    void SetMem(TBaseDeviceMemoryItem *item);
    IBoundControl *Owner() const { return owner_; }

    int DataSize() const { return DataSizeOf(DataType, MaxVal); }

    // A value is read-only when a flag address is set, the memory item is on the bus and
    // the flag bit of the byte at ReadOnlyAddr is 0.
    bool IsReadOnly() const;

private:
    IBoundControl *owner_;
    TBaseDeviceMemoryItem *mem_ = nullptr;
};

// Two bindings denote the same value.
bool SameLocation(const TComponentData &a, const TComponentData &b);

} // namespace korvan
