// The window keeps unwritten changes: in the recovery file within a second of a change, offered
// back (never written) at the next start, held while the adapter is gone and brought back
// when it returns; a damaged file is reported and kept aside.
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "boxpage.h"
#include "buslink/adapter.h"
#include "common/timescale.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/recovery.h"
#include "devmem/recoverykeeper.h"
#include "modalanswer.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "windowtestenv.h"
#include "sim/simbackend.h"
#include "sim/simprocess.h"
#include "sim/simulator.h"

using namespace korvan;
using namespace korvan::test;

namespace {

TDeviceMemoryItem *MainExt(TMainWindow &w)
{
    return w.Devices()->DeviceByAddr(AddrMain)->ItemByMemID(mlExt);
}

} // namespace

class TstRecoveryWindow : public QObject
{
    Q_OBJECT

    test::TWindowTestEnv env_;
    std::uint32_t tick_ = 0;

    QString RecoveryPath() const { return env_.Path(QStringLiteral("data/pending.ini")); }

    std::unique_ptr<TMainWindow> Open(const QString &adapter = QStringLiteral("sim"))
    {
        TMainWindow::TStartOptions start;
        start.AdapterOverride = adapter;
        start.RecoveryPath = RecoveryPath();
        start.Pages.Register(
            QStringLiteral("MainOptions"),
            [](QWidget *owner, std::uint8_t address) { return new TBoxPage(owner, address); });
        auto w = std::make_unique<TMainWindow>(start);
        w->Devices()->SetTickSource([this] { return tick_ += 5000; });
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }

    // The box shown, read from the module and clicked; nothing written.
    static TKVCheckBox *Change(TMainWindow &w)
    {
        w.SetScanPending();
        if (!QTest::qWaitFor([&] { return !w.ScanPending(); }, 10000)) return nullptr;
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        auto *page = dynamic_cast<TBoxPage *>(w.FindPage(QStringLiteral("MainOptions")));
        if (!page || !page->Box || !MainExt(w)->IsValid()) return nullptr;
        page->Box->click();
        return page->Box;
    }

    static TKVCheckBox *Box(TMainWindow &w)
    {
        auto *page = dynamic_cast<TBoxPage *>(w.FindPage(QStringLiteral("MainOptions")));
        return page ? page->Box : nullptr;
    }

    // The pending bytes the recovery file holds for the main unit's settings memory.
    std::vector<std::pair<int, int>> FileRanges(TMainWindow &w) const
    {
        if (!QFile::exists(RecoveryPath())) return {};
        for (const TSnapshotMemory &m : TRecovery::Load(RecoveryPath(), *w.Devices()))
            if (m.Item == MainExt(w)) return m.Ranges;
        return {};
    }

    static bool Covers(const std::vector<std::pair<int, int>> &ranges, int address)
    {
        for (const auto &[from, count] : ranges)
            if (address >= from && address < from + count) return true;
        return false;
    }

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }

    void init() { QVERIFY(env_.Reset()); }
    void cleanup() { env_.Drop(); }

    // A change is in the file within a second; the next start offers it back as a pending
    // change, nothing is written until the user writes; the write clears the file.
    void changeSurvivesToNextStart()
    {
        const bool before = ModuleBit();
        {
            auto w = Open();
            QVERIFY(w);
            QVERIFY(Change(*w));
            QTRY_VERIFY_WITH_TIMEOUT(Covers(FileRanges(*w), BoxAddr), 10000);
            // Destroyed without closing: what a crash leaves behind.
        }
        QVERIFY(QFile::exists(RecoveryPath()));

        auto w = Open();
        QVERIFY(w);
        QTRY_VERIFY(w->RecoveryOffer());
        QVERIFY(w->RecoveryOffer()->text().contains(QString::fromUtf16(u"Главный модуль")));
        // Unanswered, the file still keeps the change whatever the window does meanwhile,
        // and nothing brings it back: not even the adapter connecting again.
        QVERIFY(w->Adapter()->Disconnect());
        QVERIFY(w->Adapter()->Connect());
        QCoreApplication::processEvents();
        QVERIFY(!w->findChild<QMessageBox *>(QStringLiteral("HeldChanges")));
        QVERIFY(!MainExt(*w)->IsModified());
        w->SetScanPending();
        QTRY_VERIFY(!w->ScanPending());
        w->Recovery()->StoreNow();
        w->Recovery()->Flush();
        QVERIFY(Covers(FileRanges(*w), BoxAddr));

        const std::size_t received = sim::Shared().ReceivedMessages().size();
        w->RecoveryOffer()->button(QMessageBox::Yes)->click();
        QTRY_VERIFY(w->findChild<QMessageBox *>(QStringLiteral("HeldChanges")));
        w->Action(QStringLiteral("aMainOptions"))->trigger();
        QVERIFY(Box(*w));
        QCOMPARE(Box(*w)->isChecked(), !before);
        QVERIFY(MainExt(*w)->IsModified());
        QCOMPARE(ModuleBit(), before);
        for (std::size_t i = received; i < sim::Shared().ReceivedMessages().size(); ++i)
            QVERIFY(sim::Shared().ReceivedMessages()[i].Cmd != 81);

        QAction *write = w->Action(QStringLiteral("aWrite2"));
        // The write action follows the adapter's scan, which a loaded machine slows down.
        QTRY_VERIFY_WITH_TIMEOUT(write->isEnabled(), Scaled(5000));
        write->trigger();
        QCOMPARE(ModuleBit(), !before);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(RecoveryPath()), 10000);
    }

    // Declining the offer, or closing and agreeing to lose the changes, clears the file.
    void discardedOnPurpose()
    {
        {
            auto w = Open();
            QVERIFY(w);
            QVERIFY(Change(*w));
            QTRY_VERIFY_WITH_TIMEOUT(Covers(FileRanges(*w), BoxAddr), 10000);
        }
        {
            auto w = Open();
            QVERIFY(w);
            QTRY_VERIFY(w->RecoveryOffer());
            w->RecoveryOffer()->button(QMessageBox::No)->click();
            QTRY_VERIFY(!QFile::exists(RecoveryPath()));
            QVERIFY(!MainExt(*w)->IsModified());

            QVERIFY(Change(*w));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RecoveryPath()), 10000);
            TModalAnswer lose(TModalAnswer::Click(QMessageBox::Yes));
            QVERIFY(w->close());
            QCOMPARE(lose.Seen, 1);
        }
        QVERIFY(!QFile::exists(RecoveryPath()));
    }

    // A damaged file is never used in part: the window says what is wrong, keeps the file
    // aside and offers nothing.
    void damagedFileReported()
    {
        QVERIFY(QDir().mkpath(QFileInfo(RecoveryPath()).absolutePath()));
        {
            QFile file(RecoveryPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[2:1]\n; bytes\n0000=zz zz\nnot a line of a configuration file\n");
        }
        auto w = Open();
        QVERIFY(w);
        QMessageBox *damaged = nullptr;
        QTRY_VERIFY((damaged = w->findChild<QMessageBox *>(QStringLiteral("RecoveryDamaged"))));
        QVERIFY(damaged->text().contains(QString::fromUtf16(u"повреждён")));
        QVERIFY(!w->RecoveryOffer());
        QVERIFY(QFile::exists(RecoveryPath() + QStringLiteral(".damaged")));
        QVERIFY(!MainExt(*w)->IsModified());
    }

    // korvan-sim vanishes with a change pending: the change stays pending (in the window and
    // in the file); when the adapter returns the window says so and nothing is written.
    // A main unit that does not answer when the link returns gets them once it answers.
    void unplugKeepsChangesPending_data()
    {
        QTest::addColumn<bool>("silentAtReturn");
        QTest::newRow("module answers") << false;
        QTest::newRow("module silent at first") << true;
    }
    void unplugKeepsChangesPending()
    {
        QFETCH(bool, silentAtReturn);
        sim::TSimProcess korvanSim;
        QString error;
        // The window follows the simulator's link: the device it makes when plugged in again
        // need not get the old number while other programs take pseudo-terminals meanwhile.
        QTemporaryDir linkDir;
        QVERIFY(linkDir.isValid());
        const QString link = linkDir.filePath(QStringLiteral("adapter"));
        QVERIFY2(korvanSim.Start({QStringLiteral("--broadcast"), QStringLiteral("0"),
                                  QStringLiteral("--poll"), QStringLiteral("0"),
                                  QStringLiteral("--link"), link},
                                 &error),
                 qPrintable(error));
        const auto moduleByte = [&] {
            return korvanSim.Command(QStringLiteral("mem 2 ext %1 1").arg(BoxAddr));
        };
        const QString before = moduleByte();
        QVERIFY(before.startsWith(QLatin1String("ok ")));

        auto w = Open(link);
        QVERIFY(w);
        TKVCheckBox *box = Change(*w);
        QVERIFY(box);
        const bool changed = box->isChecked();
        QTRY_VERIFY_WITH_TIMEOUT(Covers(FileRanges(*w), BoxAddr), Scaled(10000));

        QCOMPARE(korvanSim.Command(QStringLiteral("vanish")), QStringLiteral("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(w->Adapter()->IsOffline(), Scaled(15000));
        QTRY_VERIFY_WITH_TIMEOUT(!MainExt(*w)->IsValid(), Scaled(15000));
        QVERIFY(!w->Recovery()->Held().empty());
        w->Recovery()->StoreNow();
        w->Recovery()->Flush();
        QVERIFY(Covers(FileRanges(*w), BoxAddr));

        if (silentAtReturn)
            QCOMPARE(korvanSim.Command(QStringLiteral("silent 2 on")), QStringLiteral("ok"));
        QCOMPARE(korvanSim.Command(QStringLiteral("return")), QStringLiteral("ok"));
        if (silentAtReturn) {
            const auto waiting = [&] {
                for (auto *box : w->findChildren<QMessageBox *>(QStringLiteral("HeldChanges")))
                    if (box->text().contains(QString::fromUtf16(u"Пока не возвращены")))
                        return true;
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(waiting(), Scaled(30000));
            QVERIFY(!w->Recovery()->Held().empty());
            QVERIFY(!MainExt(*w)->IsValid());
            QCOMPARE(korvanSim.Command(QStringLiteral("silent 2 off")), QStringLiteral("ok"));
        }
        // The main unit may not answer at the first try after the link returns; the changes
        // then come back after a scan finds it.
        const auto backBox = [&]() -> QMessageBox * {
            for (auto *box : w->findChildren<QMessageBox *>(QStringLiteral("HeldChanges")))
                if (box->text().contains(QString::fromUtf16(u"Связь с адаптером восстановлена")))
                    return box;
            return nullptr;
        };
        QMessageBox *back = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((back = backBox()), Scaled(30000));
        QVERIFY(back->text().contains(QString::fromUtf16(u"Главный модуль")));
        QVERIFY(w->Recovery()->Held().empty());
        QVERIFY(MainExt(*w)->IsValid());
        QVERIFY(MainExt(*w)->IsModified());
        QCOMPARE(Box(*w)->isChecked(), changed);
        QCOMPARE(moduleByte(), before);
        QTRY_VERIFY_WITH_TIMEOUT(w->Action(QStringLiteral("aWrite2"))->isEnabled(), Scaled(5000));
        QCOMPARE(moduleByte(), before);
        w.reset();
        QCOMPARE(korvanSim.Stop(), 0);
    }
};

QTEST_MAIN(TstRecoveryWindow)
#include "tst_recoverywindow.moc"
