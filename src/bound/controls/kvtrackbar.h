#pragma once

#include <QPointer>
#include <QSlider>

#include "bound/iboundcontrol.h"
#include "boundevents.h"
#include "controlhelpers.h"
#include "kvboundlabel.h"
#include "labelposition.h"

namespace korvan {

class TLabelAttachment;

// A horizontal slider bound to a nibble, a byte, a byte pair or a 16-bit value, with two
// attached labels: ExtLabel (its caption, left by default) and ValueLabel (the value text the
// page writes, right by default, bold while the position differs from the default). A loaded
// value outside Min..Max is clamped. Until it has a value (a load, its default, the user, a
// sibling's change) the slider shows no handle, the value label stays empty and nothing is
// stored.
class TKVTrackBar : public QSlider, public IBoundControl
{
    Q_OBJECT

public:
    explicit TKVTrackBar(QWidget *parent = nullptr);
    ~TKVTrackBar() override;

    TKVBoundLabel *ExtLabel() const { return extLabel_; }
    TKVBoundLabel *ValueLabel() const { return valueLabel_; }
    TLabelPosition ExtLabelPosition() const;
    void SetExtLabelPosition(TLabelPosition position);
    int ExtLabelSpacing() const;
    void SetExtLabelSpacing(int spacing);
    TLabelPosition ValueLabelPosition() const;
    void SetValueLabelPosition(TLabelPosition position);
    int ValueLabelSpacing() const;
    void SetValueLabelSpacing(int spacing);
    TLabelAttachment *Attachment() const { return attachment_; }

    int Position() const { return value(); }
    // A position set by the page (or the user) is a value; one the range forces is not.
    void SetPosition(int position);
    int Default() const { return default_; }
    // Only stores the value; the marker follows at the next change.
    void SetDefaultValue(int value) { default_ = value; }

    TLoadIntIntEvent OnLoad;
    TStoreIntIntEvent OnStore;
    // Called after each change of the position (and after each load and default), with the
    // change handling done: the page writes the value text here.
    TNotifyEvent OnChange;
    // The value as text, when the value label shows more than the position alone (e.g. what
    // other controls make of it); without it AsString is the value label's text.
    std::function<QString(int position)> ValueText;

    TComponentData &Binding() override { return binding_; }
    const TComponentData &Binding() const override { return binding_; }
    QString ComponentName() const override { return objectName(); }
    bool IsDefault() const override { return value() == default_; }
    bool HasValue() const override { return mark_->HasValue(); }
    // Accepts stByteLo .. stHL; another type sets the position to 0 and fails.
    void LoadData() override;
    // Writes only while enabled.
    void StoreData() override;
    QString GetCaption() const override;
    QString AsString() const override;
    void SetDefault() override;
    void SyncValue(IBoundControl *sender, int value) override;

signals:
    // The OnChange moment, for connections.
    void Changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void ValueChanged(int value);
    void RunChange();
    static bool Accepts(int dataType);

    TComponentData binding_{this};
    TValueMark *mark_;
    QPointer<TKVBoundLabel> extLabel_;
    QPointer<TKVBoundLabel> valueLabel_;
    TLabelAttachment *attachment_;
    int default_ = 0;
    bool quiet_ = false; // a load or default runs the change handling itself
};

} // namespace korvan
