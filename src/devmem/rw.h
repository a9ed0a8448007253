#pragma once

#include <cstdint>

#include "bound/boundtypes.h"

namespace korvan {

class TDeviceMemoryItem;
class TLanDevice;

// A channel through which memory items read and write byte ranges: the bus (TLanRW) or a
// configuration file (TFileRW).
class TRW
{
public:
    virtual ~TRW() = default;

    virtual void SetDevice(TLanDevice *device) { device_ = device; }
    virtual void SetItem(TDeviceMemoryItem *item) { item_ = item; }
    // Largest number of bytes in one block.
    virtual int BlockSize() const;
    // The channel holds data for that device.
    virtual bool HasDevice(TLanDevice *device) = 0;
    // Fills buffer with count bytes of the selected item from address.
    virtual void Read(int address, int count, std::uint8_t *buffer) = 0;
    // Stores count bytes of the selected item at address.
    virtual void Write(int address, int count, const std::uint8_t *buffer) = 0;
    // End of a write pass on the selected device.
    virtual void Finish() = 0;
    // End of a series of reads: whatever the channel still holds unconfirmed is made sure.
    virtual void Settle() {}
    // A configuration file: bytes read from it become dirty, so that they reach the module.
    virtual bool IsFile() const { return false; }
    // The last Read delivered a real value for this byte of the selected item (a file may
    // hold only part of a memory; the bus delivers every byte it read).
    virtual bool Holds(int) { return true; }

    TLanDevice *Device() const { return device_; }
    TDeviceMemoryItem *Item() const { return item_; }
    // Memories that Transfer writes through this channel.
    TMemorySet Memories = 0;
    // A transfer brings the module's copy up to date (dirty bits and Modified are cleared).
    bool Commits = false;
    // The channel is the bus.
    bool Live = false;
    // Bytes the module confirmed (read answers taken, write blocks acknowledged); the caller
    // resets it to count one operation.
    int Confirmed = 0;

protected:
    TLanDevice *device_ = nullptr;
    TDeviceMemoryItem *item_ = nullptr;
};

} // namespace korvan
