/*
 * Holds a bound control's binding settings and keeps its memory item's listener list in step with
 * the control. SetMem moves the owner from the old item to the new one, and the destructor
 * detaches it. Assign copies only the location fields, while AssignAll adds the behaviour fields.
 * IsReadOnly reads a permission bit from the attached item.
 */
#include "componentdata.h"

#include "devmem/basedevicememoryitem.h"

namespace korvan {

TComponentData::~TComponentData()
{
    if (mem_ && owner_) mem_->RemoveListener(owner_);
}

void TComponentData::Assign(const TComponentData &source)
{
    // MaxVal is not copied here, though SameLocation compares it, so after Assign two bindings can
    // still differ in location.
    Addr = source.Addr;
    DataType = source.DataType;
    LanAddr = source.LanAddr;
    MemID = source.MemID;
    StartBit = source.StartBit;
}

void TComponentData::AssignAll(const TComponentData &source)
{
    Assign(source);
    AutoUpdate = source.AutoUpdate;
    MaxVal = source.MaxVal;
    OnStoreData = source.OnStoreData;
    OnLoadData = source.OnLoadData;
    ReadOnlyBit = source.ReadOnlyBit;
    ReadOnlyAddr = source.ReadOnlyAddr;
    UpdateInterval = source.UpdateInterval;
    KeepOnClear = source.KeepOnClear;
}

void TComponentData::SetMem(TBaseDeviceMemoryItem *item)
{
    // The attached item always knows its controls (it detaches them when it goes), and a
    // control listens to one item at most.
    if (mem_ && mem_ != item && owner_) mem_->RemoveListener(owner_);
    mem_ = item;
    if (mem_ && owner_) mem_->AddListener(owner_);
}

bool TComponentData::IsReadOnly() const
{
    // A ReadOnlyAddr of 0 means there is no permission bit, and an item off the bus counts as
    // writable. A clear bit means read-only: byte 0x04 with ReadOnlyBit 2 is writable.
    if (ReadOnlyAddr == 0) return false;
    if (!mem_ || !mem_->IsOnBus()) return false;
    return (mem_->GetByte(ReadOnlyAddr) >> ReadOnlyBit & 1) == 0;
}

bool SameLocation(const TComponentData &a, const TComponentData &b)
{
    return a.Addr == b.Addr && a.DataType == b.DataType && a.LanAddr == b.LanAddr &&
           a.StartBit == b.StartBit && a.MaxVal == b.MaxVal && a.MemID == b.MemID;
}

} // namespace korvan
