// The sensor and transceiver pages against korvan-sim on a pseudo-terminal: the tilt
// sensor's lamps from scripted state bytes, the sensor mode panels from the modules' mode
// messages and the byte "Применить" sends, the TS module's registers with their bit fields
// and read-outs, written back with the other bits of each byte kept.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "bound/controls/kvboundlabel.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "common/timescale.h"
#include "pages/shockdiag.h"
#include "pages/tiltoptions.h"
#include "pages/tsproperties.h"
#include "pagesfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

constexpr int TS = 5;

const QString Tilt = QStringLiteral("TiltOptions");
const QString Shock = QStringLiteral("ShockDiag");
const QString Radio = QStringLiteral("TSProperties");

} // namespace

class TstSensorPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;

    template <class T> T *Find(const QString &page, const char *name)
    {
        T *control = f->Find<T>(page, name);
        if (!control) qWarning("no %s on %s", name, qPrintable(page));
        return control;
    }
    QString Text(const char *label) { return Find<QLabel>(Radio, label)->text(); }
    // A message from a module, as the module would put it on the bus.
    bool FromModule(int src, int dst, int cmd, const char *hex)
    {
        return f->Command(QStringLiteral("send %1 %2 %3 %4")
                              .arg(src)
                              .arg(dst)
                              .arg(cmd)
                              .arg(QLatin1String(hex))) == QLatin1String("ok");
    }
    // Shown, with the page's polls sent and the last of them (lastPoll, "DST CMD") received
    // by the module, so that every answer to the earlier ones is on its way before anything
    // the test sends.
    TKVFrame *ShowQuietly(const QString &page, const char *lastPoll)
    {
        TKVFrame *frame = f->Show(page);
        if (!frame) return nullptr;
        const QString last = QStringLiteral("ok 1 %1 r").arg(QLatin1String(lastPoll));
        const bool quiet = QTest::qWaitFor(
            [&] {
                return f->Adapter->QueuedCount() == 0 &&
                       f->Command(QStringLiteral("last")).startsWith(last);
            },
            Scaled(5000));
        if (!quiet) qWarning("last message: %s", qPrintable(f->Command(QStringLiteral("last"))));
        return quiet ? frame : nullptr;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }

    void init()
    {
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start());
    }

    void cleanup() { f.reset(); }

    // The page shows the sensor's thresholds; a state byte 0x11 lights "Боковой удар" and
    // "Боковой наклон"; 0x10 puts the tilt lamp out at once, while the crash lamp goes out
    // when its period ends, and a repeated bit 4 meanwhile does not prolong it.
    void tiltLamps()
    {
        QVERIFY(f->Set(23, "int", 22, QByteArray::fromHex("0564070009031e04")));
        auto *page = qobject_cast<TTiltOptions *>(ShowQuietly(Tilt, "23 0"));
        QVERIFY(page);
        QCOMPARE(Find<TKVTrackBar>(Tilt, "KVTrackBar1")->Position(), 5);
        QCOMPARE(Find<TKVTrackBar>(Tilt, "KVTrackBar2")->Position(), 100);
        QCOMPARE(Find<TKVTrackBar>(Tilt, "KVTrackBar2")->ValueLabel()->text(),
                 QStringLiteral("100"));
        QCOMPARE(Find<TKVTrackBar>(Tilt, "KVTrackBar4")->Position(), 7);
        QCOMPARE(Find<TKVTrackBar>(Tilt, "KVTrackBar3")->Position(), 9);
        QCOMPARE(Find<TKVTrackBar>(Tilt, "KVTrackBar6")->Position(), 30);
        QCOMPARE(Find<TKVTrackBar>(Tilt, "KVTrackBar7")->Position(), 4);

        TKVLabel *crash = page->Lamp(0);
        TKVLabel *tiltX = page->Lamp(2);
        QCOMPARE(crash->objectName(), QStringLiteral("LCrash"));
        QCOMPARE(tiltX->objectName(), QStringLiteral("LTiltX"));
        // The timers run from the page's creation; the first period is over.
        QTRY_VERIFY_WITH_TIMEOUT(!page->Timer(0)->isActive(), Scaled(6000));

        QVERIFY(FromModule(23, 0, 3, "11"));
        QTRY_VERIFY_WITH_TIMEOUT(crash->Active() && tiltX->Active(), Scaled(3000));
        for (int i : {1, 3, 4, 5})
            QVERIFY2(!page->Lamp(i)->Active(), qPrintable(page->Lamp(i)->objectName()));
        QVERIFY(page->Timer(0)->isActive());

        QVERIFY(FromModule(23, 0, 3, "10"));
        QTRY_VERIFY_WITH_TIMEOUT(!tiltX->Active(), Scaled(3000));
        QVERIFY(crash->Active());

        // A second byte with bit 4 a while later (bit 0 again shows it has arrived).
        QTRY_VERIFY_WITH_TIMEOUT(page->Timer(0)->remainingTime() < 3000, Scaled(3000));
        QVERIFY(FromModule(23, 0, 3, "11"));
        QTRY_VERIFY_WITH_TIMEOUT(tiltX->Active(), Scaled(3000));
        QVERIFY(crash->Active());
        QVERIFY(page->Timer(0)->remainingTime() < 3000);
        QVERIFY(FromModule(23, 0, 3, "10"));
        QTRY_VERIFY_WITH_TIMEOUT(!tiltX->Active(), Scaled(3000));
        // Out when the first period ends, and the timer stopped.
        QTRY_VERIFY_WITH_TIMEOUT(!crash->Active(), Scaled(5000));
        QVERIFY(!page->Timer(0)->isActive());

        // A byte without the bit puts a lamp out and stops its timer.
        QVERIFY(FromModule(23, 0, 3, "20"));
        QTRY_VERIFY_WITH_TIMEOUT(page->Lamp(1)->Active(), Scaled(3000));
        QVERIFY(page->Timer(1)->isActive());
        QVERIFY(FromModule(23, 0, 3, "00"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->Lamp(1)->Active(), Scaled(3000));
        QVERIFY(!page->Timer(1)->isActive());
    }

    // Mode bytes from the main unit's commands to the sensors: the boxes, the texts in the
    // shock sensor's and the microwave sensors' forms; "Применить" sends the ticked flags with
    // the bits that have no box as they came.
    void shockModes()
    {
        auto *page = qobject_cast<TShockDiag *>(f->Host->Page(Shock));
        QVERIFY(page);
        // Nothing to start from before a mode byte has arrived.
        QVERIFY(!page->ApplyButton(TShockDiag::grShock)->isEnabled());
        QVERIFY(!page->Apply(TShockDiag::grShock));
        QVERIFY(ShowQuietly(Shock, "22 0"));
        // The sensors answered the page's polls with their modes.
        QTRY_VERIFY_WITH_TIMEOUT(page->HasMode(TShockDiag::grRadar2), Scaled(3000));
        QVERIFY(page->ApplyButton(TShockDiag::grShock)->isEnabled());

        QVERIFY(FromModule(2, 20, 0, "45"));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->ModeByte(TShockDiag::grShock)), 0x45, Scaled(3000));
        QVERIFY(Find<QCheckBox>(Shock, "cbMute")->isChecked());
        QVERIFY(Find<QCheckBox>(Shock, "cbAdaptOff")->isChecked());
        QVERIFY(!Find<QCheckBox>(Shock, "cbOff")->isChecked());
        QVERIFY(!Find<QCheckBox>(Shock, "cbReset")->isChecked());
        QCOMPARE(page->TextLabel(TShockDiag::grShock)->text(),
                 U(u"режим молчания, включен, адаптация выключена"));

        QVERIFY(FromModule(2, 21, 0, "0c"));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->ModeByte(TShockDiag::grRadar1)), 0x0C, Scaled(3000));
        QVERIFY(Find<QCheckBox>(Shock, "cbPermanent")->isChecked());
        QVERIFY(Find<QCheckBox>(Shock, "cbHighSens")->isChecked());
        QVERIFY(!Find<QCheckBox>(Shock, "cbR1Mute")->isChecked());
        QVERIFY(!Find<QCheckBox>(Shock, "cbR1Off")->isChecked());
        QCOMPARE(page->TextLabel(TShockDiag::grRadar1)->text(),
                 U(u"включен, запрет импульсного режима, режим автоснятия"));

        QVERIFY(FromModule(2, 22, 0, "02"));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->ModeByte(TShockDiag::grRadar2)), 0x02, Scaled(3000));
        QVERIFY(Find<QCheckBox>(Shock, "cbR2Off")->isChecked());
        QCOMPARE(page->TextLabel(TShockDiag::grRadar2)->text(), U(u"выключен"));

        // Bit 2 has no box on the shock panel: it goes out as it came.
        Find<QCheckBox>(Shock, "cbReset")->click();
        page->ApplyButton(TShockDiag::grShock)->click();
        QTRY_COMPARE_WITH_TIMEOUT(f->Command(QStringLiteral("last")),
                                  QStringLiteral("ok 1 20 0 - c5"), Scaled(3000));
        QCOMPARE(int(page->ModeByte(TShockDiag::grShock)), 0xC5);
        QVERIFY(page->NoteLabel(TShockDiag::grShock)->text().isEmpty());
        // The text follows the next mode byte, not the button.
        QCOMPARE(page->TextLabel(TShockDiag::grShock)->text(),
                 U(u"режим молчания, включен, адаптация выключена"));
    }

    // A bit without a box (bit 5) is kept; ticks the user has not applied survive a mode byte
    // arriving meanwhile; offline, nothing is sent and the panel says so.
    void shockKeptBitsAndUnappliedTicks()
    {
        auto *page = qobject_cast<TShockDiag *>(ShowQuietly(Shock, "22 0"));
        QVERIFY(page);
        QVERIFY(FromModule(2, 21, 0, "21"));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->ModeByte(TShockDiag::grRadar1)), 0x21, Scaled(3000));
        QVERIFY(Find<QCheckBox>(Shock, "cbR1Mute")->isChecked());

        // The user unticks "Режим молчания" and ticks "Датчик выключен"; then the main unit
        // arms and sends its own mode.
        Find<QCheckBox>(Shock, "cbR1Mute")->click();
        Find<QCheckBox>(Shock, "cbR1Off")->click();
        QVERIFY(FromModule(2, 21, 0, "24"));
        QTRY_COMPARE_WITH_TIMEOUT(int(page->ModeByte(TShockDiag::grRadar1)), 0x24, Scaled(3000));
        QCOMPARE(page->TextLabel(TShockDiag::grRadar1)->text(),
                 U(u"включен, запрет импульсного режима"));
        QVERIFY(!Find<QCheckBox>(Shock, "cbR1Mute")->isChecked());
        QVERIFY(Find<QCheckBox>(Shock, "cbR1Off")->isChecked());
        QVERIFY(!Find<QCheckBox>(Shock, "cbPermanent")->isChecked());

        page->ApplyButton(TShockDiag::grRadar1)->click();
        // Bit 5 kept, bit 1 ticked, the rest as the boxes show.
        QTRY_COMPARE_WITH_TIMEOUT(f->Command(QStringLiteral("last")),
                                  QStringLiteral("ok 1 21 0 - 22"), Scaled(3000));
        // Applied: the next mode byte shows again.
        QVERIFY(FromModule(2, 21, 0, "01"));
        QTRY_VERIFY_WITH_TIMEOUT(Find<QCheckBox>(Shock, "cbR1Mute")->isChecked(), Scaled(3000));
        QVERIFY(!Find<QCheckBox>(Shock, "cbR1Off")->isChecked());

        f->Adapter->Disconnect();
        const QString before = f->Command(QStringLiteral("last"));
        Find<QCheckBox>(Shock, "cbR2Mute")->click();
        QVERIFY(!page->Apply(TShockDiag::grRadar2));
        QCOMPARE(page->NoteLabel(TShockDiag::grRadar2)->text(), TShockDiag::NotSentText());
        QVERIFY(page->ModeByte(TShockDiag::grRadar2) & 0x01);
        QCOMPARE(f->Command(QStringLiteral("last")), before);
    }

    // When the page is shown, the main unit's availability decides each panel's enabling,
    // whatever the sensor's; the button waits for a mode byte besides.
    void shockPanelsFollowTheMainUnit_data()
    {
        QTest::addColumn<QString>("absent");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("main unit absent") << "2" << false;
        QTest::newRow("sensor absent") << "21" << true;
    }

    void shockPanelsFollowTheMainUnit()
    {
        QFETCH(QString, absent);
        QFETCH(bool, enabled);
        QCOMPARE(f->Command(QStringLiteral("present %1 off").arg(absent)), QStringLiteral("ok"));
        auto *page = qobject_cast<TShockDiag *>(f->Show(Shock));
        QVERIFY(page);
        for (const char *box : {"cbMute", "cbReset", "cbR1Mute", "cbPermanent", "cbR2AdaptOff"})
            QVERIFY2(Find<QCheckBox>(Shock, box)->isEnabled() == enabled, box);
        for (auto group : {TShockDiag::grShock, TShockDiag::grRadar1, TShockDiag::grRadar2})
            QVERIFY(!page->ApplyButton(group)->isEnabled());
    }

    // The registers as the module holds them, with the read-outs computed from the loaded
    // fields; the read-outs follow every change.
    void transceiverReadOuts()
    {
        // Byte 16: bandwidth exponent 3, mantissa 3, data rate exponent 10; 17: mantissa 131;
        // 19: spacing exponent 2; 20: spacing mantissa 248; 22: RX_TIME 0; 30/31: Event 0;
        // 32: WOR_RES 0, EVENT1 7; byte 7 bit 4 clear.
        QVERIFY(f->Set(TS, "int", 16, QByteArray::fromHex("fa8302a2f8")));
        QVERIFY(f->Set(TS, "int", 22, QByteArray::fromHex("00")));
        QVERIFY(f->Set(TS, "int", 30, QByteArray::fromHex("876b70")));
        QVERIFY(f->Set(TS, "int", 7, QByteArray::fromHex("04")));
        auto *page = qobject_cast<TTSProperties *>(f->Host->Page(Radio));
        QVERIFY(page);
        // Before anything is loaded, nothing (neither a placeholder nor a label's own name).
        for (const char *readOut : {"Label2", "Label4", "Label6", "Label7", "Label8", "Label10"})
            QVERIFY2(Text(readOut).isEmpty(), readOut);
        QVERIFY(f->Show(Radio));

        QCOMPARE(Find<TKVRadioGroup>(Radio, "CHANBW_E")->ItemIndex(), 3);
        QCOMPARE(Find<TKVRadioGroup>(Radio, "CHANBW_M")->ItemIndex(), 3);
        QCOMPARE(Find<TKVTrackBar>(Radio, "DRATE_E")->Position(), 10);
        QCOMPARE(Find<TKVTrackBar>(Radio, "DRATE_E")->ValueLabel()->text(), QStringLiteral("10"));
        QCOMPARE(Find<TKVRadioGroup>(Radio, "KVRadioGroup5")->ItemIndex(), 2);
        QCOMPARE(Find<TKVRadioGroup>(Radio, "EVENT1")->ItemIndex(), 7);
        QCOMPARE(Text("Label2"), QStringLiteral("=  58.04 kHz"));
        QCOMPARE(Text("Label4"), QStringLiteral("=    38.38 kbps"));
        QCOMPARE(Text("Label6"), QStringLiteral("=   199.95 kHz"));
        QCOMPARE(Text("Label7"), QStringLiteral("3.61"));
        QCOMPARE(Text("Label8"), QStringLiteral("    1.0000c"));
        QCOMPARE(Text("Label10"), QStringLiteral("Event1=    1.3846 ms"));

        Find<TKVRadioGroup>(Radio, "CHANBW_E")->Button(0)->click();
        Find<TKVRadioGroup>(Radio, "CHANBW_M")->Button(0)->click();
        QCOMPARE(Text("Label2"), QStringLiteral("= 812.50 kHz"));
        // The WOR_AUTOSYNC boxes are one bit and follow each other.
        auto *autoSync = Find<TKVCheckBox>(Radio, "WOR_AUTOSYNC");
        auto *autoSync2 = Find<TKVCheckBox>(Radio, "KVCheckBox2");
        autoSync->click();
        QVERIFY(autoSync2->isChecked());
        QCOMPARE(Text("Label10"), QStringLiteral("Event1=    5.5385 ms"));
        autoSync2->click();
        QVERIFY(!autoSync->isChecked());
        QCOMPARE(Text("Label10"), QStringLiteral("Event1=    1.3846 ms"));
        // WOR_RES moves the receive time-out and Event 0 with it.
        Find<TKVRadioGroup>(Radio, "WOR_RES")->Button(1)->click();
        QCOMPARE(Text("Label7"), QStringLiteral("18.03"));
        QCOMPARE(Text("Label8"), QStringLiteral("   32.0003c"));
        // RX_TIME 7 has no factor.
        Find<TKVRadioGroup>(Radio, "RX_TIME")->Button(7)->click();
        QCOMPARE(Text("Label7"), QStringLiteral("?"));
        Find<TKVTrackBar>(Radio, "CHANSPC_M")->SetPosition(0);
        QCOMPARE(Text("Label6"), QStringLiteral("=   101.56 kHz"));
        Find<TKVTrackBar>(Radio, "DRATE_M")->SetPosition(0);
        QCOMPARE(Find<TKVTrackBar>(Radio, "DRATE_M")->ValueLabel()->text(), QStringLiteral("00"));
        QCOMPARE(Text("Label4"), QStringLiteral("=    25.39 kbps"));
    }

    // Value labels of the track bars and the display time's steps.
    void transceiverTrackBars_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("display 60") << "KVTrackBar1" << 60 << U(u"3 сек");
        QTest::newRow("display 79") << "KVTrackBar1" << 79 << U(u"3 сек");
        QTest::newRow("display 600") << "KVTrackBar1" << 600 << U(u"30 сек");
        QTest::newRow("sync0 171") << "KVTrackBar2" << 171 << "0xAB";
        QTest::newRow("sync1 5") << "KVTrackBar4" << 5 << "0x05";
        QTest::newRow("channel 255") << "CHAN" << 255 << "0xFF";
        QTest::newRow("carrier sense 12") << "KVTrackBar6" << 12 << "0x0C";
        QTest::newRow("packet length 7") << "KVTrackBar3" << 7 << "7";
        QTest::newRow("drate_e 7") << "DRATE_E" << 7 << "07";
        QTest::newRow("event0 135") << "EVENT0" << 135 << "135";
    }

    void transceiverTrackBars()
    {
        QFETCH(QString, bar);
        QFETCH(int, position);
        QFETCH(QString, text);
        QVERIFY(f->Show(Radio));
        auto *b = Find<TKVTrackBar>(Radio, qPrintable(bar));
        QVERIFY(b);
        b->SetPosition(position);
        QCOMPARE(b->ValueLabel()->text(), text);
    }

    void transceiverDisplayTime()
    {
        QVERIFY(f->Set(TS, "int", 110, QByteArray::fromHex("5802"))); // 600
        QVERIFY(f->Show(Radio));
        auto *bar = Find<TKVTrackBar>(Radio, "KVTrackBar1");
        QCOMPARE(bar->Position(), 600);
        QCOMPARE(bar->ValueLabel()->text(), U(u"30 сек"));
        QCOMPARE(bar->singleStep(), 20);
        QCOMPARE(bar->pageStep(), 100);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(bar->Position(), 580);
        QTest::keyClick(bar, Qt::Key_PageDown);
        QCOMPARE(bar->Position(), 480);
        f->Devices.WriteDevice(f->Devices.DeviceByAddr(TS), StorableMemories);
        QCOMPARE(f->Memory(TS, "int", 110, 2), QByteArray::fromHex("e001"));
    }

    // Reserved items can be chosen only while the module's value is one of them.
    void transceiverReservedItems()
    {
        // MOD_FORMAT 2 ("-"), LENGTH_CONFIG 1, WOR_RES 3 ("n/a"), RX_TIME 0.
        QVERIFY(f->Set(TS, "int", 18, QByteArray::fromHex("22")));
        QVERIFY(f->Set(TS, "int", 22, QByteArray::fromHex("00")));
        QVERIFY(f->Set(TS, "int", 8, QByteArray::fromHex("45")));
        QVERIFY(f->Set(TS, "int", 32, QByteArray::fromHex("03")));
        QVERIFY(f->Show(Radio));
        auto *format = Find<TKVRadioGroup>(Radio, "KVRadioGroup8");
        auto *length = Find<TKVRadioGroup>(Radio, "KVRadioGroup3");
        auto *resolution = Find<TKVRadioGroup>(Radio, "WOR_RES");
        QCOMPARE(format->ItemIndex(), 2);
        QVERIFY(format->Button(2)->isEnabled());
        for (int i : {4, 5, 6})
            QVERIFY(!format->Button(i)->isEnabled());
        for (int i : {0, 1, 3, 7})
            QVERIFY(format->Button(i)->isEnabled());
        QCOMPARE(length->ItemIndex(), 1);
        QVERIFY(!length->Button(3)->isEnabled());
        QCOMPARE(resolution->ItemIndex(), 3);
        QVERIFY(resolution->Button(3)->isEnabled());
        QVERIFY(!resolution->Button(2)->isEnabled());
        // A read-out with a value outside its table.
        QCOMPARE(Text("Label7"), QStringLiteral("46.88"));
        format->Button(3)->click();
        QVERIFY(!format->Button(2)->isEnabled());
    }

    // The bit fields write their own bits: bytes that mix radio groups, nibble track bars and
    // check boxes keep the others; restoring defaults leaves the chip registers alone.
    void transceiverWritesBitFields()
    {
        QVERIFY(f->Set(TS, "int", 16, QByteArray::fromHex("fa")));
        QVERIFY(f->Set(TS, "int", 28, QByteArray::fromHex("5b")));
        QVERIFY(f->Set(TS, "int", 32, QByteArray::fromHex("f9")));
        const QByteArray registers = f->Memory(TS, "int", 0, 47);
        QVERIFY(f->Show(Radio));
        QCOMPARE(Find<TKVRadioGroup>(Radio, "KVRadioGroup23")->ItemIndex(), 1);
        QCOMPARE(Find<TKVTrackBar>(Radio, "KVTrackBar6")->Position(), 11);
        QVERIFY(Find<TKVCheckBox>(Radio, "KVCheckBox18")->isChecked());
        QCOMPARE(Find<TKVRadioGroup>(Radio, "WOR_RES")->ItemIndex(), 1);
        QCOMPARE(Find<TKVRadioGroup>(Radio, "EVENT1")->ItemIndex(), 7);
        QVERIFY(Find<TKVCheckBox>(Radio, "KVCheckBox19")->isChecked());
        QVERIFY(Find<TKVCheckBox>(Radio, "KVCheckBox20")->isChecked());

        Find<TKVRadioGroup>(Radio, "CHANBW_M")->Button(1)->click();
        Find<TKVRadioGroup>(Radio, "KVRadioGroup23")->Button(2)->click();
        Find<TKVRadioGroup>(Radio, "EVENT1")->Button(2)->click();
        Find<TKVCheckBox>(Radio, "KVCheckBox20")->click();
        TLanDevice *ts = f->Devices.DeviceByAddr(TS);
        f->Devices.WriteDevice(ts, StorableMemories);
        QCOMPARE(f->Memory(TS, "int", 16, 1), QByteArray::fromHex("da"));
        QCOMPARE(f->Memory(TS, "int", 28, 1), QByteArray::fromHex("6b"));
        QCOMPARE(f->Memory(TS, "int", 32, 1), QByteArray::fromHex("29"));

        // Defaults: the display settings only.
        Find<TKVCheckBox>(Radio, "KVCheckBox1")->click();
        Find<TKVTrackBar>(Radio, "KVTrackBar1")->SetPosition(300);
        f->Devices.WriteDevice(ts, StorableMemories);
        QCOMPARE(f->Memory(TS, "int", 110, 2), QByteArray::fromHex("2c01"));
        const QByteArray written = f->Memory(TS, "int", 0, 47);
        f->Devices.ResetDevice(ts, MemoryBit(mlInt));
        QCOMPARE(Find<TKVRadioGroup>(Radio, "CHANBW_M")->ItemIndex(), 1);
        QCOMPARE(Find<TKVTrackBar>(Radio, "KVTrackBar1")->Position(), 60);
        f->Devices.WriteDevice(ts, StorableMemories);
        QCOMPARE(f->Memory(TS, "int", 0, 47), written);
        QCOMPARE(f->Memory(TS, "int", 110, 2), QByteArray::fromHex("3c00"));
        QCOMPARE(f->Memory(TS, "int", 100, 1), QByteArray::fromHex("00"));
        QVERIFY(registers != written);
    }
};

QTEST_MAIN(TstSensorPages)
#include "tst_sensorpages.moc"
