// The window's safety net for writes: a write keeps a snapshot, "Отменить последнюю запись"
// and "История записей..." write one back after asking, a damaged snapshot is reported.
#include <QAction>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "catalogue/catalogue.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/snapshots.h"
#include "boxpage.h"
#include "modalanswer.h"
#include "shell/frame/kvframe.h"
#include "shell/main/historydialog.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Counts the simulator's received messages whose Cmd is 81. Tests call ClearTrace first, so the
// count covers only the action under test.
std::size_t WritesSent()
{
    std::size_t n = 0;
    for (const TLanMsg &m : sim::Shared().ReceivedMessages())
        if (m.Cmd == 81) ++n;
    return n;
}

} // namespace

class TstWriteUndo : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Temporary folder used as XDG_DATA_HOME, so files stored there start empty in every test.
    std::unique_ptr<QTemporaryDir> data_;
    // Fake clock for the device list: each call returns 5000 more than the last, starting at 5000.
    std::uint32_t tick_ = 0;

    // Uses the sim adapter and builds MainOptions as a TBoxPage. Returns nullptr if the window is
    // never exposed, which callers check with QVERIFY.
    std::unique_ptr<TMainWindow> Open()
    {
        TMainWindow::TStartOptions start;
        start.AdapterOverride = QStringLiteral("sim");
        start.Pages.Register(QStringLiteral("MainOptions"),
                             [](QWidget *owner, std::uint8_t address) {
                                 return new TBoxPage(owner, address);
                             });
        auto w = std::make_unique<TMainWindow>(start);
        // The tick lambda captures this, so the window must not outlive the test object. Each
        // test's window is destroyed at the end of its test function.
        w->Devices()->SetTickSource([this] { return tick_ += 5000; });
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }

    // The box shown and read, then clicked and written to the module.
    TKVCheckBox *ChangeAndWrite(TMainWindow &w)
    {
        // The idle scan finds the modules first.
        w.SetScanPending();
        // Gives the scan up to 10 seconds; on timeout nullptr is returned so the caller's QVERIFY
        // fails.
        if (!QTest::qWaitFor([&] { return !w.ScanPending(); }, 10000)) return nullptr;
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        // dynamic_cast yields null if the page found is not the registered TBoxPage.
        auto *page = dynamic_cast<TBoxPage *>(w.FindPage(QStringLiteral("MainOptions")));
        if (!page || !page->Box) return nullptr;
        page->Box->click();
        QAction *write = w.Action(QStringLiteral("aWrite2"));
        // The write action is enabled only once the click has left something to write.
        if (!QTest::qWaitFor([&] { return write->isEnabled(); }, 10000)) return nullptr;
        write->trigger();
        return page->Box;
    }

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }

    // Fresh settings and data folders for each test, so snapshot counts such as one after one
    // write are not affected by earlier tests. ClearTrace starts WritesSent at zero.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        data_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid() && data_->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
        qputenv("XDG_DATA_HOME", data_->path().toLocal8Bit());
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        sim::Shared().Reset(options);
        sim::Shared().ClearTrace();
    }

    // Resetting the pointers deletes the temporary folders with their contents.
    void cleanup()
    {
        dir_.reset();
        data_.reset();
    }

    void undoWritesTheModulesValueBack()
    {
        auto w = Open();
        QVERIFY(w);
        // The bit before any write is the value undo must bring back.
        const bool original = ModuleBit();
        TKVCheckBox *box = ChangeAndWrite(*w);
        QVERIFY(box);
        QCOMPARE(ModuleBit(), !original);
        // One write makes one snapshot of one byte, stored in the default folder.
        const std::vector<TSnapshotInfo> list = w->Snapshots()->List();
        QCOMPARE(list.size(), std::size_t{1});
        QCOMPARE(list[0].Module, QString::fromUtf16(u"Главный модуль"));
        QCOMPARE(list[0].Bytes, 1);
        QCOMPARE(QFileInfo(list[0].Path).absolutePath(), TSnapshots::DefaultFolder());

        // Declined: nothing is sent.
        {
            // The inner scope destroys the No answerer before the Yes answerer is installed, so
            // each trigger gets only one answer.
            TModalAnswer no(TModalAnswer::Click(QMessageBox::No));
            sim::Shared().ClearTrace();
            w->Action(QStringLiteral("aUndoWrite"))->trigger();
            QCOMPARE(no.Seen, 1);
            QVERIFY2(no.Texts[0].contains(QString::fromUtf16(u"\"Главный модуль\"")),
                     qPrintable(no.Texts[0]));
            QVERIFY(no.Texts[0].contains(QString::fromUtf16(u"1 байт")));
            // The box is no setting of the catalogue: its byte is counted apart.
            QVERIFY2(no.Texts[0].contains(QString::fromUtf16(u"другие изменённые байты: 1")),
                     qPrintable(no.Texts[0]));
            // Declining sends nothing, and the module keeps the written value.
            QCOMPARE(WritesSent(), std::size_t{0});
            QCOMPARE(ModuleBit(), !original);
        }
        TModalAnswer yes(TModalAnswer::Click(QMessageBox::Yes));
        w->Action(QStringLiteral("aUndoWrite"))->trigger();
        QCOMPARE(yes.Seen, 1);
        // Both the module and the box on the page are back at the original value.
        QCOMPARE(ModuleBit(), original);
        QCOMPARE(box->isChecked(), original);
        QVERIFY(!w->Devices()->ItemByAddr(AddrMain, mlExt)->IsModified());
        // The undo was a write: it has its snapshot too.
        QCOMPARE(w->Snapshots()->List().size(), std::size_t{2});
    }

    // The history lists the snapshots newest first and writes the chosen one back.
    void historyWritesTheChosenSnapshot()
    {
        auto w = Open();
        QVERIFY(w);
        const bool original = ModuleBit();
        QVERIFY(ChangeAndWrite(*w));
        {
            TModalAnswer yes(TModalAnswer::Click(QMessageBox::Yes));
            w->Action(QStringLiteral("aUndoWrite"))->trigger();
        }
        QCOMPARE(ModuleBit(), original);
        // Two snapshots: the one from the first write and the one the undo made.
        const std::vector<TSnapshotInfo> list = w->Snapshots()->List();
        QCOMPARE(list.size(), std::size_t{2});

        // -1 shows that the history dialog never appeared.
        int rows = -1;
        QString firstRowPath;
        QString settingsColumn;
        // Seen 2 means the history dialog and then a Yes/No confirmation were shown. The callback
        // restores row 0 from the dialog and answers the confirmation with Yes.
        TModalAnswer answer([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<THistoryDialog *>(modal)) {
                rows = dialog->Table()->rowCount();
                settingsColumn = dialog->Table()->horizontalHeaderItem(3)->text();
                // Column 0 keeps the snapshot path under Qt::UserRole.
                firstRowPath = dialog->Table()->item(0, 0)->data(Qt::UserRole).toString();
                // Restore stays disabled until a row is selected.
                QVERIFY(!dialog->RestoreButton()->isEnabled());
                // The newest: what the first write had put into the module.
                dialog->Table()->selectRow(0);
                dialog->RestoreButton()->click();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                box->button(QMessageBox::Yes)->click();
            }
        });
        w->Action(QStringLiteral("aWriteHistory"))->trigger();
        QCOMPARE(answer.Seen, 2);
        QCOMPARE(rows, 2);
        QCOMPARE(settingsColumn, QString::fromUtf16(u"Что изменила запись"));
        // Row 0 is the last entry of List(), the snapshot taken by the undo.
        QCOMPARE(firstRowPath, list.back().Path);
        // That snapshot holds what the first write had put into the module, so restoring it turns
        // the bit back to the inverse of original.
        QCOMPARE(ModuleBit(), !original);
    }

    // The undo question names each setting whose value it would change, from the module's value
    // to the snapshot's, as the page shows them; the history says what each write changed.
    void undoAndHistoryNameTheChangedSettings()
    {
        auto w = Open();
        QVERIFY(w);
        const TSetting *horn = nullptr;
        // The last setting whose caption matches is kept.
        for (const TSetting *s : TCatalogue::Program().SettingsOf(AddrMain, mlExt))
            if (s->Caption() == QString::fromUtf16(u"Клаксон")) horn = s;
        QVERIFY(horn);
        // Only the first address/mask pair of the setting's bits is used.
        const auto [address, mask] = horn->Bits()[0];
        const bool hornWas = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(address) & mask;
        const auto yesNo = [](bool on) {
            return on ? QString::fromUtf16(u"да") : QString::fromUtf16(u"нет");
        };
        // The horn changed by another page of the window, then the box clicked and written.
        w->SetScanPending();
        QVERIFY(QTest::qWaitFor([&] { return !w->ScanPending(); }, 10000));
        w->Action(QStringLiteral("aMainOptions"))->trigger();
        TDeviceMemoryItem *ext = w->Devices()->ItemByAddr(AddrMain, mlExt);
        QTRY_VERIFY(ext->IsValid());
        // The test page shows only its box: the horn's byte is put in as a page would store it.
        std::vector<std::uint8_t> bytes(std::size_t(ext->Capacity()), 0);
        // XOR with the mask flips only the horn bit and keeps the other bits of the byte. The
        // buffer spans the whole memory, so address indexes it directly, and PutBack is given only
        // the one-byte range at address.
        bytes[std::size_t(address)] =
            std::uint8_t(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(address) ^ mask);
        ext->PutBack({{address, 1}}, bytes);
        QVERIFY(ChangeAndWrite(*w));
        // After the write the simulator holds the flipped horn bit, alongside the box change.
        QTRY_COMPARE(bool(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(address) & mask),
                     !hornWas);

        {
            TModalAnswer no(TModalAnswer::Click(QMessageBox::No));
            w->Action(QStringLiteral("aUndoWrite"))->trigger();
            QCOMPARE(no.Seen, 1);
            // The question goes from the module's current value to the snapshot's. With hornWas
            // true it reads yesNo(false) → yesNo(true).
            const QString expected = QString::fromUtf16(u"Клаксон (%1): %2 → %3")
                                         .arg(horn->PageCaption(), yesNo(!hornWas), yesNo(hornWas));
            QVERIFY2(no.Texts[0].contains(expected), qPrintable(no.Texts[0]));
            // Only what changes: none of the settings sharing the horn's byte.
            QVERIFY2(no.Texts[0].count(QStringLiteral("→")) == 1, qPrintable(no.Texts[0]));
        }
        QString changes;
        // The history dialog is only read and then rejected, so nothing is restored. Row 0 is the
        // single snapshot, since the undo was declined.
        TModalAnswer look([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<THistoryDialog *>(modal)) {
                changes = dialog->Table()->item(0, 3)->text();
                dialog->reject();
            }
        });
        w->Action(QStringLiteral("aWriteHistory"))->trigger();
        // The history shows the write's own change, so the direction is the reverse of the undo
        // question.
        QCOMPARE(changes, QString::fromUtf16(u"Клаксон: %1 → %2").arg(yesNo(hornWas), yesNo(!hornWas)));
    }

    // The history names the settings whose bytes a snapshot holds, each once.
    void historyNamesSettings()
    {
        // Works on a standalone TLanDevices, without a window.
        TLanDevices devices;
        TDeviceMemoryItem *ext = devices.DeviceByAddr(AddrMain)->ItemByMemID(mlExt);
        // The snapshot covers byte 193 only, filled with zeros.
        TSnapshotMemory sound{ext, {{193, 1}}, std::vector<std::uint8_t>(ext->Capacity())};
        // Both settings stored in byte 193 are listed, each exactly once.
        const QStringList names = THistoryDialog::SettingsIn({sound});
        QCOMPARE(names.count(QString::fromUtf16(u"Тихая постановка")), 1);
        QCOMPARE(names.count(QString::fromUtf16(u"Голосовые сообщения")), 1);
        QVERIFY(!names.contains(QString::fromUtf16(u"Громкость сирены"))); // byte 204
        // A byte no catalogue setting uses gives an empty list.
        TSnapshotMemory unnamed{ext, {{BoxAddr, 1}}, std::vector<std::uint8_t>(ext->Capacity())};
        QVERIFY(THistoryDialog::SettingsIn({unnamed}).isEmpty());
    }

    // A damaged snapshot is reported; nothing is asked, nothing is sent.
    void damagedSnapshotIsReported()
    {
        auto w = Open();
        QVERIFY(w);
        const bool original = ModuleBit();
        QVERIFY(ChangeAndWrite(*w));
        // Last() is the path of the snapshot the write just made.
        const QString path = w->Snapshots()->Last();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // The first ';' becomes "X=" and the file is written back. This changes the stored text,
        // which the undo must then report as damaged.
        bytes.replace(bytes.indexOf(';'), 1, "X=");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        sim::Shared().ClearTrace();
        // Only an Ok answer is provided. Seen 1 shows that the damage report came without any
        // Yes/No question.
        TModalAnswer ok(TModalAnswer::Click(QMessageBox::Ok));
        w->Action(QStringLiteral("aUndoWrite"))->trigger();
        QCOMPARE(ok.Seen, 1);
        QVERIFY2(ok.Texts[0].contains(QString::fromUtf16(u"повреждён")), qPrintable(ok.Texts[0]));
        // No write goes out, and the module keeps the written value.
        QCOMPARE(WritesSent(), std::size_t{0});
        QCOMPARE(ModuleBit(), !original);
    }
};

QTEST_MAIN(TstWriteUndo)
#include "tst_writeundo.moc"
