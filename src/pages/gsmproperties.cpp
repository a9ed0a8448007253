/*
 * Builds the subscriber page: four number rows, the builder-made controls, and the rules that tie
 * them together. Each number's digits come in two data items, a main item and a continuation.
 * Their loaded bytes are gathered in TPhone arrays and decoded together once either item's last
 * byte arrives. A number the user has not edited is stored with its bytes unchanged; an edited one
 * is stored from its text. Edits are checked against the current digit count and undone when
 * refused. Changing the count cuts longer numbers. A delivery code with no item is kept and
 * described. The pager variant disables the language group.
 */
#include "gsmproperties.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "bound/controls/groupbutton.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"
#include "devmem/basedevicememoryitem.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TGSMProperties::TGSMProperties(QWidget *owner, std::uint8_t deviceAddress)
    : TGsmPage(owner, deviceAddress)
{
    // The rows come first because the loop after the build reads each edit's object name to find
    // its two data items.
    PhoneRow(0, "Phone1", U(u"Телефон владельца"));
    PhoneRow(1, "Phone2", U(u"Телефон №2"));
    PhoneRow(2, "Phone3", U(u"Телефон №3"));
    PhoneRow(3, "PhoneCS", U(u"Номер телефона центра обслуживания СМС"));
    MakeNote("PhoneNote");
    delivery_ = new QLabel(this);
    delivery_->setObjectName(QStringLiteral("lblDelivery"));
    delivery_->setStyleSheet(QStringLiteral("color: #A00000"));

    // The load, store and default handlers are registered before handlers_ is passed to the
    // builder.
    AddPhoneHandlers(0, "Phone1");
    AddPhoneHandlers(1, "Phone2");
    AddPhoneHandlers(2, "Phone3");
    AddPhoneHandlers(3, "PhoneCS");

    TPageBuilder builder(*this, handlers_);
    builder.Build(GSMPropertiesTable());

    digits_ = qobject_cast<TKVRadioGroup *>(builder.Component("KVRadioGroup3"));
    language_ = qobject_cast<TKVRadioGroup *>(builder.Component("KVRadioGroup1"));
    // For the name "Phone1" the items are "kvdPhone1" and "kvdPhone1_con".
    for (int i = 0; i < PhoneCount; ++i) {
        TPhone &phone = phones_[static_cast<std::size_t>(i)];
        const std::string name = phone.Edit->objectName().toStdString();
        phone.Main = qobject_cast<TKVData *>(builder.Component("kvd" + name));
        phone.Continuation = qobject_cast<TKVData *>(builder.Component("kvd" + name + "_con"));
    }

    // Phones 2 and 3 have no call-back.
    for (const char *name : {"KVCheckBox8", "KVCheckBox12"})
        qobject_cast<QWidget *>(builder.Component(name))->setVisible(false);
    // Phone 1: no call-back without a call.
    auto *call = qobject_cast<TKVCheckBox *>(builder.Component("KVCheckBox1"));
    auto *callBack = qobject_cast<TKVCheckBox *>(builder.Component("KVCheckBox4"));
    // QAbstractButton::clicked is emitted only for user clicks, not for setChecked, so the two
    // handlers cannot trigger each other. Unticking the call unticks the call-back; ticking the
    // call-back ticks the call.
    connect(call, &QCheckBox::clicked, this, [callBack](bool on) {
        if (!on) callBack->setChecked(false);
    });
    connect(callBack, &QCheckBox::clicked, this, [call](bool on) {
        if (on) call->setChecked(true);
    });

    // Every digit-count button runs DigitsClicked, so numbers longer than the new count are cut at
    // once.
    for (int i = 0; i < digits_->Items().size(); ++i)
        connect(digits_->Button(i), &QAbstractButton::clicked, this,
                &TGSMProperties::DigitsClicked);

    // A delivery period the page has no item for is kept as it is until the user picks one.
    auto *period = qobject_cast<TKVRadioGroup *>(builder.Component("KVRadioGroup2"));
    // The group's own OnLoad is kept and run first. The wrapper then keeps the raw code, and it
    // shows the note only when that code has no item (value < 0).
    const TLoadIntIntEvent load = period->OnLoad;
    period->OnLoad = [this, load](QObject *sender, int src, int &value) {
        load(sender, src, value);
        deliveryByte_ = src;
        deliveryLoaded_ = true;
        delivery_->setText(value < 0 ? U(u"В модуле записан %1: значение сохраняется, пока не "
                                         u"выбран другой период.")
                                           .arg(gsm::DeliveryText(src))
                                     : QString());
    };
    // Its text in the lists is the code's, as the note beside the group tells it.
    period->ValueText = [period, this](int index) {
        if (index >= 0) return period->Items().value(index);
        return deliveryLoaded_ ? gsm::DeliveryText(deliveryByte_) : QString();
    };
    connect(period, &TKVRadioGroup::ItemIndexChanged, this, [this](int index) {
        if (index >= 0) delivery_->clear();
    });

    // The PIN: digits only.
    auto *pin = qobject_cast<TKVLabeledMemo *>(builder.Component("KVLabeledMemo4"));
    // This is the same digits check as the phone numbers use, with a count of 4.
    pin->InputRefusal = [](const QString &input) { return gsm::DigitsRefusal(input, 4); };
    pin->OnRefused = [this](const QString &reason) { Refuse(U(u"ПИН-код: ") + reason); };
}

QWidget *TGSMProperties::PhoneRow(int index, const char *name, const QString &caption)
{
    auto *row = new QWidget(this);
    row->setObjectName(QLatin1String(name) + QStringLiteral("Row"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption + QLatin1Char(':'), row);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(QLatin1String(name));
    // This caps only the length. The actual digit count is enforced in PhoneEdited.
    edit->setMaxLength(gsm::PhoneMaxDigits);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    TPhone &phone = phones_[static_cast<std::size_t>(index)];
    phone.Edit = edit;
    phone.Caption = caption;
    // The whole text is checked on every change, typed or pasted; a refused change is undone.
    connect(edit, &QLineEdit::textEdited, this,
            [this, index](const QString &text) { PhoneEdited(index, text); });
    return row;
}

void TGSMProperties::AddPhoneHandlers(int index, const std::string &name)
{
    const std::size_t n = static_cast<std::size_t>(index);
    handlers_.Add<TLoadDataEvent>("kvd" + name + "Load",
                                  [this, index, n](QObject *, std::uint8_t src, int i) {
                                      // Bytes land in the arrays by their index. ShowLoaded runs
                                      // when the last byte of either item arrives, so it runs
                                      // twice per full load, and the second run decodes both
                                      // arrays complete.
                                      phones_[n].MainBytes[static_cast<std::size_t>(i)] = src;
                                      if (i == gsm::PhoneMainBytes - 1) ShowLoaded(index);
                                  });
    handlers_.Add<TLoadDataEvent>(
        "kvd" + name + "_conLoad", [this, index, n](QObject *, std::uint8_t src, int i) {
            phones_[n].ContinuationBytes[static_cast<std::size_t>(i)] = src;
            if (i == gsm::PhoneContinuationBytes - 1) ShowLoaded(index);
        });
    // A number the user did not change keeps its bytes as the module has them.
    handlers_.Add<TStoreDataEvent>("kvd" + name + "Store",
                                   [this, n](QObject *, std::uint8_t &value, int i) {
                                       // If the number was not edited, value is left as it came
                                       // in.
                                       if (phones_[n].Edited)
                                           value = gsm::PhoneMainByte(phones_[n].Edit->text(), i);
                                   });
    handlers_.Add<TStoreDataEvent>(
        "kvd" + name + "_conStore", [this, n](QObject *, std::uint8_t &value, int i) {
            if (phones_[n].Edited) value = gsm::PhoneContinuationByte(phones_[n].Edit->text(), i);
        });
    // The default is no number.
    const TSetDefaultEvent clear = [this, n](QObject *, std::uint8_t &value, int i) {
        value = 0;
        if (i != 0) return;
        TPhone &phone = phones_[n];
        loading_ = true;
        phone.Edit->clear();
        loading_ = false;
        phone.Accepted.clear();
        phone.Edited = true;
        phone.Damaged = false;
    };
    handlers_.Add<TSetDefaultEvent>("kvd" + name + "SetDefaultState", clear);
    handlers_.Add<TSetDefaultEvent>("kvd" + name + "_conSetDefaultState", clear);
}

int TGSMProperties::Digits() const
{
    // No selection (ItemIndex -1) counts as the first digit-count item.
    return gsm::PhoneDigits(digits_ ? std::max(digits_->ItemIndex(), 0) : 0);
}

void TGSMProperties::ShowLoaded(int index)
{
    TPhone &phone = phones_[static_cast<std::size_t>(index)];
    // The bytes are decoded with the digit count selected now.
    const gsm::TPhoneLoad load = gsm::PhoneFromBytes(
        phone.MainBytes, phone.ContinuationBytes, digits_ ? std::max(digits_->ItemIndex(), 0) : 0);
    loading_ = true;
    phone.Edit->setText(load.Text);
    loading_ = false;
    // Accepted becomes the text a refused edit falls back to. Edited is cleared so a store keeps
    // the module's bytes.
    phone.Accepted = load.Text;
    phone.Edited = false;
    phone.Damaged = load.Damaged;
    phone.Edit->setStyleSheet(load.Damaged ? QStringLiteral("color: #A00000") : QString());
    phone.Edit->setToolTip(load.Damaged ? U(u"В памяти модуля номер содержит не только цифры; "
                                            u"показаны цифры до первого нулевого байта.")
                                        : QString());
    // A damaged number is flagged in red, with a tooltip and a note. It is written back only after
    // the user changes it.
    if (load.Damaged)
        Refuse(phone.Caption + U(u": в памяти модуля не только цифры. Номер будет записан, "
                                 u"только если его изменить."));
}

void TGSMProperties::PhoneEdited(int index, const QString &text)
{
    // While the page itself is setting text, nothing is checked or marked.
    if (loading_) return;
    TPhone &phone = phones_[static_cast<std::size_t>(index)];
    const QString reason = gsm::DigitsRefusal(text, Digits());
    if (!reason.isEmpty()) {
        // The cursor goes back to where it was before the refused input.
        const int inserted = std::max(0, int(text.size() - phone.Accepted.size()));
        const int cursor =
            std::clamp(phone.Edit->cursorPosition() - inserted, 0, int(phone.Accepted.size()));
        phone.Edit->setText(phone.Accepted);
        phone.Edit->setCursorPosition(cursor);
        Refuse(phone.Caption + U(u": ") + reason);
        return;
    }
    ClearNote();
    phone.Accepted = text;
    phone.Edited = true;
    phone.Damaged = false;
    phone.Edit->setStyleSheet(QString());
    phone.Edit->setToolTip(QString());
    // Both items' memory is marked modified, because a number spans both even when only main
    // digits changed.
    for (TKVData *item : {phone.Main, phone.Continuation}) {
        if (item && item->GetMem()) item->GetMem()->SetModified(true);
    }
}

void TGSMProperties::DigitsClicked()
{
    // A shorter count cuts every longer number.
    const int length = Digits();
    for (int i = 0; i < PhoneCount; ++i) {
        TPhone &phone = phones_[static_cast<std::size_t>(i)];
        // With a count of 11, a 13-digit number is cut to 11 digits.
        if (phone.Edit->text().size() <= length) continue;
        loading_ = true;
        phone.Edit->setText(phone.Edit->text().left(length));
        loading_ = false;
        // The cut text goes through PhoneEdited, so it is checked, accepted, marked edited and its
        // items marked modified.
        PhoneEdited(i, phone.Edit->text());
    }
}

void TGSMProperties::Activate()
{
    TGsmPage::Activate();
    // The variant is applied each time the page is shown, not only when it changes.
    VariantChanged(Pager());
}

void TGSMProperties::VariantChanged(bool pager)
{
    if (!language_) return;
    // Leaving the pager variant re-enables the group only if it is disabled and its parent is
    // enabled.
    if (pager)
        language_->setEnabled(false);
    else if (!language_->isEnabled() && language_->parentWidget()->isEnabled())
        language_->setEnabled(true);
}

} // namespace korvan
