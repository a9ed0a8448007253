// The main window's firmware upload and update check commands, with the simulated bus and
// boot loader in process, real files and the dialogs answered by the test.

#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include "buslink/adapter.h"
#include "modalanswer.h"
#include "pages/pageset.h"
#include "shell/aux/funcform.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "shell/main/regdef.h"
#include "shell/main/updatecheck.h"
#include "sim/simbackend.h"
#include "sim/simbootloader.h"
#include "sim/simulator.h"

using namespace korvan;
using korvan::test::TModalAnswer;

namespace {

// Five Intel HEX lines ending with the end record. Upload tests compare the loader's Received()
// with this whole array and expect the success box to count 5 records. refusedFiles builds its
// broken files by editing or cutting these lines.
const QByteArray Firmware = QByteArrayLiteral(":10010000214601360121470136007EFE09D2190140\r\n"
                                              ":100110002146017E17C20001FF5F16002148011928\r\n"
                                              ":10012000194E79234623965778239EDA3F01B2CAA7\r\n"
                                              ":100130003F0156702B5E712B722B732146013421C7\r\n"
                                              ":00000001FF\r\n");

// A bare page type that Open(withPage) registers under MainOptions, so the window has a page for
// the main unit without the program's real pages.
class TMainPage : public TKVFrame
{
public:
    TMainPage(QWidget *owner, std::uint8_t address) : TKVFrame(owner, address) {}
};

} // namespace

class TstFirmware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void uploadThroughWindow();
    void refusedFiles_data();
    void refusedFiles();
    void cancelWhileWaiting();
    void disconnectCancels();
    void offerToSaveFirst();
    void menusAndSettings();
    void updateCheckRuns();

private:
    // withPage: a page of the main unit; realPages: every page of the program.
    std::unique_ptr<TMainWindow> Open(bool withPage = false, bool realPages = false);
    // Returns an empty path if the file cannot be opened or not all bytes are written. Handler
    // then rejects the file dialog for that empty name.
    QString WriteFile(const QString &name, const QByteArray &bytes);
    // Answers the file dialog with the file, the upload window with the action, and each
    // message box with the button.
    struct TAnswers
    {
        QString File;
        // Called with the upload form after its label text is recorded. When null, the form is
        // left to end on its own.
        std::function<void(QDialog *)> OnUpload;
        // Clicked on every box except the offer. If the box lacks this button, Handler clicks Ok
        // instead.
        QMessageBox::StandardButton Button = QMessageBox::Ok;
        // The answer to the offer to save the settings first, and where they go.
        QMessageBox::StandardButton Offer = QMessageBox::No;
        // Used only for save dialogs. When empty, Handler rejects the save dialog, and
        // offerToSaveFirst relies on that.
        QString SaveFile;
        // The text of each message box in the order shown. Tests use its size to count boxes and
        // index 1 for the final result.
        QStringList Boxes;
        // The UploadText label's text each time the upload form appears. It stays empty when the
        // file is refused before the loader's adapter opens.
        QStringList UploadTexts;
    };
    // The handler captures answers by reference. Each test declares its TAnswers before the
    // TModalAnswer using it, so the handler is destroyed first.
    TModalAnswer::THandler Handler(TAnswers &answers);

    // Recreated by init and removed by cleanup, taking settings, the data directory and written
    // files with it.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TstFirmware::initTestCase()
{
    // Done once for all tests, before any window asks for the sim adapter or the simboot loader
    // port.
    sim::RegisterSimBackend();
    sim::RegisterSimBootBackend();
}

void TstFirmware::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Both formats point at the temporary directory so QSettings user-scope storage, and the
    // test's TRegDef settings with it, start empty in each test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
    // Snapshots and the file of unwritten changes start afresh with every test.
    qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toLocal8Bit());
    TRegDef reg;
    // Stored before any window opens so that later reads find simboot as the loader's port.
    // menusAndSettings expects it in the settings dialog, and the upload texts name it.
    reg.WriteString(QStringLiteral("BootPortName"), QStringLiteral("simboot"));
    reg.Sync();
    sim::TSimOptions options;
    // Zero broadcast and poll periods for the simulator; both simulated parts are reset so no
    // received bytes or greeting setting carry over from earlier tests.
    options.BroadcastMs = 0;
    options.PollMs = 0;
    sim::Shared().Reset(options);
    sim::Bootloader().Reset();
}

void TstFirmware::cleanup()
{
    dir_.reset();
}

// realPages registers every program page; withPage adds only the stub page. Both may be set, and
// with neither the window has no pages registered.
std::unique_ptr<TMainWindow> TstFirmware::Open(bool withPage, bool realPages)
{
    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    if (realPages) RegisterPages(start.Pages);
    if (withPage) {
        start.Pages.Register(
            QStringLiteral("MainOptions"),
            [](QWidget *owner, std::uint8_t address) { return new TMainPage(owner, address); });
    }
    auto w = std::make_unique<TMainWindow>(start);
    // Short boot timeouts keep the upload tests quick. The two waiting tests override them with
    // 60000 and 500.
    w->SetBootTimeouts(TBootTimeouts{400, 200});
    w->show();
    return w;
}

QString TstFirmware::WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
}

TModalAnswer::THandler TstFirmware::Handler(TAnswers &answers)
{
    // Dispatches on the kind of modal: file dialogs, message boxes, then the device selection and
    // upload forms matched by object name. Any other modal is left alone.
    return [&answers](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            // Save dialogs get SaveFile and open dialogs get File. An empty name rejects the
            // dialog, which is how a test cancels either step.
            const QString file =
                dialog->acceptMode() == QFileDialog::AcceptSave ? answers.SaveFile : answers.File;
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Recorded before any button is clicked, so the text is kept even if the click ends
            // the command.
            answers.Boxes.append(box->text());
            // The offer to save first is the one box asking Yes, No or Cancel.
            const bool offer = box->button(QMessageBox::Yes) && box->button(QMessageBox::No);
            // Yes and No together mark the offer, which gets Offer; every other box gets Button,
            // with Ok as the fallback when that button is absent.
            QAbstractButton *button = box->button(offer ? answers.Offer : answers.Button);
            if (!button) button = box->button(QMessageBox::Ok);
            button->click();
        } else if (modal->objectName() == QLatin1String("SelectDevice")) {
            // Every memory read goes into the file.
            static_cast<QDialog *>(modal)->accept();
        } else if (modal->objectName() == QLatin1String("UploadForm")) {
            // The label is found by object name, and its text is recorded before OnUpload acts on
            // the form.
            answers.UploadTexts.append(
                modal->findChild<QLabel *>(QStringLiteral("UploadText"))->text());
            if (answers.OnUpload) answers.OnUpload(qobject_cast<QDialog *>(modal));
        }
    };
}

void TstFirmware::uploadThroughWindow()
{
    auto w = Open();
    QAction *action = w->Action(QStringLiteral("aFirmware"));
    QVERIFY(action->isEnabled());
    TAnswers answers;
    answers.File = WriteFile(QStringLiteral("new.hex"), Firmware);
    TModalAnswer modal(Handler(answers));
    // The checks follow with no wait, so the whole command, dialogs and upload included, has
    // finished when trigger returns.
    action->trigger();

    QCOMPARE(sim::Bootloader().Received(), Firmware);
    // Even on a fresh start the settings are offered to be saved first, naming the modules
    // on the bus and the loader's adapter.
    QCOMPARE(answers.Boxes.size(), 2);
    QVERIFY2(answers.Boxes[0].contains(QString::fromUtf16(u"сохранить настройки модуля")),
             qPrintable(answers.Boxes[0]));
    QVERIFY(answers.Boxes[0].contains(QString::fromUtf16(u"Главный модуль")));
    QVERIFY(answers.Boxes[0].contains(QString::fromUtf16(u"«simboot»")));
    QCOMPARE(answers.Boxes[1], QString::fromUtf16(u"ПО записано: 5 записей."));
    // The file chosen is offered next time.
    TRegDef reg;
    // The chosen path is stored under FirmwareFile for the next run.
    QCOMPARE(reg.ReadString(QStringLiteral("FirmwareFile"), QString()), answers.File);
    QVERIFY(w->isEnabled());
}

void TstFirmware::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bad checksum on line 2")
        << QByteArray(Firmware).replace("1928\r\n", "1929\r\n")
        << QString::fromUtf16(u"Строка 2: неверная контрольная сумма записи.");
    QTest::newRow("not a HEX file")
        << QByteArray("[Main]\r\nA=1\r\n") << QString::fromUtf16(u"Строка 1: строка не начинается");
    QTest::newRow("cut before the end record")
        << Firmware.left(Firmware.lastIndexOf(':'))
        << QString::fromUtf16(u"Строка 4: файл обрывается");
    QTest::newRow("records after the end record")
        << Firmware + Firmware.left(Firmware.indexOf('\n') + 1)
        << QString::fromUtf16(u"Строка 6: запись после записи конца файла");
}

void TstFirmware::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    auto w = Open();
    TAnswers answers;
    answers.File = WriteFile(QStringLiteral("bad.hex"), bytes);
    TModalAnswer modal(Handler(answers));
    w->Action(QStringLiteral("aFirmware"))->trigger();
    // Box 0 is still the offer; the refusal message is box 1 and must say that nothing was
    // written.
    QCOMPARE(answers.Boxes.size(), 2);
    QVERIFY2(answers.Boxes[1].contains(expected), qPrintable(answers.Boxes[1]));
    QVERIFY(answers.Boxes[1].contains(QString::fromUtf16(u"Ничего не записано")));
    // The loader's adapter was never opened.
    QVERIFY(answers.UploadTexts.isEmpty());
    QVERIFY(sim::Bootloader().Received().isEmpty());
}

void TstFirmware::cancelWhileWaiting()
{
    // Same loader setting as disconnectCancels. With the longer timeouts set next, only the
    // handler's answer ends the wait.
    sim::Bootloader().SetGreeting(-1);
    auto w = Open();
    w->SetBootTimeouts(TBootTimeouts{60000, 500});
    TAnswers answers;
    answers.File = WriteFile(QStringLiteral("new.hex"), Firmware);
    // Rejecting the upload form is the user's cancel.
    answers.OnUpload = [](QDialog *form) { form->reject(); };
    TModalAnswer modal(Handler(answers));
    w->Action(QStringLiteral("aFirmware"))->trigger();

    QCOMPARE(answers.UploadTexts.size(), 1);
    // The form's text starts with the prompt to put the module into boot loader mode, and it must
    // name the simboot port.
    QVERIFY(answers.UploadTexts[0].startsWith(
        QString::fromUtf16(u"Переведите модуль в режим загрузчика.")));
    QVERIFY(answers.UploadTexts[0].contains(QStringLiteral("simboot")));
    QCOMPARE(answers.Boxes.size(), 2);
    QCOMPARE(answers.Boxes[1], QString::fromUtf16(u"Запись ПО отменена. Ничего не записано."));
    // After a cancel the loader's adapter must be closed again.
    QVERIFY(!sim::Bootloader().IsOpen());
}

void TstFirmware::disconnectCancels()
{
    sim::Bootloader().SetGreeting(-1);
    auto w = Open();
    w->SetBootTimeouts(TBootTimeouts{60000, 500});
    QVERIFY(w->Adapter()->IsConnected());
    TAnswers answers;
    answers.File = WriteFile(QStringLiteral("new.hex"), Firmware);
    // The handler does not close the form. It disconnects the bus adapter, and the window must end
    // the upload itself and report that.
    answers.OnUpload = [&](QDialog *) { w->Adapter()->Disconnect(); };
    TModalAnswer modal(Handler(answers));
    w->Action(QStringLiteral("aFirmware"))->trigger();
    QCOMPARE(answers.Boxes.size(), 2);
    QVERIFY2(
        answers.Boxes[1].startsWith(QString::fromUtf16(u"Адаптер отключён. Запись ПО отменена")),
        qPrintable(answers.Boxes[1]));
}

void TstFirmware::offerToSaveFirst()
{
    // A fresh start of the whole program: no page shown, nothing read yet.
    auto w = Open(false, true);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Even with nothing to save, the offer still appears, as the checks below show.
    QVERIFY(!w->CanSaveConfiguration());
    const QString file = WriteFile(QStringLiteral("new.hex"), Firmware);
    {
        TAnswers answers;
        answers.File = file;
        answers.Offer = QMessageBox::Cancel;
        TModalAnswer modal(Handler(answers));
        w->Action(QStringLiteral("aFirmware"))->trigger();
        // Cancel at the question ends the command: no file dialog, no upload.
        QCOMPARE(answers.Boxes.size(), 1);
        QVERIFY(answers.Boxes[0].contains(QString::fromUtf16(u"сохранить настройки модуля")));
        // Only one modal was seen: the offer box. Cancel stops the command before the file dialog
        // opens.
        QCOMPARE(modal.Seen, 1);
        QVERIFY(sim::Bootloader().Received().isEmpty());
    }
    {
        // Yes: the modules are read, their settings saved, then the upload runs.
        TAnswers answers;
        answers.File = file;
        answers.Offer = QMessageBox::Yes;
        // A save path makes Handler accept the save dialog, so the settings are written there
        // before the upload.
        answers.SaveFile = dir_->filePath(QStringLiteral("before.ini"));
        TModalAnswer modal(Handler(answers));
        w->Action(QStringLiteral("aFirmware"))->trigger();
        QCOMPARE(answers.Boxes.size(), 2);
        QCOMPARE(answers.Boxes[1], QString::fromUtf16(u"ПО записано: 5 записей."));
        QFile saved(answers.SaveFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray ini = saved.readAll();
        // Sections are named by module, in code page 1251.
        QStringEncoder cp1251("windows-1251");
        // The section header is encoded as windows-1251 before searching, because the bytes read
        // from the file are compared directly.
        const QByteArray section = cp1251.encode(QString::fromUtf16(u"[Главный модуль"));
        QVERIFY2(ini.contains(section), ini.left(100).constData());
        QCOMPARE(sim::Bootloader().Received(), Firmware);
    }
    // Clears what the second run received, so the third run's empty check means nothing new was
    // sent.
    sim::Bootloader().Reset();
    {
        // Yes, but the save dialog cancelled: the settings are not kept, so nothing is sent.
        TAnswers answers;
        answers.File = file;
        answers.Offer = QMessageBox::Yes;
        TModalAnswer modal(Handler(answers));
        w->Action(QStringLiteral("aFirmware"))->trigger();
        // Only the offer box appears: cancelling the save dialog ends the command without another
        // box or the upload form.
        QCOMPARE(answers.Boxes.size(), 1);
        QVERIFY(answers.UploadTexts.isEmpty());
        QVERIFY(sim::Bootloader().Received().isEmpty());
    }
}

void TstFirmware::menusAndSettings()
{
    auto w = Open();
    // The upload sits in the adapter menu, the commands window in the tools menu.
    const auto menuOf = [&w](const char *menu, const char *action) {
        // Finds the menu by object name. A missing menu gives false instead of a null dereference.
        auto *m = w->findChild<QMenu *>(QLatin1String(menu));
        return m && m->actions().contains(w->Action(QLatin1String(action)));
    };
    QVERIFY(menuOf("AdapterMenu", "aFirmware"));
    QVERIFY(menuOf("ToolsMenu", "aTest"));
    QVERIFY(menuOf("ToolsMenu", "aShowFunc"));
    QVERIFY(menuOf("HelpMenu", "aCheckUpdate"));

    // The loader's port and the update server are edited in the settings dialog and kept.
    TModalAnswer modal([](QWidget *dialog) {
        auto *form = qobject_cast<TFuncForm *>(dialog);
        // Modals other than the settings form are ignored.
        if (!form) return;
        QCOMPARE(form->BootPortBox()->currentText(), QStringLiteral("simboot"));
        // The update page has a default value even though no update setting was written.
        QCOMPARE(form->UpdatePageEdit()->text(), QStringLiteral("/?an=kv3_update"));
        form->BootPortBox()->setCurrentText(QStringLiteral("/dev/ttyUSB7"));
        form->UpdateHostEdit()->setText(QStringLiteral("updates.example:8080"));
        form->UpdateUserEdit()->setText(QStringLiteral("installer"));
        form->UpdatePasswordEdit()->setText(QStringLiteral("secret"));
        form->UpdateUseHttpBox()->setChecked(true);
        // The timeout is entered in seconds and stored in milliseconds: 5 becomes 5000.
        form->UpdateTimeoutBox()->setValue(5);
        form->OkButton()->click();
    });
    w->Action(QStringLiteral("aShowFunc"))->trigger();
    QCOMPARE(modal.Seen, 1);
    // Read through a static call, so the new port comes from the stored settings rather than from
    // this window.
    QCOMPARE(TMainWindow::BootLinkDescription(), QStringLiteral("/dev/ttyUSB7"));
    TRegDef reg;
    const TUpdateSettings update = TUpdateSettings::Load(reg);
    QCOMPARE(update.Host, QStringLiteral("updates.example:8080"));
    QCOMPARE(update.User, QStringLiteral("installer"));
    QCOMPARE(update.Password, QStringLiteral("secret"));
    QVERIFY(update.UseHttp);
    QCOMPARE(update.TimeoutMs, 5000);
    // The URL is built from the host field: UseHttp gives the http scheme, and host:8080 splits
    // into host and port 8080.
    QCOMPARE(update.VersionUrl().scheme(), QStringLiteral("http"));
    QCOMPARE(update.VersionUrl().host(), QStringLiteral("updates.example"));
    QCOMPARE(update.VersionUrl().port(), 8080);
}

void TstFirmware::updateCheckRuns()
{
    auto w = Open();
    QAction *action = w->Action(QStringLiteral("aCheckUpdate"));
    QVERIFY(action->isEnabled());
    TAnswers answers;
    TModalAnswer modal(Handler(answers));
    // The update host is not set in a fresh store; Handler with empty answers clicks Ok on the
    // single box.
    action->trigger();
    // Without an update host in the settings the check ends with its message, once.
    QCOMPARE(answers.Boxes.size(), 1);
    QVERIFY(answers.Boxes[0].startsWith(QString::fromUtf16(u"Сервер обновлений не задан")));
}

QTEST_MAIN(TstFirmware)
#include "tst_firmware.moc"
