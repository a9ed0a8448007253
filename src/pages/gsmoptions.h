#pragma once

#include "gsmpage.h"

class QPushButton;

namespace korvan {

class TKVRadioGroup;
class TKVTrackBar;

// The GSM module's options ("Настройки"): its settings with their value conversions, caller
// identification on and off (command 46), the anti-hijack dependency and the features the
// pager variant lacks.
class TGSMOptions : public TGsmPage
{
    Q_OBJECT

public:
    TGSMOptions(QWidget *owner, std::uint8_t deviceAddress);

    void Activate() override;
    // "Включить/Выключить определение номера".
    void SetClip(bool on);
    // A pulse byte the page has no position for is kept until the user moves the slider.
    bool PulseKept() const { return pulseKept_; }

protected:
    void VariantChanged(bool pager) override;

private:
    void ApplyVariant();

    QPushButton *clipOn_;
    QPushButton *clipOff_;
    TKVRadioGroup *device_ = nullptr;
    TKVRadioGroup *action_ = nullptr;
    TKVTrackBar *pulse_ = nullptr;
    QList<QWidget *> pagerOff_;
    bool pulseKept_ = false;
    int keptByte_ = 0;
    // Between the pulse's OnLoad and the change the load reports.
    bool pulseLoading_ = false;
};

} // namespace korvan
