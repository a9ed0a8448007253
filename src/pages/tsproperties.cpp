/*
 * Builds the radio module's settings page with computed read-out labels. The read-out holders are
 * created before the page builder runs, and the builder's ReadOutChange and ReservedChange
 * handlers recompute the label texts from the current control values through the tstexts
 * functions. ReservedChange first re-applies the reserved-item rule to the sending group. After
 * building, the page sets the switch-off track bar's steps and applies the reserved rule once to
 * each listed group.
 */
#include "tsproperties.h"

#include <QGridLayout>
#include <QLabel>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "catalogue/pagetables.h"
#include "catalogue/tstexts.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

// Items of a radio group that stand for no usable value.
struct TReserved
{
    const char *Group;
    std::initializer_list<int> Items;
};

// For example, in KVRadioGroup8 items 2, 4, 5 and 6 are reserved.
const TReserved Reserved[] = {
    {"KVRadioGroup3", {3}},
    {"KVRadioGroup8", {2, 4, 5, 6}},
    {"WOR_RES", {2, 3}},
};

// One read-out line: its caption label (or none) and the read-out label's name.
struct TReadOut
{
    const char16_t *Caption;
    const char *Name;
};

// Makes a zero-margin two-column grid. Rows with a caption put it in column 0, and every row puts
// an empty plain-text label, named for lookup, in column 1, which takes all the stretch.
QWidget *ReadOutRows(QWidget *parent, const char *name, std::initializer_list<TReadOut> rows)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    int line = 0;
    for (const TReadOut &r : rows) {
        if (r.Caption) grid->addWidget(new QLabel(QString::fromUtf16(r.Caption), holder), line, 0);
        // Nothing until the registers it is computed from are loaded.
        auto *label = new QLabel(holder);
        label->setObjectName(QLatin1String(r.Name));
        label->setTextFormat(Qt::PlainText);
        grid->addWidget(label, line++, 1);
    }
    grid->setColumnStretch(1, 1);
    return holder;
}

} // namespace

TTSProperties::TTSProperties(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    ReadOutRows(this, "ModemReadOuts",
                {{u"channel bandwidth", "Label2"},
                 {u"data rate", "Label4"},
                 {u"channel spacing", "Label6"}});
    ReadOutRows(this, "Label7Row", {{nullptr, "Label7"}});
    ReadOutRows(this, "WorReadOuts", {{nullptr, "Label8"}, {nullptr, "Label10"}});

    // Either handler may run while the builder loads values, before every control exists.
    handlers_.Add<TNotifyEvent>("ReadOutChange", [this](QObject *) { UpdateReadOuts(); });
    handlers_.Add<TNotifyEvent>("ReservedChange", [this](QObject *sender) {
        UpdateReserved(qobject_cast<TKVRadioGroup *>(sender));
        UpdateReadOuts();
    });
    TPageBuilder builder(*this, handlers_);
    builder.Build(TSPropertiesTable());

    // The display's switch-off time moves in seconds with the arrows, five with the page keys.
    auto *displayOff = findChild<TKVTrackBar *>(QStringLiteral("KVTrackBar1"));
    displayOff->setSingleStep(20);
    // The page step is five times the single step.
    displayOff->setPageStep(100);

    for (const TReserved &r : Reserved)
        UpdateReserved(findChild<TKVRadioGroup *>(QLatin1String(r.Group)));
}

QLabel *TTSProperties::ReadOut(const char *name) const
{
    return findChild<QLabel *>(QLatin1String(name));
}

// Returns -1 when the group is missing. Position and Ticked also return -1 when the control holds
// no value yet, and the text functions receive that -1.
int TTSProperties::Index(const char *group) const
{
    auto *g = findChild<TKVRadioGroup *>(QLatin1String(group));
    return g ? g->ItemIndex() : -1;
}

int TTSProperties::Position(const char *bar) const
{
    auto *b = findChild<TKVTrackBar *>(QLatin1String(bar));
    return b && b->HasValue() ? b->Position() : -1;
}

int TTSProperties::Ticked(const char *box) const
{
    auto *b = findChild<TKVCheckBox *>(QLatin1String(box));
    if (!b || !b->HasValue()) return -1;
    return b->isChecked() ? 1 : 0;
}

void TTSProperties::UpdateReadOuts()
{
    // Built yet? The handlers run while the builder loads the first values.
    QLabel *event1 = ReadOut("Label10");
    // Label10 is created before the builder runs, so this check does not show whether the other
    // controls exist yet.
    if (!event1) return;
    using namespace tstexts;
    ReadOut("Label2")->setText(BandwidthText(Index("CHANBW_E"), Index("CHANBW_M")));
    ReadOut("Label4")->setText(DataRateText(Position("DRATE_E"), Position("DRATE_M")));
    ReadOut("Label6")->setText(SpacingText(Index("CHANSPC_E"), Position("CHANSPC_M")));
    ReadOut("Label7")->setText(RxTimeoutText(Index("RX_TIME"), Index("WOR_RES")));
    ReadOut("Label8")->setText(
        Event0Text(Position("EVENT0"), Position("EVENT0L"), Index("WOR_RES")));
    event1->setText(Event1Text(Index("EVENT1"), Ticked("WOR_AUTOSYNC")));
}

void TTSProperties::UpdateReserved(TKVRadioGroup *group)
{
    if (!group) return;
    for (const TReserved &r : Reserved) {
        if (group->objectName() != QLatin1String(r.Group)) continue;
        // Selectable only while it is the value (as the module had it).
        for (int item : r.Items) {
            if (QWidget *button = group->Button(item))
                button->setEnabled(group->ItemIndex() == item);
        }
    }
}

} // namespace korvan
