#pragma once

#include <QString>

#include "componentdata.h"

namespace korvan {

// The contract between a bound control and the memory layer. A control owns one
// TComponentData (constructed with the control as its owner) and implements the
// control-specific operations; the binding accessors delegate to the record.
class IBoundControl
{
public:
    virtual ~IBoundControl() = default;

    // The control's binding record.
    virtual TComponentData &Binding() = 0;
    virtual const TComponentData &Binding() const = 0;
    // The component name used in error texts.
    virtual QString ComponentName() const = 0;

    // The control shows its default value.
    virtual bool IsDefault() const = 0;
    // The control has a value to show: from its memory, its default or the user. Without one
    // it shows nothing and no default marker, and stores nothing.
    virtual bool HasValue() const { return true; }

    int GetAddr() const { return Binding().Addr; }
    bool GetAutoUpdate() const { return Binding().AutoUpdate; }
    TDataType GetDataType() const { return Binding().DataType; }
    std::uint8_t GetLanAddr() const { return Binding().LanAddr; }
    int GetMaxVal() const { return Binding().MaxVal; }
    TMemoryLocation GetMemID() const { return Binding().MemID; }
    int GetReadOnlyAddr() const { return Binding().ReadOnlyAddr; }
    TStartBit GetStartBit() const { return Binding().StartBit; }
    int GetUpdateInterval() const { return Binding().UpdateInterval; }
    int GetDataSize() const { return Binding().DataSize(); }
    TBaseDeviceMemoryItem *GetMem() const { return Binding().Mem(); }

    // Memory image -> control.
    virtual void LoadData() = 0;
    // Control -> memory image.
    virtual void StoreData() = 0;
    // Why the shown value cannot be stored (an incomplete code, say), in words for the user;
    // empty when it can. Writes and saves ask every control first, so that none starts with
    // a value that would fail half-way.
    virtual QString ValueProblem() { return {}; }
    // Re-reads the covered bytes through the memory item's channel, then loads them.
    virtual void ReloadData();

    // Text naming the control in messages and lists.
    virtual QString GetCaption() const = 0;
    // The shown value as text.
    virtual QString AsString() const = 0;

    bool IsReadOnly() const { return Binding().IsReadOnly(); }

    void SetAddr(int addr) { Binding().Addr = addr; }
    void SetAutoUpdate(bool on) { Binding().AutoUpdate = on; }
    void SetDataType(TDataType type) { Binding().DataType = type; }

    // Puts the control's default value in, as if the user had chosen it.
    virtual void SetDefault() = 0;

    void SetLanAddr(std::uint8_t addr) { Binding().LanAddr = addr; }
    void SetMaxVal(int maxVal) { Binding().MaxVal = maxVal; }
    void SetMemID(TMemoryLocation id) { Binding().MemID = id; }
    void SetStartBit(TStartBit bit) { Binding().StartBit = bit; }
    void SetUpdateInterval(int interval) { Binding().UpdateInterval = interval; }

    // Another control bound to the same memory item changed its value.
    virtual void SyncValue(IBoundControl *sender, int value) = 0;

    void SetMem(TBaseDeviceMemoryItem *item) { Binding().SetMem(item); }

protected:
    // The sibling rule: sender is another control of the same class with the same location.
    bool ShouldSync(const IBoundControl *sender) const;
};

} // namespace korvan
