/*
 * Drives the main window of the configuration program: it builds the bus objects, actions, status
 * bar and docks, shows pages and keeps their history, and runs reads, writes, defaults and file
 * loads and saves on the modules. User commands pass through Run, and device operations through
 * Busy via TBusyScope; a non-zero busy depth disables the window and holds off idle scans, page
 * updates and further commands. A zero-interval idle timer asks one module per step to refresh its
 * actions and the link text. The update timer sends queued messages, or while offline holds
 * unwritten changes, marks the memories unread and asks for a reconnect. Changes are mirrored into
 * recovery files, which Shutdown stores or discards before releasing devices, adapter and channel.
 */
#include "mainwindow.h"

#include <algorithm>
#include <set>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "actiontables.h"
#include "busyscope.h"
#include "bound/controls/controlhelpers.h"
#include "bound/iboundcontrol.h"
#include "buslink/adapter.h"
#include "catalogue/modulelocks.h"
#include "catalogue/settingchanges.h"
#include "common/plural.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/fileedit.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "devmem/msgmemoryitem.h"
#include "devmem/recovery.h"
#include "devmem/recoverykeeper.h"
#include "devmem/snapshots.h"
#include "exceptionhandler.h"
#include "filedialogs.h"
#include "helpwindow.h"
#include "messageboxquestions.h"
#include "monitor/logger.h"
#include "monitor/ui/logform.h"
#include "regdef.h"
#include "shell/aux/elementsform.h"
#include "shell/aux/funcform.h"
#include "shell/aux/indicatorform.h"
#include "shell/aux/progress.h"
#include "shell/aux/selectdevice.h"
#include "shell/aux/testform.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehost.h"
#include "shell/frame/systemrestart.h"
#include "updatecheck.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"
#include "widgets/statustext.h"
#include "widgets/wheelguard.h"
#include "windowlayout.h"

namespace korvan {

namespace {

// Whether the window belongs to the owner, through any number of parent windows.
bool IsAncestorOf(const QWidget *owner, const QWidget *window)
{
    // The walk starts at the window itself, so a window that is the owner also counts.
    for (const QWidget *w = window; w; w = w->parentWidget())
        if (w == owner) return true;
    return false;
}

// Sent as the message code by MainUnitCommand; its single data byte is the code the caller passes.
constexpr std::uint8_t MainUnitCommandCode = 114;
// RestartSystem sends this message code with RestartArgument as its only data byte.
constexpr std::uint8_t RestartCommand = 0;
constexpr std::uint8_t RestartArgument = 128;

// The questions AskDataLoss puts before a refresh, a close and a load when DataLostNotification is
// on.
const char16_t *const RefreshQuestion =
    u"Изменения настроек будут потеряны.\r\n Продолжить обновление данных?";
const char16_t *const CloseQuestion =
    u"Изменения настроек не записаны в модули и будут потеряны.\r\n Закрыть программу?";
const char16_t *const LoadQuestion =
    u"Изменения настроек не записаны в модули и будут заменены данными из файла.\r\n"
    u" Продолжить загрузку?";

// The bound controls of a page with their memory items, in component order.
std::vector<std::pair<IBoundControl *, TDeviceMemoryItem *>> BoundControls(QWidget *page)
{
    // findChildren searches the whole tree under the page, so nested controls are found too.
    // Controls whose memory is not a TDeviceMemoryItem are left out, and a null page gives an
    // empty list.
    std::vector<std::pair<IBoundControl *, TDeviceMemoryItem *>> result;
    if (!page) return result;
    const QList<QObject *> children = page->findChildren<QObject *>();
    for (QObject *child : children) {
        auto *control = dynamic_cast<IBoundControl *>(child);
        if (!control) continue;
        auto *item = dynamic_cast<TDeviceMemoryItem *>(control->GetMem());
        if (item) result.emplace_back(control, item);
    }
    return result;
}

// Reports a failure of a page's read or refresh the way every error is reported.
void ReportFailure(QWidget *owner, const std::exception &error)
{
    // Adapter errors are dropped here and never shown. Other errors reach ShowException as newly
    // built copies: an EKorvan keeps its text, and anything else becomes a runtime_error with the
    // same what().
    if (dynamic_cast<const EAdapter *>(&error)) return;
    if (const auto *korvan = dynamic_cast<const EKorvan *>(&error))
        ShowException(owner, std::make_exception_ptr(EKorvan(korvan->Text())));
    else
        ShowException(owner, std::make_exception_ptr(std::runtime_error(error.what())));
}

} // namespace

// The order of the steps below matters. Device actions must exist before CreateMenus sorts them.
// options_ must be loaded before CreateBus reads the port name. CreateBus must run before
// CreateDockForms asks for the adapter's logger. The menus must exist before the tool bar hangs
// them on its buttons.
TMainWindow::TMainWindow(const TStartOptions &start, QWidget *parent)
    : QMainWindow(parent), start_(start)
{
    setObjectName(QStringLiteral("MainForm"));
    // The program's name once: the window system adds the display name to a title that
    // differs from it.
    setWindowTitle(ProgramTitle());
    // Made before CreateBus, which hands it to the devices for their questions.
    questions_ = std::make_unique<TMessageBoxQuestions>(this);

    CreateDeviceActions();

    central_ = new TPageHost(this);
    central_->setObjectName(QStringLiteral("CentralPanel"));
    setCentralWidget(central_);

    {
        TRegDef reg;
        options_.Load(reg);
    }
    QPalette palette = central_->palette();
    palette.setColor(QPalette::Window, ToQColor(options_.GeneralColor()));
    central_->setPalette(palette);
    // Without autoFillBackground the palette's window colour would not be painted behind the
    // pages.
    central_->setAutoFillBackground(true);

    CreateBus();
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateDockForms();

    progress_ = new TProgress(this);

    // The pages are built (hidden) and bound once the window is on the screen: they are most
    // of the work of a start.
    connect(central_, &TPageHost::PagesBuilt, this, &TMainWindow::PagesBuilt);
    // Only registers the pages with the host; EnsurePages, FinishStart or the first command builds
    // them later.
    central_->CreatePages(start_.Pages, ToQColor(options_.GeneralColor()));
    // Pages report binding messages through BindStatus, which puts them in the status bar's
    // temporary message.
    if (devices_)
        central_->SetDevices(*devices_, [this](const QString &text) { BindStatus(text); });
    // Runs after CreatePages so that the page list it checks is complete, and after CreateMenus so
    // that pageMenu_ exists.
    CreatePageActions();
    // A negative tag triggers the page's action, which runs through Run and adds a history entry.
    // A tag of 0 or more shows the page directly with that category, also added to the history.
    connect(central_, &TPageHost::PageRequested, this, [this](const QString &name, int tag) {
        QAction *action = Action(name);
        if (!action) return;
        if (tag < 0)
            action->trigger();
        else
            ShowPage(action, true, tag);
    });
    // The indicator's data item is bound like a page's controls.
    if (devices_ && indicatorForm_)
        devices_->BindControls(indicatorForm_, [this](const QString &text) { BindStatus(text); });

    // Started in showEvent. Each tick either sends one queued message or, while offline, retries
    // the link.
    updateTimer_ = new QTimer(this);
    updateTimer_->setInterval(OnlineIntervalMs);
    connect(updateTimer_, &QTimer::timeout, this, &TMainWindow::UpdateTimerTick);
    // Zero-interval single shot: ScheduleIdle starts it only when it is not already running, so
    // many requests in one pass of the event loop lead to a single IdleStep.
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    idleTimer_->setInterval(0);
    connect(idleTimer_, &QTimer::timeout, this, &TMainWindow::IdleStep);
    // Each change restarts this single shot, so RefreshUnwritten runs once, UnwrittenDelayMs after
    // changes stop coming.
    unwrittenTimer_ = new QTimer(this);
    unwrittenTimer_->setSingleShot(true);
    unwrittenTimer_->setInterval(UnwrittenDelayMs);
    connect(unwrittenTimer_, &QTimer::timeout, this, &TMainWindow::RefreshUnwritten);
    if (adapter_) {
        connect(adapter_.get(), &TAdapter::connectedChanged, this, [this](bool connected) {
            // What the modules said belongs to the link that is gone; a new link is asked
            // afresh.
            moduleStates_.clear();
            UpdateLinkState();
            if (connected) SetScanPending();
            // Changes held while the link was gone come back once the modules can be read.
            heldRetries_ = 0;
            // Held changes are reapplied from the event loop after the signal has returned, and
            // not at all while a file is being edited.
            if (connected && recovery_ && !recovery_->Held().empty() && !fileEdit_)
                QTimer::singleShot(0, this, [this] { ApplyHeldChanges(); });
            ScheduleIdle();
        });
    }
    UpdateLinkState();

    // Used by code outside this file to ask for a configuration file name to save to, with the
    // same dialog settings as SaveFileCommand.
    AskSaveName = [this] {
        return AskFileName(this, {.Caption = QString::fromUtf16(u"Сохранить файл настроек"),
                                  .Folder = options_.LastDir,
                                  .Filter = ConfigFileFilter(),
                                  .Mode = TFileRequest::Save,
                                  .DefaultSuffix = QStringLiteral("ini")});
    };

    UpdateHistoryActions();
    UpdateIdleActions();
    // Installed on the application, so eventFilter sees the window handle's Expose and every F1
    // press; Shutdown removes it.
    qApp->installEventFilter(this);
    // The wheel scrolls the pages; it changes a value only of the control with focus.
    qApp->installEventFilter(new TWheelGuard(this));
}

void TMainWindow::EnsurePages() const
{
    // Called at the start of most commands, so a command that comes before FinishStart still finds
    // its pages built.
    if (central_) central_->BuildPages();
}

void TMainWindow::PagesBuilt()
{
    // A page that sent a command to its module is shown again, so its memories are asked
    // anew; the history does not change.
    for (TKVFrame *page : central_->Pages()) {
        connect(page, &TKVFrame::ShowAgain, this, [this, page] {
            // Re-shown only while the page is still the current one, and without a new history
            // entry.
            if (currentPage_ == page)
                ShowPage(Action(QLatin1Char('a') + page->objectName()), false, -1);
        });
    }
}

QString TMainWindow::StartPage() const
{
    // "VersionInfo" is used when no page was stored, when the stored name is no longer a page, or
    // when changes from an earlier run are waiting.
    const QString fallback = QStringLiteral("VersionInfo");
    if (storedPage_.isEmpty() || !central_->PageNames().contains(storedPage_)) return fallback;
    // Changes left by an earlier run come back into the memories as they are: no settings
    // page reads and corrects them first.
    if (leftoverUnanswered_ || (recovery_ && !recovery_->Held().empty())) return fallback;
    return storedPage_;
}

void TMainWindow::FinishStart()
{
    // Both the first Expose and the one-second timer from showEvent call this; startFinished_ lets
    // only the first call do the work.
    if (startFinished_ || shutDown_) return;
    EnsurePages();
    // A page already shown, or being shown (its read lets this run), by a command that came
    // first stays.
    if (currentPage_ || showingPage_) {
        startFinished_ = true;
        return;
    }
    // A command, a question or a device operation under way comes first: the start page
    // waits until it is over (it would otherwise read modules from within its event loop).
    if (commandDepth_ > 0 || busyDepth_ > 0 || !isEnabled() || QApplication::activeModalWidget()) {
        // Retried every StartRetryMs until the window is idle.
        QTimer::singleShot(StartRetryMs, this, &TMainWindow::FinishStart);
        return;
    }
    startFinished_ = true;
    QAction *action = Action(QLatin1Char('a') + StartPage());
    if (!action) return;
    // The start page is not added to the history; Guarded keeps a failing first read from escaping
    // the timer.
    Guarded(this, [&] { ShowPage(action, false, -1); });
}

QString TMainWindow::ProgramTitle()
{
    return QString::fromUtf16(u"Korvan - программа настройки охранных систем Brenmar");
}

TMainWindow::~TMainWindow()
{
    // Shutdown returns at once when closeEvent has already run it, so this covers a window
    // destroyed without being closed.
    Shutdown();
    // The children go with the base classes; their signals must not reach this part of the
    // window any more (a dock reports its visibility as it is destroyed).
    const QList<QObject *> children = findChildren<QObject *>();
    // Cuts every connection from the children to this window before the base class destroys them.
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

// devices_ is made outside the try, so it exists even when the rest fails. An exception stops the
// setup at the step that threw; members not reached yet stay null, and the null checks elsewhere
// (adapter_, channel_, recovery_) then skip their work.
void TMainWindow::CreateBus()
{
    devices_ = std::make_unique<TLanDevices>();
    try {
        devices_->SetRW(nullptr);
        adapter_ = std::make_unique<TAdapter>();
        InstallLogger(*adapter_);
        const QString description =
            start_.AdapterOverride.isEmpty() ? options_.PortName : start_.AdapterOverride;
        adapter_->SetDescription(description);
        channel_ = std::make_unique<TLanRW>(adapter_.get());
        channel_->Commits = true;
        // The channel reads and writes only the storable memories and commits what it writes.
        channel_->Memories = StorableMemories;
        devices_->SetRW(channel_.get());
        devices_->OnModified = [this] { OnModified(); };
        devices_->InstallMessageHook(*adapter_);
        devices_->SetQuestions(questions_.get());
        devices_->SetRules(&TCatalogueRules::Program());
        snapshots_ = std::make_unique<TSnapshots>();
        devices_->SetSnapshots(snapshots_.get());
        // An empty RecoveryPath in the start options means the default recovery file.
        recovery_ = std::make_unique<TRecoveryKeeper>(*devices_, start_.RecoveryPath.isEmpty()
                                                                     ? TRecovery::DefaultPath()
                                                                     : start_.RecoveryPath);
        recovery_->OnFailure = [this](const QString &reason) {
            SetStatus(QString::fromUtf16(u"Не удалось сохранить незаписанные изменения: ") +
                      reason);
        };
        // Called only once recovery_ exists, since that is where the leftovers are taken from.
        TakeLeftoverChanges();
    } catch (...) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(),
                              QString::fromUtf16(u"Ошибка при UpdateRW"));
    }
}

// A second action with the same name replaces the first in actions_; the first stays a child of
// the window. Adding each action to the window keeps its shortcut working even when it sits in no
// visible menu.
QAction *TMainWindow::NewAction(const QString &name, const QString &caption,
                                const QString &shortcut)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    actions_[name] = action;
    addAction(action);
    return action;
}

QAction *TMainWindow::Action(const QString &name) const
{
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// commandDepth_ lets FinishStart and UpdateCurrentPage see that a command is running and wait for
// it.
void TMainWindow::Run(const std::function<void()> &command)
{
    // A command while a device operation runs (a shortcut or a floating window's button
    // reached through the progress callback's event processing) waits for the user again.
    if (busyDepth_ > 0 || shutDown_) return;
    ++commandDepth_;
    Guarded(this, [&] {
        EnsurePages();
        command();
    });
    --commandDepth_;
}

// ---------------------------------------------------------------------------------------
// Device actions

void TMainWindow::CreateDeviceActions()
{
    // The row's kind picks the handler. A kind not listed here leaves the handler empty, and
    // triggering the action then does nothing because the trigger checks for an empty handler.
    for (const TDeviceActionRow &row : DeviceActionRows()) {
        QAction *action = NewAction(QLatin1String(row.Name), MenuCaption(row));
        action->setToolTip(QString::fromUtf16(row.Caption));
        TDeviceHandler handler;
        switch (row.Kind) {
        case TDeviceActionKind::Read:
            handler = [this](QAction *a) { ReadDevice(a); };
            break;
        case TDeviceActionKind::Write:
            handler = [this](QAction *a) { WriteDevice(a); };
            break;
        case TDeviceActionKind::Defaults:
            handler = [this](QAction *a) { DefaultsOfDevice(a); };
            break;
        }
        RegisterDeviceAction(action, row.Address, row.Memories, std::move(handler));
    }
}

// The action's data holds the tag DeviceTag builds from the address and the memory set; TagAddress
// and TagMemories read them back. A null action is ignored.
void TMainWindow::RegisterDeviceAction(QAction *action, int address, TMemorySet memories,
                                       TDeviceHandler handler)
{
    if (!action) return;
    action->setData(DeviceTag(address, memories));
    deviceHandlers_[action] = std::move(handler);
    connect(action, &QAction::triggered, this, [this, action] {
        auto it = deviceHandlers_.find(action);
        // The lambda captures by reference; that holds because Run calls it before returning.
        if (it != deviceHandlers_.end() && it->second) Run([&] { it->second(action); });
    });
    deviceActions_.append(action);
}

int TMainWindow::ActionTag(const QAction *action)
{
    // A null action, or one without data, gives tag 0.
    return action ? action->data().toInt() : 0;
}

bool TMainWindow::IsWriteAction(const QAction *action)
{
    // Recognised by name alone: any action whose object name contains "aWrite".
    return action && action->objectName().contains(QLatin1String("aWrite"));
}

bool TMainWindow::IsReadAction(const QAction *action)
{
    return action && action->objectName().contains(QLatin1String("aRead"));
}

// Sets the enabled state of one module's actions. A write action also needs all of its memories
// read and at least one of them modified. writePossible_ is worked out again in the same loop over
// every module's write actions, taking the others as they stand.
void TMainWindow::UpdateDeviceActions(int address, bool available)
{
    // A file being edited stands for the modules: nothing is read from or written to them.
    if (fileEdit_) available = false;
    writePossible_ = false;
    TLanDevice *device = devices_ ? devices_->DeviceByAddr(address) : nullptr;
    for (QAction *action : deviceActions_) {
        const int tag = ActionTag(action);
        if (TagAddress(tag) == address) {
            bool enabled = available;
            if (IsWriteAction(action)) {
                const TMemorySet memories = TagMemories(tag);
                enabled = available && device && device->AllValid(memories) &&
                          device->AnyModified(memories);
            }
            action->setEnabled(enabled);
        }
        if (IsWriteAction(action) && action->isEnabled()) writePossible_ = true;
    }
    UpdateIdleActions();
}

void TMainWindow::RefreshDeviceActions(int address)
{
    TLanDevice *device = devices_ ? devices_->DeviceByAddr(address) : nullptr;
    // Asking the module whether it is present and grants access goes through the devices; the
    // result is kept in moduleStates_ for LinkStateText.
    const bool present = device && device->IsPresent();
    const bool access = present && device->HasAccess();
    moduleStates_[address] = {present, access};
    UpdateDeviceActions(address, access);
    UpdateLinkState();
    // The current page is shown again only when the page host finds that this module's new state
    // changes what the page should show.
    if (central_ && central_->CurrentPageDiffers(static_cast<std::uint8_t>(address), access))
        UpdateCurrentPageLater();
}

void TMainWindow::UpdateCurrentPageLater()
{
    // pageUpdateQueued_ folds repeated requests into one pending update.
    if (pageUpdateQueued_ || shutDown_) return;
    pageUpdateQueued_ = true;
    // At most one such update a second: a module that keeps changing its answer does not
    // keep the page reading.
    constexpr qint64 MinimumGapMs = 1000;
    // Example: the last update was 300 ms ago, so the next one waits 700 ms. With no earlier
    // update the wait is 0.
    const qint64 since = pageUpdateClock_.isValid() ? pageUpdateClock_.elapsed() : MinimumGapMs;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, MinimumGapMs - since)), this,
                       &TMainWindow::UpdateCurrentPage);
}

void TMainWindow::UpdateCurrentPage()
{
    // Cleared first, so that a request arriving during this update can queue the next one; the
    // retry path below sets it again.
    pageUpdateQueued_ = false;
    if (shutDown_ || !currentPage_ || !central_) return;
    // A command, a question or a device operation under way comes first (the page's reads
    // would run inside it).
    if (commandDepth_ > 0 || busyDepth_ > 0 || showingPage_ || !isEnabled() ||
        QApplication::activeModalWidget()) {
        pageUpdateQueued_ = true;
        QTimer::singleShot(StartRetryMs, this, &TMainWindow::UpdateCurrentPage);
        return;
    }
    pageUpdateClock_.start();
    // showingPage_ makes further calls of UpdateCurrentPage wait while this page is being shown;
    // the scope guard clears it even if showing throws.
    showingPage_ = true;
    const auto restore = qScopeGuard([this] { showingPage_ = false; });
    Guarded(this, [this] { central_->ShowPage(currentPage_->objectName(), PageShowContext()); });
    SetScanPending();
}

TShowContext TMainWindow::PageShowContext()
{
    TShowContext context;
    // When a shown page needs a memory, it reads it through ReadForPage, which runs this module's
    // read actions for that memory.
    context.Read = [this](TLanDevice &device, TMemoryLocation kind) {
        ReadForPage(device.Addr(), kind);
    };
    context.Failed = [this](const std::exception &error) { ReportFailure(this, error); };
    return context;
}

// Runs after each write pass. Write actions whose memories are no longer modified are disabled;
// the others keep their current state. modified_ ends up true when any write action still has
// changes.
void TMainWindow::RecheckWriteActions()
{
    modified_ = false;
    for (QAction *action : deviceActions_) {
        if (!IsWriteAction(action)) continue;
        const int tag = ActionTag(action);
        TLanDevice *device = devices_ ? devices_->DeviceByAddr(TagAddress(tag)) : nullptr;
        if (device && device->AnyModified(TagMemories(tag)))
            modified_ = true;
        else
            action->setEnabled(false);
    }
    writePossible_ = false;
    for (QAction *action : deviceActions_) {
        if (IsWriteAction(action) && action->isEnabled()) writePossible_ = true;
    }
    ScheduleRecovery();
    // RefreshUnwritten sets refreshingUnwritten_ before it may call this method, so a call from
    // there does not restart the timer in a loop.
    if (unwrittenTimer_ && !refreshingUnwritten_ && !shutDown_) unwrittenTimer_->start();
    UpdateIdleActions();
}

// Skips memories that are unread, not storable or unchanged. For the rest, pending values that
// equal what was read are dropped, so an edit turned back to its old value stops counting as
// unwritten.
void TMainWindow::RefreshUnwritten()
{
    if (!devices_ || shutDown_) return;
    // A device operation owns the items; look again when it has ended.
    if (busyDepth_ > 0) {
        // Tried again a full UnwrittenDelayMs later.
        unwrittenTimer_->start();
        return;
    }
    refreshingUnwritten_ = true;
    bool dropped = false;
    for (int i = 0; i < devices_->Count(); ++i) {
        TLanDevice *device = devices_->Device(i);
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            if (!item->IsValid() || !InMemorySet(StorableMemories, item->MemID()) ||
                !item->IsModified())
                continue;
            try {
                // Throws for a value that cannot be stored yet; that item is skipped and keeps its
                // pending value.
                item->PendingRanges(true);
            } catch (const std::exception &) {
                // A value that cannot be stored yet (an incomplete PIN) stays pending.
                continue;
            }
            item->DropUnchanged();
            dropped = dropped || !item->IsModified();
        }
    }
    const std::vector<const TSetting *> unwritten = UnwrittenSettings(*devices_);
    // Counts settings rather than memory items, so several pending items of one setting count
    // once.
    const int count = DistinctSettings(unwritten);
    // A file being edited says "not saved" rather than "not written", because its changes go to
    // the file.
    unwrittenCount_->setText(
        count == 0 ? QString()
                   : QString::fromUtf16(fileEdit_ ? u"Не сохранено: %1" : u"Не записано: %1")
                         .arg(CountText(count, u"настройка", u"настройки", u"настроек")));
    unwrittenCount_->setVisible(count > 0);
    if (elementsForm_) {
        std::set<std::pair<int, QString>> pages;
        for (const TSetting *setting : unwritten)
            pages.insert({setting->LanAddr(), QLatin1Char('a') + setting->PageName()});
        elementsForm_->MarkUnwritten(pages);
    }
    if (currentPage_) currentPage_->MarkUnwritten();
    // Dropping values may leave a write action with nothing to write, so the write actions are
    // checked again.
    if (dropped) RecheckWriteActions();
    refreshingUnwritten_ = false;
}

QString TMainWindow::UnwrittenText() const
{
    return unwrittenCount_ ? unwrittenCount_->text() : QString();
}

// Called by the devices on every change; the scan that follows refreshes the write actions.
void TMainWindow::OnModified()
{
    modified_ = true;
    SetScanPending();
}

// ---------------------------------------------------------------------------------------
// Idle processing

void TMainWindow::SetScanPending()
{
    // A scan under way starts again: the modules it has visited may have changed since.
    scanPending_ = true;
    // A new scan starts from the first module at the next ScanStep.
    scanRunning_ = false;
    // Reads, writes, loads and changes all pass here: the recovery file follows them.
    ScheduleRecovery();
    // The unwritten count follows each change once the delay has passed.
    if (unwrittenTimer_ && !refreshingUnwritten_ && !shutDown_) unwrittenTimer_->start();
    ScheduleIdle();
}

void TMainWindow::ScheduleRecovery()
{
    if (shutDown_) return;
    // Edits of a file are no changes for the modules: they have a recovery file of their own.
    if (fileEdit_) {
        // While a file is open, only the file's recovery is scheduled, never the modules' recovery
        // file.
        if (fileRecovery_) fileRecovery_->Schedule();
    } else if (recovery_) {
        recovery_->Schedule();
    }
}

void TMainWindow::ScheduleIdle()
{
    // A timer already running already covers this request.
    if (idleTimer_ && !idleTimer_->isActive() && !shutDown_) idleTimer_->start();
}

void TMainWindow::UpdateIdleActions()
{
    const auto check = [this](const char *name, bool on) {
        if (QAction *action = Action(QLatin1String(name))) action->setChecked(on);
    };
    // The toggles' checked states follow the widgets' real visibility, whatever changed it: a
    // dock's close button, the layout, or the toggle itself.
    if (QDockWidget *log = DockForm(TDockForm::Log)) check("aShowLog", !log->isHidden());
    if (QDockWidget *elements = DockForm(TDockForm::Elements))
        check("aShowElements", !elements->isHidden());
    if (QDockWidget *indicator = DockForm(TDockForm::Indicator))
        check("aShowIndicator", !indicator->isHidden());
    if (toolBar_) check("aShowToolBar", !toolBar_->isHidden());

    // With a file open and no link, aWrite stays enabled because it saves the file, while
    // aWriteToSystem stays disabled.
    const bool online = adapter_ && !adapter_->IsOffline();
    const bool file = fileEdit_ != nullptr;
    const auto enable = [this](const char *name, bool on) {
        if (QAction *action = Action(QLatin1String(name))) action->setEnabled(on);
    };
    enable("aRead", online && !file);
    enable("aWrite", online || file);
    if (pageButton_) pageButton_->setEnabled(online || file);
    // The write button needs a link, no file open, at least one enabled write action and modified_
    // set.
    if (writeButton_) writeButton_->setEnabled(online && !file && writePossible_ && modified_);
    // Saving to a file needs a current page bound to a module (see CanSaveConfiguration).
    enable("aSave", CanSaveConfiguration());
    enable("aLoad", !file);
    enable("aRefresh", !file);
    enable("aWriteHistory", !file);
    enable("aSaveFile", file);
    enable("aSaveFileAs", file);
    enable("aReadFromSystem", file);
    enable("aWriteToSystem", file && online);
}

// Asks one module per call and returns true once every module has been asked; at that point the
// held changes get another try. Because SetScanPending resets scanRunning_, a request in mid-scan
// starts again from position 0.
bool TMainWindow::ScanStep()
{
    if (!devices_) return true;
    if (!scanRunning_) {
        scanRunning_ = true;
        scanPosition_ = 0;
    }
    if (scanPosition_ >= devices_->Count()) {
        scanRunning_ = false;
        RetryHeldChanges();
        return true;
    }
    // scanPosition_ moves on before the module is asked, so a module that throws is not asked
    // again at the next step.
    RefreshDeviceActions(devices_->Device(scanPosition_++)->Addr());
    return false;
}

void TMainWindow::IdleStep()
{
    if (shutDown_) return;
    UpdateIdleActions();
    // The scan asks the modules; never in the middle of a device operation.
    if (scanPending_ && busyDepth_ == 0) {
        // Any exception ends the whole scan; it only starts again with the next SetScanPending.
        try {
            if (ScanStep()) scanPending_ = false;
        } catch (...) {
            scanRunning_ = false;
            scanPending_ = false;
        }
    }
    // Hides a progress window left open without text once no device operation is running.
    if (progress_ && busyDepth_ == 0 && progress_->isVisible() && progress_->Text().isEmpty())
        progress_->hide();
    // Each step returns to the event loop, so input is handled between two modules.
    if (scanPending_) ScheduleIdle();
}

// ---------------------------------------------------------------------------------------
// Busy sections and progress

void TMainWindow::Busy(bool on)
{
    // Only the outermost entry disables the window and remembers whether it was active. Every
    // entry, nested ones too, resets the progress window and shows it centred.
    if (on) {
        if (busyDepth_++ == 0) {
            wasActive_ = isActiveWindow();
            setEnabled(false);
        }
        progress_->Reset();
        progress_->ShowCentered();
        return;
    }
    // A call that ends a section with none open does nothing, so the depth never goes below zero.
    if (busyDepth_ == 0) return;
    // Only the outermost section gives the window back.
    if (--busyDepth_ == 0) {
        setEnabled(true);
        progress_->SetText(QString());
        progress_->hide();
        // The progress window took the activation; give it back once the window system has
        // dealt with the hidden progress window.
        if (wasActive_) {
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && busyDepth_ == 0) activateWindow();
            });
        }
    }
}

// Called for each step of a transfer. processEvents lets input in, but Run refuses commands while
// busyDepth_ is above zero.
void TMainWindow::Progress(const QString &name, int position, int total)
{
    progress_->SetText(QString::fromUtf16(u"Обработка: %1").arg(name));
    progress_->SetProgress(total, position);
    progress_->RepaintNow();
    // Keeps the program responsive during long transfers; the window itself is disabled.
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------------------------------
// Status bar

void TMainWindow::CreateStatusBar()
{
    // The status text stretches on the left; the unwritten count and the link state sit
    // permanently on the right, and the count is hidden until there is something to count.
    statusText_ = new TStatusText(this);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    unwrittenCount_ = new QLabel(this);
    unwrittenCount_->setObjectName(QStringLiteral("UnwrittenCount"));
    unwrittenCount_->setContentsMargins(4, 0, 4, 0);
    QPalette unwrittenPalette = unwrittenCount_->palette();
    unwrittenPalette.setColor(QPalette::WindowText, UnwrittenColor());
    unwrittenCount_->setPalette(unwrittenPalette);
    unwrittenCount_->hide();
    linkState_ = new QLabel(this);
    linkState_->setObjectName(QStringLiteral("LinkState"));
    linkState_->setMinimumWidth(200);
    linkState_->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(statusText_, 1);
    statusBar()->addPermanentWidget(unwrittenCount_);
    statusBar()->addPermanentWidget(linkState_);
}

namespace {

bool IsSimulator(const QString &description)
{
    // Either exactly "sim", or "sim:" followed by the simulator's settings.
    return description == QLatin1String("sim") || description.startsWith(QLatin1String("sim:"));
}

} // namespace

// The order decides which text wins: an open file, then no adapter, then an offline adapter, then
// problems the scans found. Example: the main module does not answer; with the simulator the text
// is "Симулятор. Главный модуль не отвечает", while with a real adapter only the problem text is
// shown.
QString TMainWindow::LinkStateText() const
{
    // The pages show a file, not a car.
    if (fileEdit_) return QString::fromUtf16(u"Файл: ") + EditedFileName();
    if (!adapter_) return QString::fromUtf16(u"Нет адаптера");
    const QString description = adapter_->Description();
    const bool simulator = IsSimulator(description);
    const QString link = simulator ? QString::fromUtf16(u"Симулятор")
                                   : QString::fromUtf16(u"Адаптер: ") + description;
    QString problem;
    if (adapter_->IsOffline()) {
        // A busy port or a missing adapter replaces the whole text, except for the simulator.
        if (!simulator && adapter_->PortBusy())
            return QString::fromUtf16(u"Порт %1 занят другой программой").arg(description);
        if (!simulator) return QString::fromUtf16(u"Адаптер не найден: ") + description;
        problem = QString::fromUtf16(u"Нет связи с адаптером");
    } else if (!moduleStates_.empty()) {
        bool anyPresent = false;
        for (const auto &[address, state] : moduleStates_)
            anyPresent = anyPresent || state.Present;
        const auto main = moduleStates_.find(AddrMain);
        if (!anyPresent)
            problem = QString::fromUtf16(u"Нет связи с модулями");
        else if (main != moduleStates_.end() && !main->second.Present)
            problem = QString::fromUtf16(u"Главный модуль не отвечает");
        else if (main != moduleStates_.end() && !main->second.Access)
            problem = QString::fromUtf16(u"Главный модуль: доступ запрещён");
    }
    if (problem.isEmpty()) return link;
    return simulator ? link + QStringLiteral(". ") + problem : problem;
}

bool TMainWindow::LinkStateIsProblem() const
{
    // Any text other than the plain link text ("Симулятор" or "Адаптер: …") counts as a problem,
    // so this must be kept in step with LinkStateText.
    if (fileEdit_) return false;
    const QString text = LinkStateText();
    return text != QString::fromUtf16(u"Симулятор") &&
           !text.startsWith(QString::fromUtf16(u"Адаптер: "));
}

void TMainWindow::UpdateLinkState()
{
    if (!linkState_) return;
    const QString text = LinkStateText();
    // An unchanged text also leaves the colour and the tooltip as they are.
    if (linkState_->text() == text) return;
    linkState_->setText(text);
    QPalette palette = linkState_->palette();
    palette.setColor(QPalette::WindowText,
                     LinkStateIsProblem() ? QColor(0xC0, 0x00, 0x00)
                                          : QApplication::palette().color(QPalette::WindowText));
    linkState_->setPalette(palette);
    linkState_->setToolTip(adapter_ ? QString::fromUtf16(u"Адаптер: ") + adapter_->Description()
                                    : QString());
}

// A description starting with '/' is taken as a device file: it is either missing, not readable
// and writable, or not an adapter. Otherwise the simulator gets its own text, and anything else is
// treated as a USB description.
QString TMainWindow::ConnectFailureText(const QString &description)
{
    QString text =
        QString::fromUtf16(u"Не удалось соединиться с адаптером \"%1\".\n\n").arg(description);
    if (description.startsWith(QLatin1Char('/'))) {
        const QFileInfo device(description);
        if (!device.exists())
            return text + QString::fromUtf16(
                              u"Устройства %1 нет: адаптер не подключён или подключён под "
                              u"другим именем. Выберите порт в \"Инструменты → Настройки\".")
                              .arg(description);
        if (!device.isReadable() || !device.isWritable())
            return text + QString::fromUtf16(
                              u"Нет прав на %1. Добавьте себя в группу dialout "
                              u"(sudo usermod -aG dialout $USER) и войдите в систему заново.")
                              .arg(description);
        return text +
               QString::fromUtf16(u"Устройство %1 не открывается как адаптер.").arg(description);
    }
    if (IsSimulator(description))
        return text + QString::fromUtf16(u"Настройки симулятора не распознаны.");
    return text + QString::fromUtf16(
                      u"Адаптер с таким описанием USB не найден. Подключите адаптер; обычному "
                      u"пользователю нужны правило udev и группа plugdev (см. README). Порт "
                      u"выбирается в \"Инструменты → Настройки\".");
}

void TMainWindow::SetStatus(const QString &text, bool refreshNow)
{
    if (!statusText_) return;
    statusText_->Show(text);
    // repaint draws the text at once, before a blocking step such as the module list refresh in
    // Refresh or the adapter shutdown.
    if (refreshNow) statusText_->repaint();
}

QString TMainWindow::StatusText() const
{
    return statusText_ ? statusText_->text() : QString();
}

void TMainWindow::BindStatus(const QString &text)
{
    // Uses the status bar's temporary message, which is separate from statusText_.
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

// ---------------------------------------------------------------------------------------
// Pages and history

TKVFrame *TMainWindow::FindPage(const QString &name) const
{
    return name.isEmpty() ? nullptr : central_->Page(name);
}

int TMainWindow::PageAddress(const TKVFrame *page)
{
    // 0 means no module; CanSaveConfiguration relies on that.
    return page ? page->DeviceAddress() : 0;
}

void TMainWindow::ReadForPage(int address, TMemoryLocation kind)
{
    EnsurePages();
    // A file being edited holds what it holds: a memory it lacks stays unread.
    if (fileEdit_) return;
    // The page has just found the module present and granting access, so its actions are
    // available now, whatever an earlier scan found (the alarm may have been put into
    // programming mode since).
    moduleStates_[address] = {true, true};
    UpdateDeviceActions(address, true);
    UpdateLinkState();
    for (QAction *action : deviceActions_) {
        if (!IsReadAction(action)) continue;
        const int tag = ActionTag(action);
        // Every read action of the module whose memory set includes the wanted memory runs, so one
        // request can lead to several reads.
        if (TagAddress(tag) == address && InMemorySet(TagMemories(tag), kind))
            Guarded(this, [&] { ReadDevice(action); });
    }
}

void TMainWindow::ShowPage(QAction *action, bool addToHistory, int tag)
{
    EnsurePages();
    if (!action) return;
    // The page name comes from the action's name. An action without a page, such as one for a
    // module without a page of its own, only selects that module in the modules form.
    const QString name = TPageRegistry::PageNameForAction(action->objectName());
    TKVFrame *page = FindPage(name);
    if (!page) {
        SelectInModules(action);
        return;
    }
    if (addToHistory) {
        // The entry is appended at the end even after going back; the entries after the old
        // position stay, and the position moves to the last entry.
        history_.append({action->objectName(), tag});
        historyPos_ = static_cast<int>(history_.size()) - 1;
        UpdateHistoryActions();
    }
    const bool wasShowing = showingPage_;
    showingPage_ = true;
    // The previous value is restored rather than false, so a nested call leaves the outer call's
    // flag as it was.
    const auto restore = qScopeGuard([&] { showingPage_ = wasShowing; });
    // What the page before said is not about this one.
    SetStatus(QString());
    central_->ShowPage(name, PageShowContext());
    currentPage_ = page;
    // The slave module's data page opens with one category (the tag), or all of them.
    if (name == QLatin1String("SlaveData")) {
        // Example: tag 2 leaves only the third category open; tag -1 opens them all.
        if (TCategoryPanels *categories = page->CategoryPanels()) {
            for (int i = 0; i < categories->Count(); ++i)
                categories->Category(i)->SetCollapsed(tag != -1 && i != tag);
        }
    }
    UpdateIdleActions();
    SelectInModules(action);
    // The other modules' actions follow what the bus says now.
    SetScanPending();
    emit pageShown(page);
}

void TMainWindow::SelectInModules(QAction *action)
{
    if (elementsForm_ && action) elementsForm_->Select(action);
}

void TMainWindow::UpdateHistoryActions()
{
    const auto size = history_.size();
    if (QAction *prev = Action(QStringLiteral("aPrev")))
        prev->setEnabled(size >= 2 && historyPos_ > 0);
    if (QAction *next = Action(QStringLiteral("aNext")))
        next->setEnabled(size > 1 && historyPos_ < size - 1);
}

void TMainWindow::ShowHistoryEntry(int index)
{
    // An index outside the history does nothing.
    if (index < 0 || index >= history_.size()) return;
    const THistoryEntry entry = history_[index];
    // Shown without adding an entry, so moving through the history does not change it.
    ShowPage(Action(entry.Name), false, entry.Tag);
}

void TMainWindow::GoBack()
{
    if (history_.size() < 2 || historyPos_ <= 0) return;
    --historyPos_;
    UpdateHistoryActions();
    ShowHistoryEntry(historyPos_);
}

void TMainWindow::GoForward()
{
    if (history_.size() <= 1 || historyPos_ >= history_.size() - 1) return;
    ++historyPos_;
    UpdateHistoryActions();
    ShowHistoryEntry(historyPos_);
}

// ---------------------------------------------------------------------------------------
// Commands

void TMainWindow::ConnectAdapter(bool report)
{
    if (!adapter_) return;
    // Clears the suspension first, since a suspended adapter would not connect.
    adapter_->SetSuspended(false);
    adapter_->Connect();
    UpdateLinkState();
    ScheduleIdle();
    if (report && adapter_->IsOffline()) {
        // The box is non-modal, deletes itself on close and returns at once, so no event loop is
        // left running inside this command.
        auto *box =
            new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                            adapter_->PortBusy()
                                ? QString::fromUtf16(u"Порт %1 занят другой программой (другим "
                                                     u"окном Korvan или korvan-cli). Закройте её "
                                                     u"и повторите.")
                                      .arg(adapter_->Description())
                                : ConnectFailureText(adapter_->Description()),
                            QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("ConnectFailure"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void TMainWindow::ReadAll()
{
    EnsurePages();
    if (!devices_) return;
    // TScan is destroyed before busy, so SetScanPending runs while the operation still counts as
    // busy, and also when the read throws. The scan itself waits for an idle step with no
    // operation running.
    TBusyScope busy(*this);
    struct TScan
    {
        TMainWindow &w;
        ~TScan() { w.SetScanPending(); }
    } scan{*this};
    devices_->ReadAll(ProgressHandler());
}

void TMainWindow::ReadDevice(QAction *action)
{
    EnsurePages();
    if (!devices_ || !action) return;
    const int tag = ActionTag(action);
    TBusyScope busy(*this);
    struct TScan
    {
        TMainWindow &w;
        ~TScan() { w.SetScanPending(); }
    } scan{*this};
    devices_->ReadDevice(devices_->DeviceByAddr(TagAddress(tag)), TagMemories(tag),
                         ProgressHandler());
}

void TMainWindow::WriteAll()
{
    EnsurePages();
    if (!devices_) return;
    // Writes go through RunWritePass, which checks the write actions again afterwards.
    RunWritePass([this](const TProgressHandler &progress) { devices_->WriteAll(progress); });
}

void TMainWindow::WriteDevice(QAction *action)
{
    EnsurePages();
    if (!devices_ || !action) return;
    const int tag = ActionTag(action);
    RunWritePass([&](const TProgressHandler &progress) {
        devices_->WriteDevice(devices_->DeviceByAddr(TagAddress(tag)), TagMemories(tag), progress);
    });
}

// TRecheck is destroyed before the busy scope ends and also runs when the write throws, so the
// write actions always match what is left modified.
void TMainWindow::RunWritePass(const std::function<void(const TProgressHandler &)> &write)
{
    TBusyScope busy(*this);
    struct TRecheck
    {
        TMainWindow &w;
        ~TRecheck() { w.RecheckWriteActions(); }
    } recheck{*this};
    ShowingInvalidValue([&] { write(ProgressHandler()); });
}

TProgressHandler TMainWindow::ProgressHandler()
{
    return
        [this](const QString &name, int position, int total) { Progress(name, position, total); };
}

// On an invalid value, the parent chain of the control is walked up to its page, and that page is
// shown with a history entry. The exception is then thrown again for the caller to report. The
// action is found among the window's children, where NewAction puts every action.
void TMainWindow::ShowingInvalidValue(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const EInvalidValue &e) {
        // Nothing was sent or saved: the user is taken to the value to put right.
        for (QObject *o = dynamic_cast<QObject *>(e.Control); o; o = o->parent()) {
            if (auto *page = qobject_cast<TKVFrame *>(o)) {
                if (auto *action = findChild<QAction *>(QLatin1Char('a') + page->objectName()))
                    ShowPage(action, true, -1);
                break;
            }
        }
        throw;
    }
}

void TMainWindow::DefaultsOfDevice(QAction *action)
{
    EnsurePages();
    if (!devices_ || !action) return;
    const int tag = ActionTag(action);
    TBusyScope busy(*this);
    // Unlike reads and writes, no scan or recheck of the write actions is asked for here.
    devices_->ResetDevice(devices_->DeviceByAddr(TagAddress(tag)), TagMemories(tag),
                          ProgressHandler());
}

bool TMainWindow::AskDataLoss(const QString &question)
{
    return TMessageBoxQuestions::Confirm(this, question);
}

bool TMainWindow::HasUnsavedChanges() const
{
    // Counts changes in any module's storable memories, not only those of the page on show.
    if (!devices_) return false;
    for (int i = 0; i < devices_->Count(); ++i) {
        if (devices_->Device(i)->AnyModified(StorableMemories)) return true;
    }
    return false;
}

bool TMainWindow::PageHasUnsavedChanges() const
{
    // Only the memories bound to controls of the current page count here.
    for (const auto &[control, item] : BoundControls(currentPage_)) {
        if (InMemorySet(StorableMemories, item->MemID()) && item->IsModified()) return true;
    }
    return false;
}

void TMainWindow::Refresh()
{
    EnsurePages();
    if (!adapter_ || !devices_ || fileEdit_) return;
    // An offline adapter gets one connect attempt, reported to the user; the refresh stops if that
    // fails or when no page is shown.
    if (adapter_->IsOffline()) ConnectAdapter(true);
    if (adapter_->IsOffline() || !currentPage_) return;

    SetStatus(QString::fromUtf16(u"Обновление списка устройств"), true);
    // Every module is asked right away, before the question, so that the actions and link state
    // are up to date.
    for (int i = 0; i < devices_->Count(); ++i)
        RefreshDeviceActions(devices_->Device(i)->Addr());
    SetStatus(QString());

    if (options_.DataLostNotification && PageHasUnsavedChanges() &&
        !AskDataLoss(QString::fromUtf16(RefreshQuestion)))
        return;

    // Marking the page's items unread makes showing the page again read them from the modules.
    for (const auto &[control, item] : BoundControls(currentPage_))
        item->SetValid(false);
    // Showing the current entry again reads what was marked unread.
    if (!history_.isEmpty())
        ShowHistoryEntry(historyPos_ >= 0 ? historyPos_ : static_cast<int>(history_.size()) - 1);
}

bool TMainWindow::CanSaveConfiguration() const
{
    return currentPage_ && PageAddress(currentPage_) != 0;
}

QString TMainWindow::AskConfigFile(const QString &caption)
{
    return AskFileName(this, {.Caption = caption, .Folder = options_.LastDir,
                              .Filter = ConfigFileFilter()});
}

void TMainWindow::LoadFileCommand()
{
    const QString fileName = AskConfigFile(QString::fromUtf16(u"Открыть файл настроек"));
    if (fileName.isEmpty()) return;
    LoadConfiguration(fileName);
}

void TMainWindow::LoadConfiguration(const QString &fileName)
{
    EnsurePages();
    // Nothing is loaded while a file is being edited.
    if (!devices_ || fileEdit_) return;
    if (!adapter_ || adapter_->IsOffline()) {
        // Loading puts the file's values into the modules' memories: without a link there are
        // none to read first. Editing the file itself needs no car.
        QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(),
                        QString::fromUtf16(u"Нет связи с системой: загрузить файл в модули "
                                           u"нельзя.\nОткрыть файл для правки без системы?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("NoLinkLoad"));
        box.button(QMessageBox::Yes)->setText(QString::fromUtf16(u"Открыть для правки"));
        box.button(QMessageBox::No)->setText(QString::fromUtf16(u"Отмена"));
        if (box.exec() == QMessageBox::Yes) OpenForEditing(fileName);
        return;
    }
    // Asked only when some module has unwritten changes and the user has the data-loss question
    // turned on.
    if (options_.DataLostNotification && HasUnsavedChanges() &&
        !AskDataLoss(QString::fromUtf16(LoadQuestion)))
        return;
    std::unique_ptr<TFileRW> file;
    TMemList items;
    {
        TWaitCursor cursor;
        // The file is opened under a wait cursor, and before the chooser, because the chooser
        // lists what the file holds.
        file = std::make_unique<TFileRW>(fileName, false);
    }
    {
        TSelectDevice chooser(this);
        chooser.FillFromFile(*file, *devices_);
        if (chooser.exec() != QDialog::Accepted) return;
        items = chooser.CollectSelected(*devices_);
    }
    // A cancelled chooser or an empty selection leaves the modules untouched; LastDir changes only
    // when something is loaded.
    if (items.empty()) return;
    TBusyScope busy(*this);
    options_.LastDir = QFileInfo(fileName).absolutePath();
    devices_->LoadFromFile(items, *file, ProgressHandler());
}

void TMainWindow::SaveFileCommand()
{
    if (!CanSaveConfiguration()) return;
    const QString fileName =
        AskFileName(this, {.Caption = QString::fromUtf16(u"Сохранить файл настроек"),
                           .Folder = options_.LastDir,
                           .Filter = ConfigFileFilter(),
                           .Mode = TFileRequest::Save,
                           .DefaultSuffix = QStringLiteral("ini")});
    if (fileName.isEmpty()) return;
    SaveConfiguration(fileName);
}

void TMainWindow::SaveConfiguration(const QString &fileName)
{
    if (!CanSaveConfiguration()) return;
    SaveModulesToFile(fileName);
}

// Returns false when there are no devices, the chooser is cancelled or nothing is chosen; an
// invalid value throws before the file is opened. True means the selected memories were written to
// the file.
bool TMainWindow::SaveModulesToFile(const QString &fileName)
{
    EnsurePages();
    if (!devices_) return false;
    TMemList items;
    {
        TSelectDevice chooser(this);
        chooser.FillFromDevices(*devices_);
        if (chooser.exec() == QDialog::Accepted) items = chooser.CollectSelected(*devices_);
    }
    // Nothing chosen: an existing file is left as it is rather than emptied.
    if (items.empty()) return false;
    // An unstorable value is found before the file is touched.
    ShowingInvalidValue([&] { devices_->CheckValues(items); });
    TWaitCursor cursor;
    // The file is opened after the value check but before the busy section, so a failure to open
    // it disables nothing.
    TFileRW file(fileName, true);
    options_.LastDir = QFileInfo(fileName).absolutePath();
    TBusyScope busy(*this);
    devices_->SaveToFile(items, file, ProgressHandler());
    return true;
}

// The current options are copied into the dialog and applied back only when it is accepted; the
// return value says whether it was.
bool TMainWindow::ShowSettings()
{
    TFuncForm dialog(adapter_.get(), this);
    dialog.SetElementsForm(elementsForm_);
    connect(&dialog, &TFuncForm::helpRequested, this,
            [this] { ShowHelpTopic(QStringLiteral("settings")); });
    dialog.OnDefaultLayout = [this] {
        options_.DefaultLayoutRequested = true;
        // The flag is set only while RestoreLayout runs; the destructor clears it even if
        // RestoreLayout throws.
        struct TClear
        {
            TOptionsData &options;
            ~TClear() { options.DefaultLayoutRequested = false; }
        } clear{options_};
        RestoreLayout(true);
    };
    dialog.OnLogHeaderColor = [this](int bgr) {
        if (logForm_) logForm_->SetHeaderColor(ToQColor(bgr));
    };
    TFuncValues values;
    values.SaveLayout = options_.SaveLayout;
    values.DataLostNotification = options_.DataLostNotification;
    // The port list shows the adapter in use (which may come from the command line).
    const QString shownPort = adapter_ ? adapter_->Description() : options_.PortName;
    values.PortName = shownPort;
    for (int i = 0; i < TOptionsData::ColorCount; ++i)
        values.Colors[static_cast<std::size_t>(i)] = options_.Color(i);
    values.ModuleNameColor = options_.ModuleNameColor;
    values.ModuleNameGrColor = options_.ModuleNameGrColor;
    values.LogHeaderColor = options_.LogHeaderColor;
    values.BootPortName = BootLinkDescription();
    values.Update = TUpdateSettings::Load(TRegDef());
    dialog.Load(values);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.Apply(values);
    options_.SaveLayout = values.SaveLayout;
    options_.DataLostNotification = values.DataLostNotification;
    // A port given on the command line is kept for this run only, unless the user chose
    // another one here.
    if (values.PortName != shownPort || start_.AdapterOverride.isEmpty())
        options_.PortName = values.PortName;
    for (int i = 0; i < TOptionsData::ColorCount; ++i)
        options_.SetColor(i, values.Colors[static_cast<std::size_t>(i)]);
    options_.ModuleNameColor = values.ModuleNameColor;
    options_.ModuleNameGrColor = values.ModuleNameGrColor;
    options_.LogHeaderColor = values.LogHeaderColor;
    {
        TRegDef reg;
        SetBootLinkDescription(reg, values.BootPortName);
        TUpdateSettings(values.Update).Save(reg);
        // Sync writes the boot link and update settings to storage now, not at exit.
        reg.Sync();
    }
    if (logForm_) {
        // The log colours are set anew, again from address 1 up, as in CreateDockForms.
        for (int address = 1; address < TOptionsData::ColorCount; ++address)
            logForm_->SetSourceColor(address, ToQColor(options_.Color(address)));
        logForm_->update();
    }
    ScheduleIdle();
    return true;
}

void TMainWindow::ShowCommands()
{
    if (!adapter_) return;
    TLanDevices *devices = devices_.get();
    TAdapter::TMessageHook hook;
    if (devices) {
        // The hook passes the bus messages on to the devices while the command window is open, so
        // their memories still get the answers.
        hook = [devices](TAdapter &adapter, const TLanMsg &msg, bool &handled) {
            devices->DispatchMessage(adapter, msg, handled);
        };
    }
    TTestForm dialog(*adapter_, std::move(hook), this);
    dialog.exec();
}

bool TMainWindow::MainUnitReady()
{
    TLanDevice *main = devices_ ? devices_->DeviceByAddr(AddrMain) : nullptr;
    return main && adapter_ && main->IsPresent() && main->HasAccess();
}

void TMainWindow::MainUnitCommand(std::uint8_t code)
{
    if (!MainUnitReady()) return;
    const std::uint8_t data[1] = {code};
    // The single data byte is the caller's code.
    adapter_->Send(AddrPC, AddrMain, MainUnitCommandCode, 1, data, false, false);
}

void TMainWindow::RestartSystem()
{
    if (!MainUnitReady()) return;
    if (!AskSystemRestart(this)) return;
    // Checked again after the question, because the main module's state may have changed while the
    // question was open.
    if (!MainUnitReady()) return;
    const std::uint8_t data[1] = {RestartArgument};
    adapter_->Send(AddrPC, AddrMain, RestartCommand, 1, data, false, false);
}

void TMainWindow::ShowHelp()
{
    // The docked window holding the focus (the log, the modules, the indicator) has its own.
    for (QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        if (!qobject_cast<QDockWidget *>(w)) continue;
        const QString topic = THelpWindow::DialogTopic(w->objectName());
        if (THelpWindow::HasTopic(topic) && topic != QLatin1String("index")) {
            ShowHelpTopic(topic);
            return;
        }
    }
    // Otherwise the current page's topic is shown when there is one, and the main window's topic
    // when there is not.
    ShowHelpTopic(currentPage_ && THelpWindow::HasTopic(currentPage_->objectName())
                      ? currentPage_->objectName()
                      : QStringLiteral("mainwindow"));
}

bool TMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Queues FinishStart on the first expose of this window's own handle; the one-second timer
    // from showEvent covers the case where no expose comes.
    if (event->type() == QEvent::Expose && !startFinished_ && windowHandle() &&
        watched == windowHandle() && windowHandle()->isExposed())
        QTimer::singleShot(0, this, &TMainWindow::FinishStart);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
        !shutDown_) {
        QWidget *modal = QApplication::activeModalWidget();
        auto *target = qobject_cast<QWidget *>(watched);
        QWidget *owner = nullptr;
        // F1 inside a modal dialog shows the dialog's topic.
        if (modal && modal != this && target && (target == modal || modal->isAncestorOf(target)))
            owner = modal;
        // A window of its own beside this one (the compare view, a floating tool window): the
        // window's shortcut does not reach it, so its F1 is taken here.
        else if (!modal && target && target->window() != this && target->window() != help_ &&
                 IsAncestorOf(this, target->window()))
            owner = target->window();
        if (owner) {
            ShowHelpTopic(THelpWindow::DialogTopic(owner->objectName()));
            // Returning true consumes the key, so the window's own F1 shortcut does not fire as
            // well.
            return true;
        }
    }
    // Any other F1 goes on to the aHelp shortcut.
    return QMainWindow::eventFilter(watched, event);
}

void TMainWindow::ShowHelpTopic(const QString &topic)
{
    // A modal dialog blocks every window but its own; the help then belongs to the dialog.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner) owner = this;
    if (!help_) {
        // The help window is made once and reused, parented to the active modal dialog when there
        // is one.
        help_ = new THelpWindow(owner);
    } else if (help_->parentWidget() != owner) {
        const QRect place = help_->geometry();
        // setParent hides the window and may move it, so its geometry is kept and put back; show
        // below brings it back.
        help_->setParent(owner, help_->windowFlags());
        help_->setGeometry(place);
    }
    help_->ShowTopic(topic);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// ---------------------------------------------------------------------------------------
// The memory-update timer

void TMainWindow::UpdateTimerTick()
{
    if (!devices_ || !adapter_ || shutDown_) return;
    // A device operation owns the bus until it ends.
    if (busyDepth_ > 0) return;
    // While a file is edited the memories hold the file, so they are neither held nor marked
    // unread; only a reconnect is asked for.
    if (adapter_->IsOffline() && fileEdit_) {
        // The memories hold the file being edited, not the modules' bytes: they stay.
        updateTimer_->start(OfflineIntervalMs);
        adapter_->PostReconnect();
        emit reconnectRequested();
    } else if (adapter_->IsOffline()) {
        UpdateLinkState();
        // The memories are marked unread below; their unwritten changes are held first so
        // that the link coming back cannot read over them.
        if (recovery_) {
            // Hold comes before InvalidateAll, so that reading after the link returns cannot
            // overwrite unwritten changes; linkLost_ records that some were held.
            recovery_->Hold();
            if (!recovery_->Held().empty()) linkLost_ = true;
        }
        devices_->InvalidateAll();
        // What the page and the indicator show was read over the link that is gone.
        if (central_) central_->LinkLost();
        if (indicatorForm_) indicatorForm_->LinkLost();
        updateTimer_->start(OfflineIntervalMs);
        adapter_->PostReconnect();
        emit reconnectRequested();
    } else {
        // Goes back to the online interval once the link has returned.
        if (updateTimer_->interval() != OnlineIntervalMs) updateTimer_->start(OnlineIntervalMs);
        // At most one queued message per tick; Guarded keeps a send error from stopping the timer.
        Guarded(this, [this] { adapter_->SendNextQueued(); });
    }
    ScheduleIdle();
}

// ---------------------------------------------------------------------------------------
// Window life cycle

TLayoutForms TMainWindow::LayoutForms() const
{
    TLayoutForms forms;
    forms.Elements = DockForm(TDockForm::Elements);
    forms.Log = DockForm(TDockForm::Log);
    forms.Indicator = DockForm(TDockForm::Indicator);
    if (elementsForm_) {
        // The callbacks hold QPointers, so they do nothing once the form is gone.
        QPointer<TElementsForm> elements = elementsForm_;
        forms.CategoryStates = [elements] {
            return elements ? elements->CollapsedStates() : std::vector<bool>();
        };
        forms.SetCategoryStates = [elements](const std::vector<bool> &states) {
            if (elements) elements->SetCollapsedStates(states);
        };
    }
    if (logForm_) {
        QPointer<TLogForm> log = logForm_;
        forms.RestoreLogValues = [log](TRegDef &reg) {
            if (log) log->LoadState(reg.Settings());
        };
        forms.SaveLogValues = [log](TRegDef &reg) {
            if (log) log->SaveState(reg.Settings());
        };
    }
    // Before the first page is up, the page of the last run is still the one to come back to.
    forms.CurrentPage = [this] {
        return currentPage_ ? currentPage_->objectName() : storedPage_;
    };
    return forms;
}

QDockWidget *TMainWindow::DockForm(TDockForm form) const
{
    // Null for a dock CreateDockForms did not make.
    auto it = docks_.find(form);
    return it == docks_.end() ? nullptr : it->second;
}

void TMainWindow::RestoreLayout(bool defaultRequested)
{
    TRegDef reg;
    // The default layout is used when it is asked for here or when the settings dialog has set the
    // flag.
    TWindowLayout::Restore(*this, LayoutForms(), reg,
                           defaultRequested || options_.DefaultLayoutRequested);
    UpdateIdleActions();
}

void TMainWindow::SaveLayout()
{
    TRegDef reg;
    TWindowLayout::Save(*this, LayoutForms(), reg);
}

void TMainWindow::showEvent(QShowEvent *event)
{
    // Runs only on the first show: restores the layout, reads the stored start page when layouts
    // are kept, starts the update timer and a scan, and queues both recovery offers to run after
    // the show.
    if (!layoutRestored_ && !shutDown_) {
        layoutRestored_ = true;
        if (options_.SaveLayout)
            RestoreLayout(false);
        else
            TWindowLayout::ApplyDefault(*this, LayoutForms());
        if (options_.SaveLayout) {
            TRegDef reg;
            storedPage_ = TWindowLayout::StoredPage(reg);
        }
        updateTimer_->start(OnlineIntervalMs);
        SetScanPending();
        // Queued so that the question comes once the window is on the screen.
        QTimer::singleShot(0, this, &TMainWindow::OfferRecovery);
        // The pages are built once the window has been painted on the screen (the first
        // expose), or after a second when no expose comes.
        QTimer::singleShot(1000, this, &TMainWindow::FinishStart);
        QTimer::singleShot(0, this, &TMainWindow::OfferFileRecovery);
    }
    QMainWindow::showEvent(event);
}

void TMainWindow::closeEvent(QCloseEvent *event)
{
    // A window already shut down closes at once.
    if (shutDown_) {
        event->accept();
        return;
    }
    // A device operation cannot be interrupted: the close is refused while one runs.
    if (busyDepth_ > 0) {
        event->ignore();
        return;
    }
    // Edits of a file are saved or given up by the user's answer.
    if (fileEdit_ && !CloseEditedFile()) {
        event->ignore();
        return;
    }
    if (options_.DataLostNotification && HasUnsavedChanges()) {
        if (!AskDataLoss(QString::fromUtf16(CloseQuestion))) {
            event->ignore();
            return;
        }
        // The user gave up the unwritten changes, so Shutdown discards their recovery file instead
        // of storing it.
        discardOnClose_ = true;
    }
    Shutdown();
    event->accept();
}

// Runs once. The event filter and timers are stopped first, so nothing new starts. Then the
// options and layout are saved and the recovery files are stored or discarded. Finally the
// callbacks are detached before the devices, the adapter and the channel are released in that
// order.
void TMainWindow::Shutdown()
{
    if (shutDown_) return;
    shutDown_ = true;
    qApp->removeEventFilter(this);
    if (updateTimer_) updateTimer_->stop();
    if (idleTimer_) idleTimer_->stop();
    {
        TRegDef reg;
        options_.Save(reg);
        // A window never shown has no layout worth keeping.
        if (options_.SaveLayout && layoutRestored_) TWindowLayout::Save(*this, LayoutForms(), reg);
    }
    // Edits of a file left open (no close asked about them) stay in its recovery file; the
    // file's images never reach the modules' recovery file.
    if (fileRecovery_) {
        // Edits of a file still open are stored in the file's recovery file; the modules' recovery
        // file never gets them.
        if (fileEdit_) fileRecovery_->StoreNow();
        fileRecovery_->Flush();
        fileRecovery_.reset();
    }
    fileEdit_.reset();
    if (recovery_) {
        // Changes the user gave up on go; any others stay for the next start.
        if (discardOnClose_)
            recovery_->Discard();
        else
            recovery_->StoreNow();
        recovery_->Flush();
        recovery_.reset();
    }
    // Pages are unbound before the devices they point into are released.
    if (central_) central_->Unbind();
    if (devices_) {
        devices_->SetRW(nullptr);
        devices_->OnModified = nullptr;
        devices_->SetQuestions(nullptr);
    }
    // The channel lets go of the adapter before the adapter is released, and is itself released
    // last.
    if (channel_) channel_->SetAdapter(nullptr);
    if (adapter_) {
        adapter_->SetMonitorHook(nullptr);
        adapter_->SetMessageHook(nullptr);
    }
    devices_.reset();
    // Repainted at once around the adapter's release, which may take a while.
    SetStatus(QString::fromUtf16(u"Закрытие соединения..."), true);
    adapter_.reset();
    SetStatus(QString::fromUtf16(u"Закрытие соединения... OK."), true);
    channel_.reset();
}

} // namespace korvan
