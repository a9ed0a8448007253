#pragma once

#include <array>

#include "gsmpage.h"

class QLineEdit;

namespace korvan {

class TKVCheckBox;
class TKVData;
class TKVRadioGroup;

// The GSM module's subscribers ("Свойства"): three telephone numbers and the SMS centre, each
// split over a main item (digits 1 to 11) and a continuation (digits 12 to 14), with the
// digit count, the per-phone check boxes and their coupling, the SMS language and delivery
// period, and the PIN code.
class TGSMProperties : public TGsmPage
{
    Q_OBJECT

public:
    static constexpr int PhoneCount = 4; // Phone1, Phone2, Phone3, PhoneCS

    TGSMProperties(QWidget *owner, std::uint8_t deviceAddress);

    void Activate() override;
    QLineEdit *Phone(int index) const { return phones_.at(static_cast<std::size_t>(index)).Edit; }
    // The number as loaded held bytes that are no digits (they are not shown).
    bool PhoneDamaged(int index) const
    {
        return phones_.at(static_cast<std::size_t>(index)).Damaged;
    }
    // The number of digits a number may have now (11 to 14).
    int Digits() const;

protected:
    void VariantChanged(bool pager) override;

private:
    struct TPhone
    {
        QLineEdit *Edit = nullptr;
        TKVData *Main = nullptr;
        TKVData *Continuation = nullptr;
        QString Caption;
        std::array<std::uint8_t, 11> MainBytes{};
        std::array<std::uint8_t, 3> ContinuationBytes{};
        // The user changed the number since it was loaded: it is stored from the text.
        bool Edited = false;
        bool Damaged = false;
        QString Accepted;
    };

    QWidget *PhoneRow(int index, const char *name, const QString &caption);
    void AddPhoneHandlers(int index, const std::string &name);
    void ShowLoaded(int index);
    void PhoneEdited(int index, const QString &text);
    void DigitsClicked();

    std::array<TPhone, PhoneCount> phones_;
    TKVRadioGroup *digits_ = nullptr;
    TKVRadioGroup *language_ = nullptr;
    QLabel *delivery_ = nullptr;
    // The delivery byte as the module holds it (a code without an item is kept).
    int deliveryByte_ = 0;
    bool deliveryLoaded_ = false;
    bool loading_ = false;
};

} // namespace korvan
