// Editing a configuration file in the window without the car: the pages show and edit the
// file's values (layout by its board, locks by its flag bytes), the save changes exactly the
// edited settings' bytes and keeps everything else, unsaved edits are asked about, a new
// configuration saves the factory defaults, and the file goes to the system through the
// compare view and the write path.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvtrackbar.h"
#include "catalogue/catalogue.h"
#include "catalogue/iomodel.h"
#include "catalogue/modulelocks.h"
#include "catalogue/settingstore.h"
#include "cli/cliapp.h"
#include "cli/clitestutil.h"
#include "common/timescale.h"
#include "devmem/devicememoryitem.h"
#include "devmem/fileedit.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/snapshots.h"
#include "modalanswer.h"
#include "pages/mainoutputs.h"
#include "pages/pageset.h"
#include "shell/compare/compareform.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"
#include "windowtestenv.h"

using namespace korvan;
using korvan::test::Scaled;

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

using test::FileBytes;

// The window on an adapter that is not there: a desk without the car.
std::unique_ptr<TMainWindow> OpenOffline(const QString &recoveryPath = {})
{
    return test::TWindowTestEnv::Open(recoveryPath, QStringLiteral("/nonexistent/korvan-adapter"));
}

// The offline window on the screen, editing the file, with the main unit's options shown;
// null when a step fails.
std::unique_ptr<TMainWindow> EditOnOptionsPage(const QString &path)
{
    auto window = OpenOffline();
    if (!QTest::qWaitForWindowExposed(window.get()) || !window->OpenForEditing(path)) return {};
    window->Action(QStringLiteral("aMainOptions"))->trigger();
    return window;
}

// Writes the factory images of the modules as a configuration file; `change` may alter
// them first. Returns false when the file could not be written.
bool WriteFactoryFile(const QString &path, std::vector<std::uint8_t> modules, std::uint8_t board,
                      const std::function<void(TMemoryImages &)> &change = {})
{
    TMemoryImages images = FactoryImages(modules, board);
    if (change) change(images);
    TLanDevices names;
    TFileRW file(path, true);
    file.AcceptAll = true;
    for (const auto &[key, image] : images) {
        TDeviceMemoryItem *item = names.ItemByAddr(key.first, key.second);
        if (!item) return false;
        file.SetDevice(item->Device());
        file.SetItem(item);
        file.Write(0, image.Size(), image.Bytes.data());
    }
    file.Flush();
    return true;
}

// The bytes a file holds of a memory (00 where it holds none).
std::vector<std::uint8_t> MemoryOf(const QString &path, int address, TMemoryLocation mem)
{
    TLanDevices names;
    TDeviceMemoryItem *item = names.ItemByAddr(address, mem);
    TFileRW file(path, false);
    file.SetDevice(item->Device());
    file.SetItem(item);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(item->Capacity()));
    file.Read(0, item->Capacity(), bytes.data());
    return bytes;
}

// The enabled controls of a kind on the page that are catalogue settings.
template <class T> QList<T *> SettingControls(TKVFrame *page)
{
    QList<T *> result;
    for (T *c : page->findChildren<T *>())
        if (c->isEnabled() && c->isVisibleTo(page) &&
            TCatalogue::Program().Find(page->objectName(), c->objectName()))
            result << c;
    return result;
}

// A hand-kept note the program knows nothing of, at the end of a file.
const QByteArray Notes = "[Notes]\r\n; kept by the installer\r\nCar=demo\r\n\r\n";

} // namespace

class TstFileEdit : public QObject
{
    Q_OBJECT

    test::TWindowTestEnv env_;

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }
    void init() { QVERIFY(env_.Reset()); }
    void cleanup() { env_.Drop(); }

    // Open → edit a check box and a slider → save: the file differs in exactly those
    // settings' bytes; the unknown section, its comment and a byte no setting covers stay,
    // every other line byte for byte.
    void editAndSaveChangesOnlyThoseBytes()
    {
        const QString path = env_.Path(QStringLiteral("car.ini"));
        int uncovered = -1;
        QVERIFY(WriteFactoryFile(path, {AddrMain}, 0x04, [&](TMemoryImages &images) {
            TMemoryImage &ext = images.at({AddrMain, int(mlExt)});
            const std::vector<std::uint8_t> covered =
                TCatalogue::Program().CoveredBits(AddrMain, mlExt, ext.Size());
            for (int a = 1; a < ext.Size() && uncovered < 0; ++a)
                if (covered[static_cast<std::size_t>(a)] == 0) uncovered = a;
            if (uncovered >= 0) ext.Bytes[static_cast<std::size_t>(uncovered)] = 0xA5;
        }));
        QVERIFY(uncovered > 0);
        QVERIFY(test::AppendToFile(path, Notes));
        const QByteArray before = FileBytes(path);
        const std::vector<std::uint8_t> extBefore = MemoryOf(path, AddrMain, mlExt);

        const auto window = OpenOffline();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            // The unknown section is told (and kept).
            test::TModalAnswer told(test::TModalAnswer::Click(QMessageBox::Ok));
            QVERIFY(w.OpenForEditing(path));
            QCOMPARE(told.Seen, 1);
            QVERIFY(told.Texts.first().contains(QStringLiteral("[Notes]")));
        }
        QCOMPARE(w.windowTitle(), U(u"car.ini — Korvan"));
        QCOMPARE(w.LinkStateText(), U(u"Файл: car.ini"));
        QVERIFY(!w.LinkStateIsProblem());
        QVERIFY(w.Action(QStringLiteral("aSaveFile"))->isEnabled());
        QVERIFY(!w.Action(QStringLiteral("aRead"))->isEnabled());
        QVERIFY(!w.Action(QStringLiteral("aWrite2"))->isEnabled());

        w.Action(QStringLiteral("aMainOptions"))->trigger();
        TKVFrame *options = w.CurrentPage();
        const QList<TKVCheckBox *> boxes = SettingControls<TKVCheckBox>(options);
        QVERIFY(!boxes.isEmpty());
        TKVCheckBox *box = boxes.first();
        // The page shows the file's value.
        QCOMPARE(box->isChecked(), bool(extBefore[static_cast<std::size_t>(box->GetAddr())] >>
                                            box->Binding().StartBit &
                                        1));
        box->click();

        // A slider on some page of the main unit.
        TKVTrackBar *bar = nullptr;
        for (const char *page : {"aMainTimes", "aMainSensors", "aMainOptions", "aMainProperties"}) {
            w.Action(QLatin1String(page))->trigger();
            const QList<TKVTrackBar *> bars = SettingControls<TKVTrackBar>(w.CurrentPage());
            if (!bars.isEmpty() && bars.first()->GetAddr() != box->GetAddr()) {
                bar = bars.first();
                break;
            }
        }
        QVERIFY(bar);
        QTest::keyClick(bar, bar->value() < bar->maximum() ? Qt::Key_Right : Qt::Key_Left);
        QTRY_COMPARE_WITH_TIMEOUT(w.UnwrittenText(), U(u"Не сохранено: 2 настройки"), Scaled(5000));
        // Nothing goes to the bus: the memories stay the file's when the adapter is retried.
        w.UpdateTimerTick();
        QVERIFY(w.Devices()->ItemByAddr(AddrMain, mlExt)->IsValid());

        // Ctrl+S saves the file.
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(w.UnwrittenText().isEmpty(), Scaled(5000));
        QVERIFY(!w.EditedFile()->Modified());

        const std::vector<std::uint8_t> extAfter = MemoryOf(path, AddrMain, mlExt);
        std::set<int> differing;
        for (std::size_t a = 0; a < extAfter.size(); ++a)
            if (extAfter[a] != extBefore[a]) differing.insert(int(a));
        std::set<int> edited{box->GetAddr()};
        for (int a = bar->GetAddr(); a < bar->GetAddr() + bar->GetDataSize(); ++a)
            if (extAfter[std::size_t(a)] != extBefore[std::size_t(a)]) edited.insert(a);
        QCOMPARE(differing, edited);
        QVERIFY(differing.count(box->GetAddr()) && differing.size() >= 2);
        // In the check box's byte only its own bit changed.
        QCOMPARE(extAfter[std::size_t(box->GetAddr())] ^ extBefore[std::size_t(box->GetAddr())],
                 1 << int(box->Binding().StartBit));
        QCOMPARE(extAfter[std::size_t(uncovered)], std::uint8_t(0xA5));
        // Every line but the chunk lines of those bytes is the same, in its place.
        const QByteArray after = FileBytes(path);
        QVERIFY(after.endsWith(Notes));
        const QList<QByteArray> a = before.split('\n');
        const QList<QByteArray> b = after.split('\n');
        QCOMPARE(b.size(), a.size());
        int changedLines = 0;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (a[i] == b[i]) continue;
            ++changedLines;
            // The same key, another value.
            QVERIFY(a[i].indexOf('=') > 0);
            QCOMPARE(b[i].left(b[i].indexOf('=')), a[i].left(a[i].indexOf('=')));
        }
        QVERIFY(changedLines >= 1 && changedLines <= 2);
    }

    // "Отменить последнюю запись" while a file is edited undoes its last save: the file is
    // byte for byte what it was and the page shows the value before the edit again.
    void undoOfASave()
    {
        const QString path = env_.Path(QStringLiteral("undo.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, 0x04));
        const QByteArray before = FileBytes(path);
        const auto window = EditOnOptionsPage(path);
        QVERIFY(window);
        TMainWindow &w = *window;
        TKVCheckBox *box = SettingControls<TKVCheckBox>(w.CurrentPage()).first();
        const bool original = box->isChecked();
        {
            // Nothing saved yet: nothing to undo, the file stays.
            test::TModalAnswer told(test::TModalAnswer::Click(QMessageBox::Ok));
            w.Action(QStringLiteral("aUndoWrite"))->trigger();
            QCOMPARE(told.Seen, 1);
        }
        box->click();
        QVERIFY(w.SaveEditedFile());
        QVERIFY(FileBytes(path) != before);
        test::TModalAnswer answers(test::TModalAnswer::Click(QMessageBox::Yes));
        w.Action(QStringLiteral("aUndoWrite"))->trigger();
        QCOMPARE(answers.Seen, 1);
        QCOMPARE(FileBytes(path), before);
        QVERIFY(w.EditedFile() && !w.EditedFile()->Modified());
        QCOMPARE(box->isChecked(), original);
    }

    // The board of the file's model byte decides the layout the outputs page draws.
    void boardOfTheFileDrawsItsLayout_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<int>("layout");
        QTest::newRow("A") << 0x04 << int(io::TLayout::A);
        QTest::newRow("B") << 0x20 << int(io::TLayout::B);
        QTest::newRow("C") << 0x00 << int(io::TLayout::C);
    }
    void boardOfTheFileDrawsItsLayout()
    {
        QFETCH(int, board);
        QFETCH(int, layout);
        const QString path = env_.Path(QStringLiteral("board.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, std::uint8_t(board)));
        const auto window = OpenOffline();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.OpenForEditing(path));
        QCOMPARE(w.Devices()->MainVariant(), board == 0x04 ? 3 : 2);
        w.Action(QStringLiteral("aMainOutputs"))->trigger();
        auto *outs = qobject_cast<TMainOutputs *>(w.CurrentPage());
        QVERIFY(outs);
        QCOMPARE(int(outs->Model().PCB().Layout()), layout);
    }

    // A setting whose read-only flag the file clears is shown disabled; the others are not.
    void lockedSettingIsDisabled()
    {
        // A check box of the options page with a flag of its own.
        const auto probe = OpenOffline();
        probe->Action(QStringLiteral("aMainOptions"))->trigger();
        int flagAddr = 0, flagBit = 0;
        QString lockedName;
        for (TKVCheckBox *b : probe->CurrentPage()->findChildren<TKVCheckBox *>()) {
            if (b->GetReadOnlyAddr() != 0 &&
                TCatalogue::Program().Find(QStringLiteral("MainOptions"), b->objectName())) {
                flagAddr = b->GetReadOnlyAddr();
                flagBit = int(b->Binding().ReadOnlyBit);
                lockedName = b->objectName();
                break;
            }
        }
        probe->close();
        QVERIFY(!lockedName.isEmpty());

        const QString path = env_.Path(QStringLiteral("locked.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, 0x04, [&](TMemoryImages &images) {
            images.at({AddrMain, int(mlExt)}).Bytes[std::size_t(flagAddr)] &=
                std::uint8_t(~(1 << flagBit));
        }));
        const auto window = EditOnOptionsPage(path);
        QVERIFY(window);
        TMainWindow &w = *window;
        auto *locked = w.CurrentPage()->findChild<TKVCheckBox *>(lockedName);
        QVERIFY(locked);
        QVERIFY(!locked->isEnabled());
        bool otherEnabled = false;
        for (TKVCheckBox *b : w.CurrentPage()->findChildren<TKVCheckBox *>())
            if (b->GetReadOnlyAddr() != flagAddr && b->isEnabled()) otherEnabled = true;
        QVERIFY(otherEnabled);
    }

    // Earlier versions saved the flag bytes as 00 without recording the module's flags: such a
    // file locks nothing, in the window and in korvan-cli, and the flag bytes stay as they
    // were when a value is set.
    void flagsOfEarlierSavesLockNothing()
    {
        const std::vector<int> flags =
            LockFlagAddresses(TCatalogue::Program(), AddrMain, mlExt);
        QVERIFY(!flags.empty());
        const QString path = env_.Path(QStringLiteral("earlier.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, 0x20, [&](TMemoryImages &images) {
            for (int flag : flags)
                images.at({AddrMain, int(mlExt)}).Bytes[std::size_t(flag)] = 0;
        }));
        {
            const auto window = EditOnOptionsPage(path);
            QVERIFY(window);
            TMainWindow &w = *window;
            int ruled = 0;
            for (TKVCheckBox *b : w.CurrentPage()->findChildren<TKVCheckBox *>()) {
                if (b->GetReadOnlyAddr() == 0 || !b->isVisibleTo(w.CurrentPage())) continue;
                ++ruled;
                QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
            }
            QVERIFY(ruled > 0);
        }

        const auto cli = [](const QStringList &args) {
            const test::TCliRun run = test::RunCliApp(args);
            return std::make_pair(run.Status, run.Out + run.Err);
        };
        const auto [shown, text] = cli({QStringLiteral("show"), path});
        QCOMPARE(shown, 0);
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains(QStringLiteral("\tlocked")), qPrintable(text.left(400)));
        // A value set by name goes in; the flag bytes are written as they were.
        QString line;
        for (const QString &l : text.split(u'\n'))
            if (l.endsWith(QStringLiteral("\tdefault")) && l.contains(U(u"Опции"))) {
                line = l;
                break;
            }
        QVERIFY(!line.isEmpty());
        const QStringList cells = line.split(u'\t');
        const auto before = MemoryOf(path, AddrMain, mlExt);
        const auto [set, said] = cli({QStringLiteral("set"), path,
                                      QStringList(cells.mid(0, 4)).join(u'/') + u'=' + cells[4]});
        QVERIFY2(set == 0, qPrintable(said));
        const auto after = MemoryOf(path, AddrMain, mlExt);
        for (int flag : flags)
            QCOMPARE(after[std::size_t(flag)], before[std::size_t(flag)]);
    }

    // Closing with unsaved edits asks: Cancel keeps the window and the edit, "Не сохранять"
    // closes and leaves the file as it was, "Сохранить" saves before closing.
    void closingWithEditsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    }
    void closingWithEditsAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        const QString path = env_.Path(QStringLiteral("close.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, 0x20));
        const QByteArray before = FileBytes(path);
        const auto window = EditOnOptionsPage(path);
        QVERIFY(window);
        TMainWindow &w = *window;
        const QList<TKVCheckBox *> boxes = SettingControls<TKVCheckBox>(w.CurrentPage());
        QVERIFY(!boxes.isEmpty());
        boxes.first()->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.EditedFile()->Modified(), Scaled(5000));

        test::TModalAnswer answers(test::TModalAnswer::Click(QMessageBox::StandardButton(answer)));
        w.close();
        QCOMPARE(answers.Seen, 1);
        QVERIFY(answers.Texts.first().contains(U(u"close.ini")));
        QCOMPARE(!w.isVisible(), closed);
        QCOMPARE(FileBytes(path) != before, saved);
        if (!closed) QVERIFY(w.EditedFile() && w.EditedFile()->Modified());
    }

    // Unsaved edits of a file survive the window going away without a close (a crash): the
    // next start offers them, and taking them opens the file with the edit pending again (an
    // untitled new configuration is made again from its board and modules). The modules'
    // recovery file never gets them; a close that gives them up removes them.
    void unsavedEditsComeBackAfterACrash_data()
    {
        QTest::addColumn<bool>("untitled");
        QTest::newRow("file") << false;
        QTest::newRow("new configuration") << true;
    }
    void unsavedEditsComeBackAfterACrash()
    {
        QFETCH(bool, untitled);
        const QString path = env_.Path(QStringLiteral("crash.ini"));
        const QString recovery = env_.Path(QStringLiteral("pending.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, 0x20));
        const QByteArray before = FileBytes(path);
        QString boxName;
        bool edited = false;
        {
            const auto window = OpenOffline(recovery);
            TMainWindow &w = *window;
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            if (untitled)
                QVERIFY(w.NewConfiguration({AddrMain, AddrGSM}, 0x20));
            else
                QVERIFY(w.OpenForEditing(path));
            w.Action(QStringLiteral("aMainOptions"))->trigger();
            TKVCheckBox *box = SettingControls<TKVCheckBox>(w.CurrentPage()).first();
            boxName = box->objectName();
            box->click();
            edited = box->isChecked();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(w.FileRecoveryPath()), Scaled(5000));
            QVERIFY(!QFileInfo::exists(recovery));
        }
        QCOMPARE(FileBytes(path), before);

        const auto window = OpenOffline(recovery);
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.FileRecoveryOffer() && w.FileRecoveryOffer()->isVisible(),
                                 Scaled(5000));
        QVERIFY(w.FileRecoveryOffer()->text().contains(untitled ? U(u"новой конфигурации")
                                                                : path));
        w.FileRecoveryOffer()->button(QMessageBox::Yes)->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.EditedFile() != nullptr, Scaled(5000));
        if (untitled) {
            QVERIFY(w.EditedFile()->Untitled());
            QCOMPARE(w.windowTitle(), U(u"Новая конфигурация — Korvan"));
            // Made of the same modules: the GSM module's pages are there, the slave's not.
            QVERIFY(w.Devices()->DeviceByAddr(AddrGSM)->IsPresent());
            QVERIFY(!w.Devices()->DeviceByAddr(AddrSlave)->IsPresent());
        } else {
            QCOMPARE(w.EditedFile()->Path(), QFileInfo(path).absoluteFilePath());
        }
        QVERIFY(w.EditedFile()->Modified());
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        auto *box = w.CurrentPage()->findChild<TKVCheckBox *>(boxName);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), edited);
        QTRY_COMPARE_WITH_TIMEOUT(w.UnwrittenText(), U(u"Не сохранено: 1 настройка"), Scaled(5000));

        test::TModalAnswer answers(test::TModalAnswer::Click(QMessageBox::Discard));
        w.close();
        QCOMPARE(answers.Seen, 1);
        QVERIFY(!QFileInfo::exists(w.FileRecoveryPath()));
        QCOMPARE(FileBytes(path), before);
    }

    // Without a link, "Открыть..." (loading into the modules) says so and offers editing the
    // file instead, which opens it.
    void loadWithoutLinkOffersEditing()
    {
        const QString path = env_.Path(QStringLiteral("desk.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, 0x04));
        const auto window = OpenOffline();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        test::TModalAnswer answers(test::TModalAnswer::Click(QMessageBox::Yes));
        w.LoadConfiguration(path);
        QCOMPARE(answers.Seen, 1);
        QVERIFY(answers.Texts.first().startsWith(U(u"Нет связи с системой")));
        QVERIFY(!answers.Texts.first().contains(U(u"программирования")));
        QVERIFY(w.EditedFile());
        QCOMPARE(w.windowTitle(), U(u"desk.ini — Korvan"));
    }

    // A new configuration is what the pages themselves store: showing every page of the main
    // unit leaves nothing unsaved, on every board.
    void newConfigurationIsWhatThePagesStore_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("A") << 0x04;
        QTest::newRow("B") << 0x20;
        QTest::newRow("C") << 0x00;
        QTest::newRow("B with siren") << 0x22;
    }
    void newConfigurationIsWhatThePagesStore()
    {
        QFETCH(int, board);
        const auto window = OpenOffline();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.NewConfiguration(TCatalogue::Program().Modules(), std::uint8_t(board)));
        for (QAction *page : w.PageActions())
            page->trigger();
        w.Devices()->ItemByAddr(AddrMain, mlExt)->PendingRanges(true);
        QTRY_VERIFY_WITH_TIMEOUT(!w.EditedFile()->Modified(), Scaled(5000));
        QVERIFY(w.UnwrittenText().isEmpty());
    }

    // "Новая конфигурация" → save: korvan-cli shows the file as it shows korvan-cli new's.
    void newConfigurationSavesTheDefaults()
    {
        const auto window = OpenOffline();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.NewConfiguration({AddrMain, AddrGSM}, 0x20));
        QCOMPARE(w.windowTitle(), U(u"Новая конфигурация — Korvan"));
        QCOMPARE(w.LinkStateText(), U(u"Файл: Новая конфигурация"));
        const QString path = env_.Path(QStringLiteral("new.ini"));
        int asked = 0;
        w.AskSaveName = [&] {
            ++asked;
            return path;
        };
        QVERIFY(w.SaveEditedFile());
        QCOMPARE(asked, 1);
        QCOMPARE(w.windowTitle(), U(u"new.ini — Korvan"));

        const auto cli = [](const QStringList &args) {
            const test::TCliRun run = test::RunCliApp(args);
            return std::make_pair(run.Status, run.Out);
        };
        const QString reference = env_.Path(QStringLiteral("reference.ini"));
        QCOMPARE(cli({QStringLiteral("new"), QStringLiteral("--module"), QStringLiteral("2"),
                      QStringLiteral("--module"), QStringLiteral("3"), QStringLiteral("--board"),
                      QStringLiteral("B"), QStringLiteral("--out"), reference})
                     .first,
                 0);
        const auto shown = cli({QStringLiteral("show"), path});
        const auto expected = cli({QStringLiteral("show"), reference});
        QCOMPARE(shown.first, 0);
        QVERIFY(shown.second.size() > 100);
        QCOMPARE(shown.second, expected.second);
    }

    // With the system connected: "Записать в систему..." shows the compare view (file against
    // modules) before asking, writes through the write path (a snapshot is kept) and the
    // module then holds the file's bytes; "Читать из системы" shows the car's values again.
    // With the car connected, a file holding the GSM module stands for it: its pages with
    // live values (clock, measurements) show none and poll nothing.
    void livePagesDoNotAskTheCar_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("time") << QStringLiteral("aGSMTimes");
        QTest::newRow("diagnostics") << QStringLiteral("aGSMDiag");
    }
    void livePagesDoNotAskTheCar()
    {
        QFETCH(QString, action);
        const auto window = test::TWindowTestEnv::Open();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString path = env_.Path(QStringLiteral("gsm.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain, AddrGSM}, 0x20));
        QVERIFY(w.OpenForEditing(path));
        w.Action(action)->trigger();
        TKVFrame *page = w.CurrentPage();
        QVERIFY(page && page->objectName() == action.mid(1));
        for (const QTimer *timer : page->findChildren<QTimer *>())
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
    }

    void writeFileToSystemAndReadBack()
    {
        const QByteArray module = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext);
        QVERIFY(!module.isEmpty());
        const auto window = test::TWindowTestEnv::Open();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.Devices()->ItemByAddr(AddrMain, mlExt)->IsValid(), Scaled(5000));
        const QList<TKVCheckBox *> boxes = SettingControls<TKVCheckBox>(w.CurrentPage());
        QVERIFY(!boxes.isEmpty());
        TKVCheckBox *box = boxes.first();
        const int addr = box->GetAddr();
        const std::uint8_t bit = std::uint8_t(1 << int(box->Binding().StartBit));
        const bool carValue = box->isChecked();

        // The car's own settings with that one setting the other way.
        const QString path = env_.Path(QStringLiteral("prepared.ini"));
        QVERIFY(WriteFactoryFile(path, {AddrMain}, std::uint8_t(module.at(0)),
                                 [&](TMemoryImages &images) {
                                     TMemoryImage &ext = images.at({AddrMain, int(mlExt)});
                                     for (int a = 0; a < ext.Size() && a < module.size(); ++a)
                                         ext.Bytes[std::size_t(a)] = std::uint8_t(module.at(a));
                                     ext.Bytes[std::size_t(addr)] ^= bit;
                                 }));
        QVERIFY(w.OpenForEditing(path));
        QCOMPARE(box->isChecked(), !carValue);
        QVERIFY(w.Action(QStringLiteral("aWriteToSystem"))->isEnabled());

        // "Читать из системы" goes back to the car's values.
        w.ReadFromSystem();
        QVERIFY(!w.EditedFile());
        QCOMPARE(w.windowTitle(), TMainWindow::ProgramTitle());
        QTRY_VERIFY_WITH_TIMEOUT(w.Devices()->ItemByAddr(AddrMain, mlExt)->IsValid(), Scaled(5000));
        QCOMPARE(box->isChecked(), carValue);

        QVERIFY(w.OpenForEditing(path));
        const std::size_t snapshotsBefore = w.Snapshots()->List().size();
        bool compareShown = false;
        int compareRows = 0;
        test::TModalAnswer answers([&](QWidget *modal) {
            if (modal->objectName() == QLatin1String("WriteFileQuestion")) {
                compareShown = w.CompareForm() && w.CompareForm()->isVisible();
                compareRows = compareShown ? w.CompareForm()->Rows()->topLevelItemCount() : 0;
            }
            test::TModalAnswer::Click(QMessageBox::Yes)(modal);
        });
        w.WriteFileToSystem();
        QVERIFY(compareShown);
        QVERIFY(compareRows > 0);
        QVERIFY(!w.EditedFile());
        QTRY_COMPARE_WITH_TIMEOUT(
            std::uint8_t(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(addr)),
            std::uint8_t(std::uint8_t(module.at(addr)) ^ bit), Scaled(5000));
        QCOMPARE(w.Snapshots()->List().size(), snapshotsBefore + 1);
        QVERIFY(!w.HasUnsavedChanges());
        QCOMPARE(box->isChecked(), !carValue);
    }
};

QTEST_MAIN(TstFileEdit)
#include "tst_fileedit.moc"
