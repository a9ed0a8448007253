/*
 * Shows a presence lamp and a firmware version text for each module in a fixed table. The texts
 * fill in as the modules' version bytes load into bound data items. Activate, or Refresh without a
 * main window, lights the lamps from the device list, blanks the texts of present modules and
 * marks them awaited. A 100 ms timer then waits for the adapter's queue to stay empty for
 * AnswerWaitMs, and writes the no-answer text into any module still awaited. Each load handler
 * clears its module's flag once a whole nonzero version is in, and the main unit's bytes also set
 * the device list's main variant.
 */
#include "versioninfo.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "buslink/adapter.h"
#include "catalogue/pagetables.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/msgmemoryitem.h"
#include "lampimages.h"
#include "shell/frame/pagebuilder.h"
#include "catalogue/versiontexts.h"
#include "widgets/categorypanel.h"

namespace korvan {

namespace {

// One row of the module table. The strings are object names of page components, and Data plus
// "Load" is also the name of that module's load handler.
struct TModuleRow
{
    TVersionInfo::TCategory Category;
    const char *Panel;
    const char *Lamp;
    const char *Version;
    const char *Data;
    std::uint8_t Address;
};

// The modules in page order: panel, presence lamp, version label, version data item and bus
// address.
const TModuleRow Modules[] = {
    {TVersionInfo::catMain, "pnlMain", "LMainExist", "lblMainVersion", "kvdMainVersion", 2},
    {TVersionInfo::catGSM, "pnlGSM", "LGSMExist", "lblGSMVersion", "kvdGSMV", 3},
    {TVersionInfo::catSlave, "pnlSlave", "LSlaveExist", "lblSlaveVersion", "kvdSlaveV", 4},
    {TVersionInfo::catShock, "pnlShock", "LShockExist", "lblShockVersion", "kvdShockV", 20},
    {TVersionInfo::catRadar, "pnlRadar", "LMWExist", "lblRadarVersion", "kvdRadarV", 21},
    {TVersionInfo::catRadar2, "pnlRadar2", "LMW2Exist", "lblRadar2Version", "mrdRadar2V", 22},
    {TVersionInfo::catTilt, "pnlTilt", "LTiltExist", "lblTiltVersion", "kvdTiltV", 23},
    {TVersionInfo::catValidator, "pnlValidator", "LValidatorExist", "lblValidatorVersion",
     "kvdValidatorV", 14},
    {TVersionInfo::catTS, "pnlTS", "LTSExist", "lblTSVersion", "kvdTSV", 5},
};

} // namespace

// Order matters: the version rows are created and the handlers registered before the builder runs
// with those handlers. The lamps are fetched only after Build, because they are components the
// builder creates.
TVersionInfo::TVersionInfo(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress), menu_(new QMenu(this))
{
    for (const TModuleRow &m : Modules) {
        auto *row = new QWidget(this);
        // For example, the row of lblGSMVersion is named lblGSMVersionRow.
        row->setObjectName(QLatin1String(m.Version) + QLatin1String("Row"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(QString::fromUtf16(u"Версия ПО:"), row));
        auto *version = new QLabel(QStringLiteral("?"), row);
        version->setObjectName(QLatin1String(m.Version));
        QFont bold = version->font();
        bold.setBold(true);
        version->setFont(bold);
        layout->addWidget(version);
        layout->addStretch(1);
        // Every category below CategoryCount appears exactly once in Modules, so each slot of
        // versions_ and, below, of lamps_ is filled.
        versions_[m.Category] = version;
    }

    // The main unit has two sources: its version bytes through kvdMainVersion, and its model byte
    // through KVData1.
    handlers_.Add<TLoadDataEvent>(
        "kvdMainVersionLoad",
        [this](QObject *, std::uint8_t src, int index) { MainVersionLoad(src, index); });
    handlers_.Add<TLoadDataEvent>("KVData1Load",
                                  [this](QObject *, std::uint8_t src, int) { ModelLoad(src); });
    handlers_.Add<TLoadDataEvent>("kvdGSMVLoad", [this](QObject *, std::uint8_t src, int index) {
        GsmVersionLoad(src, index);
    });
    // All other modules share ModuleVersionLoad and differ only by the captured category. The main
    // unit and GSM have their own handlers above.
    for (const TModuleRow &m : Modules) {
        if (m.Category == catMain || m.Category == catGSM) continue;
        const TCategory category = m.Category;
        handlers_.Add<TLoadDataEvent>(
            std::string(m.Data) + "Load", [this, category](QObject *sender, std::uint8_t src,
                                                           int index) {
                auto *data = qobject_cast<TKVData *>(sender);
                // Both bytes must have come from the module since the refresh: a sensor's
                // command-49 answer brings the second alone, and reloads the first as the
                // refresh left it.
                const bool received = data && data->Received(0) && data->Received(1);
                ModuleVersionLoad(category, src, index, received);
            });
    }

    TPageBuilder builder(*this, handlers_);
    builder.Build(VersionInfoTable());

    // Lamps: 0 a dark lamp, 1 a lit one.
    const QList<QPixmap> images = LampImages({QColor(0x80, 0x80, 0x80), QColor(0x20, 0xC0, 0x20)});
    for (const TModuleRow &m : Modules) {
        // Each lamp is looked up by the row's Lamp name among the built components and starts
        // dark.
        auto *lamp = qobject_cast<TKVLabel *>(builder.Component(m.Lamp));
        lamp->SetImages(images, 1);
        lamp->SetActive(false);
        lamps_[m.Category] = lamp;
    }

    QAction *refresh = menu_->addAction(QString::fromUtf16(u"Обновить"));
    refresh->setObjectName(QStringLiteral("VersionInfoRefresh"));
    connect(refresh, &QAction::triggered, this, &TVersionInfo::Refresh);

    // The timer only samples at 100 ms. The quiet period itself is measured by quietSince_ in
    // CheckAnswers.
    answerTimer_.setInterval(100);
    connect(&answerTimer_, &QTimer::timeout, this, &TVersionInfo::CheckAnswers);
}

QString TVersionInfo::NoAnswerText()
{
    return QString::fromUtf16(u"нет ответа");
}

// Only modules whose lamp is lit are awaited and blanked, so absent modules keep their previous
// text. Invalidating quietSince_ makes the next tick start the quiet clock afresh.
void TVersionInfo::AwaitVersions()
{
    awaited_.fill(false);
    for (const TModuleRow &m : Modules) {
        if (!lamps_[m.Category]->Active()) continue;
        awaited_[m.Category] = true;
        versions_[m.Category]->clear();
    }
    quietSince_.invalidate();
    answerTimer_.start();
}

// Example: while polls remain queued, every tick resets the quiet clock. Once the queue is empty,
// a tick starts the clock. About a second later, on the first tick with 1000 ms elapsed, the timer
// stops and each still-awaited text becomes the no-answer text.
void TVersionInfo::CheckAnswers()
{
    TLanDevices *devices = Devices();
    TAdapter *adapter = devices ? devices->Adapter() : nullptr;
    // The polls go out one by one from the adapter's queue; the answers follow them.
    if (adapter && adapter->QueuedCount() > 0 && !adapter->IsOffline()) {
        quietSince_.invalidate();
        return;
    }
    // When the adapter is offline the queue check above is skipped, so the wait counts down even
    // with polls still queued.
    if (!quietSince_.isValid()) quietSince_.start();
    if (quietSince_.elapsed() < AnswerWaitMs) return;
    answerTimer_.stop();
    // Every flag is cleared here, including those of modules that had already answered.
    for (int i = 0; i < CategoryCount; ++i) {
        if (awaited_[static_cast<std::size_t>(i)]) versions_[i]->setText(NoAnswerText());
        awaited_[static_cast<std::size_t>(i)] = false;
    }
}

// Only the flag changes; the timer keeps running for the other modules.
void TVersionInfo::Answered(TCategory category)
{
    awaited_[category] = false;
}

// Stopping the timer keeps a hidden page from writing no-answer texts. The next AwaitVersions
// rebuilds the flags from scratch.
void TVersionInfo::Deactivate()
{
    answerTimer_.stop();
    TKVFrame::Deactivate();
}

// A category outside 0 to CategoryCount-1 gives nullptr instead of indexing past the array; the
// same holds for Lamp.
QLabel *TVersionInfo::VersionLabel(TCategory category) const
{
    return category >= 0 && category < CategoryCount ? versions_[category] : nullptr;
}

TKVLabel *TVersionInfo::Lamp(TCategory category) const
{
    return category >= 0 && category < CategoryCount ? lamps_[category] : nullptr;
}

// Returns the owner of the first data item whose memory item belongs to a device with an owner.
// Before the data items are bound, it finds none and returns nullptr.
TLanDevices *TVersionInfo::Devices() const
{
    for (const TModuleRow &m : Modules) {
        auto *data = findChild<TKVData *>(QLatin1String(m.Data));
        auto *item = data ? dynamic_cast<TDeviceMemoryItem *>(data->GetMem()) : nullptr;
        if (item && item->Device() && item->Device()->Owner()) return item->Device()->Owner();
    }
    return nullptr;
}

void TVersionInfo::UpdateLamps()
{
    TLanDevices *devices = Devices();
    if (!devices) return;
    for (const TModuleRow &m : Modules) {
        bool present = false;
        // A device the list lacks, or one whose presence query throws, counts as absent.
        if (TLanDevice *device = devices->DeviceByAddr(m.Address)) {
            try {
                present = device->IsPresent();
            } catch (const std::exception &) {
                present = false;
            }
        }
        TKVLabel *lamp = lamps_[m.Category];
        lamp->SetActive(present);
        lamp->setText(present ? QString::fromUtf16(u"Подключен")
                              : QString::fromUtf16(u"Не подключен"));
    }
}

// When the main window's action exists, triggering it is the whole refresh, and this method
// returns without touching lamps or texts.
void TVersionInfo::Refresh()
{
    if (auto *action = window()->findChild<QAction *>(QStringLiteral("aVersionInfo"))) {
        action->trigger();
        return;
    }
    // No main window: ask the modules that answer for their versions again.
    TLanDevices *devices = Devices();
    if (!devices) return;
    for (const TModuleRow &m : Modules) {
        TLanDevice *device = devices->DeviceByAddr(m.Address);
        if (!device) continue;
        try {
            if (!device->IsPresent()) continue;
            // Only a device's message memory is refreshed. Devices without one, and any that
            // throw, are skipped.
            if (auto *messages = dynamic_cast<TMsgMemoryItem *>(device->ItemByMemID(mlMsg)))
                messages->Refresh();
        } catch (const std::exception &) {
        }
    }
    UpdateLamps();
    AwaitVersions();
}

// Offline: the page shows the link-lost state instead of waiting. Otherwise it first re-enables
// what LinkLost disabled, then relights the lamps and waits again. With no device list,
// UpdateLamps does nothing, but AwaitVersions still awaits the lamps that remain lit.
void TVersionInfo::Activate()
{
    TLanDevices *devices = Devices();
    TAdapter *adapter = devices ? devices->Adapter() : nullptr;
    if (adapter && adapter->IsOffline()) {
        LinkLost();
    } else {
        for (int i = 0; i < CategoryCount; ++i) {
            versions_[i]->setEnabled(true);
            lamps_[i]->setEnabled(true);
        }
        UpdateLamps();
        AwaitVersions();
    }
    TKVFrame::Activate();
}

// Unlike a refresh, this also clears the texts of absent modules. Lamps and texts stay disabled
// until an Activate finds the adapter online.
void TVersionInfo::LinkLost()
{
    answerTimer_.stop();
    awaited_.fill(false);
    for (int i = 0; i < CategoryCount; ++i) {
        versions_[i]->clear();
        versions_[i]->setEnabled(false);
        lamps_[i]->SetActive(false);
        lamps_[i]->setText(QString());
        lamps_[i]->setEnabled(false);
    }
}

// The right-click menu holds the single Обновить action, connected to Refresh.
void TVersionInfo::contextMenuEvent(QContextMenuEvent *event)
{
    menu_->popup(event->globalPos());
    event->accept();
}

// Bytes arrive one index at a time into the five-byte mainVersion_, and indexes outside 0 to 4 are
// dropped. Only the arrival of index 4 completes the version.
void TVersionInfo::MainVersionLoad(std::uint8_t src, int index)
{
    if (index < 0 || index >= static_cast<int>(mainVersion_.size())) return;
    mainVersion_[static_cast<std::size_t>(index)] = src;
    if (index != 4) return;
    // Nothing but zeroes: the memory waits for the answer.
    if (std::all_of(mainVersion_.begin(), mainVersion_.end(), [](auto b) { return b == 0; }))
        return;
    Answered(catMain);
    // Byte 0 sets the main variant. ModelLoad sets it as well, so whichever of the two arrives
    // last decides.
    SetVariant(mainVersion_[0]);
    versions_[catMain]->setText(versiontext::Main(mainVersion_));
}

// Only indexes 0 and 1 are kept. For example, a 0,0 pair leaves the text blank and still awaited,
// while any pair with a nonzero byte completes it when index 1 arrives. Byte 0 also sets the GSM
// panel's caption.
void TVersionInfo::GsmVersionLoad(std::uint8_t src, int index)
{
    if (index < 0 || index > 1) return;
    auto &bytes = moduleVersion_[catGSM];
    bytes[static_cast<std::size_t>(index)] = src;
    // The bytes load one by one: a version is whole once its last byte is in.
    if (index != 1 || (bytes[0] == 0 && bytes[1] == 0)) return;
    Answered(catGSM);
    versions_[catGSM]->setText(versiontext::Gsm(bytes[0], bytes[1]));
    SetCaption(catGSM, versiontext::GsmCaption(bytes[0]));
}

// The byte is stored even when it has not been received. The text is written only when index 1
// completes a pair whose two bytes were both received.
void TVersionInfo::ModuleVersionLoad(TCategory category, std::uint8_t src, int index,
                                     bool received)
{
    if (index < 0 || index > 1) return;
    auto &bytes = moduleVersion_[category];
    bytes[static_cast<std::size_t>(index)] = src;
    // Whole once both bytes have come from the module (a second byte alone is no version).
    if (index != 1 || !received || (bytes[0] == 0 && bytes[1] == 0)) return;
    Answered(category);
    versions_[category]->setText(versiontext::Module(bytes[0], bytes[1]));
}

// Unlike the version handlers, this has no zero check and does not mark the main unit answered.
// The model's variant and caption apply on every load.
void TVersionInfo::ModelLoad(std::uint8_t src)
{
    const versiontext::TMainModel model = versiontext::MainModel(src);
    SetVariant(model.Variant);
    SetCaption(catMain, versiontext::MainCaption(model));
}

// The category index doubles as the panel index. A missing list, or a category beyond its Count,
// leaves the caption unchanged.
void TVersionInfo::SetCaption(TCategory category, const QString &caption)
{
    TCategoryPanels *list = CategoryPanels();
    if (list && category < list->Count()) list->Category(category)->SetCaption(caption);
}

// Without a device list, the variant is not set anywhere.
void TVersionInfo::SetVariant(int variant)
{
    if (TLanDevices *devices = Devices()) devices->SetMainVariant(variant);
}

} // namespace korvan
