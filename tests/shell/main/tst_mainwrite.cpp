// The window's writes and reads when something goes wrong: a value that cannot be stored (an
// incomplete PIN) sends nothing, shows the PIN's page and says why; a module that stops
// answering brings the question, then the error box, and the actions afterwards still work;
// no change is lost.
#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "devmem/devicememoryitem.h"
#include "bound/controls/kvcheckbox.h"
#include "devmem/landevices.h"
#include "modalanswer.h"
#include "pages/mainoptions.h"
#include "pages/pageset.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "windowtestenv.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;
using korvan::test::TModalAnswer;

class TstMainWrite : public QObject
{
    Q_OBJECT

    test::TWindowTestEnv env_;

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }
    void init() { QVERIFY(env_.Reset()); }
    void cleanup() { env_.Drop(); }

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

    // The main unit goes silent during a write: the window asks whether to go on; "No" ends
    // the pass with the error box naming what did not reach the module. The change stays
    // pending and the write action with it; once the module answers again the same action
    // writes it, without a question.
    void writeFailureAsksReportsAndCanBeRepeated()
    {
        TMainWindow::TStartOptions start;
        start.AdapterOverride = QStringLiteral("sim");
        RegisterPages(start.Pages);
        TMainWindow w(start);
        // The clock stands still: presence, once known, is not asked again, so the blocks
        // themselves go unanswered.
        w.Devices()->SetTickSource([] { return 100000u; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        TDeviceMemoryItem *ext = w.Devices()->ItemByAddr(AddrMain, mlExt);
        QTRY_VERIFY(ext->IsValid());
        TKVCheckBox *box = nullptr;
        for (TKVCheckBox *b : w.CurrentPage()->findChildren<TKVCheckBox *>())
            if (!box && b->isEnabled() && b->isVisibleTo(w.CurrentPage())) box = b;
        QVERIFY(box);
        const int address = box->GetAddr();
        const char before = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(address);
        box->click();
        QAction *write = w.Action(QStringLiteral("aWrite2"));
        QTRY_VERIFY(write->isEnabled());

        sim::Shared().SetSilentAfter(AddrMain, 0);
        TModalAnswer answers([](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box && box->button(QMessageBox::No))
                box->button(QMessageBox::No)->click();
            else if (box)
                box->button(QMessageBox::Ok)->click();
        });
        write->trigger();
        QTRY_COMPARE(answers.Seen, 2);
        QVERIFY2(answers.Texts[0].contains(QString::fromUtf16(u"Продолжить запись?")),
                 qPrintable(answers.Texts[0]));
        QVERIFY2(answers.Texts[1].contains(QString::fromUtf16(u"модулю передано 0 байт")),
                 qPrintable(answers.Texts[1]));
        QCOMPARE(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(address), before);
        QVERIFY(ext->IsModified());
        QVERIFY(w.BusyDepth() == 0 && w.isEnabled());
        QVERIFY(write->isEnabled());

        sim::Shared().SetSilentAfter(AddrMain, -1);
        write->trigger();
        QCOMPARE(answers.Seen, 2);
        QVERIFY(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(address) != before);
        QVERIFY(!ext->IsModified());
    }

    // A read that fails asks whether to repeat it; "Yes" once the module is back reads the
    // page's memory whole, with no error box.
    void readFailureRepeatedOnYes()
    {
        TMainWindow::TStartOptions start;
        start.AdapterOverride = QStringLiteral("sim");
        RegisterPages(start.Pages);
        TMainWindow w(start);
        // The clock stands still: presence, once known, is not asked again, so the blocks
        // themselves go unanswered.
        w.Devices()->SetTickSource([] { return 100000u; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        TDeviceMemoryItem *ext = w.Devices()->ItemByAddr(AddrMain, mlExt);
        QTRY_VERIFY(ext->IsValid());
        TKVCheckBox *box = nullptr;
        for (TKVCheckBox *b : w.CurrentPage()->findChildren<TKVCheckBox *>())
            if (!box && b->isEnabled() && b->isVisibleTo(w.CurrentPage())) box = b;
        QVERIFY(box);
        const int address = box->GetAddr();
        const bool wasChecked = box->isChecked();
        // The module changes behind the program's back: the read must bring the new byte.
        const char changed =
            char(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(address) ^ (1 << box->GetStartBit()));
        QVERIFY(sim::Shared().SetMemory(AddrMain, sim::TSimMem::Ext, address, QByteArray(1, changed)));

        sim::Shared().SetSilentAfter(AddrMain, 0);
        TModalAnswer answers([](QWidget *modal) {
            sim::Shared().SetSilentAfter(AddrMain, -1);
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click()
                                              : box->button(QMessageBox::Ok)->click();
        });
        w.Action(QStringLiteral("aRead2"))->trigger();
        QTRY_COMPARE(answers.Seen, 1);
        QVERIFY2(answers.Texts[0].contains(QString::fromUtf16(u"Повторить чтение?")),
                 qPrintable(answers.Texts[0]));
        QVERIFY(ext->IsValid());
        QCOMPARE(char(ext->Image()[static_cast<std::size_t>(address)]), changed);
        QCOMPARE(box->isChecked(), !wasChecked);
        QVERIFY(w.isEnabled());
        QCOMPARE(answers.Seen, 1);
    }
};

QTEST_MAIN(TstMainWrite)
#include "tst_mainwrite.moc"
