#include "kvtrackbar.h"

#include "bound/boundcodec.h"
#include "bound/ecomp.h"
#include "controlhelpers.h"
#include "kvboundlabel.h"
#include "labelattachment.h"

namespace korvan {

TKVTrackBar::TKVTrackBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent), attachment_(new TLabelAttachment(this))
{
    setPageStep(1);
    setTickPosition(QSlider::TicksBelow);
    extLabel_ = new TKVBoundLabel(this, QStringLiteral("ExtLabel"));
    valueLabel_ = new TKVBoundLabel(this, QStringLiteral("ValueLabel"));
    extLabel_->SetLayout(tlCenter);
    valueLabel_->SetLayout(tlCenter);
    attachment_->Attach(extLabel_, lpLeft, 8);
    attachment_->Attach(valueLabel_, lpRight, 4);
    connect(this, &QSlider::valueChanged, this, &TKVTrackBar::ValueChanged);
}

TKVTrackBar::~TKVTrackBar()
{
    // The labels are siblings, not children: they go with their track bar.
    delete extLabel_;
    delete valueLabel_;
}

TLabelPosition TKVTrackBar::ExtLabelPosition() const
{
    return attachment_->Position(extLabel_);
}

void TKVTrackBar::SetExtLabelPosition(TLabelPosition position)
{
    attachment_->SetPosition(extLabel_, position);
}

int TKVTrackBar::ExtLabelSpacing() const
{
    return attachment_->Spacing(extLabel_);
}

void TKVTrackBar::SetExtLabelSpacing(int spacing)
{
    attachment_->SetSpacing(extLabel_, spacing);
}

TLabelPosition TKVTrackBar::ValueLabelPosition() const
{
    return attachment_->Position(valueLabel_);
}

void TKVTrackBar::SetValueLabelPosition(TLabelPosition position)
{
    attachment_->SetPosition(valueLabel_, position);
}

int TKVTrackBar::ValueLabelSpacing() const
{
    return attachment_->Spacing(valueLabel_);
}

void TKVTrackBar::SetValueLabelSpacing(int spacing)
{
    attachment_->SetSpacing(valueLabel_, spacing);
}

bool TKVTrackBar::Accepts(int dataType)
{
    return dataType >= stByteLo && dataType <= stHL;
}

void TKVTrackBar::LoadData()
{
    GuardInit(*this, [this] {
        ApplyReadOnlyRule(this, *this);
        if (!Accepts(GetDataType())) {
            setValue(0);
            throw EComp::InvalidType(ComponentName(), GetDataType());
        }
        RequireMem(*this);
        int v = LoadValue(*this);
        if (OnLoad) OnLoad(this, v, v);
        quiet_ = true;
        setValue(v);
        quiet_ = false;
    });
    // Even an unchanged position runs the change handling once, so the labels show it.
    RunChange();
}

void TKVTrackBar::StoreData()
{
    if (!IsSelfEnabled(this)) return;
    GuardInit(*this, [this] {
        // Bit types would overwrite the whole byte here: refused like at a load.
        if (!Accepts(GetDataType())) throw EComp::InvalidType(ComponentName(), GetDataType());
        RequireMem(*this);
        int v = value();
        if (OnStore) OnStore(this, value(), v);
        StoreValue(*this, v);
    });
}

QString TKVTrackBar::GetCaption() const
{
    return extLabel_ ? extLabel_->text() : QString();
}

QString TKVTrackBar::AsString() const
{
    return valueLabel_ ? valueLabel_->text() : QString::number(value());
}

void TKVTrackBar::SetDefault()
{
    quiet_ = true;
    setValue(default_);
    quiet_ = false;
    RunChange();
}

void TKVTrackBar::SyncValue(IBoundControl *sender, int value)
{
    if (ShouldSync(sender)) setValue(value);
}

void TKVTrackBar::ValueChanged(int)
{
    if (!quiet_) RunChange();
}

void TKVTrackBar::RunChange()
{
    if (valueLabel_) SetBold(valueLabel_, !IsDefault());
    NotifyValueChange(*this, value());
    if (OnChange) OnChange(this);
    emit Changed();
    if (extLabel_) extLabel_->update();
    if (valueLabel_) valueLabel_->update();
}

} // namespace korvan
