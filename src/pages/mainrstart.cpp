#include "mainrstart.h"

#include <QPushButton>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvtrackbar.h"
#include "buslink/adapter.h"
#include "catalogue/pagetables.h"
#include "catalogue/rstarttexts.h"
#include "devmem/basedevicememoryitem.h"
#include "maingraph.h"
#include "shell/frame/kvpanel.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

// The thresholds, recomputed in this order after each change of the period.
const char *const Thresholds[] = {"tbMaxRPM", "tbStarter", "tbSensChange", "tbTTArm", "tbTTRun"};

// The categories a version answer of the main unit enables ("Спидометр" keeps its state).
const char *const VersionPanels[] = {"pnlRStart", "pnlTurbo", "pnlTaho", "pnlStart"};

constexpr int TahoFlagAddr = 224;
constexpr std::uint8_t TahoFlagBit = 0x80;
constexpr std::uint8_t StreamMode = 1;

} // namespace

TMainRStart::TMainRStart(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress), showTaho_(new QPushButton(this))
{
    showTaho_->setObjectName(QStringLiteral("ShowTaho"));
    showTaho_->setText(QString::fromUtf16(u"Диагностика"));
    showTaho_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(showTaho_, &QPushButton::clicked, this, &TMainRStart::ShowTahoClick);

    handlers_.Add<TNotifyEvent>("tbTahoChange", [this](QObject *) { TahoChange(); });
    handlers_.Add<TNotifyEvent>("cbDoubleImpulseClick", [this](QObject *) { TahoChange(); });
    handlers_.Add<TNotifyEvent>("tbMaxRPMChange", [this](QObject *sender) {
        ThresholdChange(static_cast<TKVTrackBar *>(sender));
    });
    handlers_.Add<TStoreIntIntEvent>(
        "tbTahoStore", [this](QObject *, int src, int &value) { TahoStore(src, value); });
    handlers_.Add<TLoadDataEvent>(
        "kvdMainVersionLoad", [this](QObject *, std::uint8_t, int index) { VersionLoad(index); });

    TPageBuilder builder(*this, handlers_);
    builder.Build(MainRStartTable());
    taho_ = qobject_cast<TKVTrackBar *>(builder.Component("tbTaho"));
    doublePulse_ = qobject_cast<TKVCheckBox *>(builder.Component("cbDoubleImpulse"));
    for (std::size_t i = 0; i < thresholds_.size(); ++i)
        thresholds_[i] = qobject_cast<TKVTrackBar *>(builder.Component(Thresholds[i]));
    // The sliders' texts are their labels, as the lists of settings give them.
    if (taho_)
        taho_->ValueText = [this](int position) { return TachoPeriodText(position, DoublePulse()); };
    for (TKVTrackBar *bar : thresholds_) {
        if (bar)
            bar->ValueText = [this](int position) {
                return EngineSpeedText(position, Period(), DoublePulse());
            };
    }
}

int TMainRStart::Period() const
{
    return taho_ && taho_->HasValue() ? taho_->Position() : 0;
}

bool TMainRStart::DoublePulse() const
{
    return doublePulse_ && doublePulse_->HasValue() && doublePulse_->isChecked();
}

void TMainRStart::TahoChange()
{
    if (taho_ && taho_->HasValue() && taho_->ValueLabel())
        taho_->ValueLabel()->setText(TachoPeriodText(taho_->Position(), DoublePulse()));
    for (TKVTrackBar *bar : thresholds_) {
        if (bar) ThresholdChange(bar);
    }
}

void TMainRStart::ThresholdChange(TKVTrackBar *bar)
{
    // A slider without a value keeps its label empty.
    if (!bar->HasValue() || !bar->ValueLabel()) return;
    bar->ValueLabel()->setText(EngineSpeedText(bar->Position(), Period(), DoublePulse()));
}

void TMainRStart::TahoStore(int src, int &value)
{
    // The period takes the 15 low bits; bit 7 of the first byte is the double-pulse flag,
    // which keeps what the image holds (its own box stores it).
    value = TachoPeriodOf(src);
    if (TBaseDeviceMemoryItem *mem = taho_ ? taho_->GetMem() : nullptr) {
        if (mem->GetByte(TahoFlagAddr) & TahoFlagBit) value |= DoublePulseBit;
    }
}

void TMainRStart::VersionLoad(int index)
{
    if (index != 0) return;
    // An answer shows the module is there: the categories of the start are enabled, every
    // control as far as the module lets it be changed.
    std::vector<QWidget *> panels;
    for (const char *name : VersionPanels) {
        if (auto *panel = findChild<TKVPanel *>(QLatin1String(name))) panels.push_back(panel);
    }
    const auto inPanels = [&panels](QWidget *widget) {
        for (QWidget *panel : panels) {
            if (panel->isAncestorOf(widget)) return true;
        }
        return false;
    };
    for (QObject *component : BoundComponents()) {
        auto *widget = qobject_cast<QWidget *>(component);
        auto *control = dynamic_cast<IBoundControl *>(component);
        if (!widget || !control || !inPanels(widget)) continue;
        bool readOnly = false;
        try {
            readOnly = control->IsReadOnly();
        } catch (const std::exception &) {
            // A flag that cannot be read locks nothing, as at a load.
        }
        widget->setEnabled(!readOnly);
    }
    if (inPanels(showTaho_)) showTaho_->setEnabled(true);
}

void TMainRStart::ShowTahoClick()
{
    TAdapter *adapter = TAdapter::Instance();
    if (!adapter || graph_) return;
    TMainGraph graph(*adapter, StreamMode, this);
    graph_ = &graph;
    graph.exec();
    graph_ = nullptr;
}

} // namespace korvan
