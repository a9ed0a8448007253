/*
 * Keeps the image of one module memory with its read, dirty and changed bits, plus a copy of the
 * bytes the module is known to hold. Controls register as listeners: StoreData puts their values
 * into the image through SetByte, which marks bytes dirty, and LoadData shows the image again.
 * NotifyChanged drives LoadData, once per control that covers a changed byte. Transfer writes the
 * dirty bytes in clusters through a TRW channel, and Update reads the clusters the controls need.
 * For the length of a call, TUseChannel makes the channel the item's rw_. The RAM subclass marks
 * bytes changed but never dirty, and the EE subclass refuses stores to bytes never read.
 */
#include "devicememoryitem.h"

#include <algorithm>
#include <map>

#include "bound/boundcodec.h"
#include "bound/iboundcontrol.h"
#include "devmemerrors.h"
#include "landevice.h"
#include "landevices.h"
#include "rw.h"

namespace korvan {

namespace {

TLanDevices *OwnerOf(const TLanDevice *device)
{
    return device ? device->Owner() : nullptr;
}

void ReportProgress(const TLanDevice *device, const QString &text, int position, int total)
{
    TLanDevices *owner = OwnerOf(device);
    // Progress is silent unless the device has an owner and that owner has set OnProgress.
    if (owner && owner->OnProgress) owner->OnProgress(text, position, total);
}

} // namespace

std::vector<std::pair<int, std::uint8_t>> ControlBits(const IBoundControl &control)
{
    const int addr = control.GetAddr();
    const int bit = control.GetStartBit();
    // The data type picks the bits. stBits with start bit 2 gives mask 0x0C, and the nibble types
    // take 0x0F or 0xF0 of one byte. Other types cover whole bytes, one per byte of the data size.
    switch (control.GetDataType()) {
    case stBit:
        return {{addr, static_cast<std::uint8_t>(1u << bit)}};
    case stBits:
        return {{addr, static_cast<std::uint8_t>(3u << bit)}};
    case stByteLo:
        return {{addr, std::uint8_t{0x0F}}};
    case stByteHi:
        return {{addr, std::uint8_t{0xF0}}};
    case stBitArray:
        return {{addr, BitFieldMask(bit, control.GetMaxVal())}};
    default:
        break;
    }
    std::vector<std::pair<int, std::uint8_t>> bits;
    // A data size of 0 or less still covers the byte at the control's address.
    const int size = std::max(1, control.GetDataSize());
    for (int i = 0; i < size; ++i)
        bits.emplace_back(addr + i, std::uint8_t{0xFF});
    return bits;
}

std::pair<int, int> ControlSpan(const IBoundControl &control)
{
    return {control.GetAddr(), std::max(1, control.GetDataSize())};
}

bool IsLockedIn(const IBoundControl &control, const std::vector<std::uint8_t> &image)
{
    const TComponentData &b = control.Binding();
    // A flag address of 0 or below, or one outside the image, means no lock. With ReadOnlyBit 3
    // and a flag byte of 0xF7, bit 3 is 0, so the control is locked.
    if (b.ReadOnlyAddr <= 0 || b.ReadOnlyAddr >= static_cast<int>(image.size())) return false;
    return (image[static_cast<std::size_t>(b.ReadOnlyAddr)] >> b.ReadOnlyBit & 1) == 0;
}

bool IsUnwritten(const IBoundControl &control)
{
    const auto *item = dynamic_cast<const TDeviceMemoryItem *>(control.GetMem());
    // Only TDeviceMemoryItem memories are judged, and an item that is not valid reports nothing
    // unwritten.
    if (!item || !item->IsValid()) return false;
    for (const auto &[address, mask] : ControlBits(control))
        if (item->IsUnwritten(address, mask)) return true;
    return false;
}

TDeviceMemoryItem::TUseChannel::TUseChannel(TDeviceMemoryItem &item, TRW *channel)
    : item_(item), previous_(item.rw_)
{
    // The previous channel is kept as it is, so nested uses restore in reverse order. A null
    // channel leaves rw_ null for the scope.
    item.rw_ = channel;
    if (channel) {
        channel->SetDevice(item.device_);
        channel->SetItem(&item);
    }
}

TDeviceMemoryItem::TUseChannel::~TUseChannel()
{
    // This runs on unwinding too, so an exception inside a read or write still gives the item its
    // old channel back.
    item_.rw_ = previous_;
}

TDeviceMemoryItem::TDeviceMemoryItem(TLanDevice *device) : device_(device) {}

TDeviceMemoryItem::~TDeviceMemoryItem()
{
    // Detach the controls first; SetMem then finds nothing left to remove.
    std::vector<IBoundControl *> listeners;
    listeners.swap(listeners_);
    for (IBoundControl *control : listeners)
        if (control->GetMem() == this) control->SetMem(nullptr);
}

bool TDeviceMemoryItem::IsOnBus() const
{
    return rw_ && rw_->Live;
}

bool TDeviceMemoryItem::IsModified()
{
    // The flag latches: once any dirty byte is seen, it stays set until SetModified,
    // SettleModified, Drop or a committing transfer clears it. Setting it here fires no
    // OnModified.
    if (!modified_ && AnyDirty()) modified_ = true;
    return modified_;
}

void TDeviceMemoryItem::SetValid(bool valid)
{
    valid_ = valid;
    // An item no longer valid may have been changed behind the program's back.
    if (!valid) ForgetModuleBytes();
}

void TDeviceMemoryItem::SetModuleBytes(int address, int count, const std::uint8_t *bytes)
{
    // The range is clipped to the capacity and to address 0, but bytes are still indexed from
    // address. With address -2 and count 5, bytes[2..4] land at 0..2.
    const int end = std::min(address + count, Capacity());
    for (int a = std::max(0, address); a < end; ++a) {
        moduleImage_[static_cast<std::size_t>(a)] = bytes[a - address];
        moduleKnown_[static_cast<std::size_t>(a)] = true;
    }
}

void TDeviceMemoryItem::ForgetModuleBytes()
{
    std::fill(moduleKnown_.begin(), moduleKnown_.end(), false);
}

std::vector<std::pair<int, int>> TDeviceMemoryItem::PendingRanges(bool storeControls)
{
    std::vector<std::pair<int, int>> ranges;
    if (!valid_ || size_ == 0) return ranges;
    if (storeControls) {
        // The list is copied because StoreData may register or unregister controls while the loop
        // runs.
        const std::vector<IBoundControl *> listeners = listeners_;
        for (IBoundControl *control : listeners)
            control->StoreData();
    }
    // Clusters that touch are one range.
    for (const TClusterInfo &c :
         BuildClusters(dirtyBits_, size_, clusterSize_ > 0 ? clusterSize_ : 32)) {
        if (!ranges.empty() && ranges.back().first + ranges.back().second == c.Start)
            ranges.back().second += c.Count;
        else
            ranges.emplace_back(c.Start, c.Count);
    }
    return ranges;
}

bool TDeviceMemoryItem::IsUnwritten(int address, std::uint8_t mask) const
{
    // A byte that is not due never counts. An unknown module byte always counts. Otherwise only
    // the masked bits are compared: image 0x15 against module 0x11 is unwritten under mask 0x0F
    // but not under 0xF0.
    if (address < 0 || address >= size_ || !IsDirty(address)) return false;
    if (!ModuleKnows(address)) return true;
    const auto a = static_cast<std::size_t>(address);
    return ((image_[a] ^ moduleImage_[a]) & mask) != 0;
}

void TDeviceMemoryItem::DropUnchanged()
{
    // Under forceDirty_ every stored byte is meant to go out, so nothing is dropped. An invalid
    // item has no module bytes to compare with.
    if (forceDirty_ || !valid_) return;
    bool anyDue = false;
    for (int a = 0; a < size_; ++a) {
        if (!IsDirty(a)) continue;
        if (IsUnwritten(a))
            anyDue = true;
        else
            Set(dirtyBits_, a, false);
    }
    // The flag is only ever cleared here, never set: an item with bytes still due keeps whatever
    // flag it had.
    if (!anyDue) modified_ = false;
}

void TDeviceMemoryItem::SetModified(bool modified)
{
    modified_ = modified;
    // Only setting the flag on a valid item notifies the owner; clearing it is quiet.
    if (modified && valid_) {
        TLanDevices *owner = OwnerOf(device_);
        if (owner && owner->OnModified) owner->OnModified();
    }
}

std::uint8_t TDeviceMemoryItem::GetByte(int address)
{
    CheckAddress(address);
    return image_[static_cast<std::size_t>(address)];
}

void TDeviceMemoryItem::SetByte(int address, std::uint8_t value)
{
    CheckAddress(address);
    auto &byte = image_[static_cast<std::size_t>(address)];
    // Storing the value a byte already holds does not make it dirty unless forceDirty_ is on, and
    // a dirty bit is never cleared here.
    if (forceDirty_ || byte != value) {
        byte = value;
        Set(dirtyBits_, address, true);
    }
}

void TDeviceMemoryItem::ReloadRange(int, int) {}

void TDeviceMemoryItem::BroadcastValue(IBoundControl *sender, int value)
{
    // The sender is not skipped: it is in the copied list and gets SyncValue too.
    const std::vector<IBoundControl *> listeners = listeners_;
    for (IBoundControl *control : listeners)
        control->SyncValue(sender, value);
}

void TDeviceMemoryItem::AddListener(IBoundControl *control)
{
    // A null control, or one already registered, is ignored, so each control appears at most once.
    if (control && std::find(listeners_.begin(), listeners_.end(), control) == listeners_.end())
        listeners_.push_back(control);
}

void TDeviceMemoryItem::RemoveListener(IBoundControl *control)
{
    // Removing a control that was never added does nothing.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), control), listeners_.end());
}

void TDeviceMemoryItem::Progress(const QString &, int, int) {}

void TDeviceMemoryItem::Clear(TRW *) {}

bool TDeviceMemoryItem::Transfer(TRW *channel, bool storeControls)
{
    plannedBytes_ = 0;
    // plannedBytes_ is reset first, so a refused transfer reports 0 planned bytes.
    if (!channel || !InMemorySet(channel->Memories, memID_) || !valid_) return false;
    // A memory the module does not have (size 0, the main unit's flash on variant 2) was never
    // read, so its controls could not store anything.
    if (size_ == 0) return false;
    TUseChannel use(*this, channel);
    // On the bus only changed bytes need writing; a file gets every value a control stores.
    forceDirty_ = !channel->Commits;
    // Declared after use, this is destroyed before it: forceDirty_ and the plan are cleared on
    // every exit, exceptions included, before rw_ is restored.
    struct Restore
    {
        TDeviceMemoryItem &item;
        ~Restore()
        {
            item.forceDirty_ = false;
            item.clusters_.clear();
        }
    } restore{*this};

    // A channel that does not commit leaves the dirty bits as they were, except for bytes a
    // control has just changed: those still have to reach the module.
    std::vector<std::uint8_t> imageBefore;
    std::vector<bool> dirtyBefore;
    // The snapshot is taken before the stores, so a byte counts as changed by them when it differs
    // from this copy.
    if (!channel->Commits) {
        imageBefore = image_;
        dirtyBefore = dirtyBits_;
    }
    if (storeControls) {
        const std::vector<IBoundControl *> listeners = listeners_;
        for (IBoundControl *control : listeners)
            control->StoreData();
    }

    // The plan is built after StoreData, so it includes the bytes the stores just marked dirty.
    BuildWritePlan();
    // For a channel that does not commit, each dirty bit becomes its old value OR a change by the
    // stores. A clean byte stored unchanged is clean again, while one a control moved from 0x10 to
    // 0x20 stays dirty. For a committing channel the snapshot is empty, and nothing is restored.
    struct RestoreDirty
    {
        TDeviceMemoryItem &item;
        const std::vector<std::uint8_t> &image;
        const std::vector<bool> &dirty;
        ~RestoreDirty()
        {
            if (dirty.empty()) return;
            for (std::size_t a = 0; a < dirty.size(); ++a)
                item.dirtyBits_[a] = dirty[a] || item.image_[a] != image[a];
        }
    } restoreDirty{*this, imageBefore, dirtyBefore};
    int total = 0;
    for (const TClusterInfo &c : clusters_)
        total += c.Count;
    plannedBytes_ = total;
    int done = 0;
    const QString fullName = FullName();
    try {
        for (const TClusterInfo &c : clusters_) {
            // Only a committing channel clears the dirty bits, and only a live one updates the
            // known module bytes. If a later cluster throws, the clusters already written keep
            // their cleared bits.
            channel->Write(c.Start, c.Count, image_.data() + c.Start);
            if (channel->Commits) MarkDirty(c.Start, c.Count, false);
            if (channel->Live) SetModuleBytes(c.Start, c.Count, image_.data() + c.Start);
            done += c.Count;
            ReportProgress(device_, fullName, done, total);
        }
    } catch (...) {
        // Clusters not confirmed keep their dirty bits, so the item stays modified.
        if (AnyDirty()) modified_ = true;
        throw;
    }
    const bool wrote = !clusters_.empty();
    // A channel that does not commit leaves the modified flag as it was.
    if (channel->Commits) modified_ = false;
    return wrote;
}

void TDeviceMemoryItem::SetSize(int n)
{
    n = std::max(0, n);
    size_ = n;
    // Capacity becomes n. Every bit set and all module knowledge start over.
    image_.assign(static_cast<std::size_t>(n), 0);
    readBits_.assign(static_cast<std::size_t>(n), false);
    dirtyBits_.assign(static_cast<std::size_t>(n), false);
    changedBits_.assign(static_cast<std::size_t>(n), false);
    moduleImage_.assign(static_cast<std::size_t>(n), 0);
    moduleKnown_.assign(static_cast<std::size_t>(n), false);
}

void TDeviceMemoryItem::SetUsedSize(int n)
{
    // The bit sets keep their length, so bytes past the new size keep their state. With capacity
    // 256, 300 becomes 256 and -1 becomes 0.
    size_ = std::clamp(n, 0, Capacity());
}

QString TDeviceMemoryItem::FullName() const
{
    // Without a device the first part is empty, giving " : name".
    return QStringLiteral("%1 : %2").arg(device_ ? device_->Name() : QString(), name_);
}

bool TDeviceMemoryItem::AnyDirty() const
{
    // Only the bytes in use count, not the whole capacity.
    for (int a = 0; a < size_; ++a)
        if (dirtyBits_[static_cast<std::size_t>(a)]) return true;
    return false;
}

void TDeviceMemoryItem::MarkRead(int address, int count)
{
    const int end = std::min(address + count, Capacity());
    for (int a = std::max(0, address); a < end; ++a)
        Set(readBits_, a, true);
}

void TDeviceMemoryItem::MarkDirty(int address, int count, bool dirty)
{
    const int end = std::min(address + count, Capacity());
    for (int a = std::max(0, address); a < end; ++a)
        Set(dirtyBits_, a, dirty);
}

void TDeviceMemoryItem::MarkChanged(int address, int count)
{
    const int end = std::min(address + count, Capacity());
    for (int a = std::max(0, address); a < end; ++a)
        Set(changedBits_, a, true);
}

void TDeviceMemoryItem::BuildWritePlan()
{
    // A zero cluster size is stored as 32, so later plans and PendingRanges see 32 too.
    if (clusterSize_ == 0) clusterSize_ = 32;
    clusters_ = BuildClusters(dirtyBits_, size_, clusterSize_);
}

void TDeviceMemoryItem::CheckAddress(int address, int count) const
{
    // The comparison is arranged so address + count is never computed and cannot overflow. With
    // capacity 256, address 250 passes with count 6 and fails with count 7.
    if (address < 0 || count < 0 || address > Capacity() - count)
        throw EMemory(QString::fromUtf16(u"Адрес %1 за пределами памяти \"%2\"")
                          .arg(QString::number(address, 16), FullName()));
}

void TDeviceMemoryItem::NotifyChanged()
{
    // Each affected control is loaded once, in the order of the first changed byte it covers
    // (controls of one address in listener order). An array control covering many changed
    // bytes would otherwise be loaded once per byte.
    const int size = std::min(size_, Capacity());
    // changedBefore[a] is the number of changed bytes below a and serves as the progress position.
    // With bytes 3, 4 and 9 changed, changedBefore[9] is 2 and the total is 3.
    std::vector<int> changedBefore(static_cast<std::size_t>(size) + 1, 0);
    for (int a = 0; a < size; ++a)
        changedBefore[static_cast<std::size_t>(a) + 1] =
            changedBefore[static_cast<std::size_t>(a)] + (IsChanged(a) ? 1 : 0);
    const int total = changedBefore[static_cast<std::size_t>(size)];
    if (total == 0) return;

    struct Affected
    {
        int First;
        std::size_t Index;
        IBoundControl *Control;
    };
    std::vector<Affected> affected;
    const std::vector<IBoundControl *> listeners = listeners_;
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        IBoundControl *control = listeners[i];
        // Every byte of the value counts: a two-byte number or a text whose first byte stayed
        // the same has changed all the same.
        const auto [addr, count] = ControlSpan(*control);
        const int end = std::min(size, addr + count);
        // Only the first changed byte of a control is recorded, so a control appears at most once.
        for (int a = std::max(0, addr); a < end; ++a) {
            if (IsChanged(a)) {
                affected.push_back({a, i, control});
                break;
            }
        }
    }
    // The order is by first changed address, then by listener position.
    std::sort(affected.begin(), affected.end(), [](const Affected &x, const Affected &y) {
        return x.First != y.First ? x.First < y.First : x.Index < y.Index;
    });
    const QString text = QString::fromUtf16(u"Обновление элементов");
    int lastFirst = -1;
    for (const Affected &entry : affected) {
        if (entry.First != lastFirst) {
            // Progress is reported once per distinct first address, not once per control. The base
            // Progress does nothing; TEEMemoryItem forwards it to the owner.
            Progress(text, changedBefore[static_cast<std::size_t>(entry.First)], total);
            lastFirst = entry.First;
        }
        // A control detached by an earlier load is skipped.
        if (std::find(listeners_.begin(), listeners_.end(), entry.Control) != listeners_.end())
            entry.Control->LoadData();
    }
}

void TDeviceMemoryItem::PutBack(const std::vector<std::pair<int, int>> &ranges,
                                const std::vector<std::uint8_t> &bytes)
{
    // Ranges are checked one at a time, so an out-of-range later range throws after the earlier
    // ones are already in the image. bytes must reach the highest address used.
    for (const auto &[address, count] : ranges) {
        CheckAddress(address, count);
        for (int a = address; a < address + count; ++a) {
            const std::uint8_t value = bytes[static_cast<std::size_t>(a)];
            image_[static_cast<std::size_t>(a)] = value;
            Set(readBits_, a, true);
            Set(changedBits_, a, true);
            // A byte the module is known to hold already needs no write.
            Set(dirtyBits_, a, !ModuleKnows(a) || ModuleByte(a) != value);
        }
    }
    NotifyChanged();
    SetModified(true);
}

void TDeviceMemoryItem::TakeImage(const std::vector<std::uint8_t> &bytes)
{
    // The bytes in use are reset to the full capacity, and input shorter than the capacity is
    // padded with 00.
    size_ = Capacity();
    for (int a = 0; a < size_; ++a) {
        const auto i = static_cast<std::size_t>(a);
        image_[i] = i < bytes.size() ? bytes[i] : 0;
        moduleImage_[i] = image_[i];
        moduleKnown_[i] = true;
        readBits_[i] = true;
        dirtyBits_[i] = false;
        // Every byte is marked changed, so NotifyChanged loads each control that covers any byte.
        changedBits_[i] = true;
    }
    NotifyChanged();
    // Showing the values is no change of the user's.
    std::fill(dirtyBits_.begin(), dirtyBits_.end(), false);
    valid_ = true;
    // Set directly, so no OnModified fires.
    modified_ = false;
}

void TDeviceMemoryItem::Drop()
{
    SetValid(false);
    // SetValid(false) also forgets the module bytes. The image bytes themselves stay as they were.
    std::fill(dirtyBits_.begin(), dirtyBits_.end(), false);
    modified_ = false;
}

void TDeviceMemoryItem::TakeBits(const std::vector<std::pair<int, std::uint8_t>> &bits,
                                 const std::vector<std::uint8_t> &from)
{
    // Every address is checked before anything is touched, so a bad address leaves the image and
    // the controls unchanged.
    for (const auto &[address, mask] : bits) {
        CheckAddress(address);
        if (address >= static_cast<int>(from.size()))
            throw EMemory(QString::fromUtf16(u"Нет значения по адресу %1")
                              .arg(QString::number(address, 16)));
    }
    // The reload below shows the image: an unsaved edit of a neighbour on the same byte goes
    // into the image first, so that it survives.
    const std::vector<IBoundControl *> listeners = listeners_;
    // A control shares when any address in bits lies in its span, whatever the mask.
    for (IBoundControl *control : listeners) {
        const std::pair<int, int> span = ControlSpan(*control);
        const bool shares = std::any_of(bits.begin(), bits.end(), [&span](const auto &b) {
            return b.first >= span.first && b.first < span.first + span.second;
        });
        if (!shares) continue;
        // Only exceptions derived from std::exception are swallowed; others leave TakeBits before
        // any bit is taken.
        try {
            control->StoreData();
        } catch (const std::exception &) {
            // A value its store refuses is refused again at the write.
        }
    }
    for (const auto &[address, mask] : bits) {
        auto &byte = image_[static_cast<std::size_t>(address)];
        // Bits inside the mask come from the copy and the rest stay. Byte 0xA5 with copy 0x3C and
        // mask 0x0F becomes 0xAC.
        byte = static_cast<std::uint8_t>((byte & ~mask) |
                                         (from[static_cast<std::size_t>(address)] & mask));
        Set(readBits_, address, true);
        Set(changedBits_, address, true);
        Set(dirtyBits_, address, !ModuleKnows(address) || ModuleByte(address) != byte);
    }
    NotifyChanged();
    SetModified(true);
}

// --- TAutoUpdateMemory ---

std::uint8_t TAutoUpdateMemory::GetByte(int address)
{
    // The changed bit clears when a control reads the byte, so NotifyChanged does not load that
    // control again for it.
    CheckAddress(address);
    Set(changedBits_, address, false);
    return image_[static_cast<std::size_t>(address)];
}

void TAutoUpdateMemory::SetByte(int address, std::uint8_t value)
{
    CheckAddress(address);
    // The byte is stored and marked changed even when its value is the same. No dirty bit is set,
    // so Transfer finds nothing here to write.
    image_[static_cast<std::size_t>(address)] = value;
    Set(changedBits_, address, true);
}

// --- TRAMMemoryItem ---

void TRAMMemoryItem::ResetReadPlan()
{
    readPlan_.clear();
    planBuilt_ = false;
}

void TRAMMemoryItem::BuildReadPlan()
{
    // The marks span the capacity, but mark clips each one to the bytes in use.
    std::vector<bool> marked(static_cast<std::size_t>(Capacity()), false);
    const auto mark = [&](int from, int count) {
        const int end = std::min(from + count, size_);
        for (int a = std::max(0, from); a < end; ++a)
            marked[static_cast<std::size_t>(a)] = true;
    };
    const bool onBus = IsOnBus();
    for (IBoundControl *control : listeners_) {
        mark(control->GetAddr(), control->GetDataSize());
        // On the bus the read-only flag byte is read too; this is the byte IsLockedIn checks.
        if (onBus && control->GetReadOnlyAddr() != 0) mark(control->GetReadOnlyAddr(), 1);
    }
    readPlan_ = BuildClusters(marked, size_, clusterSize_ > 0 ? clusterSize_ : 32);
    // A plan counts as built only when some control is registered, even though an empty plan is
    // also stored.
    planBuilt_ = !listeners_.empty();
}

void TRAMMemoryItem::ReloadRange(int address, int count)
{
    // Without a current channel, or with no bytes asked for, nothing is read.
    if (!rw_ || count <= 0) return;
    CheckAddress(address, count);
    rw_->SetDevice(device_);
    rw_->SetItem(this);
    // The bytes are read straight into the image; no read, dirty or changed bit is set here.
    // Device and item are selected again first because the channel may be shared.
    rw_->Read(address, count, image_.data() + address);
    if (rw_->Live) SetModuleBytes(address, count, image_.data() + address);
    rw_->Settle();
}

void TRAMMemoryItem::ReadPlanned(TRW *channel)
{
    // The plan is rebuilt on every call, so controls added since the last read are covered.
    TUseChannel use(*this, channel);
    ResetReadPlan();
    BuildReadPlan();
    int total = 0;
    for (const TClusterInfo &c : readPlan_)
        total += c.Count;
    const QString fullName = FullName();
    if (!readPlan_.empty()) Progress(fullName, 0, total);
    int done = 0;
    std::vector<std::uint8_t> before;
    for (const TClusterInfo &c : readPlan_) {
        // The cluster's old bytes are saved because Read overwrites the whole cluster, including
        // addresses the file does not hold.
        if (channel->IsFile())
            before.assign(image_.begin() + c.Start, image_.begin() + c.Start + c.Count);
        channel->Read(c.Start, c.Count, image_.data() + c.Start);
        if (channel->IsFile()) {
            // Bytes from a file are due for the module; bytes the file does not hold keep
            // what the image had and are not due.
            for (int a = c.Start; a < c.Start + c.Count; ++a) {
                if (channel->Holds(a)) {
                    MarkChanged(a, 1);
                    MarkDirty(a, 1);
                } else {
                    image_[static_cast<std::size_t>(a)] =
                        before[static_cast<std::size_t>(a - c.Start)];
                }
            }
        } else {
            MarkChanged(c.Start, c.Count);
            if (channel->Live) SetModuleBytes(c.Start, c.Count, image_.data() + c.Start);
            // Bytes just read from the module are not due for it.
            if (channel->Commits) MarkDirty(c.Start, c.Count, false);
        }
        done += c.Count;
        Progress(fullName, done, total);
    }
    // Settle runs once after all clusters. If a Read throws, it is skipped, and TUseChannel still
    // restores the channel.
    channel->Settle();
}

void TRAMMemoryItem::Update(TRW *channel)
{
    // With no registered controls nothing is read and nothing is shown.
    if (listeners_.empty() || !channel) return;
    ReadPlanned(channel);
    NotifyChanged();
}

// --- TEEMemoryItem ---

std::uint8_t TEEMemoryItem::GetByte(int address)
{
    CheckAddress(address);
    Set(changedBits_, address, false);
    // Reading a byte marks it read, and this is one way a byte becomes storable through SetByte.
    Set(readBits_, address, true);
    return image_[static_cast<std::size_t>(address)];
}

void TEEMemoryItem::SetByte(int address, std::uint8_t value)
{
    CheckAddress(address);
    // Bytes become storable only through GetByte, MarkRead, PutBack, TakeBits or TakeImage.
    // ReadPlanned alone does not mark them.
    if (!IsRead(address))
        throw EMemory(QString::fromUtf16(u"Запись в непрочитанную память по адресу %1")
                          .arg(QString::number(address, 16)));
    auto &byte = image_[static_cast<std::size_t>(address)];
    if (forceDirty_ || byte != value) {
        byte = value;
        Set(dirtyBits_, address, true);
    }
}

void TEEMemoryItem::Progress(const QString &text, int position, int total)
{
    ReportProgress(device_, text, position, total);
}

void TEEMemoryItem::Clear(TRW *channel)
{
    TUseChannel use(*this, channel);
    // An invalid item gets its defaults on zeros, and the lock check below is skipped.
    if (!valid_) std::fill(image_.begin(), image_.end(), std::uint8_t{0});
    // The module's bytes are copied before any default goes in, so a default written over a flag
    // byte does not change the lock judgement of later controls.
    const std::vector<std::uint8_t> moduleImage = image_;
    const std::vector<IBoundControl *> listeners = listeners_;
    const int n = static_cast<int>(listeners.size());
    const QString text = QString::fromUtf16(u"Очистка: ") + FullName();
    for (int i = 0; i < n; ++i) {
        IBoundControl *control = listeners[static_cast<std::size_t>(i)];
        // A setting the module locks keeps its value, and so does one without a factory value.
        if (valid_ && IsLockedIn(*control, moduleImage)) continue;
        if (control->Binding().KeepOnClear) continue;
        // Marking the bytes read first keeps SetByte from refusing them, should the default be
        // stored through it.
        MarkRead(control->GetAddr(), control->GetDataSize());
        control->SetDefault();
        // The control's bytes are due even when the default equals the old value.
        MarkDirty(control->GetAddr(), control->GetDataSize());
        Progress(text, i, n);
    }
    // Afterwards the item is valid and modified, and because it is valid, SetModified fires
    // OnModified.
    SetValid(true);
    SetModified(true);
}

QStringList TEEMemoryItem::KeepLocked(const std::vector<std::uint8_t> &moduleImage,
                                      const IModuleRules::TLocks &locks)
{
    const auto inside = [&](int address) {
        return address >= 0 && address < size_ &&
               address < static_cast<int>(moduleImage.size());
    };
    // The file's bytes where the module's are put back.
    std::map<int, std::uint8_t> fromFile;
    for (const auto &[address, mask] : locks.Kept) {
        // Only what the file brought is due; the rest is not written and stays as it is.
        if (!inside(address) || !IsDirty(address)) continue;
        auto &byte = image_[static_cast<std::size_t>(address)];
        const std::uint8_t module = moduleImage[static_cast<std::size_t>(address)];
        // The masked bits take the module's value and the rest keep the file's. File 0x5A with
        // module 0x30 under mask 0xF0 gives 0x3A.
        const std::uint8_t restored = static_cast<std::uint8_t>((byte & ~mask) | (module & mask));
        if (restored != byte) {
            // The file's byte is recorded only when putting the module's bits back changes it. It
            // is marked changed so that NotifyChanged shows the module value.
            fromFile[address] = byte;
            Set(changedBits_, address, true);
        }
        byte = restored;
        // Due for the module only where a free setting of the byte changed it.
        Set(dirtyBits_, address, byte != module);
    }
    QStringList kept;
    for (const IModuleRules::TLockedSetting &s : locks.Settings) {
        // A setting is named when any of its bits differed between the recorded file byte and the
        // module's byte.
        const bool differed = std::any_of(s.Bits.begin(), s.Bits.end(), [&](const auto &b) {
            const auto it = fromFile.find(b.first);
            return it != fromFile.end() &&
                   ((it->second ^ moduleImage[std::size_t(b.first)]) & b.second) != 0;
        });
        if (differed) kept << s.Name;
    }
    // Controls are reloaded only when some byte was actually restored.
    if (!fromFile.empty()) NotifyChanged();
    return kept;
}

void TEEMemoryItem::Update(TRW *channel)
{
    if (!channel) return;
    // With no controls nothing is read, but the item still becomes valid and, on a committing
    // channel, unmodified.
    if (!listeners_.empty()) {
        try {
            ReadPlanned(channel);
        } catch (...) {
            // The image now mixes old and new bytes: nothing of it may be written.
            SetValid(false);
            throw;
        }
        NotifyChanged();
    }
    // Showing the fresh values makes the controls report changes; a read from the module
    // leaves nothing modified afterwards. A page that must correct a loaded value marks the
    // item once the read is over.
    SetValid(true);
    // SetModified(false) is quiet, so a read from a committing channel fires no OnModified.
    if (channel->Commits) SetModified(false);
}

} // namespace korvan
