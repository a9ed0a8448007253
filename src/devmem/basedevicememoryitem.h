#pragma once

#include <cstdint>

namespace korvan {

class IBoundControl;

// What a binding needs of a memory item: byte access, validity, modification and the
// listener list. The memory items implement it.
class TBaseDeviceMemoryItem
{
public:
    virtual ~TBaseDeviceMemoryItem() = default;

    // The item's current channel is the live bus.
    virtual bool IsOnBus() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsModified() = 0;
    virtual void SetValid(bool valid) = 0;
    virtual void SetModified(bool modified) = 0;
    virtual std::uint8_t GetByte(int address) = 0;
    virtual void SetByte(int address, std::uint8_t value) = 0;
    virtual void ResetReadPlan() = 0;
    // Fetches the bytes again through the current channel.
    virtual void ReloadRange(int address, int count) = 0;
    // Passes a control's new value to the item's other controls (SyncValue).
    virtual void BroadcastValue(IBoundControl *sender, int value) = 0;

    virtual void AddListener(IBoundControl *control) = 0;
    virtual void RemoveListener(IBoundControl *control) = 0;
};

} // namespace korvan
