#pragma once

#include <array>

#include "gsmpage.h"

class QAction;

namespace korvan {

class TKVCheckBox;
class TKVLabeledMemo;
class TKVRadioGroup;

// What the GSM module does for each of its 28 events ("Сообщения"): one category per event,
// all collapsed at start, with call, SMS, screen-only, whom to notify, short call and the
// English and Russian texts. The context menu collapses or expands every category.
class TGSMMessages : public TGsmPage
{
    Q_OBJECT

public:
    struct TEventControls
    {
        TKVLabeledMemo *English = nullptr;
        TKVLabeledMemo *Russian = nullptr;
        TKVCheckBox *Call = nullptr;
        TKVCheckBox *Sms = nullptr;
        TKVCheckBox *Flash = nullptr;
        TKVRadioGroup *Owner = nullptr;
        TKVCheckBox *ShortCall = nullptr;
        QWidget *Panel = nullptr;
    };

    TGSMMessages(QWidget *owner, std::uint8_t deviceAddress);

    void AfterCreate() override;
    void Activate() override;

    const TEventControls &Controls(int event) const { return events_.at(std::size_t(event - 1)); }
    void CollapseAll();
    void ExpandAll();
    QAction *CollapseAllAction() const { return collapseAll_; }
    QAction *ExpandAllAction() const { return expandAll_; }

protected:
    void VariantChanged(bool pager) override;

private:
    void Couple(int event);
    void ApplyVariant();

    std::array<TEventControls, 28> events_;
    QAction *collapseAll_;
    QAction *expandAll_;
};

} // namespace korvan
