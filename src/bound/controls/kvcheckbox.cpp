#include "kvcheckbox.h"

#include <QSignalBlocker>

#include "bound/boundcodec.h"
#include "controlhelpers.h"
#include "devmem/basedevicememoryitem.h"

namespace korvan {

TKVCheckBox::TKVCheckBox(QWidget *parent) : TKVCheckBox(QString(), parent) {}

TKVCheckBox::TKVCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), mark_(new TValueMark(this, this))
{
    // No value yet: partly checked, before the change handling is connected.
    setCheckState(Qt::PartiallyChecked);
    connect(this, &QCheckBox::toggled, this, &TKVCheckBox::Changed);
    connect(this, &QCheckBox::stateChanged, this, &TKVCheckBox::StateChanged);
    UpdateMarker();
}

void TKVCheckBox::ShowValue(bool on)
{
    const bool gained = !mark_->HasValue();
    if (gained) {
        // From partly checked to unchecked quietly, so that the value below is reported
        // exactly as a change from unchecked.
        {
            const QSignalBlocker quiet(this);
            setCheckState(Qt::Unchecked);
        }
        setTristate(false);
        mark_->SetHasValue(true);
    }
    setChecked(on);
    UpdateMarker();
    // A first value that leaves the box unticked gives no toggled signal; the page still
    // learns that what it shows changed.
    if (gained && !on && OnChange) OnChange(this);
}

void TKVCheckBox::StateChanged(int state)
{
    if (mark_->HasValue() || state == Qt::PartiallyChecked) return;
    setTristate(false);
    mark_->SetHasValue(true);
    UpdateMarker();
    // Partly checked counts as checked, so checking it gives no toggled signal; it is a
    // change all the same.
    if (state == Qt::Checked) Changed(true);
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
        ShowValue(DecodeBit(b, GetStartBit()) != 0);
    });
}

void TKVCheckBox::StoreData()
{
    if (!IsSelfEnabled(this) || !HasValue()) return;
    GuardInit(*this, [this] {
        TBaseDeviceMemoryItem &mem = RequireMem(*this);
        const int addr = GetAddr();
        mem.SetByte(addr, EncodeBit(mem.GetByte(addr), GetStartBit(), isChecked() ? 1 : 0));
    });
}

QString TKVCheckBox::AsString() const
{
    if (!HasValue()) return {};
    return isChecked() ? QString::fromUtf16(u"да") : QString::fromUtf16(u"нет");
}

void TKVCheckBox::SyncValue(IBoundControl *sender, int value)
{
    if (ShouldSync(sender)) ShowValue(value != 0);
}

void TKVCheckBox::Changed(bool checked)
{
    UpdateMarker();
    NotifyValueChange(*this, checked ? 1 : 0);
    if (OnChange) OnChange(this);
}

void TKVCheckBox::UpdateMarker()
{
    SetBold(this, HasValue() && !IsDefault());
}

} // namespace korvan
