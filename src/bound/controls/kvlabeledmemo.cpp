/*
 * Gives the memo a caption label attached above it with a spacing of 3. The label is registered
 * with the value mark, supplies the memo's caption for messages, and turns bold while the memo
 * holds a value that differs from a non-empty default.
 */
#include "kvlabeledmemo.h"

#include "controlhelpers.h"
#include "kvboundlabel.h"
#include "labelattachment.h"

namespace korvan {

TKVLabeledMemo::TKVLabeledMemo(QWidget *parent)
    : TKVMemo(parent), attachment_(new TLabelAttachment(this))
{
    extLabel_ = new TKVBoundLabel(this, QStringLiteral("ExtLabel"));
    attachment_->Attach(extLabel_, lpAbove, 3);
    Mark()->AddWidget(extLabel_);
}

TKVLabeledMemo::~TKVLabeledMemo()
{
    // Once the label is gone, the QPointer extLabel_ reads null, which CaptionText and
    // UpdateMarker check before using it.
    delete extLabel_;
}

TLabelPosition TKVLabeledMemo::ExtLabelPosition() const
{
    return attachment_->Position(extLabel_);
}

void TKVLabeledMemo::SetExtLabelPosition(TLabelPosition position)
{
    attachment_->SetPosition(extLabel_, position);
}

int TKVLabeledMemo::ExtLabelSpacing() const
{
    return attachment_->Spacing(extLabel_);
}

void TKVLabeledMemo::SetExtLabelSpacing(int spacing)
{
    attachment_->SetSpacing(extLabel_, spacing);
}

QString TKVLabeledMemo::CaptionText() const
{
    return extLabel_ ? extLabel_->text() : QString();
}

void TKVLabeledMemo::UpdateMarker()
{
    if (extLabel_) SetBold(extLabel_, HasValue() && !IsDefault());
}

} // namespace korvan
