/*
 * A horizontal slider bound to a value of a data type from stByteLo to stHL, with two labels
 * attached by a TLabelAttachment: a caption on the left and the value text on the right. Until a
 * load, SetDefault, a synced value or a user action gives it a value, it paints no handle and
 * stores nothing. quiet_ keeps the slider's own setValue calls from reaching ValueChanged, so
 * RunChange is called exactly once afterwards. RunChange repaints, makes the value label bold away
 * from the default, and notifies NotifyValueChange, OnChange and Changed.
 */
#include "kvtrackbar.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include "bound/boundcodec.h"
#include "bound/ecomp.h"
#include "controlhelpers.h"
#include "kvboundlabel.h"
#include "labelattachment.h"

namespace korvan {

TKVTrackBar::TKVTrackBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent), mark_(new TValueMark(this, this)),
      attachment_(new TLabelAttachment(this))
{
    setPageStep(1);
    setTickPosition(QSlider::TicksBelow);
    extLabel_ = new TKVBoundLabel(this, QStringLiteral("ExtLabel"));
    valueLabel_ = new TKVBoundLabel(this, QStringLiteral("ValueLabel"));
    extLabel_->SetLayout(tlCenter);
    valueLabel_->SetLayout(tlCenter);
    // The value text comes with the value.
    valueLabel_->setText(QString());
    attachment_->Attach(extLabel_, lpLeft, 8);
    attachment_->Attach(valueLabel_, lpRight, 4);
    mark_->AddWidget(extLabel_);
    mark_->AddWidget(valueLabel_);
    connect(this, &QSlider::valueChanged, this, &TKVTrackBar::ValueChanged);
    // The user moving the slider gives it a value (a new range moving it does not).
    connect(this, &QSlider::actionTriggered, this, [this] { mark_->SetHasValue(true); });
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
    // Relies on the data-type constants from stByteLo to stHL being contiguous.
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
        // OnLoad receives the loaded value and may replace the position to show.
        if (OnLoad) OnLoad(this, v, v);
        mark_->SetHasValue(true);
        // The slider may clamp v to its range; the change runs once after the guarded block,
        // whatever position results.
        quiet_ = true;
        setValue(v);
        quiet_ = false;
    });
    // Even an unchanged position runs the change handling once, so the labels show it.
    RunChange();
}

void TKVTrackBar::StoreData()
{
    // A bar that is disabled, or that has never received a value, leaves memory untouched.
    if (!IsSelfEnabled(this) || !HasValue()) return;
    GuardInit(*this, [this] {
        // Bit types would overwrite the whole byte here: refused like at a load.
        if (!Accepts(GetDataType())) throw EComp::InvalidType(ComponentName(), GetDataType());
        RequireMem(*this);
        int v = value();
        // OnStore is given the position and may change the value that StoreValue writes.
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
    // Empty until the bar has a value. After that, ValueText comes first, then the value label's
    // text, and the bare number only once the label is gone.
    if (!HasValue()) return {};
    if (ValueText) return ValueText(value());
    return valueLabel_ ? valueLabel_->text() : QString::number(value());
}

void TKVTrackBar::SetDefault()
{
    // Marked before setValue so the handle is painted, and the change runs even when the position
    // was already the default.
    mark_->SetHasValue(true);
    quiet_ = true;
    setValue(default_);
    quiet_ = false;
    RunChange();
}

void TKVTrackBar::SyncValue(IBoundControl *sender, int value)
{
    if (ShouldSync(sender)) SetPosition(value);
}

// The first value given to an empty bar marks it. If the position already equals that value,
// setValue emits nothing, so the change runs here. Example: an empty bar at 0 runs RunChange
// directly for SetPosition(0), while SetPosition(3) reaches it through valueChanged.
void TKVTrackBar::SetPosition(int position)
{
    if (!HasValue()) {
        mark_->SetHasValue(true);
        if (position == value()) RunChange();
    }
    setValue(position);
}

void TKVTrackBar::ValueChanged(int)
{
    // Before the bar has a value, moves caused by range changes run nothing.
    if (!quiet_ && HasValue()) RunChange();
}

void TKVTrackBar::RunChange()
{
    update();
    // Bold only with a value that differs from the default.
    if (valueLabel_) SetBold(valueLabel_, HasValue() && !IsDefault());
    NotifyValueChange(*this, value());
    if (OnChange) OnChange(this);
    emit Changed();
    // The labels are repainted last, after the handlers have run.
    if (extLabel_) extLabel_->update();
    if (valueLabel_) valueLabel_->update();
}

void TKVTrackBar::paintEvent(QPaintEvent *event)
{
    if (HasValue()) {
        QSlider::paintEvent(event);
        return;
    }
    // No value: the groove and the ticks, no handle.
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Leaving out SC_SliderHandle hides the handle; SC_None keeps any part from being drawn as
    // hovered or pressed.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    option.activeSubControls = QStyle::SC_None;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

} // namespace korvan
