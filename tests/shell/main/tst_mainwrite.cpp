// The window and a value that cannot be stored: a write or a save with an incomplete PIN
// sends nothing, shows the PIN's page and says why; no change is lost.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "devmem/devicememoryitem.h"
#include "devmem/landevices.h"
#include "modalanswer.h"
#include "pages/mainoptions.h"
#include "pages/pageset.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;
using korvan::test::TModalAnswer;

class TstMainWrite : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
        // Snapshots and the file of unwritten changes start afresh with every test.
        qputenv("XDG_DATA_HOME", dir_->filePath(QStringLiteral("data")).toLocal8Bit());
        sim::RegisterSimBackend();
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        sim::Shared().Reset(options);
    }

    void incompletePinStopsTheWriteAndShowsItsPage()
    {
        TMainWindow::TStartOptions start;
        start.AdapterOverride = QStringLiteral("sim");
        RegisterPages(start.Pages);
        TMainWindow w(start);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        auto *options = qobject_cast<TMainOptions *>(w.CurrentPage());
        QVERIFY(options);
        QLineEdit *edit = options->PinEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QStringLiteral("56"));
        const QByteArray before = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext);
        sim::Shared().ClearTrace();

        // Somewhere else when the user writes.
        w.Action(QStringLiteral("aMainTimes"))->trigger();
        QCOMPARE(w.CurrentPage()->objectName(), QStringLiteral("MainTimes"));
        TModalAnswer answer(TModalAnswer::Click(QMessageBox::Ok));
        w.Action(QStringLiteral("aWrite"))->trigger();
        QTRY_COMPARE(answer.Seen, 1);
        QVERIFY2(answer.Texts.join(QLatin1Char('\n'))
                     .contains(QString::fromUtf16(u"ПИН-код должен состоять из четырех цифр")),
                 qPrintable(answer.Texts.join(QLatin1Char('\n'))));
        QCOMPARE(w.CurrentPage()->objectName(), QStringLiteral("MainOptions"));
        for (const TLanMsg &m : sim::Shared().ReceivedMessages())
            QVERIFY2(m.Cmd < 80 || m.Cmd > 83, "a write command went out");
        QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext), before);
        QVERIFY(w.Devices()->ItemByAddr(AddrMain, mlExt)->IsModified());
        QCOMPARE(options->PinDigits(), QStringLiteral("56__"));
    }
};

QTEST_MAIN(TstMainWrite)
#include "tst_mainwrite.moc"
