#include "gsmoptions.h"

#include <set>
#include <string>

#include <QLabel>
#include <QPushButton>

#include "bound/controls/groupbutton.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "bound/controls/labeledhost.h"
#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

constexpr std::uint8_t CmdClip = 46;

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The widget that shows a control: a track bar's labelled host, or the control itself.
QWidget *Shown(QObject *component)
{
    auto *widget = qobject_cast<QWidget *>(component);
    if (!widget) return nullptr;
    if (auto *host = qobject_cast<TLabeledHost *>(widget->parentWidget())) return host;
    return widget;
}

} // namespace

TGSMOptions::TGSMOptions(QWidget *owner, std::uint8_t deviceAddress)
    : TGsmPage(owner, deviceAddress), clipOn_(new QPushButton(this)),
      clipOff_(new QPushButton(this))
{
    clipOn_->setObjectName(QStringLiteral("bCLIPOn"));
    clipOn_->setText(U(u"Включить определение номера"));
    clipOn_->setToolTip(U(u"Установить CLIP - определение номера входящего звонка"));
    clipOff_->setObjectName(QStringLiteral("bCLIPOff"));
    clipOff_->setText(U(u"Выключить определение номера"));
    clipOff_->setToolTip(U(u"Отменить CLIP - определение номера входящего звонка"));
    connect(clipOn_, &QPushButton::clicked, this, [this] { SetClip(true); });
    connect(clipOff_, &QPushButton::clicked, this, [this] { SetClip(false); });

    const TPageTable &table = GSMOptionsTable();
    TPageBuilder builder(*this, handlers_);
    builder.Build(table);

    device_ = qobject_cast<TKVRadioGroup *>(builder.Component("rgID"));
    action_ = qobject_cast<TKVRadioGroup *>(builder.Component("rgAction"));
    pulse_ = qobject_cast<TKVTrackBar *>(builder.Component("KVTrackBar3"));

    // Choosing "импульс" while "MR" is chosen leaves no device.
    if (TGroupButton *pulseItem = action_->Button(1)) {
        connect(pulseItem, &QAbstractButton::clicked, this, [this] {
            if (device_->ItemIndex() == 1) device_->SetItemIndex(0);
        });
    }

    // A pulse byte without a position (101..127, above 237) is shown as unknown and written
    // back unchanged until the slider gets a value other than by a load: the user moving it,
    // "Очистить" or a default, a position set from another view.
    const TLoadIntIntEvent load = pulse_->OnLoad;
    pulse_->OnLoad = [this, load](QObject *sender, int src, int &value) {
        pulseKept_ = !gsm::PulseFromByte(src).has_value();
        keptByte_ = src;
        pulseLoading_ = true;
        load(sender, src, value);
    };
    const TStoreIntIntEvent store = pulse_->OnStore;
    pulse_->OnStore = [this, store](QObject *sender, int src, int &value) {
        if (pulseKept_)
            value = keptByte_;
        else
            store(sender, src, value);
    };
    const TNotifyEvent change = pulse_->OnChange;
    pulse_->OnChange = [this, change](QObject *sender) {
        // A load reports its position once, right after its OnLoad; any other change replaces
        // the unknown byte.
        if (pulseLoading_)
            pulseLoading_ = false;
        else
            pulseKept_ = false;
        change(sender);
        if (pulseKept_ && pulse_->ValueLabel())
            pulse_->ValueLabel()->setText(gsm::PulseByteText(keptByte_));
    };
    pulse_->ValueText = [this](int position) {
        return pulseKept_ ? gsm::PulseByteText(keptByte_) : gsm::PulseText(position);
    };
    connect(pulse_, &QAbstractSlider::actionTriggered, this, [this] { pulseKept_ = false; });
    connect(pulse_, &QAbstractSlider::sliderPressed, this, [this] { pulseKept_ = false; });

    // What the pager variant lacks.
    const std::set<std::string> panels = {"pnlTemperature", "pnlCharge", "pnlHijack", "pnlInputs"};
    for (const TControlRow &row : table.Controls) {
        if (row.Class == ccData) continue;
        const std::string name = row.Name;
        if (panels.count(row.Panel) || name == "kvdLifeSignal" || name == "KVCheckBox8")
            pagerOff_ << Shown(builder.Component(name));
    }
}

void TGSMOptions::SetClip(bool on)
{
    Command(CmdClip, {static_cast<std::uint8_t>(on ? '1' : '0')}, TSend::Now);
}

void TGSMOptions::Activate()
{
    TGsmPage::Activate();
    ApplyVariant();
}

void TGSMOptions::VariantChanged(bool)
{
    ApplyVariant();
}

void TGSMOptions::ApplyVariant()
{
    for (QWidget *widget : std::as_const(pagerOff_)) {
        if (!widget) continue;
        // The page host enables a control while its module is available; the variant only
        // takes away.
        if (Pager())
            widget->setEnabled(false);
        else if (!widget->isEnabled() && widget->parentWidget() &&
                 widget->parentWidget()->isEnabled())
            widget->setEnabled(true);
    }
}

} // namespace korvan
