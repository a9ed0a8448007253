#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "basedevicememoryitem.h"
#include "bound/boundtypes.h"
#include "clusterinfo.h"
#include "modulerules.h"

namespace korvan {

class IBoundControl;
class TLanDevice;
class TRW;

// The bits a control's value occupies, as (address, mask) per byte.
std::vector<std::pair<int, std::uint8_t>> ControlBits(const IBoundControl &control);
// The bytes a control's value lies in: (first address, count), at least one byte.
std::pair<int, int> ControlSpan(const IBoundControl &control);
// The module locks the control: its read-only flag bit is 0 in image (the module's bytes).
bool IsLockedIn(const IBoundControl &control, const std::vector<std::uint8_t> &image);
// The control's value is changed but not written: one of its bits is due for the module and
// differs from what the module holds (or the module's byte is not known). Only the image
// counts: what the control shows reaches it when the item's controls store their values.
bool IsUnwritten(const IBoundControl &control);

// The image of one memory of one module: bytes, the read, dirty and changed bit sets, the
// registered controls and the current channel. Transfers are planned in clusters that never
// cross a multiple of ClusterSize.
class TDeviceMemoryItem : public TBaseDeviceMemoryItem
{
public:
    explicit TDeviceMemoryItem(TLanDevice *device = nullptr);
    ~TDeviceMemoryItem() override;
    TDeviceMemoryItem(const TDeviceMemoryItem &) = delete;
    TDeviceMemoryItem &operator=(const TDeviceMemoryItem &) = delete;

    bool IsOnBus() const override;
    bool IsValid() const override { return valid_; }
    bool IsModified() override;
    void SetValid(bool valid) override;
    // Fires the device list's OnModified when the flag is set on a valid item.
    void SetModified(bool modified) override;
    std::uint8_t GetByte(int address) override;
    void SetByte(int address, std::uint8_t value) override;
    void ResetReadPlan() override {}
    void ReloadRange(int address, int count) override;
    void BroadcastValue(IBoundControl *sender, int value) override;
    void AddListener(IBoundControl *control) override;
    void RemoveListener(IBoundControl *control) override;

    virtual void Progress(const QString &text, int position, int total);
    // Restores the defaults of the registered controls.
    virtual void Clear(TRW *channel);
    // Fills the image from a channel.
    virtual void Update(TRW *channel) = 0;

    // Writes the dirty bytes to a channel; true when at least one cluster was written. The
    // controls store their values first unless storeControls is false: then the image goes
    // out as it is (a snapshot written back).
    bool Transfer(TRW *channel, bool storeControls = true);
    // After a write on the bus: the item is modified exactly while a byte is still due. Quiet
    // (no OnModified): the write itself is no change of the user's.
    void SettleModified() { modified_ = AnyDirty(); }
    // Bytes the last Transfer set out to write.
    int PlannedBytes() const { return plannedBytes_; }

    void SetMemID(TMemoryLocation id) { memID_ = id; }
    TMemoryLocation MemID() const { return memID_; }
    void SetName(const QString &name) { name_ = name; }
    const QString &Name() const { return name_; }
    // Allocates a zero-filled image of n bytes and clears the bit sets.
    void SetSize(int n);
    int Size() const { return size_; }
    // Changes the number of bytes in use without reallocating (at most Capacity).
    void SetUsedSize(int n);
    int Capacity() const { return static_cast<int>(image_.size()); }
    void SetClusterSize(int n) { clusterSize_ = n; }
    int ClusterSize() const { return clusterSize_; }
    void SetForceDirty(bool on) { forceDirty_ = on; }
    bool ForceDirty() const { return forceDirty_; }
    TLanDevice *Device() const { return device_; }
    void SetDevice(TLanDevice *device) { device_ = device; }
    TRW *RW() const { return rw_; }
    void SetRW(TRW *rw) { rw_ = rw; }
    // "device : item", e.g. "Главный модуль : Память настроек".
    QString FullName() const;

    const std::vector<IBoundControl *> &Listeners() const { return listeners_; }
    const std::vector<std::uint8_t> &Image() const { return image_; }
    std::uint8_t *Data() { return image_.data(); }
    bool IsRead(int address) const { return Bit(readBits_, address); }
    bool IsDirty(int address) const { return Bit(dirtyBits_, address); }
    bool IsChanged(int address) const { return Bit(changedBits_, address); }
    bool AnyDirty() const;
    void MarkRead(int address, int count);
    void MarkDirty(int address, int count, bool dirty = true);
    void MarkChanged(int address, int count);
    // What the module itself holds, as far as the program knows: the bytes last read from it
    // or confirmed written to it. A write's snapshot takes the old values from here.
    bool ModuleKnows(int address) const { return Bit(moduleKnown_, address); }
    std::uint8_t ModuleByte(int address) const
    {
        return moduleImage_[static_cast<std::size_t>(address)];
    }
    void SetModuleBytes(int address, int count, const std::uint8_t *bytes);
    void ForgetModuleBytes();
    // The byte ranges (address, count) the next Transfer on the bus would write: the controls'
    // values are stored first, as Transfer does.
    std::vector<std::pair<int, int>> PendingRanges(bool storeControls = true);
    // The bits (mask) of a byte are changed but not written: the byte is due for the module
    // and those bits differ from the module's, or the module's byte is not known.
    bool IsUnwritten(int address, std::uint8_t mask = 0xFF) const;
    // Bytes due for the module that it already holds are no longer due (a value changed and
    // changed back); the item stays modified only while some byte is due. The controls'
    // values must have been stored first (PendingRanges).
    void DropUnchanged();
    // Puts bytes back into the image (bytes indexed by address, only the ranges used): they
    // count as read, are due for the module where it is not known to hold them already, and
    // every control any of whose bytes changed shows them. The item is then modified.
    void PutBack(const std::vector<std::pair<int, int>> &ranges,
                 const std::vector<std::uint8_t> &bytes);
    // Takes a value from another copy of this memory (bytes indexed by address) as an edit:
    // the controls on the bytes of bits (address, mask) store their own unsaved values first,
    // then those bits take the copy's, are due for the module where it does not hold them
    // already, and every control on those bytes shows the result. The item is then modified.
    // Whatever a control's store would give back, the bytes stay in the image until written.
    void TakeBits(const std::vector<std::pair<int, std::uint8_t>> &bits,
                  const std::vector<std::uint8_t> &from);
    // Loads every control that covers a changed byte, each once.
    void NotifyChanged();
    // Takes a whole image as what the module holds (a configuration file opened for editing
    // stands in for the module): every byte read and known, nothing due, the item valid and
    // not modified; every control shows it. Bytes beyond the image are 00.
    void TakeImage(const std::vector<std::uint8_t> &bytes);
    // Drops the image: not valid, nothing due, not modified (the file it came from is closed).
    void Drop();

    // The write plan over the dirty bytes (ClusterSize 0 becomes 32).
    void BuildWritePlan();
    void FreeClusters() { clusters_.clear(); }
    const TClusterList &Clusters() const { return clusters_; }

protected:
    // Raises EMemory when the address is outside the image.
    void CheckAddress(int address, int count = 1) const;
    static bool Bit(const std::vector<bool> &bits, int address)
    {
        return address >= 0 && address < static_cast<int>(bits.size()) &&
               bits[static_cast<std::size_t>(address)];
    }
    void Set(std::vector<bool> &bits, int address, bool on)
    {
        bits[static_cast<std::size_t>(address)] = on;
    }
    // Makes channel the current RW and selects device and item on it; restores the previous
    // RW when it goes out of scope.
    class TUseChannel
    {
    public:
        TUseChannel(TDeviceMemoryItem &item, TRW *channel);
        ~TUseChannel();
        TUseChannel(const TUseChannel &) = delete;
        TUseChannel &operator=(const TUseChannel &) = delete;

    private:
        TDeviceMemoryItem &item_;
        TRW *previous_;
    };

    std::vector<std::uint8_t> image_;
    std::vector<bool> readBits_;
    std::vector<bool> dirtyBits_;
    std::vector<bool> changedBits_;
    std::vector<std::uint8_t> moduleImage_;
    std::vector<bool> moduleKnown_;
    TMemoryLocation memID_ = mlInt;
    int size_ = 0;
    bool forceDirty_ = false;
    std::vector<IBoundControl *> listeners_;
    TRW *rw_ = nullptr;
    TLanDevice *device_ = nullptr;
    QString name_;
    TClusterList clusters_;
    bool valid_ = false;
    bool modified_ = false;
    int clusterSize_ = 0;
    int plannedBytes_ = 0;
};

// Items whose bytes change on their own (RAM, message memories): reading a byte clears its
// changed bit, storing one sets it; nothing becomes dirty.
class TAutoUpdateMemory : public TDeviceMemoryItem
{
public:
    using TDeviceMemoryItem::TDeviceMemoryItem;

    std::uint8_t GetByte(int address) override;
    void SetByte(int address, std::uint8_t value) override;
};

// A module's live RAM: read on demand for the bytes its controls cover.
class TRAMMemoryItem : public TAutoUpdateMemory
{
public:
    using TAutoUpdateMemory::TAutoUpdateMemory;

    void ResetReadPlan() override;
    void ReloadRange(int address, int count) override;
    void Update(TRW *channel) override;
    // Marks the bytes the controls cover (and, on the bus, their read-only flag bytes).
    void BuildReadPlan();
    const TClusterList &ReadPlan() const { return readPlan_; }
    bool PlanBuilt() const { return planBuilt_; }

protected:
    // Reads the planned clusters through the channel; the file channel also marks them dirty.
    void ReadPlanned(TRW *channel);

    TClusterList readPlan_;
    bool planBuilt_ = false;
};

// A settings or data memory: fetched, edited and written back. Storing a byte that was never
// fetched is an error.
class TEEMemoryItem : public TRAMMemoryItem
{
public:
    using TRAMMemoryItem::TRAMMemoryItem;

    std::uint8_t GetByte(int address) override;
    void SetByte(int address, std::uint8_t value) override;
    void Progress(const QString &text, int position, int total) override;
    // Puts the defaults of the controls the module does not lock into the image (the item
    // must hold the module's bytes, see TLanDevices::ResetDevice).
    void Clear(TRW *channel) override;
    void Update(TRW *channel) override;
    // After a load from a file: gives the bits the module keeps (the write's lock rule,
    // judged by moduleImage, the bytes read from the module before) their module value back,
    // so they are never written, and shows them. Returns the names of the locked settings
    // whose file value differed.
    QStringList KeepLocked(const std::vector<std::uint8_t> &moduleImage,
                           const IModuleRules::TLocks &locks);
};

} // namespace korvan
