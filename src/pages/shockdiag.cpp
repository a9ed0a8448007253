/*
 * Builds three sensor panels, one per TGroup row of GroupRows(), each with a check box per mode
 * bit, an apply button, a note label and a text label, and registers per-panel "Load" and
 * "SetEnable" handlers before the page builder binds ShockDiagTable() to them. A mode byte passes
 * from a data item's load handler through Load() into groups_, which holds each panel's widgets
 * and flags. Apply() takes the boxes from groups_, merges them into the stored byte and sends it
 * through the adapter that Devices() finds. LinkLost() and SetEnabled() only change flags and
 * widgets, and UpdateButton() keeps each button usable only while its panel is both enabled and
 * loaded.
 */
#include "shockdiag.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "bound/controls/kvdata.h"
#include "buslink/adapter.h"
#include "catalogue/pagetables.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "monitor/decoder.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

struct TBoxRow
{
    // Object name given to the check box.
    const char *Name;
    // Bit of the mode byte the box stands for, 0 for the lowest.
    int Bit;
    const char16_t *Caption;
};

struct TGroupRow
{
    // Passed as the target to TAdapter::Send when the group is applied.
    std::uint8_t Address;
    const char *Widget;  // the page widget holding the boxes, named in the table
    const char *Handler; // prefix of the data items' handlers
    // Object names of the apply button and of the text label; the note label is named after the
    // button with "Note" appended.
    const char *Button;
    const char *Text;
    std::vector<TBoxRow> Boxes;
};

// Captions shared by the panels; a bit gets the same caption in every panel that has a box for it.
const char16_t *const Mute = u"Режим молчания";
const char16_t *const Off = u"Датчик выключен";
const char16_t *const Permanent = u"Запрет импульсного режима";
const char16_t *const HighSens = u"Режим автоснятия";
const char16_t *const AdaptOff = u"Адаптация выключена";
const char16_t *const Reset = u"Перезапуск датчика";

// Bits 4 and 5 have no box, and neither have bits 2 and 3 for the shock sensor.
const std::array<TGroupRow, TShockDiag::GroupCount> &GroupRows()
{
    // Built once on first call; row g belongs to TGroup g, because the constructor walks both in
    // the same order.
    static const std::array<TGroupRow, TShockDiag::GroupCount> rows = {{
        {20,
         "ShockBoxes",
         "kvdMode",
         "bApply",
         "Label1",
         {{"cbMute", 0, Mute},
          {"cbOff", 1, Off},
          {"cbAdaptOff", 6, AdaptOff},
          {"cbReset", 7, Reset}}},
        {21,
         "Radar1Boxes",
         "kvdRMode1",
         "bApplyR1",
         "Label2",
         {{"cbR1Mute", 0, Mute},
          {"cbR1Off", 1, Off},
          {"cbPermanent", 2, Permanent},
          {"cbHighSens", 3, HighSens},
          {"cbR1AdaptOff", 6, AdaptOff},
          {"cbR1Reset", 7, Reset}}},
        {22,
         "Radar2Boxes",
         "kvdRMode2",
         "bApplyR2",
         "Label3",
         {{"cbR2Mute", 0, Mute},
          {"cbR2Off", 1, Off},
          {"cbPermanent2", 2, Permanent},
          {"cbHighSens2", 3, HighSens},
          {"cbR2AdaptOff", 6, AdaptOff},
          {"cbR2Reset", 7, Reset}}},
    }};
    return rows;
}

} // namespace

TShockDiag::TShockDiag(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress)
{
    for (int g = 0; g < GroupCount; ++g) {
        const TGroupRow &row = GroupRows()[static_cast<std::size_t>(g)];
        TGroupState &state = groups_[static_cast<std::size_t>(g)];
        const auto group = static_cast<TGroup>(g);
        // The address is copied into the state so Apply() needs no table lookup.
        state.Address = row.Address;

        auto *holder = new QWidget(this);
        holder->setObjectName(QLatin1String(row.Widget));
        auto *grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        int line = 0;
        for (const TBoxRow &b : row.Boxes) {
            auto *box = new QCheckBox(QString::fromUtf16(b.Caption), holder);
            // Every widget is named from the table, so each can be found by its object name.
            box->setObjectName(QLatin1String(b.Name));
            // Only the user's ticks are kept from a mode byte arriving.
            connect(box, &QCheckBox::clicked, this,
                    [this, g] { groups_[static_cast<std::size_t>(g)].Edited = true; });
            // Each box spans both grid columns; the button and the note share the row below the
            // boxes.
            grid->addWidget(box, line++, 0, 1, 2);
            state.Boxes.push_back({box, b.Bit});
        }
        state.Apply = new QPushButton(QString::fromUtf16(u"Применить"), holder);
        state.Apply->setObjectName(QLatin1String(row.Button));
        // Stays disabled until UpdateButton() sees the group both loaded and enabled.
        state.Apply->setEnabled(false);
        // The group is captured by value, so each button applies only its own panel.
        connect(state.Apply, &QPushButton::clicked, this, [this, group] { Apply(group); });
        grid->addWidget(state.Apply, line, 0);
        state.Note = new QLabel(holder);
        // For "bApply" this yields "bApplyNote".
        state.Note->setObjectName(QStringLiteral("%1Note").arg(QLatin1String(row.Button)));
        grid->addWidget(state.Note, line++, 1);
        state.Text = new QLabel(QStringLiteral("?"), holder);
        state.Text->setObjectName(QLatin1String(row.Text));
        state.Text->setWordWrap(true);
        grid->addWidget(state.Text, line++, 0, 1, 2);
        // Column 1 takes the spare width, so the note grows beside a button of fixed width.
        grid->setColumnStretch(1, 1);

        const std::string prefix = row.Handler;
        // Handler names are the table prefix plus the event, e.g. "kvdRMode1Load"; they must be
        // registered before Build() so the builder can bind them.
        handlers_.Add<TLoadDataEvent>(
            prefix + "Load", [this, group](QObject *sender, std::uint8_t src, int) {
                // The zeroes a refresh puts in before the answers arrive are no mode byte,
                // whenever they are loaded.
                auto *data = qobject_cast<TKVData *>(sender);
                // A sender that is not a TKVData still loads; only a TKVData that reports nothing
                // received is skipped.
                if (data && !data->Received()) return;
                Load(group, src);
            });
        handlers_.Add<TOnSetEnableEvent>(
            prefix + "SetEnable",
            [this, group](QObject *, bool enabled) { SetEnabled(group, enabled); });
    }
    // Built last, after the panels and handlers it refers to exist.
    TPageBuilder(*this, handlers_).Build(ShockDiagTable());
}

QString TShockDiag::NotSentText()
{
    return QString::fromUtf16(u"не отправлено: нет связи с адаптером");
}

void TShockDiag::Load(TGroup group, std::uint8_t mode)
{
    // Load runs even with Edited set: the byte and the text are still replaced, and only the boxes
    // keep the user's ticks.
    TGroupState &state = groups_[group];
    state.Mode = mode;
    state.Loaded = true;
    if (!state.Edited) {
        for (const TBox &b : state.Boxes)
            b.Box->setChecked((mode >> b.Bit & 1) != 0);
    }
    // The second argument tells SensorModeText whether the byte belongs to the shock sensor rather
    // than a radar.
    state.Text->setText(SensorModeText(mode, group == grShock));
    UpdateButton(group);
}

bool TShockDiag::Apply(TGroup group)
{
    TGroupState &state = groups_[group];
    // Before any byte has arrived there is nothing to merge into, so nothing is sent and the note
    // is left as it was.
    if (!state.Loaded) return false;
    // Bits without a box keep the value they came with.
    std::uint8_t mode = state.Mode;
    // Example: a stored 0x30 with only the mute box ticked gives 0x31; bits 4 and 5 survive
    // because no box masks them.
    for (const TBox &b : state.Boxes) {
        const auto mask = static_cast<std::uint8_t>(1u << b.Bit);
        mode = b.Box->isChecked() ? static_cast<std::uint8_t>(mode | mask)
                                  : static_cast<std::uint8_t>(mode & ~mask);
    }
    // Stored and unmarked as edited even when the send below fails, so a later Load may again
    // overwrite the boxes.
    state.Mode = mode;
    state.Edited = false;

    TLanDevices *devices = Devices();
    TAdapter *adapter = devices ? devices->Adapter() : nullptr;
    bool sent = false;
    // Without an adapter, or while it is offline, the send is skipped and the note reports it.
    if (adapter && !adapter->IsOffline()) {
        try {
            adapter->Send(1, state.Address, 0, 1, &mode, false, false);
            sent = true;
        } catch (const std::exception &) {
            // The adapter has reported its failure itself.
        }
    }
    // An empty note means the byte went out, matching what NoteLabel() documents.
    state.Note->setText(sent ? QString() : NotSentText());
    return sent;
}

void TShockDiag::LinkLost()
{
    for (TGroupState &state : groups_) {
        // Mode is kept, but Loaded going false disables the buttons and makes HasMode() report no
        // mode.
        state.Loaded = false;
        if (!state.Edited) {
            for (const TBox &b : state.Boxes)
                b.Box->setChecked(false);
        }
        state.Text->clear();
        state.Note->clear();
    }
    // Runs after the loop, so every button follows the cleared Loaded flags.
    for (int g = 0; g < GroupCount; ++g)
        UpdateButton(static_cast<TGroup>(g));
}

void TShockDiag::SetEnabled(TGroup group, bool enabled)
{
    TGroupState &state = groups_[group];
    // Remembered so UpdateButton() can combine it with Loaded; the note label is not disabled.
    state.Enabled = enabled;
    for (const TBox &b : state.Boxes)
        b.Box->setEnabled(enabled);
    state.Text->setEnabled(enabled);
    UpdateButton(group);
}

void TShockDiag::UpdateButton(TGroup group)
{
    const TGroupState &state = groups_[group];
    state.Apply->setEnabled(state.Enabled && state.Loaded);
}

TLanDevices *TShockDiag::Devices() const
{
    // Takes the owner of the first child data item bound to a device memory item with a device and
    // an owner; nullptr when no such item exists.
    for (TKVData *data : findChildren<TKVData *>()) {
        auto *item = dynamic_cast<TDeviceMemoryItem *>(data->GetMem());
        if (item && item->Device() && item->Device()->Owner()) return item->Device()->Owner();
    }
    return nullptr;
}

} // namespace korvan
