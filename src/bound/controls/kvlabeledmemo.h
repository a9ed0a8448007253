#pragma once

#include <QPointer>

#include "kvboundlabel.h"
#include "kvmemo.h"
#include "labelposition.h"

namespace korvan {

class TLabelAttachment;

// A memo with an attached caption label (above it by default), which turns bold while the
// text differs from the default.
class TKVLabeledMemo : public TKVMemo
{
    Q_OBJECT

public:
    explicit TKVLabeledMemo(QWidget *parent = nullptr);
    ~TKVLabeledMemo() override;

    TKVBoundLabel *ExtLabel() const { return extLabel_; }
    TLabelPosition ExtLabelPosition() const;
    void SetExtLabelPosition(TLabelPosition position);
    int ExtLabelSpacing() const;
    void SetExtLabelSpacing(int spacing);
    TLabelAttachment *Attachment() const { return attachment_; }

protected:
    QString CaptionText() const override;
    void UpdateMarker() override;

private:
    QPointer<TKVBoundLabel> extLabel_;
    TLabelAttachment *attachment_;
};

} // namespace korvan
