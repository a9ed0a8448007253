/*
 * Binds GetMaxVal bytes from the address to page handlers. LoadData hands each byte to OnLoad, and
 * StoreData passes each through OnStore back into memory. StoredBytes and ValueProblem run OnStore
 * without writing, and SetDefault lets OnSetDefaultState rewrite the bytes. The TValueMark keeps
 * the unread note on the Control's hint until the first load or default.
 */
#include "kvdata.h"

#include "bound/boundcodec.h"
#include "bound/ecomp.h"
#include "controlhelpers.h"
#include "devmem/basedevicememoryitem.h"
#include "devmem/msgmemoryitem.h"

namespace korvan {

TKVData::TKVData(QObject *parent) : QObject(parent), mark_(new TValueMark(this)) {}

void TKVData::SetControl(QWidget *control)
{
    control_ = control;
    mark_->SetWidget(control);
}

void TKVData::SetComponentData(const TComponentData &data)
{
    // Detached first, so the owner leaves the old memory's listeners before AssignAll overwrites
    // the location. The copy stays unattached.
    binding_.SetMem(nullptr);
    binding_.AssignAll(data);
}

void TKVData::SetControlEnabled(bool enabled)
{
    if (control_) control_->setEnabled(enabled);
    if (OnSetEnableEvent) OnSetEnableEvent(this, enabled);
}

bool TKVData::Received(int index) const
{
    return TMsgMemoryItem::Received(GetMem(), GetAddr() + index);
}

void TKVData::LoadData()
{
    GuardInit(*this, [this] {
        TBaseDeviceMemoryItem &mem = RequireMem(*this);
        // The read-only flag decides availability only on the bus. Off the bus the Control keeps
        // its enabled state.
        if (control_ && mem.IsOnBus()) SetControlEnabled(!IsReadOnly());
        if (GetDataType() != stArray) throw EComp::InvalidType(ComponentName(), GetDataType());
        // Set before the loop, so a handler that throws part way still leaves the item marked as
        // having a value.
        mark_->SetHasValue(true);
        for (int i = 0; i < GetMaxVal(); ++i) {
            const std::uint8_t b = mem.GetByte(GetAddr() + i);
            if (OnLoad) OnLoad(this, b, i);
        }
    });
    // Repainted so the Control draws what the handlers made of the bytes.
    if (control_) control_->update();
}

void TKVData::StoreData()
{
    if (GetDataType() != stArray) throw EComp::InvalidType(ComponentName(), GetDataType());
    GuardInit(*this, [this] {
        TBaseDeviceMemoryItem &mem = RequireMem(*this);
        for (int i = 0; i < GetMaxVal(); ++i) {
            std::uint8_t b = mem.GetByte(GetAddr() + i);
            // Each byte starts as the memory holds it, so without OnStore the same byte is written
            // back.
            if (OnStore) OnStore(this, b, i);
            mem.SetByte(GetAddr() + i, b);
        }
    });
}

QByteArray TKVData::StoredBytes() const
{
    QByteArray bytes;
    TBaseDeviceMemoryItem *mem = GetMem();
    for (int i = 0; mem && i < GetMaxVal(); ++i) {
        std::uint8_t b = mem->GetByte(GetAddr() + i);
        // The handler takes a non-const sender. The memory is only read here.
        if (OnStore) OnStore(const_cast<TKVData *>(this), b, i);
        bytes.append(static_cast<char>(b));
    }
    return bytes;
}

QString TKVData::ValueProblem()
{
    // With no array type, handler or memory there is nothing to check, and the empty text means no
    // problem.
    if (GetDataType() != stArray || !OnStore || !GetMem()) return {};
    try {
        (void)StoredBytes();
    } catch (const EKorvan &e) {
        return e.Text();
    }
    return {};
}

QString TKVData::AsString() const
{
    QString value;
    if (OnAsString) OnAsString(const_cast<TKVData *>(this), value);
    return value;
}

void TKVData::SetDefault()
{
    mark_->SetHasValue(true);
    if (OnSetDefaultState) {
        TBaseDeviceMemoryItem &mem = RequireMem(*this);
        for (int i = 0; i < GetMaxVal(); ++i) {
            // Starts from the byte as it is, so a handler that gives nothing changes nothing.
            std::uint8_t value = mem.GetByte(GetAddr() + i);
            OnSetDefaultState(this, value, i);
            mem.SetByte(GetAddr() + i, value);
        }
    }
    if (control_) control_->update();
}

} // namespace korvan
