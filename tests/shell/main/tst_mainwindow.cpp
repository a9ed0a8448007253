/*
 * Drives the main window through Qt Test against a simulated bus. Each test builds a window with
 * Open(), which registers TTestPage factories for five page names and gives the device list a
 * clock that moves 5000 ticks on every read. It then shows the window with Show() and often waits
 * for the idle module scan with ScanDone(). The tests set up the simulator through sim::Shared()
 * (presence, access refusals, memory bytes, a vanishing adapter) and act through named actions,
 * keys or modal dialogs answered by TModalAnswer. They then check window state, logger records and
 * the messages the simulator received. A few tests register the program's real pages instead, to
 * check captions, help topics and page reading.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "buslink/adapter.h"
#include "buslink/korvanerror.h"
#include "common/timescale.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "modalanswer.h"
#include "monitor/logger.h"
#include "pages/pageset.h"
#include "pages/progouts.h"
#include "shell/aux/actionbutton.h"
#include "shell/aux/elementsform.h"
#include "shell/aux/funcform.h"
#include "shell/aux/progress.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/kvpanel.h"
#include "shell/frame/pageregistry.h"
#include "shell/main/exceptionhandler.h"
#include "shell/main/helpwindow.h"
#include "shell/main/mainwindow.h"
#include "windowtestenv.h"
#include "shell/main/optionsdata.h"
#include "shell/main/regdef.h"
#include "shell/main/windowlayout.h"
#include "sim/simbackend.h"
#include "sim/simcatalogue.h"
#include "sim/simulator.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

using namespace korvan;
using korvan::test::Scaled;
using korvan::test::TModalAnswer;

namespace {

// Byte offset, in the main unit's mlExt memory, of the byte whose bit 0 the test box shows. Tests
// index the simulator's memory image with it, so that image must hold more than 10 bytes;
// modifiedEnablesWriteAndCtrlSWrites checks this before it reads the byte.
constexpr int BoxAddr = 10;

// Wraps a UTF-16 literal in a QString, so the Cyrillic captions and status texts in the data
// tables and comparisons stay short.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A page of the page framework with one check box on the main unit's settings memory (for
// the main unit's pages), counting its activations.
class TTestPage : public TKVFrame
{
public:
    // What the page holds depends on the address it is built with. AddrSlave gets three collapsed
    // captioned panels, AddrMain gets one bound check box, and any other address gets neither. Box
    // therefore stays null on every page not built for AddrMain, and tests read Box only from the
    // MainOptions and MainSensors pages.
    TTestPage(QWidget *owner, std::uint8_t address) : TKVFrame(owner, address)
    {
        if (address == AddrSlave) {
            // Three captioned panels become three categories.
            for (int i = 0; i < 3; ++i) {
                // The panels are parented to the page and not kept in a member.
                // slaveDataCategoriesFollowTheTag finds them again as three categories through the
                // frame's CategoryPanels(), all collapsed at first because of
                // SetStartCollapsed(true).
                auto *panel = new TKVPanel(this);
                // The captions come out as "Event 1" to "Event 3" because i + 1 turns the
                // zero-based index into the number shown.
                panel->SetCaption(QStringLiteral("Event %1").arg(i + 1));
                panel->SetStartCollapsed(true);
                panel->setMinimumHeight(20);
            }
        }
        if (address == AddrMain) {
            // The box is bound to bit 0 (stBit, sb0) of byte BoxAddr in mlExt of the main unit.
            // Clicking it therefore changes only that bit, which is what the write tests compare
            // against the simulator's byte after writing.
            Box = new TKVCheckBox(QStringLiteral("bit 0"), this);
            Box->setObjectName(QStringLiteral("cbTest"));
            Box->SetLanAddr(AddrMain);
            Box->SetMemID(mlExt);
            Box->SetAddr(BoxAddr);
            Box->SetDataType(stBit);
            Box->SetStartBit(sb0);
        }
    }

    // Runs the base activation first so the frame does its own work, then counts. samePageTwice
    // expects Activated to go from 1 to 2, with one Deactivate in between, when the same page
    // action is triggered twice.
    void Activate() override
    {
        TKVFrame::Activate();
        ++Activated;
    }
    // Only counts. Tests compare the count with Activated to see that re-showing a page first
    // deactivates it.
    void Deactivate() override { ++Deactivated; }

    // Null unless the page was built for AddrMain. Callers such as ShowMainPage dereference it
    // without a check, so they must ask for a main-unit page.
    TKVCheckBox *Box = nullptr;
    // Both counters start at 0 for each new page. Each test opens a new window, so counts never
    // carry over between tests.
    int Activated = 0;
    int Deactivated = 0;
};

// Scans the window's logger records from index from to the end for one whose text equals text
// exactly. It returns false when the adapter's logger is not a TLogger. A nonzero from lets a test
// ignore records logged before some point, as timerOfflineCycle does after the adapter returns.
bool LoggerHas(TMainWindow &w, const QString &text, int from = 0)
{
    auto *logger = dynamic_cast<TLogger *>(w.Adapter()->Logger());
    if (!logger) return false;
    const auto &records = logger->Records();
    // from is converted to an unsigned size. Callers keep it zero or positive (timerOfflineCycle
    // clamps before - 1 to 0), so the loop starts inside or just past the record list.
    for (std::size_t i = static_cast<std::size_t>(from); i < records.size(); ++i) {
        if (records[i].Text == text) return true;
    }
    return false;
}

// Number of records in the window's logger, or 0 when the adapter's logger is not a TLogger. It
// gives LoggerHas a starting point that skips older records.
int LoggerCount(TMainWindow &w)
{
    auto *logger = dynamic_cast<TLogger *>(w.Adapter()->Logger());
    return logger ? logger->Count() : 0;
}

// Collects, in the order the shared simulator received them, every message with the given command
// code. Tests call it after sim::Shared().ClearTrace() to see whether an action made anything
// travel, or compare its size before and after an action.
std::vector<TLanMsg> SentCommands(int cmd)
{
    std::vector<TLanMsg> out;
    for (const TLanMsg &m : sim::Shared().ReceivedMessages()) {
        if (m.Cmd == cmd) out.push_back(m);
    }
    return out;
}

} // namespace

// Test slots for the main window. The env_ and tick_ members live for the whole run, while every
// test builds its own window through Open() and drops it on return.
class TstMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. It registers the simulator backend before any window is opened
    // with the "sim" adapter.
    void initTestCase();
    // Runs before each test and fails that test when the shared environment cannot be reset.
    void init();
    // Runs after each test, including failed ones, and drops what the environment set up for it.
    void cleanup();

    void startsOnTheSimulator();
    void linkStateInTheStatusBar_data();
    void linkStateInTheStatusBar();
    void failedConnectSaysWhy();
    void linkStateFollowsTheAdapter();
    void actions_data();
    void actions();
    void deviceActionTags_data();
    void deviceActionTags();
    void menusAndToolBar();
    void buttonCaptions();
    void enablingByPresenceAndAccess();
    void pageReadsWhatTheBusSaysNow();
    void modifiedEnablesWriteAndCtrlSWrites();
    void writingUnmodifiedModuleKeepsWriteDisabled();
    void readAllAndDefaults();
    void savingRefusedOnPageOfAddressZero();
    void savingWithCancelledSelectionLeavesFileAlone();
    void saveAndLoadConfiguration();
    void timerOfflineCycle();
    void busyNesting();
    void progressCallback();
    void historyEntriesAndPosition();
    void samePageTwice();
    void slaveDataCategoriesFollowTheTag();
    void refreshAnsweredNoKeepsValues();
    void refreshAnsweredYesRereads();
    void closingAsksWhenModified();
    void optionsRoundTripAndCleanDefaults();
    void saveLayoutOff();
    void mainUnitCommands_data();
    void mainUnitCommands();
    void lockedMainUnitGetsNoCommand();
    void restartAsksFirst();
    void exceptionHandler();
    void failingCommandIsReported();
    void helpOpensOwnPages();
    void settingsDialog();
    void dialogHelpBesideTheDialog();
    void f1InDialogsOpensTheirTopics_data();
    void f1InDialogsOpensTheirTopics();
    void programPagesShowAndHaveHelp();
    void f1InProgramEditorOpensItsTopic();
    void pageNamesAgreeEverywhere();
    void commandsWindow();

private:
    // Builds, but does not show, a window on the given adapter, "sim" by default. Tests that need
    // a missing adapter pass a device path that does not exist.
    std::unique_ptr<TMainWindow> Open(const QString &adapter = QStringLiteral("sim"));
    // Returns false when the window is not exposed or not activated in time, so callers can wrap
    // it in QVERIFY.
    bool Show(TMainWindow &w);
    // Waits until the idle scan has visited every module.
    bool ScanDone(TMainWindow &w);
    // A main-unit page with one box bound to the main unit's settings memory, shown and read.
    TTestPage *ShowMainPage(TMainWindow &w, TKVCheckBox **box);
    // The test page of that component name.
    static TTestPage *Page(TMainWindow &w, const QString &name);

    // Per-test environment, reset in init() and dropped in cleanup(). Tests also ask it for file
    // paths through Path(), for configuration files to save, keep or load.
    test::TWindowTestEnv env_;
    // Fake clock behind every presence query. Open()'s lambda adds 5000 before returning, so the
    // first read gives 5000, the next 10000, and so on; as a 32-bit unsigned value it wraps only
    // after very many reads.
    std::uint32_t tick_ = 0;
};

void TstMainWindow::initTestCase()
{
    sim::RegisterSimBackend();
}

void TstMainWindow::init()
{
    // A failed reset stops the test here, before any window is built on stale settings.
    QVERIFY(env_.Reset());
}

void TstMainWindow::cleanup()
{
    // Dropping happens after every test function, so settings and files written by one test do not
    // reach the next through env_.
    env_.Drop();
}

std::unique_ptr<TMainWindow> TstMainWindow::Open(const QString &adapter)
{
    TMainWindow::TStartOptions start;
    // Overriding the adapter affects this run only; optionsRoundTripAndCleanDefaults and
    // settingsDialog check that the stored PortName keeps its default.
    start.AdapterOverride = adapter;
    // Two pages of the main unit, one of the GSM module and one of no single module.
    for (const char *name : {"MainOptions", "MainSensors", "GSMOptions", "MainDiag", "SlaveData"}) {
        // Every name gets the same factory. Whichever code builds the page passes the address, and
        // the TTestPage constructor decides from it what the page holds.
        start.Pages.Register(QLatin1String(name), [](QWidget *owner, std::uint8_t address) {
            return new TTestPage(owner, address);
        });
    }
    auto w = std::make_unique<TMainWindow>(start);
    // Every presence query asks the module: the test changes the system between queries.
    w->Devices()->SetTickSource([this] { return tick_ += 5000; });
    // The window is returned unshown, so tests can check options and actions before Show() or
    // before any scan.
    return w;
}

bool TstMainWindow::Show(TMainWindow &w)
{
    // The window must be exposed and then active: key clicks such as Ctrl+S, F5 and Alt+Left go to
    // the active window, and several tests wait for activation again after progress windows.
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

bool TstMainWindow::ScanDone(TMainWindow &w)
{
    // The flag is set before waiting so that the wait covers a whole scan started now. Waiting on
    // a flag that was already clear would return at once, before the current system state had been
    // seen.
    w.SetScanPending();
    // Polls the flag with the event loop running, giving up after Scaled(10000) milliseconds. It
    // returns the final result so callers can QVERIFY it.
    return QTest::qWaitFor([&] { return !w.ScanPending(); }, Scaled(10000));
}

TTestPage *TstMainWindow::Page(TMainWindow &w, const QString &name)
{
    // Gives null when no page has that name or when the page is not a TTestPage, as with the real
    // pages that RegisterPages() adds.
    return dynamic_cast<TTestPage *>(w.FindPage(name));
}

TTestPage *TstMainWindow::ShowMainPage(TMainWindow &w, TKVCheckBox **box)
{
    TTestPage *page = Page(w, QStringLiteral("MainOptions"));
    *box = page->Box;
    // Triggering the page action shows the page; the tests that use this helper expect showing it
    // to read the main unit's mlExt item.
    w.Action(QStringLiteral("aMainOptions"))->trigger();
    return page;
}

void TstMainWindow::linkStateInTheStatusBar_data()
{
    // Columns: adapter name, addresses that refuse access, whether every catalogued module stays
    // silent, the expected status-bar text, and whether that text is flagged as a problem.
    QTest::addColumn<QString>("adapter");
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("problem");
    QTest::newRow("simulated system")
        << QStringLiteral("sim") << QList<int>{} << false << U(u"Симулятор") << false;
    // Only a refusal by the main unit changes the text and sets the problem flag; the next row
    // shows that a refusal by GSM leaves the plain simulator text.
    QTest::newRow("main unit refuses access")
        << QStringLiteral("sim") << QList<int>{AddrMain} << false
        << U(u"Симулятор. Главный модуль: доступ запрещён") << true;
    QTest::newRow("another module refuses")
        << QStringLiteral("sim") << QList<int>{AddrGSM} << false << U(u"Симулятор") << false;
    // silent is true here, so the test makes every module in the simulator's catalogue silent,
    // which yields the no-answer text.
    QTest::newRow("no module answers") << QStringLiteral("sim") << QList<int>{} << true
                                       << U(u"Симулятор. Нет связи с модулями") << true;
    // A device path that does not exist gives the adapter-not-found text, which names the path.
    QTest::newRow("no adapter") << QStringLiteral("/dev/korvan-no-such-adapter") << QList<int>{}
                                << false << U(u"Адаптер не найден: /dev/korvan-no-such-adapter")
                                << true;
}

void TstMainWindow::linkStateInTheStatusBar()
{
    QFETCH(QString, adapter);
    QFETCH(QList<int>, refused);
    QFETCH(bool, silent);
    QFETCH(QString, state);
    QFETCH(bool, problem);
    sim::TSimOptions options;
    options.BroadcastMs = 0;
    options.PollMs = 0;
    // The QList from the data row is copied into the std::set the simulator options expect; an
    // empty list refuses nothing.
    options.Refused = std::set<int>(refused.begin(), refused.end());
    if (silent) {
        // Every address the simulator catalogue lists goes silent, so the scan gets no answer at
        // all.
        const std::vector<int> &all = sim::SimCatalogue();
        options.Silent = std::set<int>(all.begin(), all.end());
    }
    // The system is configured before Open(), so the window's first connection and scan already
    // see it.
    sim::Shared().Reset(options);
    auto w = Open(adapter);
    QVERIFY(Show(*w));
    QVERIFY(ScanDone(*w));
    auto *label = w->statusBar()->findChild<QLabel *>(QStringLiteral("LinkState"));
    QVERIFY(label);
    QVERIFY(label->isVisible());
    // QTRY_COMPARE waits for the label to settle; the direct accessors are then compared at once,
    // so label and state must agree.
    QTRY_COMPARE(label->text(), state);
    QCOMPARE(w->LinkStateText(), state);
    QCOMPARE(w->LinkStateIsProblem(), problem);
    // The second panel, right of the status texts, and wide enough for its text.
    QVERIFY(label->geometry().left() >
            w->statusBar()->findChild<QLabel *>(QStringLiteral("StatusText"))->geometry().right());
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(state));
}

void TstMainWindow::failedConnectSaysWhy()
{
    // A device path that does not exist, so connecting must fail and the failure box must name it.
    const QString missing = QStringLiteral("/dev/korvan-no-such-adapter");
    auto w = Open(missing);
    QVERIFY(Show(*w));
    QVERIFY(w->Adapter()->IsOffline());
    // Triggering connect while offline must bring up a message box named ConnectFailure; qWaitFor
    // keeps the event loop running until the box is visible.
    w->Action(QStringLiteral("aConnect"))->trigger();
    QMessageBox *box = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        box = w->findChild<QMessageBox *>(QStringLiteral("ConnectFailure"));
        return box && box->isVisible();
    }));
    QVERIFY(box->text().contains(missing));
    QVERIFY(box->text().contains(U(u"Устройства /dev/korvan-no-such-adapter нет")));
    // The box is closed here so that the static ConnectFailureText checks below run with no modal
    // box still open.
    box->accept();

    // The reasons by kind of adapter.
    QVERIFY(
        TMainWindow::ConnectFailureText(QStringLiteral("Korvan USB adapter")).contains(U(u"udev")));
    // Creates an empty file in a temporary directory and makes it read-only, standing for a serial
    // device the user may not open.
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("ttyUSB9"));
    QFile file(locked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
    // (The superuser may write anyway: then the device is merely not an adapter.)
    QVERIFY(TMainWindow::ConnectFailureText(locked).contains(
        QFileInfo(locked).isWritable() ? U(u"не открывается как адаптер") : U(u"dialout")));
}

void TstMainWindow::linkStateFollowsTheAdapter()
{
    auto w = Open();
    QVERIFY(Show(*w));
    // Waits for a full scan so the first comparison sees the connected state, not a startup text.
    QVERIFY(ScanDone(*w));
    QTRY_COMPARE(w->LinkStateText(), U(u"Симулятор"));
    // Vanish takes the simulated adapter away; the window must notice within 5 seconds and change
    // the status text.
    sim::Shared().Vanish();
    QTRY_VERIFY_WITH_TIMEOUT(w->Adapter()->IsOffline(), 5000);
    QTRY_COMPARE(w->LinkStateText(), U(u"Симулятор. Нет связи с адаптером"));
    // Return brings the adapter back, and the text must go back to the plain simulator state
    // within 8 seconds.
    sim::Shared().Return();
    QTRY_COMPARE_WITH_TIMEOUT(w->LinkStateText(), U(u"Симулятор"), 8000);
}

void TstMainWindow::startsOnTheSimulator()
{
    // Checks the state right after construction, then after Show() for timer and docks.
    auto w = Open();
    // The program's name once: Qt adds the display name only to a title that differs from it.
    QCOMPARE(w->windowTitle(),
             QString::fromUtf16(u"Korvan - программа настройки охранных систем Brenmar"));
    // ProgramTitle() gives the same text, so other code can compare with the title without
    // repeating the literal.
    QCOMPARE(w->windowTitle(), TMainWindow::ProgramTitle());
    QVERIFY(w->Adapter()->IsConnected());
    QVERIFY(!w->Adapter()->IsOffline());
    QCOMPARE(w->Adapter()->Description(), QStringLiteral("sim"));
    QVERIFY(LoggerHas(*w, QString::fromUtf16(u"адаптер обнаружен")));
    // The devices read and write through the window's own channel. The channel's Commits flag and
    // its Memories set are then checked to be the ones for storing settings.
    QVERIFY(w->Devices()->RW() == w->Channel());
    QVERIFY(w->Channel()->Commits);
    QCOMPARE(w->Channel()->Memories, StorableMemories);
    QVERIFY(Show(*w));
    // After showing, the update timer runs at the online interval while the adapter is connected.
    QCOMPARE(w->UpdateTimer()->interval(), TMainWindow::OnlineIntervalMs);
    QVERIFY(w->UpdateTimer()->isActive());
    QVERIFY(w->ProgressWindow()->windowTitle() == QString::fromUtf16(u"Подождите, пожалуйста..."));
    // The docked windows on a first start: log at the bottom, modules left, indicator right.
    QCOMPARE(w->dockWidgetArea(w->DockForm(TDockForm::Log)), Qt::BottomDockWidgetArea);
    QCOMPARE(w->dockWidgetArea(w->DockForm(TDockForm::Elements)), Qt::LeftDockWidgetArea);
    QCOMPARE(w->dockWidgetArea(w->DockForm(TDockForm::Indicator)), Qt::RightDockWidgetArea);
    QCOMPARE(w->DockForm(TDockForm::Log)->windowTitle(), QString::fromUtf16(u"Журнал"));
    QCOMPARE(w->DockForm(TDockForm::Elements)->windowTitle(), QString::fromUtf16(u"Модули"));
    QCOMPARE(w->DockForm(TDockForm::Indicator)->windowTitle(), QString::fromUtf16(u"Индикатор"));
}

void TstMainWindow::actions_data()
{
    // Columns: action object name, caption, and shortcut text. An empty shortcut text means the
    // action has none, since QKeySequence of an empty string is empty.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    // Each call adds one row named after the action, so a failure report names the action.
    const auto row = [](const char *name, const char16_t *caption, const char *shortcut) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf16(caption)
                            << QString::fromLatin1(shortcut);
    };
    row("aConnect", u"Соединить", "");
    row("aRead", u"Прочитать", "F5");
    row("aWrite", u"Записать", "Ctrl+S");
    row("aRefresh", u"Обновить", "");
    row("aLoad", u"Открыть...", "Ctrl+O");
    // Ctrl+S goes to writing the modules, so saving a file has none.
    row("aSave", u"Сохранить...", "");
    row("aDefault", u"Очистить", "");
    row("aPrev", u"Назад", "Alt+Left");
    row("aNext", u"Вперед", "Alt+Right");
    row("aTSProperties", u"Свойства", "Ctrl+Alt+A");
    row("aShockProperties", u"Свойства", "");
    row("aSlaveData", u"Графики", "");
    row("aShowLog", u"Показать журнал", "");
    row("aShowElements", u"Показать Модули", "");
    row("aShowIndicator", u"Показать индикатор", "");
    row("aShowToolBar", u"Показать панель кнопок", "");
    row("aShowFunc", u"Настройки", "");
    row("aTest", u"Окно команд", "F10");
    row("aMeasureTaho", u"Измерить обороты", "");
    row("aMeasureSpeed", u"Измерить скорость", "");
    row("aLearnWL", u"Обучить", "");
    // This object name has no "a" prefix, unlike the others; the row uses it as it stands.
    row("ResetSystem", u"Перезапуск", "");
    row("aHelp", u"Справка", "F1");
    row("aAbout", u"О программе", "");
    row("aExit", u"Выход", "");
}

void TstMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    auto w = Open();
    QAction *action = w->Action(name);
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // No other action claims the same shortcut.
    if (!shortcut.isEmpty()) {
        // findChildren covers every QAction of the window, device actions included, so a clash
        // with any of them fails and the report names the other action.
        for (QAction *other : w->findChildren<QAction *>()) {
            if (other != action)
                QVERIFY2(other->shortcut() != action->shortcut(), qPrintable(other->objectName()));
        }
    }
}

void TstMainWindow::deviceActionTags_data()
{
    // Columns: action name, module address expected in the tag's top byte, value expected in its
    // low byte, and the menu caption.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("memories");
    QTest::addColumn<QString>("menuCaption");
    // Example: aRead2 carries address 2 with 11 in the low byte, so its tag is (2 << 24) | 11 in
    // the two parts checked; the bits between are not checked.
    QTest::newRow("aRead2") << QStringLiteral("aRead2") << 2 << 11
                            << QString::fromUtf16(u"Главный модуль");
    QTest::newRow("aRead3_1") << QStringLiteral("aRead3_1") << 3 << 2
                              << QString::fromUtf16(u"GSM (сообщения)");
    QTest::newRow("aRead4_1") << QStringLiteral("aRead4_1") << 4 << 8
                              << QString::fromUtf16(u"Slave-модуль (данные)");
    QTest::newRow("aRead14") << QStringLiteral("aRead14") << 14 << 1 << QStringLiteral("Validator");
    QTest::newRow("aWrite2") << QStringLiteral("aWrite2") << 2 << 2
                             << QString::fromUtf16(u"Главный модуль");
    // The _1 suffix selects another memory set of the same module: aWrite2 has 2 in the low byte,
    // aWrite2_1 has 8, and its caption adds the data word.
    QTest::newRow("aWrite2_1") << QStringLiteral("aWrite2_1") << 2 << 8
                               << QString::fromUtf16(u"Главный модуль (данные)");
    QTest::newRow("aWrite3") << QStringLiteral("aWrite3") << 3 << 1 << QStringLiteral("GSM");
    QTest::newRow("aWrite5_1") << QStringLiteral("aWrite5_1") << 5 << 8
                               << QString::fromUtf16(u"Трансивер (данные)");
    QTest::newRow("aWrite23") << QStringLiteral("aWrite23") << 23 << 1
                              << QString::fromUtf16(u"Датчик наклона");
    QTest::newRow("aDef2") << QStringLiteral("aDef2") << 2 << 11
                           << QString::fromUtf16(u"Главный модуль");
    QTest::newRow("aDef14") << QStringLiteral("aDef14") << 14 << 11 << QStringLiteral("Validator");
    QTest::newRow("aDef23") << QStringLiteral("aDef23") << 23 << 1
                            << QString::fromUtf16(u"Датчик наклона");
}

void TstMainWindow::deviceActionTags()
{
    QFETCH(QString, name);
    QFETCH(int, address);
    QFETCH(int, memories);
    QFETCH(QString, menuCaption);
    auto w = Open();
    QAction *action = w->Action(name);
    QVERIFY(action);
    QVERIFY(w->DeviceActions().contains(action));
    // The tag packs address and memories: shifting right by 24 gives the address and masking with
    // 0xFF the low byte. For aDef14 that is 14 and 11.
    const int tag = TMainWindow::ActionTag(action);
    QCOMPARE(tag >> 24, address);
    QCOMPARE(tag & 0xFF, memories);
    QCOMPARE(action->text(), menuCaption);
    // The write and read tests are checked against the name prefix, so aDef actions must be
    // neither.
    QCOMPARE(TMainWindow::IsWriteAction(action), name.startsWith(QLatin1String("aWrite")));
    QCOMPARE(TMainWindow::IsReadAction(action), name.startsWith(QLatin1String("aRead")));
}

void TstMainWindow::menusAndToolBar()
{
    auto w = Open();
    QStringList titles;
    for (QAction *a : w->menuBar()->actions())
        titles << a->text();
    // The top menu order is fixed: file, data, adapter, tools, help.
    QCOMPARE(titles,
             (QStringList{QString::fromUtf16(u"Файл"), QString::fromUtf16(u"Данные"),
                          QString::fromUtf16(u"Адаптер"),
                          QString::fromUtf16(u"Инструменты"), QString::fromUtf16(u"Справка")}));
    // The counts of device actions and of the write and defaults submenus are pinned, so adding or
    // removing a module action changes these numbers.
    QCOMPARE(w->DeviceActions().size(), 27);

    auto *writeMenu = w->findChild<QMenu *>(QStringLiteral("WriteMenu"));
    auto *defaultsMenu = w->findChild<QMenu *>(QStringLiteral("DefaultsMenu"));
    QVERIFY(writeMenu && defaultsMenu);
    QCOMPARE(writeMenu->actions().size(), 11);
    QCOMPARE(defaultsMenu->actions().size(), 6);
    // Every entry of the write menu must be recognised as a write action, so no read or defaults
    // action can sit there.
    for (QAction *a : writeMenu->actions())
        QVERIFY(TMainWindow::IsWriteAction(a));

    // The page menu has one submenu per module, holding the page actions.
    QStringList groups;
    // Every top entry of the page menu must be a submenu; a page action placed directly in it
    // would fail here.
    for (QAction *a : w->PageMenu()->actions()) {
        QVERIFY(a->menu());
        groups << a->text();
    }
    QVERIFY(groups.contains(QString::fromUtf16(u"Главный модуль")));
    QVERIFY(groups.contains(QStringLiteral("GSM")));

    auto *show = w->ToolBar()->findChild<QToolButton *>(QStringLiteral("tbShow"));
    auto *write = w->ToolBar()->findChild<QToolButton *>(QStringLiteral("tbWrite"));
    QVERIFY(show && write);
    QCOMPARE(show->menu(), w->PageMenu());
    QCOMPARE(write->menu(), writeMenu);
    // With MenuButtonPopup, clicking the button itself writes and its arrow opens the write menu.
    QCOMPARE(write->popupMode(), QToolButton::MenuButtonPopup);
    QVERIFY(w->ToolBar()->actions().contains(w->Action(QStringLiteral("aRefresh"))));
    QVERIFY(w->ToolBar()->actions().contains(w->Action(QStringLiteral("aPrev"))));
    QVERIFY(w->ToolBar()->actions().contains(w->Action(QStringLiteral("aNext"))));
    QVERIFY(w->ToolBar()->actions().contains(w->Action(QStringLiteral("aShowFunc"))));

    // The tool windows follow their actions and the actions follow the windows.
    QVERIFY(Show(*w));
    QDockWidget *log = w->DockForm(TDockForm::Log);
    QVERIFY(w->Action(QStringLiteral("aShowLog"))->isChecked());
    // Triggering the checked action hides the log and unchecks it at once.
    w->Action(QStringLiteral("aShowLog"))->trigger();
    QVERIFY(log->isHidden());
    QVERIFY(!w->Action(QStringLiteral("aShowLog"))->isChecked());
    // Showing the dock directly must re-check its action; QTRY waits because the action follows
    // the dock's visibility change.
    log->show();
    QTRY_VERIFY(w->Action(QStringLiteral("aShowLog"))->isChecked());
    w->Action(QStringLiteral("aShowToolBar"))->trigger();
    QVERIFY(w->ToolBar()->isHidden());
}

void TstMainWindow::buttonCaptions()
{
    auto w = Open();
    QVERIFY(Show(*w));
    // Starts with captions off, where the write button is a fixed 42 by 42 square.
    auto *write = w->ToolBar()->findChild<QToolButton *>(QStringLiteral("tbWrite"));
    QVERIFY(!w->ButtonCaptions());
    QCOMPARE(write->size(), QSize(42, 42));
    auto *captions = w->findChild<QAction *>(QStringLiteral("aButtonCaptions"));
    QVERIFY(captions);
    QCOMPARE(captions->text(), QString::fromUtf16(u"Подписи к кнопкам"));
    // Turning captions on puts text under icons, so the button grows in at least one dimension
    // after relayout.
    captions->trigger();
    QVERIFY(w->ButtonCaptions());
    QCOMPARE(write->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QTRY_VERIFY(write->width() > 42 || write->height() > 42);
    // Turning captions off again restores the exact 42 by 42 size, so nothing of the captioned
    // layout stays.
    captions->trigger();
    QVERIFY(!w->ButtonCaptions());
    QCOMPARE(write->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QTRY_COMPARE(write->size(), QSize(42, 42));
}

void TstMainWindow::enablingByPresenceAndAccess()
{
    // Both conditions are set before Open(), so the first scan already sees GSM refusing and the
    // slave missing.
    sim::Shared().SetAccessDenied(AddrGSM, true);
    sim::Shared().SetPresent(AddrSlave, false);
    auto w = Open();
    QVERIFY(Show(*w));
    QVERIFY(ScanDone(*w));
    const auto enabled = [&](const char *name) {
        return w->Action(QLatin1String(name))->isEnabled();
    };
    // Addresses follow the captions in deviceActionTags_data: 2 is the main unit, 3 GSM, 4 the
    // slave module, 23 the tilt sensor. Reads and defaults are enabled only for modules that are
    // present and grant access.
    QVERIFY(enabled("aRead2"));
    QVERIFY(enabled("aDef2"));
    QVERIFY(!enabled("aRead3"));
    QVERIFY(!enabled("aRead3_1"));
    QVERIFY(!enabled("aDef3"));
    QVERIFY(!enabled("aRead4"));
    QVERIFY(!enabled("aRead4_1"));
    QVERIFY(!enabled("aDef4"));
    QVERIFY(enabled("aRead23"));
    // Nothing was changed: no write action, no write button.
    for (QAction *a : w->DeviceActions()) {
        // No memory is modified yet, so every write action must stay disabled whatever the
        // module's state.
        if (TMainWindow::IsWriteAction(a)) QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }
    QVERIFY(!w->WritePossible());
    QVERIFY(!w->ToolBar()->findChild<QToolButton *>(QStringLiteral("tbWrite"))->isEnabled());
    // The refusal is also logged under the module's name in quotes.
    QVERIFY(LoggerHas(*w, QString::fromUtf16(u"\"GSM\": отказано в доступе")));

    // The module grants access again and the slave module returns: the next scan enables them.
    sim::Shared().SetAccessDenied(AddrGSM, false);
    sim::Shared().SetPresent(AddrSlave, true);
    // A new scan sees the changed system; nothing is enabled again without it.
    QVERIFY(ScanDone(*w));
    QVERIFY(enabled("aRead3"));
    QVERIFY(enabled("aRead4_1"));
    QVERIFY(enabled("aDef4"));

    // Without the adapter, reading and writing everything is not offered.
    QVERIFY(enabled("aRead"));
    QVERIFY(enabled("aWrite"));
    sim::Shared().Vanish();
    QTRY_VERIFY_WITH_TIMEOUT(w->Adapter()->IsOffline(), Scaled(5000));
    // Once offline, they turn off together with the page button, and come back after Return within
    // Scaled(10000) milliseconds.
    QTRY_VERIFY(!enabled("aRead"));
    QVERIFY(!enabled("aWrite"));
    QVERIFY(!w->ToolBar()->findChild<QToolButton *>(QStringLiteral("tbShow"))->isEnabled());
    sim::Shared().Return();
    QTRY_VERIFY_WITH_TIMEOUT(enabled("aRead"), Scaled(10000));
}

void TstMainWindow::pageReadsWhatTheBusSaysNow()
{
    // The usual order: Korvan starts while the alarm is not in programming mode yet.
    sim::Shared().SetAccessDenied(AddrMain, true);
    auto w = Open();
    QVERIFY(Show(*w));
    QVERIFY(ScanDone(*w));
    // With the main unit refusing at scan time, its read action starts disabled and the status
    // text names the refusal.
    QVERIFY(!w->Action(QStringLiteral("aRead2"))->isEnabled());
    QCOMPARE(w->LinkStateText(), U(u"Симулятор. Главный модуль: доступ запрещён"));

    // Then the installer puts it into programming mode and opens a page, with no scan in
    // between: the page asks the bus and reads what it shows.
    sim::Shared().SetAccessDenied(AddrMain, false);
    // Counts messages with command 88 so far; showing the page must add more, proving the page
    // went to the bus even though no scan ran after access was granted.
    const int readsBefore = static_cast<int>(SentCommands(88).size());
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    TDeviceMemoryItem *item = w->Devices()->ItemByAddr(AddrMain, mlExt);
    // The item became valid through the page's own read, and that read also re-enabled the read
    // action and cleared the refusal text.
    QVERIFY(item->IsValid());
    QVERIFY(static_cast<int>(SentCommands(88).size()) > readsBefore);
    QVERIFY(w->Action(QStringLiteral("aRead2"))->isEnabled());
    QCOMPARE(w->LinkStateText(), U(u"Симулятор"));
    // The expected box state is taken from bit 0 of the simulator's byte BoxAddr, so the test does
    // not depend on the simulator's initial contents.
    const bool moduleBit = (sim::Shared().Memory(AddrMain, sim::TSimMem::Ext)[BoxAddr] & 1) != 0;
    QCOMPARE(box->isChecked(), moduleBit);
}

void TstMainWindow::modifiedEnablesWriteAndCtrlSWrites()
{
    auto w = Open();
    QVERIFY(Show(*w));
    QVERIFY(ScanDone(*w));
    // Snapshot of the whole mlExt image, compared after the write with only the box's byte patched
    // back.
    const QByteArray before = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext);
    QVERIFY(before.size() > BoxAddr);
    const bool moduleBit = (before[BoxAddr] & 1) != 0;

    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    TDeviceMemoryItem *item = w->Devices()->ItemByAddr(AddrMain, mlExt);
    // Showing the page read the memory it shows.
    QVERIFY(item->IsValid());
    QCOMPARE(box->isChecked(), moduleBit);
    QVERIFY(box->isEnabled());
    QVERIFY(!w->Action(QStringLiteral("aWrite2"))->isEnabled());

    // A click flips only the displayed bit; the item becomes modified and the window's modified
    // flag is set, but nothing is sent.
    box->click();
    QCOMPARE(box->isChecked(), !moduleBit);
    QVERIFY(item->IsModified());
    QVERIFY(w->ModifiedFlag());
    // The write action is checked only after no scan is pending any more.
    QTRY_VERIFY(!w->ScanPending());
    QVERIFY(w->Action(QStringLiteral("aWrite2"))->isEnabled());
    // The flash memory of the main unit was not changed.
    QVERIFY(!w->Action(QStringLiteral("aWrite2_1"))->isEnabled());
    QVERIFY(w->WritePossible());
    QVERIFY(w->ToolBar()->findChild<QToolButton *>(QStringLiteral("tbWrite"))->isEnabled());
    // Nothing reached the module yet.
    QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext), before);

    // Ctrl+S writes to the modules, not to a file.
    TModalAnswer noDialog(TModalAnswer::Click(QMessageBox::Cancel));
    // The window has its activation back after the read's progress window.
    QTRY_COMPARE(QApplication::activeWindow(), w.get());
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    // The box's bit has changed in the module; copying the old byte into this copy and comparing
    // whole images proves no other byte changed.
    QByteArray after = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext);
    QCOMPARE((after[BoxAddr] & 1) != 0, !moduleBit);
    after[BoxAddr] = before[BoxAddr];
    QCOMPARE(after, before);
    QCOMPARE(noDialog.Seen, 0);
    QVERIFY(!item->IsModified());
    QVERIFY(!w->ModifiedFlag());
    QVERIFY(!w->Action(QStringLiteral("aWrite2"))->isEnabled());
    QVERIFY(!w->ToolBar()->findChild<QToolButton *>(QStringLiteral("tbWrite"))->isEnabled());
    // The write pass ended with the module's finish command.
    QVERIFY(sim::Shared().FinishCount(AddrMain) >= 1);
}

void TstMainWindow::writingUnmodifiedModuleKeepsWriteDisabled()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    sim::Shared().ClearTrace();
    // The action is force-enabled so it can run although nothing is modified; it must disable
    // itself again afterwards.
    w->Action(QStringLiteral("aWrite2"))->setEnabled(true);
    w->Action(QStringLiteral("aWrite2"))->trigger();
    QVERIFY(!w->Action(QStringLiteral("aWrite2"))->isEnabled());
    QVERIFY(!w->Action(QStringLiteral("aWrite2_1"))->isEnabled());
    QVERIFY(!w->ModifiedFlag());
    // No block write travelled.
    for (int cmd = 80; cmd <= 83; ++cmd)
        QVERIFY(SentCommands(cmd).empty());
}

void TstMainWindow::readAllAndDefaults()
{
    // The module holds 0 where the box's default is 1.
    QByteArray bits = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).mid(BoxAddr, 1);
    // Masking with ~1 clears only bit 0 and keeps the byte's other bits as the simulator had them.
    bits[0] = char(bits[0] & ~1);
    QVERIFY(sim::Shared().SetMemory(AddrMain, sim::TSimMem::Ext, BoxAddr, bits));
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = Page(*w, QStringLiteral("MainOptions"))->Box;
    // Both main-unit pages show the bit; both boxes default to 1.
    box->SetDefaultValue(true);
    Page(*w, QStringLiteral("MainSensors"))->Box->SetDefaultValue(true);
    TDeviceMemoryItem *item = w->Devices()->ItemByAddr(AddrMain, mlExt);
    // No page has been shown, so the item is still unread before F5.
    QVERIFY(!item->IsValid());
    // F5 reads every module's memories that the pages show.
    QTRY_COMPARE(QApplication::activeWindow(), w.get());
    sim::Shared().ClearTrace();
    QTest::keyClick(w.get(), Qt::Key_F5);
    QVERIFY(item->IsValid());
    // After the read the box shows the module's 0, and reading does not count as a change.
    QVERIFY(!box->isChecked());
    QVERIFY(!item->IsModified());
    bool read = false;
    for (const TLanMsg &m : sim::Shared().ReceivedMessages())
        read = read || (m.Dst == AddrMain && m.Cmd >= 87 && m.Cmd <= 90);
    QVERIFY(read);
    // A change while the scan that followed the read is still under way (the main unit
    // already visited or not) still enables the module's write action.
    QVERIFY(w->ScanPending());

    // The main unit's defaults: the box takes its default, as an unwritten change.
    w->Action(QStringLiteral("aDef2"))->trigger();
    QVERIFY(box->isChecked());
    QVERIFY(item->IsModified());
    QVERIFY(w->ModifiedFlag());
    QTRY_VERIFY(w->Action(QStringLiteral("aWrite2"))->isEnabled());
    QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext)[BoxAddr] & 1, 0);
    // Writing the module sends it.
    w->Action(QStringLiteral("aWrite2"))->trigger();
    // Only now does the module's bit become 1, and the write clears the modified state and
    // disables the action.
    QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext)[BoxAddr] & 1, 1);
    QVERIFY(!w->Action(QStringLiteral("aWrite2"))->isEnabled());
    QVERIFY(!item->IsModified());
}

void TstMainWindow::savingRefusedOnPageOfAddressZero()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    QVERIFY(w->CanSaveConfiguration());
    QVERIFY(w->Action(QStringLiteral("aSave"))->isEnabled());

    // MainDiag is the registered page of no single module; showing it turns off saving, both the
    // check and the action.
    w->Action(QStringLiteral("aMainDiag"))->trigger();
    QCOMPARE(w->CurrentPage()->objectName(), QStringLiteral("MainDiag"));
    QVERIFY(!w->CanSaveConfiguration());
    QVERIFY(!w->Action(QStringLiteral("aSave"))->isEnabled());
    const QString file = env_.Path(QStringLiteral("refused.ini"));
    TModalAnswer answer(TModalAnswer::Click(QMessageBox::Ok));
    // Called directly although the action is disabled: no file appears and no dialog is shown,
    // Seen stays 0.
    w->SaveConfiguration(file);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(answer.Seen, 0);
}

void TstMainWindow::savingWithCancelledSelectionLeavesFileAlone()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    const QString file = env_.Path(QStringLiteral("kept.ini"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writes known CRLF content first, so the test can prove the file is untouched byte for
        // byte.
        f.write("[GSM]\r\nx0=01\r\n");
    }
    // The only modal expected is the selection dialog, which is rejected; any other kind of modal
    // is counted but left open.
    TModalAnswer cancel([](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
    });
    w->SaveConfiguration(file);
    QCOMPARE(cancel.Seen, 1);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[GSM]\r\nx0=01\r\n"));
}

void TstMainWindow::saveAndLoadConfiguration()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    const bool moduleBit = box->isChecked();
    // The file is to hold what the page shows, which is not what the module holds.
    box->click();
    const QString file = env_.Path(QStringLiteral("saved.ini"));
    QStringList chosen;
    {
        // Checks the selection dialog's title, records every listed entry, then accepts all of
        // them.
        TModalAnswer accept([&](QWidget *modal) {
            auto *dialog = qobject_cast<QDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString::fromUtf16(u"Выбор элементов"));
            auto *list = dialog->findChild<QListWidget *>();
            for (int i = 0; i < list->count(); ++i)
                chosen << list->item(i)->text();
            dialog->accept();
        });
        w->SaveConfiguration(file);
        QCOMPARE(accept.Seen, 1);
    }
    QVERIFY(chosen.contains(QString::fromUtf16(u"Главный модуль -> Память настроек")));
    // A successful save remembers the file's directory as the last used one.
    QCOMPARE(w->Options().LastDir, QFileInfo(file).absolutePath());
    // The file holds the main unit's settings memory as hex bytes from address 0; the box's
    // bit is bit 0 of byte BoxAddr. Nothing went to the module.
    {
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file is decoded as windows-1251 and split on CRLF, then the lines of the main unit's
        // section are searched up to the next line starting with "[".
        QStringDecoder cp1251("windows-1251");
        const QStringList lines = QString(cp1251(saved.readAll())).split(QStringLiteral("\r\n"));
        const qsizetype section = lines.indexOf(QString::fromUtf16(u"[Главный модуль]"));
        QVERIFY(section >= 0);
        const QString key = QString::fromUtf16(u"Память настроек0=");
        QByteArray image;
        for (qsizetype i = section + 1; i < lines.size() && !lines[i].startsWith(u'['); ++i)
            if (lines[i].startsWith(key))
                image = QByteArray::fromHex(lines[i].mid(key.size()).toLatin1());
        QVERIFY(image.size() > BoxAddr);
        // The file holds the inverse of the module's bit, the page's value, while the simulator
        // still holds the original, checked on the next line.
        QCOMPARE(image[BoxAddr] & 1, moduleBit ? 0 : 1);
    }
    QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext)[BoxAddr] & 1, moduleBit ? 1 : 0);

    // A fresh program against a fresh system, where only the file can bring the value back.
    w.reset();
    sim::TSimOptions options;
    options.BroadcastMs = 0;
    options.PollMs = 0;
    sim::Shared().Reset(options);
    QByteArray bits = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).mid(BoxAddr, 1);
    // The new system is given the original bit, so only loading the file can bring the inverse
    // value back.
    bits[0] = char(moduleBit ? bits[0] | 1 : bits[0] & ~1);
    QVERIFY(sim::Shared().SetMemory(AddrMain, sim::TSimMem::Ext, BoxAddr, bits));
    w = Open();
    QVERIFY(Show(*w));
    ShowMainPage(*w, &box);
    QCOMPARE(box->isChecked(), moduleBit);
    // An unwritten change (made and taken back) makes the load ask first.
    box->click();
    box->click();
    QVERIFY(w->HasUnsavedChanges());
    {
        // The question box gets Yes and the selection dialog is accepted; Seen of 2 confirms both
        // came, in that order.
        TModalAnswer answers([](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->button(QMessageBox::Yes)->click();
            else if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->accept();
        });
        w->LoadConfiguration(file);
        // The data-loss question, then the selection.
        QCOMPARE(answers.Seen, 2);
    }
    // The loaded value is shown and marked modified, but the module keeps its bit until the write
    // below.
    QCOMPARE(box->isChecked(), !moduleBit);
    QVERIFY(w->Devices()->ItemByAddr(AddrMain, mlExt)->IsModified());
    QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext)[BoxAddr] & 1, moduleBit ? 1 : 0);
    // Written, the file's value reaches the module.
    QTRY_VERIFY(w->Action(QStringLiteral("aWrite2"))->isEnabled());
    w->Action(QStringLiteral("aWrite2"))->trigger();
    QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext)[BoxAddr] & 1, moduleBit ? 0 : 1);
}

void TstMainWindow::timerOfflineCycle()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    TDeviceMemoryItem *item = w->Devices()->ItemByAddr(AddrMain, mlExt);
    QVERIFY(item->IsValid());
    // Starts online with the page's item read.
    QCOMPARE(w->UpdateTimer()->interval(), TMainWindow::OnlineIntervalMs);
    QSignalSpy reconnects(w.get(), &TMainWindow::reconnectRequested);

    sim::Shared().Vanish();
    // Vanishing makes the timer request a reconnection within Scaled(5000) milliseconds and switch
    // to the offline interval, marking items unread.
    QVERIFY(reconnects.wait(Scaled(5000)));
    QCOMPARE(w->UpdateTimer()->interval(), TMainWindow::OfflineIntervalMs);
    QVERIFY(!item->IsValid());
    // Every further tick marks everything unread again and asks for a reconnection.
    item->SetValid(true);
    QElapsedTimer between;
    between.start();
    // The next tick, not sooner than the offline interval (a timer may fire a little early).
    QVERIFY(reconnects.wait(Scaled(5000)));
    // The next request must not come before the offline interval, allowing 200 milliseconds for a
    // timer firing early.
    QVERIFY(between.elapsed() >= TMainWindow::OfflineIntervalMs - 200);
    QVERIFY(!item->IsValid());
    QVERIFY(w->Adapter()->IsOffline());

    // The log size is taken before Return, so the detection record looked for below is one written
    // after the adapter came back.
    const int before = LoggerCount(*w);
    sim::Shared().Return();
    QTRY_VERIFY_WITH_TIMEOUT(!w->Adapter()->IsOffline(), Scaled(6000));
    QTRY_COMPARE_WITH_TIMEOUT(w->UpdateTimer()->interval(), TMainWindow::OnlineIntervalMs,
                              Scaled(3000));
    // Starts one record before that count, clamped to 0 for an empty log.
    QVERIFY(LoggerHas(*w, QString::fromUtf16(u"адаптер обнаружен"), before > 0 ? before - 1 : 0));
}

void TstMainWindow::busyNesting()
{
    auto w = Open();
    QVERIFY(Show(*w));
    QVERIFY(w->isEnabled());
    // Busy is counted: each true raises the depth, disabling the window and showing the progress
    // window while the depth is above 0.
    w->Busy(true);
    QVERIFY(!w->isEnabled());
    QVERIFY(w->ProgressWindow()->isVisible());
    QCOMPARE(w->BusyDepth(), 1);
    w->Busy(true);
    QCOMPARE(w->BusyDepth(), 2);
    w->Busy(false);
    // The inner section ended: the window stays disabled until the outer one ends.
    QVERIFY(!w->isEnabled());
    QVERIFY(w->ProgressWindow()->isVisible());
    QCOMPARE(w->BusyDepth(), 1);
    w->Busy(false);
    QVERIFY(w->isEnabled());
    QVERIFY(!w->ProgressWindow()->isVisible());
    QCOMPARE(w->BusyDepth(), 0);
    // An unmatched end changes nothing.
    w->Busy(false);
    QVERIFY(w->isEnabled());
    QCOMPARE(w->BusyDepth(), 0);

    // A read started while another section runs (as when showing a page reads its memory)
    // nests too.
    int deepest = 0;
    // A zero-interval timer fires whenever the event loop runs during the read, sampling the
    // depth; a deepest value of 2 shows the read added its own level on top of the outer one.
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] { deepest = std::max(deepest, w->BusyDepth()); });
    probe.start(0);
    w->Busy(true);
    w->ReadDevice(w->Action(QStringLiteral("aRead2")));
    probe.stop();
    QVERIFY(w->Devices()->ItemByAddr(AddrMain, mlExt)->IsValid());
    QCOMPARE(deepest, 2);
    // After the read the outer level remains: still disabled, progress still shown, until the
    // final Busy(false).
    QCOMPARE(w->BusyDepth(), 1);
    QVERIFY(!w->isEnabled());
    QVERIFY(w->ProgressWindow()->isVisible());
    w->Busy(false);
    QVERIFY(w->isEnabled());
}

void TstMainWindow::progressCallback()
{
    auto w = Open();
    QVERIFY(Show(*w));
    w->Busy(true);
    // Progress(text, position, maximum) shows the text with a fixed prefix and sets the bar to 3
    // of 10.
    w->Progress(QString::fromUtf16(u"Главный модуль : Память настроек"), 3, 10);
    QCOMPARE(w->ProgressWindow()->Text(),
             QString::fromUtf16(u"Обработка: Главный модуль : Память настроек"));
    QCOMPARE(w->ProgressWindow()->Maximum(), 10);
    QCOMPARE(w->ProgressWindow()->Position(), 3);
    w->Busy(false);
    // Leaving the last busy level clears the progress text.
    QVERIFY(w->ProgressWindow()->Text().isEmpty());

    // A real read reports its progress through the same window.
    TKVCheckBox *box = nullptr;
    QStringList texts;
    ShowMainPage(*w, &box);
    // Marked unread after the page's own read, before the read below is started.
    w->Devices()->ItemByAddr(AddrMain, mlExt)->SetValid(false);
    QTimer probe;
    // Samples the progress text each time the event loop runs during the read, keeping non-empty
    // texts from the visible window.
    connect(&probe, &QTimer::timeout, this, [&] {
        if (w->ProgressWindow()->isVisible() && !w->ProgressWindow()->Text().isEmpty())
            texts << w->ProgressWindow()->Text();
    });
    probe.start(0);
    w->ReadDevice(w->Action(QStringLiteral("aRead2")));
    probe.stop();
    QVERIFY(!texts.isEmpty());
    QVERIFY(texts.first().startsWith(QString::fromUtf16(u"Обработка: ")));
}

void TstMainWindow::historyEntriesAndPosition()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVFrame *options = Page(*w, QStringLiteral("MainOptions"));
    TKVFrame *gsm = Page(*w, QStringLiteral("GSMOptions"));
    TKVFrame *sensors = Page(*w, QStringLiteral("MainSensors"));
    QVERIFY(options && gsm && sensors);
    QAction *prev = w->Action(QStringLiteral("aPrev"));
    QAction *next = w->Action(QStringLiteral("aNext"));
    // History starts empty at position -1, with both navigation actions disabled.
    QCOMPARE(w->HistoryPosition(), -1);
    QVERIFY(!prev->isEnabled());
    QVERIFY(!next->isEnabled());

    w->Action(QStringLiteral("aMainOptions"))->trigger();
    w->Action(QStringLiteral("aGSMOptions"))->trigger();
    // The modules window follows the shown page.
    auto *elements = qobject_cast<TElementsForm *>(w->DockForm(TDockForm::Elements));
    QVERIFY(elements);
    QVERIFY(elements->SelectedButton());
    // The modules window selects the button of the page action last triggered.
    QCOMPARE(elements->SelectedButton()->Action(), w->Action(QStringLiteral("aGSMOptions")));
    // The shock sensor's properties are the main unit's sensor page, recorded under it.
    w->Action(QStringLiteral("aShockProperties"))->trigger();
    QCOMPARE(w->CurrentPage(), sensors);
    // Entries are action name and tag; plain triggers record -1, and the shock properties action
    // is recorded as the sensor page action that it shows.
    const QList<THistoryEntry> expected{{QStringLiteral("aMainOptions"), -1},
                                        {QStringLiteral("aGSMOptions"), -1},
                                        {QStringLiteral("aMainSensors"), -1}};
    QCOMPARE(w->History(), expected);
    QCOMPARE(w->HistoryPosition(), 2);
    QVERIFY(prev->isEnabled());
    QVERIFY(!next->isEnabled());

    QTRY_COMPARE(QApplication::activeWindow(), w.get());
    // Alt+Left moves back one entry without adding one; prev->trigger() does the same.
    QTest::keyClick(w.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(w->HistoryPosition(), 1);
    QCOMPARE(w->CurrentPage(), gsm);
    QVERIFY(prev->isEnabled());
    QVERIFY(next->isEnabled());
    prev->trigger();
    QCOMPARE(w->HistoryPosition(), 0);
    QCOMPARE(w->CurrentPage(), options);
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    // Navigating never adds entries.
    QCOMPARE(w->History().size(), 3);
    QTest::keyClick(w.get(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(w->HistoryPosition(), 1);
    QCOMPARE(w->CurrentPage(), gsm);

    // Showing a page appends at the end and makes it the position, wherever it was.
    w->Action(QStringLiteral("aMainOptions"))->trigger();
    QCOMPARE(w->History().size(), 4);
    QCOMPARE(w->HistoryPosition(), 3);
    QCOMPARE(w->History().last().Name, QStringLiteral("aMainOptions"));
    QVERIFY(!next->isEnabled());

    // An action without a page shows nothing and leaves everything as it was.
    w->Action(QStringLiteral("aGSMDiag"))->trigger();
    QCOMPARE(w->History().size(), 4);
    QCOMPARE(w->CurrentPage(), options);
}

void TstMainWindow::samePageTwice()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TTestPage *page = Page(*w, QStringLiteral("MainOptions"));
    w->Action(QStringLiteral("aMainOptions"))->trigger();
    QCOMPARE(page->Activated, 1);
    QCOMPARE(page->Deactivated, 0);
    // Triggering the shown page again deactivates and reactivates it and adds a second history
    // entry.
    w->Action(QStringLiteral("aMainOptions"))->trigger();
    QCOMPARE(page->Deactivated, 1);
    QCOMPARE(page->Activated, 2);
    QCOMPARE(w->History().size(), 2);
    QVERIFY(page->isVisible());
}

void TstMainWindow::slaveDataCategoriesFollowTheTag()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVFrame *page = Page(*w, QStringLiteral("SlaveData"));
    // The three captioned panels of the slave page become the page's three categories.
    TCategoryPanels *categories = page->CategoryPanels();
    QCOMPARE(categories->Count(), 3);
    const auto collapsed = [&] {
        QList<bool> states;
        for (int i = 0; i < categories->Count(); ++i)
            states << categories->Category(i)->Collapsed();
        return states;
    };
    QCOMPARE(collapsed(), (QList<bool>{true, true, true}));
    // The action shows every category.
    w->Action(QStringLiteral("aSlaveData"))->trigger();
    QCOMPARE(collapsed(), (QList<bool>{false, false, false}));
    // An entry with a tag shows only that category.
    w->ShowPage(w->Action(QStringLiteral("aSlaveData")), true, 1);
    QCOMPARE(collapsed(), (QList<bool>{true, false, true}));
    QCOMPARE(w->History().last(), (THistoryEntry{QStringLiteral("aSlaveData"), 1}));
    // Going back restores the untagged entry's all-open state, and going forward the tagged one.
    w->GoBack();
    QCOMPARE(collapsed(), (QList<bool>{false, false, false}));
    w->GoForward();
    QCOMPARE(collapsed(), (QList<bool>{true, false, true}));
    // A page asking for it ("Событие 3" of the event table) gets the same history entry.
    emit page->PageRequested(QStringLiteral("aSlaveData"), 2);
    QCOMPARE(collapsed(), (QList<bool>{true, true, false}));
    QCOMPARE(w->History().last(), (THistoryEntry{QStringLiteral("aSlaveData"), 2}));
    // Without a tag the action runs as the user's would.
    emit page->PageRequested(QStringLiteral("aMainOptions"), -1);
    QCOMPARE(w->CurrentPage(), Page(*w, QStringLiteral("MainOptions")));
    QCOMPARE(w->History().last(), (THistoryEntry{QStringLiteral("aMainOptions"), -1}));
}

void TstMainWindow::refreshAnsweredNoKeepsValues()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    const bool moduleBit = box->isChecked();
    // A click makes the item modified, so refreshing has something to lose.
    box->click();
    TDeviceMemoryItem *item = w->Devices()->ItemByAddr(AddrMain, mlExt);
    QVERIFY(item->IsModified());
    sim::Shared().ClearTrace();
    const auto history = w->History();

    // No to the data-loss question leaves everything as it was: displayed value, modified item,
    // page, history, and no command 88 after ClearTrace.
    TModalAnswer no(TModalAnswer::Click(QMessageBox::No));
    w->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(no.Seen, 1);
    QCOMPARE(
        no.Texts.first(),
        QString::fromUtf16(u"Изменения настроек будут потеряны.\n Продолжить обновление данных?"));
    QCOMPARE(box->isChecked(), !moduleBit);
    QVERIFY(item->IsValid());
    QVERIFY(item->IsModified());
    QCOMPARE(w->CurrentPage()->objectName(), QStringLiteral("MainOptions"));
    QCOMPARE(w->History(), history);
    // No block was read again.
    QVERIFY(SentCommands(88).empty());
}

void TstMainWindow::refreshAnsweredYesRereads()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    const bool moduleBit = box->isChecked();
    box->click();
    sim::Shared().ClearTrace();
    // Yes re-shows the page and rereads: the box goes back to the module's bit and a read in
    // commands 87 to 90 reached the main unit.
    TModalAnswer yes(TModalAnswer::Click(QMessageBox::Yes));
    w->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(yes.Seen, 1);
    // The page was shown again and read its memory from the module.
    QCOMPARE(box->isChecked(), moduleBit);
    TDeviceMemoryItem *item = w->Devices()->ItemByAddr(AddrMain, mlExt);
    QVERIFY(item->IsValid());
    bool read = false;
    for (const TLanMsg &m : sim::Shared().ReceivedMessages())
        read = read || (m.Dst == AddrMain && m.Cmd >= 87 && m.Cmd <= 90);
    QVERIFY(read);

    // With the warning switched off nothing is asked.
    box->click();
    // With the notification switched off, refresh asks nothing and rereads at once; the No
    // answerer sees no modal.
    w->Options().DataLostNotification = false;
    TModalAnswer none(TModalAnswer::Click(QMessageBox::No));
    w->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(none.Seen, 0);
    QCOMPARE(box->isChecked(), moduleBit);
}

void TstMainWindow::closingAsksWhenModified()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TKVCheckBox *box = nullptr;
    ShowMainPage(*w, &box);
    box->click();
    {
        // No cancels the close: close() returns false and the window and adapter stay.
        TModalAnswer no(TModalAnswer::Click(QMessageBox::No));
        QVERIFY(!w->close());
        QCOMPARE(no.Seen, 1);
        QVERIFY(w->isVisible());
        QVERIFY(w->Adapter());
    }
    // Yes lets the close go ahead; afterwards the adapter and device list are gone.
    TModalAnswer yes(TModalAnswer::Click(QMessageBox::Yes));
    QVERIFY(w->close());
    QCOMPARE(yes.Seen, 1);
    QVERIFY(!w->isVisible());
    // Closing released the bus.
    QVERIFY(!w->Adapter());
    QVERIFY(!w->Devices());
}

void TstMainWindow::optionsRoundTripAndCleanDefaults()
{
    QSize savedSize;
    {
        auto w = Open();
        // A clean store: the defaults, with the adapter from the command line for this run.
        QCOMPARE(w->Options().PortName, QStringLiteral("Korvan USB adapter"));
        QCOMPARE(w->Adapter()->Description(), QStringLiteral("sim"));
        QVERIFY(w->Options().SaveLayout);
        QVERIFY(w->Options().DataLostNotification);
        // Default colours are derived through ShiftLuminance, so colour 7 must equal that
        // derivation.
        QCOMPARE(w->Options().Color(7), ShiftLuminance(15793151, 7));
        QVERIFY(Show(*w));
        // The first-start place (or more where the window's contents need it), on the screen.
        const QRect available = w->screen()->availableGeometry();
        const QRect first = TWindowLayout::FirstStartGeometry(available);
        // The window is at least the first-start size and at most 40 pixels wider, and its frame
        // fits the available screen.
        QVERIFY(w->width() >= first.width() && w->height() >= first.height());
        QVERIFY(w->width() <= first.width() + 40);
        QVERIFY(available.contains(w->frameGeometry()));
        // No category states stored yet: the modules window's own (information, GSM and
        // validator open, the others closed, the transceiver last).
        auto *elements = qobject_cast<TElementsForm *>(w->DockForm(TDockForm::Elements));
        QVERIFY(elements);
        const std::vector<bool> states = elements->CollapsedStates();
        // Ten categories with the default collapsed states; index 0 open, 1 closed, 2 open.
        QCOMPARE(states, (std::vector<bool>{false, true, false, true, true, true, true, true,
                                            false, true}));
        std::vector<bool> changed = states;
        changed[0] = false;
        changed[2] = false;
        elements->SetCollapsedStates(changed);
        w->Options().LastDir = QStringLiteral("/srv/настройки");
        w->Options().SetColor(3, 0x123456);
        w->Options().DataLostNotification = false;
        // The window takes the size as far as its contents let it; that is what is kept.
        w->resize(700, 520);
        w->move(20, 10);
        savedSize = w->size();
        QVERIFY(w->close());
    }
    {
        // Reads the stored settings directly after the first window has closed.
        TRegDef reg;
        // The command-line adapter is never stored.
        QCOMPARE(reg.ReadString(QStringLiteral("PortName"), QString()),
                 QStringLiteral("Korvan USB adapter"));
        QCOMPARE(reg.ReadInteger(QStringLiteral("Width"), 0), savedSize.width());
        QCOMPARE(reg.ReadInteger(QStringLiteral("Left"), -1), 20);
        // The dock layout and the three dock windows' own entries are stored as keys.
        QVERIFY(reg.ValueExists(QStringLiteral("dockData")));
        QVERIFY(reg.ValueExists(QStringLiteral("LogFormInfo")));
        QVERIFY(reg.ValueExists(QStringLiteral("ElementsFormInfo")));
        QVERIFY(reg.ValueExists(QStringLiteral("IndicatorFormInfo")));
    }
    // A third window must come back with options, size, position and category states as the first
    // left them.
    auto w = Open();
    QCOMPARE(w->Options().LastDir, QStringLiteral("/srv/настройки"));
    QCOMPARE(w->Options().Color(3), 0x123456);
    QVERIFY(!w->Options().DataLostNotification);
    QVERIFY(Show(*w));
    QCOMPARE(w->size(), savedSize);
    QCOMPARE(savedSize.height(), 520);
    QCOMPARE(w->pos(), QPoint(20, 10));
    auto *elements = qobject_cast<TElementsForm *>(w->DockForm(TDockForm::Elements));
    const std::vector<bool> states = elements->CollapsedStates();
    QVERIFY(!states[0]);
    QVERIFY(states[1]);
    QVERIFY(!states[2]);
}

void TstMainWindow::saveLayoutOff()
{
    {
        TRegDef reg;
        // A stored layout with SaveLayout off, including dock data that is not valid, to show that
        // none of it is used.
        reg.WriteBool(QStringLiteral("SaveLayout"), false);
        reg.WriteInteger(QStringLiteral("Width"), 500);
        reg.WriteInteger(QStringLiteral("Height"), 400);
        reg.WriteString(QStringLiteral("dockData"), QStringLiteral("garbage"));
    }
    {
        auto w = Open();
        QVERIFY(!w->Options().SaveLayout);
        QVERIFY(Show(*w));
        // Nothing restored: the first-start size and the default docking.
        const QRect first = TWindowLayout::FirstStartGeometry(w->screen()->availableGeometry());
        QVERIFY(w->width() >= first.width() && w->height() >= first.height());
        QVERIFY(w->width() <= first.width() + 40);
        // The log dock is at its default place, so the stored dock data was ignored.
        QCOMPARE(w->dockWidgetArea(w->DockForm(TDockForm::Log)), Qt::BottomDockWidgetArea);
        w->resize(610, 450);
        w->Options().LastDir = QStringLiteral("/tmp/x");
        QVERIFY(w->close());
    }
    TRegDef reg;
    // Nothing saved of the layout; the options still are.
    QCOMPARE(reg.ReadInteger(QStringLiteral("Width"), 0), 500);
    QCOMPARE(reg.ReadString(QStringLiteral("dockData"), QString()), QStringLiteral("garbage"));
    QVERIFY(!reg.ValueExists(QStringLiteral("LogFormInfo")));
    QCOMPARE(reg.ReadString(QStringLiteral("LastDir"), QString()), QStringLiteral("/tmp/x"));
}

void TstMainWindow::mainUnitCommands_data()
{
    // Each action sends command 114 to the main unit with one data byte: 0, 1 or 2.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("data");
    QTest::newRow("tachometer") << QStringLiteral("aMeasureTaho") << 0;
    QTest::newRow("speed") << QStringLiteral("aMeasureSpeed") << 1;
    QTest::newRow("learn") << QStringLiteral("aLearnWL") << 2;
}

void TstMainWindow::mainUnitCommands()
{
    QFETCH(QString, action);
    QFETCH(int, data);
    auto w = Open();
    QVERIFY(Show(*w));
    sim::Shared().ClearTrace();
    w->Action(action)->trigger();
    // Waits until the command has arrived, then checks the first one received after ClearTrace.
    QTRY_VERIFY(!SentCommands(114).empty());
    const TLanMsg msg = SentCommands(114).front();
    QCOMPARE(int(msg.Src), int(AddrPC));
    QCOMPARE(int(msg.Dst), int(AddrMain));
    QCOMPARE(int(msg.DataLen), 1);
    QCOMPARE(int(msg.Data[0]), data);
    // The command goes from the PC address to the main unit, as a message that is not a request.
    QVERIFY(!msg.IsRequest);
}

void TstMainWindow::lockedMainUnitGetsNoCommand()
{
    // The main unit refuses access before the window opens.
    sim::Shared().SetAccessDenied(AddrMain, true);
    auto w = Open();
    QVERIFY(Show(*w));
    sim::Shared().ClearTrace();
    TModalAnswer none(TModalAnswer::Click(QMessageBox::Ok));
    w->Action(QStringLiteral("aMeasureTaho"))->trigger();
    w->Action(QStringLiteral("ResetSystem"))->trigger();
    // The access query travelled, the commands did not, and nothing was asked.
    QVERIFY(!SentCommands(0).empty());
    QVERIFY(SentCommands(114).empty());
    for (const TLanMsg &m : SentCommands(0))
        QVERIFY(m.DataLen == 0 || m.Data[0] != 128);
    QCOMPARE(none.Seen, 0);
}

void TstMainWindow::restartAsksFirst()
{
    auto w = Open();
    QVERIFY(Show(*w));
    // Counts command-0 messages to the main unit with the single data byte 128.
    const auto restarts = [] {
        int n = 0;
        for (const TLanMsg &m : SentCommands(0))
            n += m.Dst == AddrMain && m.DataLen == 1 && m.Data[0] == 128 ? 1 : 0;
        return n;
    };
    sim::Shared().ClearTrace();
    {
        // Cancelling the warning sends no restart.
        TModalAnswer cancel(TModalAnswer::Click(QMessageBox::Cancel));
        w->Action(QStringLiteral("ResetSystem"))->trigger();
        QCOMPARE(cancel.Seen, 1);
        QCOMPARE(cancel.Texts.first(),
                 QString::fromUtf16(u"Понадобится повторный вход в программирование!!!"));
    }
    QCOMPARE(restarts(), 0);
    // The confirmation box's title is checked before OK is clicked, and exactly one restart
    // message must follow.
    TModalAnswer ok([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QString::fromUtf16(u"Внимание, перезагрузка системы!!!"));
        box->button(QMessageBox::Ok)->click();
    });
    w->Action(QStringLiteral("ResetSystem"))->trigger();
    QCOMPARE(ok.Seen, 1);
    QTRY_COMPARE(restarts(), 1);
}

void TstMainWindow::exceptionHandler()
{
    auto w = Open();
    QVERIFY(Show(*w));
    TModalAnswer boxes(TModalAnswer::Click(QMessageBox::Ok));
    // Adapter errors have been reported by the adapter: nothing is shown.
    ShowException(w.get(), std::make_exception_ptr(EAdapter(0, QStringLiteral("gone"))));
    QCOMPARE(boxes.Seen, 0);
    // Every other error is shown with its text.
    ShowException(w.get(), std::make_exception_ptr(EKorvan(QString::fromUtf16(u"Ошибка файла"))));
    QCOMPARE(boxes.Seen, 1);
    QCOMPARE(boxes.Texts.last(), QString::fromUtf16(u"Ошибка файла"));
}

void TstMainWindow::failingCommandIsReported()
{
    auto w = Open();
    QVERIFY(Show(*w));
    // A file far too big for a configuration file cannot be opened.
    const QString file = env_.Path(QStringLiteral("huge.ini"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Resizing sets the size to 64 MiB without writing any data.
        QVERIFY(f.resize(64 * 1024 * 1024));
    }
    // The file dialog picks the huge file and is accepted; the error box that follows gets OK.
    TModalAnswer answers([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->button(QMessageBox::Ok)->click();
        }
    });
    w->Action(QStringLiteral("aLoad"))->trigger();
    QCOMPARE(answers.Seen, 2);
    // The error text names the file, and afterwards the window is enabled with busy depth 0.
    QVERIFY(answers.Texts.last().contains(QStringLiteral("huge.ini")));
    QVERIFY(w->isEnabled());
    QCOMPARE(w->BusyDepth(), 0);
}

void TstMainWindow::helpOpensOwnPages()
{
    auto w = Open();
    QVERIFY(Show(*w));
    QVERIFY(THelpWindow::HasTopic(QStringLiteral("index")));
    QVERIFY(THelpWindow::HasTopic(QStringLiteral("mainwindow")));
    // F1 on the main window opens the main-window topic.
    QTest::keyClick(w.get(), Qt::Key_F1);
    QVERIFY(w->HelpWindow());
    QTRY_VERIFY(w->HelpWindow()->isVisible());
    QCOMPARE(w->HelpWindow()->CurrentTopic(), QStringLiteral("mainwindow"));
    QVERIFY(
        w->HelpWindow()->Browser()->toPlainText().contains(QString::fromUtf16(u"Главное окно")));
    // A topic without a page shows the contents.
    w->HelpWindow()->ShowTopic(QStringLiteral("NoSuchPage"));
    QCOMPARE(w->HelpWindow()->CurrentTopic(), QStringLiteral("index"));
}

void TstMainWindow::settingsDialog()
{
    auto w = Open();
    QVERIFY(Show(*w));
    QDockWidget *log = w->DockForm(TDockForm::Log);
    // The log is moved to the right so the default-layout option has something to put back.
    w->removeDockWidget(log);
    w->addDockWidget(Qt::RightDockWidgetArea, log);
    log->show();
    QCOMPARE(w->dockWidgetArea(log), Qt::RightDockWidgetArea);
    QVERIFY(w->Options().DataLostNotification);

    QString shownPort;
    {
        // Records the shown port, unchecks the data-loss warning, asks for the default layout and
        // confirms.
        TModalAnswer answer([&](QWidget *modal) {
            auto *dialog = qobject_cast<TFuncForm *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString::fromUtf16(u"Свойства программы"));
            shownPort = dialog->PortBox()->currentText();
            dialog->DataLostBox()->setChecked(false);
            dialog->DefaultLayoutBox()->setChecked(true);
            dialog->OkButton()->click();
        });
        w->Action(QStringLiteral("aShowFunc"))->trigger();
        QCOMPARE(answer.Seen, 1);
    }
    // The dialog shows the adapter in use; confirming it does not store the command line's.
    QCOMPARE(shownPort, QStringLiteral("sim"));
    QCOMPARE(w->Options().PortName, QStringLiteral("Korvan USB adapter"));
    QVERIFY(!w->Options().DataLostNotification);
    // The default-layout request is applied once and then cleared.
    QVERIFY(!w->Options().DefaultLayoutRequested);
    // "Вернуть стандартное расположение " put the log back at the bottom.
    QCOMPARE(w->dockWidgetArea(log), Qt::BottomDockWidgetArea);
    // The adapter is online again after the dialog is confirmed.
    QTRY_VERIFY(!w->Adapter()->IsOffline());

    // Cancelling changes nothing.
    TModalAnswer cancel([](QWidget *modal) {
        auto *dialog = qobject_cast<TFuncForm *>(modal);
        dialog->DataLostBox()->setChecked(true);
        dialog->CancelButton()->click();
    });
    w->Action(QStringLiteral("aShowFunc"))->trigger();
    QCOMPARE(cancel.Seen, 1);
    QVERIFY(!w->Options().DataLostNotification);
}

// The settings dialog's "Справка" opens the dialog's own topic, and the help window takes
// the mouse while the modal dialog is open.
void TstMainWindow::dialogHelpBesideTheDialog()
{
    auto w = Open();
    QVERIFY(Show(*w));
    QString topic;
    QString afterClick;
    bool besideDialog = false;
    TModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFuncForm *>(modal);
        QVERIFY(dialog);
        QPushButton *help = nullptr;
        // Finds the dialog's help button by its caption, taking the last match if there are
        // several.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == U(u"Справка")) help = button;
        QVERIFY(help);
        help->click();
        THelpWindow *window = w->HelpWindow();
        QVERIFY(window && window->isVisible());
        topic = window->CurrentTopic();
        // The help window must be parented to the dialog, not the main window, while the dialog is
        // open.
        besideDialog = window->parentWidget() == dialog;
        // A click through the window system (which drops input to blocked windows) on the
        // contents button of the help window.
        QPushButton *contents = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            if (button->text() == U(u"Содержание")) contents = button;
        QVERIFY(contents);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPoint at = contents->mapTo(window, contents->rect().center());
        // The click goes through the window handle, so it passes the window system's input
        // filtering. A changed topic shows the help window takes input while the modal dialog is
        // open.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        afterClick = window->CurrentTopic();
        dialog->CancelButton()->click();
    });
    w->Action(QStringLiteral("aShowFunc"))->trigger();
    QCOMPARE(answer.Seen, 1);
    QCOMPARE(topic, QStringLiteral("settings"));
    QVERIFY(besideDialog);
    QCOMPARE(afterClick, QStringLiteral("index"));
    // Without a dialog the help is the main window's again.
    w->ShowHelp();
    QVERIFY(w->HelpWindow()->isVisible());
    QCOMPARE(w->HelpWindow()->parentWidget(), w.get());
    QCOMPARE(w->HelpWindow()->CurrentTopic(), QStringLiteral("mainwindow"));
}

// F1 pressed in a dialog opens that dialog's own topic, beside the dialog.
void TstMainWindow::f1InDialogsOpensTheirTopics_data()
{
    // Columns: the action opening the dialog, its help topic, and a heading its text must contain.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("heading");
    QTest::newRow("settings") << "aShowFunc" << "settings" << U(u"Свойства программы");
    QTest::newRow("commands") << "aTest" << "commands" << U(u"Окно «Команды»");
    QTest::newRow("history") << "aWriteHistory" << "history"
                             << U(u"История записей и незаписанные изменения");
}

void TstMainWindow::f1InDialogsOpensTheirTopics()
{
    QFETCH(QString, action);
    QFETCH(QString, topic);
    QFETCH(QString, heading);
    auto w = Open();
    QVERIFY(Show(*w));
    QString shown;
    QString text;
    bool besideDialog = false;
    TModalAnswer answer([&](QWidget *modal) {
        // F1 goes to the dialog's focus widget, or to the dialog itself when nothing has focus.
        QWidget *focus = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(focus, Qt::Key_F1);
        if (THelpWindow *window = w->HelpWindow()) {
            shown = window->CurrentTopic();
            text = window->Browser()->toPlainText();
            besideDialog = window->parentWidget() == modal && window->isVisible();
        }
        // The dialog is rejected so the trigger returns and Seen counts one modal.
        if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
    });
    w->Action(action)->trigger();
    QCOMPARE(answer.Seen, 1);
    QCOMPARE(shown, topic);
    QVERIFY(text.contains(heading));
    QVERIFY(besideDialog);
}

void TstMainWindow::commandsWindow()
{
    auto w = Open();
    QVERIFY(Show(*w));
    QString title;
    TModalAnswer answer([&](QWidget *modal) {
        title = modal->windowTitle();
        qobject_cast<QDialog *>(modal)->reject();
    });
    // F10 opens the commands dialog as a modal; after it is rejected the main window is enabled
    // again.
    QTest::keyClick(w.get(), Qt::Key_F10);
    QCOMPARE(answer.Seen, 1);
    QCOMPARE(title, QString::fromUtf16(u"Команды"));
    QVERIFY(w->isEnabled());
}

// Every page is called the same in its action (menus, tool bar), the modules window, the
// help's contents, the page's own help and the README.
void TstMainWindow::pageNamesAgreeEverywhere()
{
    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    // Registers the real pages instead of test pages, so real captions and help files are
    // compared.
    RegisterPages(start.Pages);
    TMainWindow w(start);
    QFile index(THelpWindow::TopicPath(QStringLiteral("index")));
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    QFile readmeFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../README.md"));
    QVERIFY(readmeFile.open(QIODevice::ReadOnly));
    // simplified() collapses whitespace, so a quoted caption broken across README lines still
    // matches.
    const QString readme = QString::fromUtf8(readmeFile.readAll()).simplified();
    auto *elements = qobject_cast<TElementsForm *>(w.DockForm(TDockForm::Elements));
    QVERIFY(elements);

    // Captures each contents link's file base name (word characters before .html) and its text.
    const QRegularExpression link(QStringLiteral("<a href=\"(\\w+)\\.html\">([^<]+)</a>"));
    int pages = 0;
    for (auto it = link.globalMatch(contents); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString page = m.captured(1);
        // Links to topics with no page of that name are skipped.
        if (!w.FindPage(page)) continue; // a topic of the window, not a page
        const QString caption = m.captured(2);
        // Each page's action is named "a" plus the page name, and its caption must equal the link
        // text.
        QAction *action = w.Action(QLatin1Char('a') + page);
        QVERIFY2(action, qPrintable(page));
        QCOMPARE(action->text(), caption);
        // The modules window's button.
        bool buttonFound = false;
        for (TActionButton *button : elements->findChildren<TActionButton *>()) {
            if (button->Action() != action) continue;
            QCOMPARE(button->text(), caption);
            buttonFound = true;
        }
        QVERIFY2(buttonFound, qPrintable(page));
        // The page's own help is headed with the name.
        QFile help(THelpWindow::TopicPath(page));
        QVERIFY2(help.open(QIODevice::ReadOnly), qPrintable(page));
        const QString text = QString::fromUtf8(help.readAll());
        const QRegularExpression heading(QStringLiteral("<h1>([^<]+)</h1>"));
        const QString h1 = heading.match(text).captured(1);
        // The page's help heading must end with the caption, ignoring case, so a leading word is
        // allowed.
        QVERIFY2(h1.endsWith(caption, Qt::CaseInsensitive), qPrintable(page + u' ' + h1));
        // The README names it in quotes.
        QVERIFY2(readme.contains(QLatin1Char('"') + caption + QLatin1Char('"')),
                 qPrintable(caption));
        ++pages;
    }
    // Every page of the program is in the contents.
    QCOMPARE(pages, int(TPageRegistry::Catalogue().size()));
    // The program's settings keep their own name, not a page's.
    QCOMPARE(w.Action(QStringLiteral("aShowFunc"))->text(), U(u"Настройки"));
    // The settings action keeps its own caption, which no page action may share.
    for (QAction *page : w.PageActions())
        QVERIFY2(page->text() != U(u"Настройки"), qPrintable(page->objectName()));
}

void TstMainWindow::programPagesShowAndHaveHelp()
{
    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    RegisterPages(start.Pages);
    TMainWindow w(start);
    QVERIFY(Show(w));
    QVERIFY(w.FindPage(QStringLiteral("MainTimes")));
    QVERIFY(w.FindPage(QStringLiteral("VersionInfo")));
    w.Action(QStringLiteral("aMainTimes"))->trigger();
    QCOMPARE(w.CurrentPage()->objectName(), QStringLiteral("MainTimes"));
    QVERIFY(w.CurrentPage()->isVisible());
    // Showing the page read the main unit's settings memory it shows.
    QVERIFY(w.Devices()->ItemByAddr(AddrMain, mlExt)->IsValid());
    QVERIFY(w.CanSaveConfiguration());
    // F1 opens the page's own help.
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    QTest::keyClick(&w, Qt::Key_F1);
    QTRY_VERIFY(w.HelpWindow() && w.HelpWindow()->isVisible());
    QCOMPARE(w.HelpWindow()->CurrentTopic(), QStringLiteral("MainTimes"));
    // The version page belongs to no single module: no configuration file from it.
    w.Action(QStringLiteral("aVersionInfo"))->trigger();
    QCOMPARE(w.CurrentPage()->objectName(), QStringLiteral("VersionInfo"));
    QVERIFY(!w.CanSaveConfiguration());
    // The sensor and transceiver pages, each from its action.
    for (const char *page : {"TiltOptions", "ShockDiag", "TSProperties"}) {
        w.Action(QLatin1Char('a') + QLatin1String(page))->trigger();
        QVERIFY(w.CurrentPage());
        QCOMPARE(w.CurrentPage()->objectName(), QLatin1String(page));
        QVERIFY(w.CurrentPage()->isVisible());
    }
    // Showing these pages read mlInt of the module at address 5, the transceiver.
    QVERIFY(w.Devices()->ItemByAddr(5, mlInt)->IsValid());
}

// The program editor is opened by the outputs page, not by an action of the window; F1 in it
// opens its own topic.
void TstMainWindow::f1InProgramEditorOpensItsTopic()
{
    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    RegisterPages(start.Pages);
    TMainWindow w(start);
    QVERIFY(Show(w));
    QString shown;
    QString text;
    bool besideDialog = false;
    TModalAnswer answer([&](QWidget *modal) {
        QWidget *focus = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(focus, Qt::Key_F1);
        if (THelpWindow *window = w.HelpWindow()) {
            shown = window->CurrentTopic();
            text = window->Browser()->toPlainText();
            besideDialog = window->parentWidget() == modal && window->isVisible();
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
    });
    // Value-initialised records are enough for the editor to open for program 5.
    TProgramRecords records{};
    // Edit returns false when the dialog is rejected; the first recorded text names program 5, and
    // F1 showed the ProgOuts topic beside the dialog.
    QVERIFY(!TProgOuts::Edit(&w, 5, records));
    QCOMPARE(answer.Seen, 1);
    QCOMPARE(answer.Texts.value(0), U(u"Настройка программы № 5"));
    QCOMPARE(shown, QStringLiteral("ProgOuts"));
    QVERIFY(text.contains(U(u"Условия включения")));
    QVERIFY(besideDialog);
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
