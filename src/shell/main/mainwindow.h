#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include "bound/boundtypes.h"
#include "buslink/bootloader.h"
#include "devmem/landevices.h"
#include "helpwindow.h"
#include "optionsdata.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pageregistry.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace korvan {

class IBoundControl;
class TRegDef;
class TStatusText;
class TAdapter;
class TCompareForm;
class TFileEdit;
class TLanDevices;
class TLanRW;
class TLogForm;
class TElementsForm;
class TIndicatorForm;
class TPageHost;
class TMessageBoxQuestions;
class TProgress;
class TSnapshots;
class TRecoveryKeeper;
struct TLayoutForms;
struct TShowContext;

// The docked tool windows, by component name: ElementsForm, LogForm, IndicatorForm.
enum class TDockForm {
    Elements,
    Log,
    Indicator,
};

// A shown page in the history: its showing action's name and a tag (-1 for none).
struct THistoryEntry
{
    QString Name;
    int Tag = -1;
    bool operator==(const THistoryEntry &) const = default;
};

// Korvan's main window. It owns the adapter, the bus channel, the device list, the options
// and the pages, offers every user command as an action, keeps the per-module actions
// enabled by presence, access and modification, runs busy sections with the progress window
// and polls the adapter from the memory-update timer.
class TMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    struct TStartOptions
    {
        // Adapter description for this run instead of the stored PortName; never stored.
        QString AdapterOverride;
        // The pages to create in the central panel.
        TPageRegistry Pages;
        // The file that keeps the changes not yet written; empty: the per-user default.
        QString RecoveryPath;
    };
    using TDeviceHandler = std::function<void(QAction *)>;

    static constexpr int OnlineIntervalMs = 50;
    // How soon the start page is tried again while a command or a question is under way.
    static constexpr int StartRetryMs = 200;
    static constexpr int OfflineIntervalMs = 2000;
    // How often the modules are asked again while held changes wait for one of them.
    static constexpr int HeldRetryMs = 3000;
    // The unwritten marks follow a change after this pause.
    static constexpr int UnwrittenDelayMs = 300;

    explicit TMainWindow(const TStartOptions &start = {}, QWidget *parent = nullptr);
    ~TMainWindow() override;

    // The window's title, also the program's display name: "Korvan - программа настройки
    // охранных систем Brenmar".
    static QString ProgramTitle();

    TAdapter *Adapter() const { return adapter_.get(); }
    // The firmware upload's waits (shortened by tests) and the boot loader's adapter.
    void SetBootTimeouts(const TBootTimeouts &timeouts) { bootTimeouts_ = timeouts; }
    static QString BootLinkDescription();
    static void SetBootLinkDescription(TRegDef &reg, const QString &description);
    // The memories read, clear and write the bytes of their bound controls: the device list
    // is handed out with every page built.
    TLanDevices *Devices() const
    {
        EnsurePages();
        return devices_.get();
    }
    TLanRW *Channel() const { return channel_.get(); }
    TOptionsData &Options() { return options_; }
    const TOptionsData &Options() const { return options_; }

    // Actions by name ("aWrite", "aRead2", "aMainOptions", ...).
    QAction *Action(const QString &name) const;
    const QList<QAction *> &DeviceActions() const { return deviceActions_; }
    QList<QAction *> PageActions() const { return pageActions_; }

    // Registered device actions: the tag holds the address in its top byte and the memory
    // set in its low byte.
    void RegisterDeviceAction(QAction *action, int address, TMemorySet memories,
                              TDeviceHandler handler);
    static int ActionTag(const QAction *action);
    static bool IsWriteAction(const QAction *action);
    static bool IsReadAction(const QAction *action);
    // Enables the device actions of the address by availability (write actions also need
    // complete and modified memories).
    void UpdateDeviceActions(int address, bool available);
    // Asks the module (presence, access) and updates its device actions.
    void RefreshDeviceActions(int address);
    void RecheckWriteActions();
    bool WritePossible() const { return writePossible_; }
    // Some memory was set modified since the last write.
    bool ModifiedFlag() const { return modified_; }

    // Idle processing: checked states, enabling by the adapter, one device scan step.
    void SetScanPending();
    bool ScanPending() const { return scanPending_; }
    void IdleStep();

    // Busy sections nest; the window is disabled from the outermost start to its end.
    void Busy(bool on);
    int BusyDepth() const { return busyDepth_; }
    // The progress callback of device-list operations.
    void Progress(const QString &name, int position, int total);
    // Progress as a device-list operation takes it.
    TProgressHandler ProgressHandler();
    // A write pass of the device list (write gets the progress handler): busy meanwhile, a
    // value that cannot be stored shows its page, and the write actions are checked again
    // afterwards, whatever happened.
    void RunWritePass(const std::function<void(const TProgressHandler &)> &write);
    TProgress *ProgressWindow() const { return progress_; }

    void SetStatus(const QString &text, bool refreshNow = false);
    QString StatusText() const;
    TStatusText *StatusLabel() const { return statusText_; }
    // The count of settings changed but not written, as the status bar shows it.
    QString UnwrittenText() const;
    // The link's state in the status bar's second panel: "Симулятор", "Адаптер: DESC",
    // "Адаптер не найден: DESC", "Нет связи с модулями", "Главный модуль: доступ запрещён",
    // "Главный модуль не отвечает" (on the simulated system after "Симулятор. "). Follows
    // the adapter and the modules' presence and access as the scans find them.
    QString LinkStateText() const;
    // Whether the state is a problem (shown in red).
    bool LinkStateIsProblem() const;
    void UpdateLinkState();
    // Why connecting to the adapter of that description failed, for the user.
    static QString ConnectFailureText(const QString &description);
    // The status bar's temporary text (binding, docking).
    void BindStatus(const QString &text);

    // Pages. They are built once the window is first on the screen, or before, all at once,
    // when something needs them (a command, a page, the device list).
    void EnsurePages() const;
    TPageHost *CentralPanel() const { return central_; }
    // The page shown when the window opens: the page open when it last closed (with the
    // layout kept), or "Сведения".
    QString StartPage() const;
    TKVFrame *FindPage(const QString &name) const;
    TKVFrame *CurrentPage() const { return currentPage_; }
    static int PageAddress(const TKVFrame *page);
    // Shows the page of a page action (the action's name without the leading "a"): reads
    // what it shows that is unread, records it in the history when asked.
    void ShowPage(QAction *action, bool addToHistory, int tag);
    // Runs a write or save; when a control's value cannot be stored, shows its page and
    // passes the error on.
    void ShowingInvalidValue(const std::function<void()> &operation);
    // Runs every enabled read action of the module whose memory set holds the kind.
    void ReadForPage(int address, TMemoryLocation kind);
    const QList<THistoryEntry> &History() const { return history_; }
    int HistoryPosition() const { return historyPos_; }
    void GoBack();
    void GoForward();

    // User commands. ConnectAdapter tells why in a message when the adapter stays offline
    // (the user asked for it); the reconnection of the timer is silent.
    void ConnectAdapter(bool report = false);
    void ReadAll();
    void WriteAll();
    void ReadDevice(QAction *action);
    void WriteDevice(QAction *action);
    void DefaultsOfDevice(QAction *action);
    void Refresh();
    // The file commands after the file dialog: choose the memories, then load or save.
    void LoadConfiguration(const QString &fileName);
    void SaveConfiguration(const QString &fileName);
    // Saves the memories the user chooses among those read; false when nothing was saved.
    bool SaveModulesToFile(const QString &fileName);
    // Saving needs a current page of a single module.
    bool CanSaveConfiguration() const;
    // "Сравнить с файлом...": the compare view of the file against the modules (its memories
    // read first when they are not yet).
    void CompareWithFile(const QString &fileName);
    TCompareForm *CompareForm() const { return compare_; }
    // Every write pass keeps a snapshot first. Undo writes the newest back, the history
    // one chosen by the user; both ask first, naming the module and the bytes.
    void UndoLastWrite();
    void ShowWriteHistory();
    void RestoreSnapshot(const QString &path);
    TSnapshots *Snapshots() const { return snapshots_.get(); }
    // The changes not yet written are kept in a file within a second of each change; at the
    // next start a file left over is offered back (as pending changes, never written), and
    // changes pending when the adapter goes away stay pending until the link is back.
    TRecoveryKeeper *Recovery() const { return recovery_.get(); }
    void OfferRecovery();
    // Brings held changes back into the memories that can be read now; a quiet retry shows
    // nothing unless something came back.
    void ApplyHeldChanges(bool quiet = false);
    // After a scan: held changes whose module has come back are tried again.
    void RetryHeldChanges();
    // The question about the changes left by an earlier run, while it is open.
    QMessageBox *RecoveryOffer() const { return recoveryOffer_; }
    void MainUnitCommand(std::uint8_t code);
    void RestartSystem();
    // The help of the current page (or of the main window).
    void ShowHelp();
    // A topic of the help. The help window stays usable beside a modal dialog (it then
    // belongs to that dialog and closes with it).
    void ShowHelpTopic(const QString &topic);
    THelpWindow *HelpWindow() const { return help_; }

    // The program settings dialog; true when it was confirmed.
    bool ShowSettings();
    // The modules window's button of the action becomes the selected one.
    void SelectInModules(QAction *action);

    // Editing a configuration file without the car: its memories are loaded as the modules'
    // values (TFileEdit), the pages show and edit them, nothing goes to the bus; the title and
    // the status bar name the file. False when the user cancelled or the file could not be
    // opened (the window stays as it was).
    bool OpenForEditing(const QString &fileName);
    // A new configuration of the factory defaults for the modules (bus addresses) and the
    // main unit's board configuration byte, edited as an untitled file.
    bool NewConfiguration(const std::vector<std::uint8_t> &modules, std::uint8_t board);
    TFileEdit *EditedFile() const { return fileEdit_.get(); }
    // "car.ini", or "Новая конфигурация" while untitled; empty without a file.
    QString EditedFileName() const;
    // "Сохранить": into the file (an untitled one asks for a name); false when not saved.
    bool SaveEditedFile();
    bool SaveEditedFileAs(const QString &fileName);
    // Leaves the file; with unsaved edits asks "Сохранить / Не сохранять / Отмена" first.
    // False when the user cancelled or the save failed (the file stays open).
    bool CloseEditedFile();
    // "Читать из системы": back to the car's own values (asks about unsaved file edits).
    void ReadFromSystem();
    // "Записать в систему...": the file (saved first when edited) goes to the modules: the
    // modules are read, the compare view shows the file against them, and on the user's Yes
    // the file's bytes become pending changes (the module's locks kept) written through the
    // one write path (snapshot, locks, read-back).
    void WriteFileToSystem();
    // The edits of a file not saved yet are kept beside the recovery file ("pending-file.ini",
    // with the edited file's path in "pending-file.path"), so that after a crash the next
    // start offers to open the file again with them ("FileRecoveryOffer").
    TRecoveryKeeper *FileRecovery() const { return fileRecovery_.get(); }
    QString FileRecoveryPath() const;
    void OfferFileRecovery();
    // The question that offers unwritten or unsaved changes back ("Вернуть" / "Отказаться от
    // них"): not modal, so the window stays usable while it waits; deleted once answered.
    QMessageBox *NewRecoveryOffer(const QString &objectName, const QString &text);
    QMessageBox *FileRecoveryOffer() const { return fileRecoveryOffer_; }
    // "Отменить последнюю запись" while a file is edited: the file goes back to what it held
    // before the last save (asked first; edits since are given up) and is opened again.
    void UndoFileSave();
    // Asks for the name of a file to save into; replaced by tests.
    std::function<QString()> AskSaveName;

    // Unwritten changes in some storable memory of some module.
    bool HasUnsavedChanges() const;
    // Unwritten changes in a memory a control of the current page shows.
    bool PageHasUnsavedChanges() const;

    // The memory-update timer.
    QTimer *UpdateTimer() const { return updateTimer_; }
    void UpdateTimerTick();

    // Layout.
    QDockWidget *DockForm(TDockForm form) const;
    QToolBar *ToolBar() const { return toolBar_; }
    QMenu *PageMenu() const { return pageMenu_; }
    void SetButtonCaptions(bool on);
    bool ButtonCaptions() const;
    void RestoreLayout(bool defaultRequested = false);
    void SaveLayout();
    // Saves the settings and releases the bus; runs once, at close or destruction.
    void Shutdown();

signals:
    void pageShown(TKVFrame *page);
    // The memory-update timer found the adapter offline and asked it to reconnect.
    void reconnectRequested();

protected:
    // F1 in a modal dialog opens the dialog's own help topic beside it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The pages exist: their own connections.
    void PagesBuilt();
    // After the first paint: the pages, then the first of them.
    void FinishStart();
    // The page shown was made ready with a module otherwise available than the bus says now
    // (the link came back, access was granted or refused): it is made ready again, once no
    // command, question or device operation is under way.
    void UpdateCurrentPageLater();
    void UpdateCurrentPage();
    // How a page is made ready: its unread memories are read through the read actions, and
    // failures are reported.
    TShowContext PageShowContext();
    void CreateDeviceActions();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateDockForms();
    void CreateBus();
    void CreatePageActions();
    QAction *NewAction(const QString &name, const QString &caption, const QString &shortcut = {});
    void Run(const std::function<void()> &command);
    bool AskDataLoss(const QString &question);
    void OnModified();
    // Stores the controls' values, drops what the modules already hold (a change undone by
    // hand), marks the unwritten settings on the page and in the modules window, shows their
    // count and greys out the write actions with nothing left to write.
    void RefreshUnwritten();
    void UpdateIdleActions();
    bool ScanStep();
    void ScheduleIdle();
    void UpdateHistoryActions();
    void ShowHistoryEntry(int index);
    TLayoutForms LayoutForms() const;
    // The configuration file to open, asked in the program's file dialog; empty: cancelled.
    QString AskConfigFile(const QString &caption);
    void LoadFileCommand();
    // Before the pages take another file's values: an edited file is closed (asking about
    // its edits), unwritten module changes are given up after asking. False: the user stays.
    bool LeaveCurrentValues();
    void OpenForEditingCommand();
    void SaveAsCommand();
    void NewConfigurationCommand();
    // Title, status and actions after the file mode changed.
    void FileModeChanged();
    // What the file held is asked afresh after leaving it: the current page is shown again.
    void ShowCurrentPageAgain();
    void SaveFileCommand();
    void CompareFileCommand();
    void FirmwareCommand();
    // The modules that answer on the bus, by name (none without a link).
    QStringList PresentModuleNames();
    // Offers to save the modules' settings before an upload: false when the user cancelled
    // or wanted them saved and they were not.
    bool OfferSaveBeforeFirmware(const QString &bootLink);
    void CheckUpdateCommand();
    bool MainUnitReady();
    void ShowCommands();

    TOptionsData options_;
    TStartOptions start_;
    std::unique_ptr<TAdapter> adapter_;
    std::unique_ptr<TLanRW> channel_;
    std::unique_ptr<TLanDevices> devices_;
    std::unique_ptr<TMessageBoxQuestions> questions_;
    std::unique_ptr<TSnapshots> snapshots_;
    std::unique_ptr<TRecoveryKeeper> recovery_;
    std::unique_ptr<TFileEdit> fileEdit_;
    // What an untitled new configuration was made of, so that its recovery file can make it
    // again.
    std::vector<std::uint8_t> newModules_;
    std::uint8_t newBoard_ = 0;
    std::unique_ptr<TRecoveryKeeper> fileRecovery_;
    QPointer<QMessageBox> fileRecoveryOffer_;
    // Keeps the file recovery in step with the file mode (the keeper, the path beside it).
    void FollowFileRecovery();
    // The edits are saved or given up: the file recovery goes.
    void DropFileRecovery();
    // Schedules the recovery of whatever the memories stand for (the modules or a file).
    void ScheduleRecovery();
    // The user agreed to lose the unwritten changes when closing.
    bool discardOnClose_ = false;
    // What the recovery file left by an earlier run held, when it was damaged.
    QString recoveryDamage_;
    QPointer<QMessageBox> recoveryOffer_;
    // The adapter went away while changes were pending.
    bool linkLost_ = false;
    // Held changes that a module did not give back yet, and how often they were retried
    // since the link came.
    bool retryHeldAfterScan_ = false;
    int heldRetries_ = 0;
    bool heldScanQueued_ = false;
    // Changes an earlier run left are held until the user answers the offer: nothing brings
    // them back before that.
    bool leftoverUnanswered_ = false;
    void TakeLeftoverChanges();

    std::map<QString, QAction *> actions_;
    QList<QAction *> deviceActions_;
    QList<QAction *> pageActions_;
    std::map<QAction *, TDeviceHandler> deviceHandlers_;

    TPageHost *central_ = nullptr;
    QPointer<TKVFrame> currentPage_;
    QList<THistoryEntry> history_;
    int historyPos_ = -1;

    QToolBar *toolBar_ = nullptr;
    QToolButton *pageButton_ = nullptr;
    QToolButton *writeButton_ = nullptr;
    QMenu *pageMenu_ = nullptr;
    QMenu *writeMenu_ = nullptr;
    QMenu *defaultsMenu_ = nullptr;
    QAction *captionsAction_ = nullptr;
    TStatusText *statusText_ = nullptr;
    // "Не записано: N настроек" beside the link state.
    QLabel *unwrittenCount_ = nullptr;
    QLabel *linkState_ = nullptr;
    // What the last presence and access queries found, by bus address.
    struct TModuleState
    {
        bool Present = false;
        bool Access = false;
    };
    std::map<int, TModuleState> moduleStates_;
    std::map<TDockForm, QDockWidget *> docks_;
    QPointer<TLogForm> logForm_;
    QPointer<TElementsForm> elementsForm_;
    QPointer<TIndicatorForm> indicatorForm_;
    TProgress *progress_ = nullptr;
    QPointer<THelpWindow> help_;
    TCompareForm *compare_ = nullptr; // a child of the window

    QTimer *updateTimer_ = nullptr;
    QTimer *idleTimer_ = nullptr;
    // Marks the settings changed but not written a moment after the last change.
    QTimer *unwrittenTimer_ = nullptr;
    bool refreshingUnwritten_ = false;
    int busyDepth_ = 0;
    // Commands running (Run), nested ones included.
    int commandDepth_ = 0;
    TBootTimeouts bootTimeouts_;
    bool wasActive_ = false;
    bool writePossible_ = false;
    bool modified_ = false;
    bool scanPending_ = false;
    bool scanRunning_ = false;
    int scanPosition_ = 0;
    bool layoutRestored_ = false;
    bool startFinished_ = false;
    bool showingPage_ = false;
    bool pageUpdateQueued_ = false;
    QElapsedTimer pageUpdateClock_;
    // The page the stored layout names (empty: none).
    QString storedPage_;
    bool shutDown_ = false;
};

} // namespace korvan
