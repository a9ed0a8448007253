#include "kvcheckbox.h"

#include "bound/boundcodec.h"
#include "controlhelpers.h"
#include "devmem/basedevicememoryitem.h"

namespace korvan {

TKVCheckBox::TKVCheckBox(QWidget *parent) : TKVCheckBox(QString(), parent) {}

TKVCheckBox::TKVCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    connect(this, &QCheckBox::toggled, this, &TKVCheckBox::Changed);
    UpdateMarker();
}

void TKVCheckBox::SetDefaultValue(bool value)
{
    default_ = value;
    UpdateMarker();
}

void TKVCheckBox::LoadData()
{
    GuardInit(*this, [this] {
        ApplyReadOnlyRule(this, *this);
        const std::uint8_t b = RequireMem(*this).GetByte(GetAddr());
        setChecked(DecodeBit(b, GetStartBit()) != 0);
    });
}

void TKVCheckBox::StoreData()
{
    if (!IsSelfEnabled(this)) return;
    GuardInit(*this, [this] {
        TBaseDeviceMemoryItem &mem = RequireMem(*this);
        const int addr = GetAddr();
        mem.SetByte(addr, EncodeBit(mem.GetByte(addr), GetStartBit(), isChecked() ? 1 : 0));
    });
}

QString TKVCheckBox::AsString() const
{
    return isChecked() ? QString::fromUtf16(u"да") : QString::fromUtf16(u"нет");
}

void TKVCheckBox::SyncValue(IBoundControl *sender, int value)
{
    if (ShouldSync(sender)) setChecked(value != 0);
}

void TKVCheckBox::Changed(bool checked)
{
    UpdateMarker();
    NotifyValueChange(*this, checked ? 1 : 0);
    if (OnChange) OnChange(this);
}

void TKVCheckBox::UpdateMarker()
{
    SetBold(this, !IsDefault());
}

} // namespace korvan
