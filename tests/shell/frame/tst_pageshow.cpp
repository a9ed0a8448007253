#include <QStringEncoder>
#include <QTest>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "devmem/msgmemoryitem.h"
#include "shell/frame/kvgrid.h"
#include "shell/frame/kvpanel.h"
#include "systemfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

constexpr int Main = 2;
constexpr int Gsm = 3;
constexpr int ReadExt = 88;
constexpr int ReadInt = 87;
constexpr int WriteExt = 81;

QByteArray Cp1251(const QString &text, int size)
{
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(text);
    bytes.resize(size, '\0');
    return bytes;
}

const char *const MainControls[] = {"cbConfirm", "rgMode",   "rgLevel",
                                    "tbSiren",   "tbPeriod", "mName"};

} // namespace

// Showing the demonstration page against the simulated system: availability, the one read of
// each unread memory, the controls' values, editing, writing and restoring defaults.
class TestPageShow : public QObject
{
    Q_OBJECT

private slots:
    void showReadsEachMemoryOnceAndLoadsTheControls()
    {
        TSystemFixture f;
        QVERIFY(!f.Adapter.IsOffline());
        QVERIFY(f.Show());
        QCOMPARE(f.Host.Current(), f.Demo());
        QVERIFY(f.Demo()->isVisibleTo(&f.Host));
        QCOMPARE(f.Failures, 0);

        // Six controls and a data item on the main unit's settings, one on the GSM module's:
        // one read each.
        QCOMPARE(f.ReadsOf(Main, mlExt), 1);
        QCOMPARE(f.ReadsOf(Gsm, mlInt), 1);
        QCOMPARE(int(f.Reads.size()), 2);
        QVERIFY(f.Sent(Main, ReadExt) > 0);
        QVERIFY(f.Sent(Gsm, ReadInt) > 0);
        TDeviceMemoryItem *ext = f.Item(Main, mlExt);
        QVERIFY(ext->IsValid());
        QVERIFY(!ext->IsModified());
        // Only the bound bytes (and the read-only flags) were fetched.
        QVERIFY(ext->IsRead(193) && ext->IsRead(256) && ext->IsRead(463));
        QVERIFY(!ext->IsRead(600));

        // The module's factory values, as each control shows them.
        QVERIFY(f.Control<TKVCheckBox>("cbConfirm")->isChecked());     // 0x80, bit 7
        QCOMPARE(f.Control<TKVRadioGroup>("rgMode")->ItemIndex(), 1);  // 0x44, bits 2-3
        QCOMPARE(f.Control<TKVRadioGroup>("rgLevel")->ItemIndex(), 3); // 0x43, low nibble
        auto *siren = f.Control<TKVTrackBar>("tbSiren");
        QCOMPARE(siren->Position(), 0x23);
        QCOMPARE(siren->ValueLabel()->text(), QString::fromUtf16(u"35 с"));
        QCOMPARE(f.Control<TKVTrackBar>("tbPeriod")->Position(), 0x01D5);
        QCOMPARE(f.Control<TKVLabeledMemo>("mName")->Text(),
                 QString::fromUtf16(u"Демонстрационная система"));
        QCOMPARE(f.Control<TKVLabeledMemo>("mOwner")->Text(), QStringLiteral("79161234567"));
        auto *grid = f.Control<TKVGrid>("gridRecords");
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("11"));
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("41"));
        QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("33"));
        // Values away from their defaults are bold.
        QVERIFY(f.Control<TKVCheckBox>("cbConfirm")->font().bold());
        QVERIFY(!f.Control<TKVRadioGroup>("rgLevel")->CaptionBold());

        // Everything available and writable.
        for (const char *name : MainControls)
            QVERIFY2(f.Control<QWidget>(name)->isEnabled(), name);
        QVERIFY(grid->isEnabled());
        QVERIFY(f.Control<TKVPanel>("pnlGuard")->isEnabled());

        // The message memory of the lamps was refreshed: polls queued, memory valid.
        QVERIFY(f.Item(Main, mlMsg)->IsValid());
        QVERIFY(f.Adapter.QueuedCount() >= 2);

        // Shown again: nothing is read again.
        f.Sim->ClearTrace();
        QVERIFY(f.Show());
        QCOMPARE(int(f.Reads.size()), 2);
        QCOMPARE(f.Sent(Main, ReadExt), 0);
    }

    void unreadAgainAfterRefresh()
    {
        TSystemFixture f;
        QVERIFY(f.Show());
        // Refresh marks the page's memories unread; showing the page reads them again.
        f.Sim->SetMemory(Main, sim::TSimMem::Ext, 204, QByteArray(1, char(50)));
        f.Item(Main, mlExt)->SetValid(false);
        QVERIFY(f.Show());
        QCOMPARE(f.ReadsOf(Main, mlExt), 2);
        QCOMPARE(f.ReadsOf(Gsm, mlInt), 1);
        QCOMPARE(f.Control<TKVTrackBar>("tbSiren")->Position(), 50);
    }

    void oneReadEvenWhenTheReadFails()
    {
        TSystemFixture f;
        f.Sim->SetSilent(Main, false);
        f.Sim->SetSilentAfter(Main, 2); // presence and access, then nothing
        // The read question is answered No: the memory stays unread, and the other controls
        // of that memory do not ask again.
        QVERIFY(f.Show());
        QCOMPARE(f.ReadsOf(Main, mlExt), 1);
        QCOMPARE(f.Questions.Asked.size(), 1);
        QVERIFY(f.Questions.Asked.first().startsWith(QString::fromUtf16(u"Ошибка при чтении: ")));
        QCOMPARE(f.Failures, 1);
        QVERIFY(!f.Item(Main, mlExt)->IsValid());
        QCOMPARE(f.Host.Current(), f.Demo());
    }

    void absentOrRefusingModule_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addRow("main unit absent") << QStringLiteral("broadcast=0;poll=0;modules=3");
        QTest::addRow("main unit refuses") << QStringLiteral("broadcast=0;poll=0;refuse=2");
    }

    void absentOrRefusingModule()
    {
        QFETCH(QString, options);
        TSystemFixture f(options);
        QVERIFY(f.Show());
        // Shown all the same, with the main unit's controls and panels disabled and unread.
        QCOMPARE(f.Host.Current(), f.Demo());
        QVERIFY(f.Demo()->isVisibleTo(&f.Host));
        QCOMPARE(f.ReadsOf(Main, mlExt), 0);
        QCOMPARE(f.Sent(Main, ReadExt), 0);
        for (const char *name : MainControls)
            QVERIFY2(!f.Control<QWidget>(name)->isEnabled(), name);
        QVERIFY(!f.Control<TKVPanel>("pnlGuard")->isEnabled());
        QVERIFY(!f.Control<TKVPanel>("pnlTimes")->isEnabled());
        QVERIFY(!f.Control<TKVPanel>("pnlState")->isEnabled());
        QVERIFY(!f.Control<TKVGrid>("gridRecords")->isEnabled());
        QVERIFY(!f.Control<TKVLabel>("lbDoor")->isEnabled());
        QVERIFY(!f.Item(Main, mlMsg)->IsValid());
        // The GSM module is there: its memo is read and enabled.
        QCOMPARE(f.ReadsOf(Gsm, mlInt), 1);
        QVERIFY(f.Control<TKVLabeledMemo>("mOwner")->isEnabled());
        QCOMPARE(f.Control<TKVLabeledMemo>("mOwner")->Text(), QStringLiteral("79161234567"));
    }

    void readOnlyFlagsDisableTheirControls()
    {
        TSystemFixture f;
        // Flag byte 256: bit 0 locks the check box, bit 1 (still set) keeps the radio group.
        f.Sim->SetMemory(Main, sim::TSimMem::Ext, 256, QByteArray(1, char(0xFE)));
        QVERIFY(f.Show());
        auto *confirm = f.Control<TKVCheckBox>("cbConfirm");
        QVERIFY(!confirm->isEnabled());
        QVERIFY(confirm->isChecked()); // the value is shown all the same
        QVERIFY(f.Control<TKVRadioGroup>("rgMode")->isEnabled());
        QVERIFY(f.Control<TKVPanel>("pnlGuard")->isEnabled());

        // Its byte is not written, even with another value shown.
        confirm->setChecked(false);
        f.Control<TKVRadioGroup>("rgMode")->SetItemIndex(0);
        f.Devices.WriteDevice(f.Devices.DeviceByAddr(Main), MemoryBit(mlExt));
        QCOMPARE(f.Module(Main, mlExt, 193, 2), QByteArray::fromHex("8040"));
    }

    void editWriteAndRestoreDefaults()
    {
        TSystemFixture f;
        QVERIFY(f.Show());
        TLanDevice *main = f.Devices.DeviceByAddr(Main);
        TLanDevice *gsm = f.Devices.DeviceByAddr(Gsm);
        const QByteArray before = f.Module(Main, mlExt, 0, 1024);

        // The user edits.
        auto *confirm = f.Control<TKVCheckBox>("cbConfirm");
        QTest::mouseClick(confirm, Qt::LeftButton, {}, QPoint(4, confirm->height() / 2));
        QVERIFY(!confirm->isChecked());
        QTest::mouseClick(f.Control<TKVRadioGroup>("rgMode")->Button(2), Qt::LeftButton);
        f.Control<TKVTrackBar>("tbSiren")->SetPosition(45);
        f.Control<TKVLabeledMemo>("mName")->SetText(QString::fromUtf16(u"Моя машина"));
        f.Control<TKVGrid>("gridRecords")->item(0, 1)->setText(QStringLiteral("99"));
        f.Control<TKVLabeledMemo>("mOwner")->SetText(QStringLiteral("79000000001"));
        QVERIFY(f.Item(Main, mlExt)->IsModified());
        QVERIFY(f.Item(Gsm, mlInt)->IsModified());
        QCOMPARE(f.Control<TKVTrackBar>("tbSiren")->ValueLabel()->text(),
                 QString::fromUtf16(u"45 с"));
        // Nothing has reached the module yet.
        QCOMPARE(f.Module(Main, mlExt, 0, 1024), before);

        f.Sim->ClearTrace();
        const int finishes = f.Sim->FinishCount(Main);
        f.Devices.WriteDevice(main, MemoryBit(mlExt));
        f.Devices.WriteDevice(gsm, MemoryBit(mlInt));
        QCOMPARE(f.Sim->FinishCount(Main), finishes + 1);
        QVERIFY(!f.Item(Main, mlExt)->IsModified());

        QByteArray expected = before;
        expected[193] = char(0x00); // bit 7 cleared, the rest kept
        expected[194] = char(0x4C); // bits 2-3 = 11, the rest kept
        expected[204] = char(45);
        expected[177] = char(99);
        expected.replace(432, 32, Cp1251(QString::fromUtf16(u"Моя машина"), 32));
        QCOMPARE(f.Module(Main, mlExt, 0, 1024), expected);
        QCOMPARE(f.Module(Gsm, mlInt, 160, 11), QByteArray("79000000001"));
        // Only what changed travelled: three runs of bytes (176..204 cut by the cluster size).
        for (const TLanMsg &m : f.Sim->ReceivedMessages()) {
            if (m.Cmd != WriteExt) continue;
            const int addr = m.Data[0] | m.Data[1] << 8;
            QVERIFY2((addr >= 176 && addr < 208) || (addr >= 432 && addr < 464),
                     qPrintable(QString::number(addr)));
        }

        // Restoring defaults puts each control's default in; a write stores them.
        f.Devices.ResetDevice(main, MemoryBit(mlExt));
        QVERIFY(!confirm->isChecked());
        QCOMPARE(f.Control<TKVRadioGroup>("rgMode")->ItemIndex(), 0);
        QCOMPARE(f.Control<TKVRadioGroup>("rgLevel")->ItemIndex(), 3);
        QCOMPARE(f.Control<TKVTrackBar>("tbSiren")->Position(), 30);
        QCOMPARE(f.Control<TKVTrackBar>("tbPeriod")->Position(), 500);
        QCOMPARE(f.Control<TKVLabeledMemo>("mName")->Text(),
                 QString::fromUtf16(u"Демонстрационная система"));
        QVERIFY(!f.Control<TKVTrackBar>("tbSiren")->ValueLabel()->font().bold());
        QCOMPARE(f.Control<TKVGrid>("gridRecords")->item(0, 1)->text(), QStringLiteral("0"));
        QVERIFY(f.Item(Main, mlExt)->IsModified());
        f.Devices.WriteDevice(main, MemoryBit(mlExt));

        QByteArray defaults = expected;
        defaults[193] = char(0x00);
        defaults[194] = char(0x40);
        defaults[195] = char(0x43);
        defaults[204] = char(30);
        defaults[224] = char(0x01);
        defaults[225] = char(0xF4);
        defaults.replace(176, 16, QByteArray(16, '\0'));
        defaults.replace(432, 32, Cp1251(QString::fromUtf16(u"Демонстрационная система"), 32));
        QCOMPARE(f.Module(Main, mlExt, 0, 1024), defaults);

        // Read back from the module: the page shows what was written.
        f.Item(Main, mlExt)->SetValid(false);
        QVERIFY(f.Show());
        QCOMPARE(f.Control<TKVTrackBar>("tbSiren")->Position(), 30);
        QCOMPARE(f.Control<TKVGrid>("gridRecords")->item(0, 1)->text(), QStringLiteral("0"));
    }

    void siblingsOnTwoPagesFollowEachOther()
    {
        TSystemFixture f(QStringLiteral("broadcast=0;poll=0"), 2);
        QVERIFY(f.Show(1));
        QVERIFY(f.Show(2));
        // The second page needed no read: its controls were loaded with the first.
        QCOMPARE(f.ReadsOf(Main, mlExt), 1);
        QCOMPARE(f.Control<TKVTrackBar>("tbSiren", 2)->Position(), 0x23);

        f.Control<TKVCheckBox>("cbConfirm", 2)->setChecked(false);
        QVERIFY(!f.Control<TKVCheckBox>("cbConfirm", 1)->isChecked());
        f.Control<TKVRadioGroup>("rgLevel", 1)->SetItemIndex(6);
        QCOMPARE(f.Control<TKVRadioGroup>("rgLevel", 2)->ItemIndex(), 6);
        f.Control<TKVTrackBar>("tbSiren", 1)->SetPosition(12);
        QCOMPARE(f.Control<TKVTrackBar>("tbSiren", 2)->Position(), 12);
        QCOMPARE(f.Control<TKVTrackBar>("tbSiren", 2)->ValueLabel()->text(),
                 QString::fromUtf16(u"12 с"));
        // Both store the same value.
        f.Devices.WriteDevice(f.Devices.DeviceByAddr(Main), MemoryBit(mlExt));
        QCOMPARE(f.Module(Main, mlExt, 204, 1), QByteArray(1, char(12)));
        QCOMPARE(int(f.Module(Main, mlExt, 195, 1)[0]) & 0x0F, 6);
    }

    void lampsFollowTheModulesReports()
    {
        TSystemFixture f;
        QVERIFY(f.Show());
        auto *door = f.Control<TKVLabel>("lbDoor");
        QVERIFY(!door->Active());
        TLanMsg report;
        report.Src = Main;
        report.Dst = 0;
        report.Cmd = 3;
        report.DataLen = 1;
        report.Data[0] = 0x80; // flag 0 (door) on
        f.Sim->SendFromModule(report);
        QTRY_VERIFY(door->Active());
        report.Data[0] = 0x00;
        f.Sim->SendFromModule(report);
        QTRY_VERIFY(!door->Active());
    }
};

QTEST_MAIN(TestPageShow)
#include "tst_pageshow.moc"
