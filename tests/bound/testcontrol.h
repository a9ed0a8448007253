#pragma once

#include <QByteArray>
#include <QString>

#include "bound/boundcodec.h"
#include "bound/ecomp.h"
#include "bound/iboundcontrol.h"
#include "devmem/basedevicememoryitem.h"

namespace korvan::test {

// A plain bound control for tests: holds an integer, a text or bytes depending on its data
// type, follows the change handling of the bound widgets (bold marker, broadcast, modified)
// and counts what the memory layer asked of it.
class TTestControl : public IBoundControl
{
public:
    explicit TTestControl(const QString &name = QStringLiteral("TestControl"))
        : name_(name), caption_(QStringLiteral("Caption"))
    {
    }

    TComponentData &Binding() override { return data_; }
    const TComponentData &Binding() const override { return data_; }
    QString ComponentName() const override { return name_; }

    bool IsDefault() const override
    {
        if (GetDataType() == stString) return Text == DefaultText;
        return Value == Default;
    }

    void LoadData() override
    {
        ++Loads;
        TBaseDeviceMemoryItem *mem = GetMem();
        if (mem && mem->IsOnBus()) Enabled = !IsReadOnly();
        const TDataType type = GetDataType();
        // Like a radio group: an unsupported type is reported plainly, memory failures are
        // wrapped into the initialisation error.
        if (!IsNumericType(type) && type != stString && type != stArray)
            throw EComp::InvalidType(ComponentName(), type);
        GuardInit(*this, [&] {
            if (type == stString)
                Text = LoadString(*this);
            else if (type == stArray)
                Bytes = LoadBytes(*this);
            else
                Show(LoadValue(*this));
        });
    }

    void StoreData() override
    {
        ++Stores;
        if (!Enabled) return;
        const TDataType type = GetDataType();
        GuardInit(*this, [&] {
            if (type == stString)
                StoreString(*this, Text);
            else if (type == stArray)
                StoreBytes(*this, Bytes);
            else
                StoreValue(*this, Value);
        });
    }

    // What ValueProblem reports (an unstorable value, like an incomplete code).
    QString Problem;
    QString ValueProblem() override { return Problem; }

    QString GetCaption() const override { return caption_; }
    QString AsString() const override { return QString::number(Value); }

    void SetDefault() override { UserSets(Default); }

    void SyncValue(IBoundControl *sender, int value) override
    {
        if (!ShouldSync(sender)) return;
        ++Syncs;
        UserSets(value);
    }

    // The user picks a value: marker, broadcast to the siblings, item modified.
    void UserSets(int value)
    {
        // Setting an equal value changes nothing, which ends a round of broadcasts.
        if (value == Value) return;
        Show(value);
        if (TBaseDeviceMemoryItem *mem = GetMem()) {
            mem->BroadcastValue(this, value);
            mem->SetModified(true);
        }
    }

    void Show(int value)
    {
        Value = value;
        Bold = !IsDefault();
    }

    int Value = 0;
    int Default = 0;
    QString Text;
    QString DefaultText;
    QByteArray Bytes;
    bool Enabled = true;
    bool Bold = false;
    int Loads = 0;
    int Stores = 0;
    int Syncs = 0;

private:
    TComponentData data_{this};
    QString name_;
    QString caption_;
};

// The same control under another class: siblings of different classes do not follow each
// other.
class TOtherTestControl : public TTestControl
{
public:
    using TTestControl::TTestControl;
};

// Sets a binding in one line.
inline void Bind(IBoundControl &control, std::uint8_t lanAddr, TMemoryLocation mem, int addr,
                 TDataType type, TStartBit bit = sb0, int maxVal = 0)
{
    TComponentData &d = control.Binding();
    d.LanAddr = lanAddr;
    d.MemID = mem;
    d.Addr = addr;
    d.DataType = type;
    d.StartBit = bit;
    d.MaxVal = maxVal;
}

} // namespace korvan::test
