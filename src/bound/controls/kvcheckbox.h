#pragma once

#include <QCheckBox>

#include "bound/iboundcontrol.h"
#include "boundevents.h"

namespace korvan {

// A check box bound to one bit (StartBit of the byte at Addr, whatever the data type). Its
// text turns bold while it differs from its default.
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
    bool IsDefault() const override { return isChecked() == default_; }
    void LoadData() override;
    // Writes the bit only while the box is enabled: a read-only value stays as the module has it.
    void StoreData() override;
    QString GetCaption() const override { return text(); }
    QString AsString() const override;
    void SetDefault() override { setChecked(default_); }
    void SyncValue(IBoundControl *sender, int value) override;

private:
    void Changed(bool checked);
    void UpdateMarker();

    TComponentData binding_{this};
    bool default_ = false;
};

} // namespace korvan
