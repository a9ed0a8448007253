#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "bound/boundtypes.h"

namespace korvan {

class TDeviceMemoryItem;
class TLanDevices;
class TLanRW;
class TRW;

// One module of the catalogue with its memory items (owned).
class TLanDevice
{
public:
    static constexpr std::uint8_t NoFinish = 255;

    TLanDevice(TLanDevices *owner, std::uint8_t addr, const QString &name, int blockSize,
               std::uint8_t finishCmd = NoFinish, std::uint8_t finishArg = 0);
    ~TLanDevice();
    TLanDevice(const TLanDevice &) = delete;
    TLanDevice &operator=(const TLanDevice &) = delete;

    // Takes ownership of the item and makes this device its owner.
    TDeviceMemoryItem *Add(std::unique_ptr<TDeviceMemoryItem> item);
    int Count() const { return static_cast<int>(items_.size()); }
    TDeviceMemoryItem *Item(int i) const { return items_[static_cast<std::size_t>(i)].get(); }
    TDeviceMemoryItem *ItemByMemID(int id) const;

    // Presence query (command 3), asked at most once a second.
    bool IsPresent();
    // Access query (command 0); a refusal is reported once per change of the state.
    bool HasAccess();
    void InvalidateItems();
    bool AllValid(TMemorySet set) const;
    bool AnyModified(TMemorySet set) const;
    void SetRW(TLanRW *rw);

    std::uint8_t Addr() const { return addr_; }
    TLanDevices *Owner() const { return owner_; }
    const QString &Name() const { return name_; }
    int BlockSize() const { return blockSize_; }
    std::uint8_t FinishCmd() const { return finishCmd_; }
    std::uint8_t FinishArg() const { return finishArg_; }
    TLanRW *RW() const { return rw_; }

    std::uint32_t LastCheck = 0;
    bool Online = false;
    bool Access = false;
    // The last access query was answered (false when Access is false for want of an answer).
    bool AccessAnswered = false;
    bool ReportAccess = true;
    // LastCheck has been set at least once (so the first query is never skipped).
    bool Checked = false;

private:
    std::uint8_t addr_;
    TLanDevices *owner_;
    QString name_;
    int blockSize_;
    std::uint8_t finishCmd_;
    std::uint8_t finishArg_;
    TLanRW *rw_ = nullptr;
    std::vector<std::unique_ptr<TDeviceMemoryItem>> items_;
};

} // namespace korvan
