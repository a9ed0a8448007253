#pragma once

#include <QCheckBox>

#include "bound/iboundcontrol.h"
#include "boundevents.h"
#include "controlhelpers.h"

namespace korvan {

// A check box bound to one bit (StartBit of the byte at Addr, whatever the data type). Its
// text turns bold while it differs from its default. Until it has a value (a load, its
// default, a click, a sibling's change) it shows the box partly checked, never bold, and
// stores nothing.
class TKVCheckBox : public QCheckBox, public IBoundControl
{
    Q_OBJECT

public:
    explicit TKVCheckBox(QWidget *parent = nullptr);
    TKVCheckBox(const QString &text, QWidget *parent = nullptr);

    bool Default() const { return default_; }
    void SetDefaultValue(bool value);

    // Called after each change of the shown value, with the change handling done.
    TNotifyEvent OnChange;

    TComponentData &Binding() override { return binding_; }
    const TComponentData &Binding() const override { return binding_; }
    QString ComponentName() const override { return objectName(); }
    bool IsDefault() const override { return HasValue() && isChecked() == default_; }
    bool HasValue() const override { return mark_->HasValue(); }
    void LoadData() override;
    // Writes the bit only while the box is enabled: a read-only value stays as the module has it.
    void StoreData() override;
    QString GetCaption() const override { return text(); }
    QString AsString() const override;
    void SetDefault() override { ShowValue(default_); }
    void SyncValue(IBoundControl *sender, int value) override;

private:
    void Changed(bool checked);
    // A state set by a click, a page or a test: the first definite one is the box's value.
    void StateChanged(int state);
    void UpdateMarker();
    // Shows a value (and so has one from now on).
    void ShowValue(bool on);

    TComponentData binding_{this};
    TValueMark *mark_;
    bool default_ = false;
};

} // namespace korvan
