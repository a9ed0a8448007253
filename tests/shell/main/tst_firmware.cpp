// The main window's firmware upload and update check commands, with the simulated bus and
// boot loader in process, real files and the dialogs answered by the test.

#include <QtTest>

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include "buslink/adapter.h"
#include "modalanswer.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "shell/main/regdef.h"
#include "sim/simbackend.h"
#include "sim/simbootloader.h"
#include "sim/simulator.h"

using namespace korvan;
using korvan::test::TModalAnswer;

namespace {

const QByteArray Firmware = QByteArrayLiteral(":10010000214601360121470136007EFE09D2190140\r\n"
                                              ":100110002146017E17C20001FF5F16002148011928\r\n"
                                              ":10012000194E79234623965778239EDA3F01B2CAA7\r\n"
                                              ":100130003F0156702B5E712B722B732146013421C7\r\n"
                                              ":00000001FF\r\n");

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
    void updateCheckRuns();

private:
    std::unique_ptr<TMainWindow> Open(bool withPage = false);
    QString WriteFile(const QString &name, const QByteArray &bytes);
    // Answers the file dialog with the file, the upload window with the action, and each
    // message box with the button.
    struct TAnswers
    {
        QString File;
        std::function<void(QDialog *)> OnUpload;
        QMessageBox::StandardButton Button = QMessageBox::Ok;
        QStringList Boxes;
        QStringList UploadTexts;
    };
    TModalAnswer::THandler Handler(TAnswers &answers);

    std::unique_ptr<QTemporaryDir> dir_;
};

void TstFirmware::initTestCase()
{
    sim::RegisterSimBackend();
    sim::RegisterSimBootBackend();
}

void TstFirmware::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
    // Snapshots and the file of unwritten changes start afresh with every test.
    qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toLocal8Bit());
    TRegDef reg;
    reg.WriteString(QStringLiteral("BootPortName"), QStringLiteral("simboot"));
    reg.Sync();
    sim::TSimOptions options;
    options.BroadcastMs = 0;
    options.PollMs = 0;
    sim::Shared().Reset(options);
    sim::Bootloader().Reset();
}

void TstFirmware::cleanup()
{
    dir_.reset();
}

std::unique_ptr<TMainWindow> TstFirmware::Open(bool withPage)
{
    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    if (withPage) {
        start.Pages.Register(
            QStringLiteral("MainOptions"),
            [](QWidget *owner, std::uint8_t address) { return new TMainPage(owner, address); });
    }
    auto w = std::make_unique<TMainWindow>(start);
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
    return [&answers](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            if (answers.File.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(answers.File);
            static_cast<QDialog *>(dialog)->accept();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            answers.Boxes.append(box->text());
            QAbstractButton *button = box->button(answers.Button);
            if (!button) button = box->button(QMessageBox::Ok);
            button->click();
        } else if (modal->objectName() == QLatin1String("UploadForm")) {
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
    action->trigger();

    QCOMPARE(sim::Bootloader().Received(), Firmware);
    QCOMPARE(answers.Boxes.size(), 1);
    QCOMPARE(answers.Boxes[0], QString::fromUtf16(u"ПО записано: 5 записей."));
    // The file chosen is offered next time.
    TRegDef reg;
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
    QCOMPARE(answers.Boxes.size(), 1);
    QVERIFY2(answers.Boxes[0].contains(expected), qPrintable(answers.Boxes[0]));
    QVERIFY(answers.Boxes[0].contains(QString::fromUtf16(u"Ничего не записано")));
    // The loader's adapter was never opened.
    QVERIFY(answers.UploadTexts.isEmpty());
    QVERIFY(sim::Bootloader().Received().isEmpty());
}

void TstFirmware::cancelWhileWaiting()
{
    sim::Bootloader().SetGreeting(-1);
    auto w = Open();
    w->SetBootTimeouts(TBootTimeouts{60000, 500});
    TAnswers answers;
    answers.File = WriteFile(QStringLiteral("new.hex"), Firmware);
    answers.OnUpload = [](QDialog *form) { form->reject(); };
    TModalAnswer modal(Handler(answers));
    w->Action(QStringLiteral("aFirmware"))->trigger();

    QCOMPARE(answers.UploadTexts.size(), 1);
    QVERIFY(answers.UploadTexts[0].startsWith(
        QString::fromUtf16(u"Переведите модуль в режим загрузчика.")));
    QVERIFY(answers.UploadTexts[0].contains(QStringLiteral("simboot")));
    QCOMPARE(answers.Boxes,
             QStringList{QString::fromUtf16(u"Запись ПО отменена. Ничего не записано.")});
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
    answers.OnUpload = [&](QDialog *) { w->Adapter()->Disconnect(); };
    TModalAnswer modal(Handler(answers));
    w->Action(QStringLiteral("aFirmware"))->trigger();
    QCOMPARE(answers.Boxes.size(), 1);
    QVERIFY2(
        answers.Boxes[0].startsWith(QString::fromUtf16(u"Адаптер отключён. Запись ПО отменена")),
        qPrintable(answers.Boxes[0]));
}

void TstFirmware::offerToSaveFirst()
{
    auto w = Open(true);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->Action(QStringLiteral("aMainOptions"))->trigger();
    QVERIFY(w->CanSaveConfiguration());
    const QString file = WriteFile(QStringLiteral("new.hex"), Firmware);
    {
        TAnswers answers;
        answers.File = file;
        answers.Button = QMessageBox::Cancel;
        TModalAnswer modal(Handler(answers));
        w->Action(QStringLiteral("aFirmware"))->trigger();
        // Cancel at the question ends the command: no file dialog, no upload.
        QCOMPARE(answers.Boxes.size(), 1);
        QVERIFY(answers.Boxes[0].contains(QString::fromUtf16(u"сохранить настройки модуля")));
        QCOMPARE(modal.Seen, 1);
        QVERIFY(sim::Bootloader().Received().isEmpty());
    }

    // No: straight on to the file and the upload.
    TAnswers go;
    go.File = file;
    go.Button = QMessageBox::No;
    TModalAnswer modal2(Handler(go));
    w->Action(QStringLiteral("aFirmware"))->trigger();
    QCOMPARE(go.Boxes.size(), 2);
    QCOMPARE(go.Boxes[1], QString::fromUtf16(u"ПО записано: 5 записей."));
    QCOMPARE(sim::Bootloader().Received(), Firmware);
}

void TstFirmware::updateCheckRuns()
{
    auto w = Open();
    QAction *action = w->Action(QStringLiteral("aCheckUpdate"));
    QVERIFY(action->isEnabled());
    TAnswers answers;
    TModalAnswer modal(Handler(answers));
    action->trigger();
    // Without an update host in the settings the check ends with its message, once.
    QCOMPARE(answers.Boxes.size(), 1);
    QVERIFY(answers.Boxes[0].startsWith(QString::fromUtf16(u"Сервер обновлений не задан")));
}

QTEST_MAIN(TstFirmware)
#include "tst_firmware.moc"
