// The GSM module's pages against korvan-sim on a pseudo-terminal: value conversions as they
// reach the module and come back, dependencies between controls, the commands the pages send
// (and refuse while offline), input rules, and the pager variant.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>

#include "bound/controls/groupbutton.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "buslink/lanmsg.h"
#include "catalogue/gsmtexts.h"
#include "devmem/msgmemoryitem.h"
#include "pages/gsmdiag.h"
#include "pages/gsmmessages.h"
#include "pages/gsmoptions.h"
#include "pages/gsmproperties.h"
#include "pages/gsmtimes.h"
#include "pagesfixture.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Drives the GSM module's options, properties, times, messages and diagnostics pages against a
// fresh TPagesFixture that each test builds with Start and cleanup throws away, so every test
// begins from the module's factory memory. Tests poke module bytes before Show so the page's first
// load converts them, then drive widgets, call Write to push the storable memories out and read
// the module's copy back with Byte or Memory. Commands the pages send are counted on the simulator
// side with Count, and module answers are injected straight into the message memory with Report.
// Offline paths suspend the adapter and compare the adapter's queue length and the page texts
// caught in messages. Gsm is the module's bus address that the helpers pass to the fixture.
constexpr int Gsm = 3;

// Types any text, one key event per character (QTest's key clicks know ASCII only).
void Type(QWidget *widget, const QString &text)
{
    // Each QChar becomes one Click carrying Qt::Key_unknown and the character as its text, so a
    // line edit's input rules see Cyrillic or other non-Latin characters exactly as if they were
    // typed.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Each private slot is one behaviour; the helpers above the slots let tests speak in module
// offsets, command numbers and page names instead of fixture calls.
class TstGsmPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;
    // Texts the shown pages report through OnMessage, wired in Show and cleared in Start; tests
    // count them to check that an offline command was refused with exactly one message each.
    QStringList messages;

    TLanDevice *Device() const { return f->Devices.DeviceByAddr(Gsm); }
    // Reads one byte of the named memory, "int" by default, and returns it unsigned as 0..255; an
    // empty read gives -1, which no expected byte can match, so a failed read fails the
    // comparison.
    int Byte(int offset, const char *mem = "int")
    {
        const QByteArray b = f->Memory(Gsm, mem, offset, 1);
        return b.isEmpty() ? -1 : std::uint8_t(b.at(0));
    }
    // Writes into the simulator's copy and returns whether the fixture took it; tests wrap it in
    // QVERIFY and call it before Show so the bytes are what the page loads.
    bool SetBytes(int offset, const QByteArray &bytes, const char *mem = "int")
    {
        return f->Set(Gsm, mem, offset, bytes);
    }
    // The value is cast to char, so 0xF0 or 200 lands as that raw byte; only the "int" memory is
    // reachable this way.
    bool SetByte(int offset, int value) { return SetBytes(offset, QByteArray(1, char(value))); }
    // Sends "count <address> <command> <data>" to the simulator, e.g. Count(46, "30") sends "count
    // 3 46 30"; a reply "ok N" yields N, any other reply -1. With no data the line ends in a space
    // and the simulator is asked about that command without data.
    int Count(int cmd, const QString &data = {})
    {
        const QString reply =
            f->Command(QStringLiteral("count %1 %2 %3").arg(Gsm).arg(cmd).arg(data));
        return reply.startsWith(QLatin1String("ok ")) ? reply.mid(3).toInt() : -1;
    }
    // A report of the module (an answer to the program) as its message memory takes it.
    void Report(int cmd, const QByteArray &bytes)
    {
        // ItemByAddr returns the base item type, so the message memory is cast to TMsgMemoryItem;
        // the injected message is an answer from the module to address 1.
        auto *messages = dynamic_cast<TMsgMemoryItem *>(f->Devices.ItemByAddr(Gsm, mlMsg));
        QVERIFY(messages);
        TLanMsg msg;
        msg.Src = Gsm;
        msg.Dst = 1;
        msg.Cmd = static_cast<std::uint8_t>(cmd);
        msg.IsAnswer = true;
        // DataLen and each data byte are taken as std::uint8_t, so the report's bytes pass through
        // unchanged.
        msg.DataLen = static_cast<std::uint8_t>(bytes.size());
        for (int i = 0; i < bytes.size(); ++i)
            msg.Data[std::size_t(i)] = std::uint8_t(bytes[i]);
        bool handled = false;
        // The message goes straight to the memory item, bypassing the adapter, so the page updates
        // synchronously and tests compare labels right after without QTRY.
        messages->HandleMessage(msg, handled);
        QVERIFY(handled);
    }
    // Write sends every storable memory of the device; Read fetches only the "int" memory back,
    // which makes the shown page reload its controls.
    void Write() { f->Devices.WriteDevice(Device(), StorableMemories); }
    void Read() { f->Devices.ReadDevice(Device(), MemoryBit(mlInt)); }
    // Only the "int" item's flag is checked, so changes on the message pages do not show here.
    bool Modified() const { return f->Devices.ItemByAddr(Gsm, mlInt)->IsModified(); }

    template <class T> T *Find(const QString &page, const char *name)
    {
        return f->Find<T>(page, name);
    }
    template <class TPage> TPage *Show(const QString &name)
    {
        // qobject_cast yields null when the named page is not of the expected type, which the
        // tests' QVERIFY then catches.
        auto *page = qobject_cast<TPage *>(f->Show(name));
        if (page) {
            // Replaced on every Show, so messages of an earlier page instance stop arriving here.
            page->OnMessage = [this](const QString &text) { messages << text; };
            // A page that wants to be shown again is, as the main window does it.
            connect(
                page, &TKVFrame::ShowAgain, page, [this, name] { f->Show(name); },
                Qt::UniqueConnection);
        }
        return page;
    }
    bool Start(const QStringList &arguments = {})
    {
        // Each call builds a whole new fixture, optionally with arguments such as "--pager", and
        // drops the caught messages of any earlier run.
        f = std::make_unique<TPagesFixture>();
        messages.clear();
        return f->Start(arguments);
    }

private slots:
    // Runs after every test function and data row, so no simulator, adapter or page outlives the
    // test that made it.
    void cleanup() { f.reset(); }

    // The factory bytes as the options page shows them.
    void optionsShowTheModule()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        auto *charge = page->findChild<TKVTrackBar *>(QStringLiteral("tbChargeVoltage"));
        auto *heatOn = page->findChild<TKVTrackBar *>(QStringLiteral("KVTrackBar1"));
        auto *heatOff = page->findChild<TKVTrackBar *>(QStringLiteral("KVTrackBar2"));
        QVERIFY(charge && heatOn && heatOff);
        // Factory byte 149 at offset 2 is position 4 with "13.40 В"; byte 0xEE at 3, read as a
        // signed 8-bit value, is -18.
        QCOMPARE(Byte(2), 149);
        QCOMPARE(charge->Position(), 4);
        QCOMPARE(charge->ValueLabel()->text(), QStringLiteral("13.40 В"));
        QCOMPARE(Byte(3), 0xEE);
        QCOMPARE(heatOn->Position(), -18);
        QCOMPARE(heatOff->Position(), -16);
        // Loading the module's bytes into the controls must not mark the memory as changed.
        QVERIFY(!Modified());
    }

    // Bytes that come from the module load through the conversions.
    void optionsLoadConversions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label");
        // Each row pokes byte at address, then expects that slider position and value label after
        // the page loads.
        QTest::newRow("charge 100") << "tbChargeVoltage" << 2 << 100 << 0 << "13.00 В";
        QTest::newRow("service 45") << "KVTrackBar5" << 41 << 45 << 3 << "45 мин";
        // The pulse ends: byte 0 loads as position 1 and byte 128 as position 101.
        QTest::newRow("pulse 0") << "KVTrackBar3" << 37 << 0 << 1 << "T0 = 0.05 c";
        QTest::newRow("pulse 128") << "KVTrackBar3" << 37 << 128 << 101 << "T0 = 5.50 c";
        // 0xFB is 251, which as a signed byte is 251 - 256 = -5.
        QTest::newRow("heating 0xFB") << "KVTrackBar1" << 3 << 0xFB << -5 << "-5 °C";
        // The low-voltage bar takes the byte itself as its position, unlike the charge bar where
        // 149 is position 4.
        QTest::newRow("low voltage 149") << "tbAccuRStart" << 1 << 149 << 149 << "13.44 В";
    }
    void optionsLoadConversions()
    {
        QFETCH(QString, control);
        QFETCH(int, address);
        QFETCH(int, byte);
        QFETCH(int, position);
        QFETCH(QString, label);
        QVERIFY(Start());
        // Poked before Show so the page's first load runs the conversion.
        QVERIFY(SetByte(address, byte));
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        auto *bar = page->findChild<TKVTrackBar *>(control);
        QVERIFY(bar);
        QCOMPARE(bar->Position(), position);
        QCOMPARE(bar->ValueLabel()->text(), label);
    }

    // Positions the user sets reach the module as the module's bytes.
    void optionsStoreConversions_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("byte");
        // Store direction: charge position 4 writes 149, the factory pair read back the other way.
        QTest::newRow("charge 4") << "tbChargeVoltage" << 4 << 2 << 149;
        QTest::newRow("charge 19") << "tbChargeVoltage" << 19 << 2 << 165;
        // Negative temperatures are written as two's complement: -16 gives 256 - 16 = 0xF0, -30
        // gives 0xE2.
        QTest::newRow("heating off -16") << "KVTrackBar2" << -16 << 4 << 0xF0;
        QTest::newRow("heating on -30") << "KVTrackBar1" << -30 << 3 << 0xE2;
        // Positions 100 and 101 write 100 and 128, the top position jumping past the bytes in
        // between.
        QTest::newRow("pulse 101") << "KVTrackBar3" << 101 << 37 << 128;
        QTest::newRow("pulse 100") << "KVTrackBar3" << 100 << 37 << 100;
        QTest::newRow("service 8") << "KVTrackBar5" << 8 << 41 << 120;
    }
    void optionsStoreConversions()
    {
        QFETCH(QString, control);
        QFETCH(int, position);
        QFETCH(int, address);
        QFETCH(int, byte);
        QVERIFY(Start());
        QVERIFY(SetByte(address, 50)); // a start that differs from every expected byte
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        auto *bar = page->findChild<TKVTrackBar *>(control);
        QVERIFY(bar);
        // setValue goes through the control's change path, so the memory item is marked modified
        // as for a user drag.
        bar->setValue(position);
        QVERIFY(Modified());
        Write();
        // Read after Write, so this is the simulator's copy and not the page's.
        QCOMPARE(Byte(address), byte);
    }

    // A pulse byte without a position is shown as unknown and written back unchanged until
    // the user moves the slider.
    void optionsUnknownPulseKept()
    {
        QVERIFY(Start());
        // 110 is a byte that no slider position produces, so the page keeps it instead of snapping
        // it.
        QVERIFY(SetByte(37, 110));
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        auto *bar = page->findChild<TKVTrackBar *>(QStringLiteral("KVTrackBar3"));
        QVERIFY(page->PulseKept());
        QVERIFY(bar->ValueLabel()->text().contains(QStringLiteral("110")));
        // Another change is written; the pulse byte stays.
        page->findChild<TKVCheckBox *>(QStringLiteral("KVCheckBox2"))->click();
        Write();
        QCOMPARE(Byte(37), 110);
        QCOMPARE(Byte(38) & 0x02, 0x02);
        // The user moves the slider: the byte follows it.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QVERIFY(!page->PulseKept());
        Write();
        QCOMPARE(Byte(37), 1);
    }

    // The unknown pulse byte gives way to every value the page is given other than by a load:
    // "Очистить", a default set on the control (the compare view's "Взять по умолчанию") and
    // a position set from outside (another view).
    void optionsUnknownPulseReplaced_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("clear") << "clear";
        QTest::newRow("default") << "default";
        QTest::newRow("position") << "position";
    }

    void optionsUnknownPulseReplaced()
    {
        QFETCH(QString, how);
        QVERIFY(Start());
        QVERIFY(SetByte(37, 110));
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        auto *bar = page->findChild<TKVTrackBar *>(QStringLiteral("KVTrackBar3"));
        QVERIFY(page->PulseKept());
        // ResetDevice on the "int" memory is the "Очистить" path, SetDefault the compare view's
        // default, and setValue a position set from another view.
        if (how == QLatin1String("clear"))
            f->Devices.ResetDevice(Device(), MemoryBit(mlInt));
        else if (how == QLatin1String("default"))
            bar->SetDefault();
        else
            bar->setValue(50);
        QVERIFY(!page->PulseKept());
        QVERIFY(!bar->ValueLabel()->text().contains(QStringLiteral("110")));
        QVERIFY(Modified());
        Write();
        // The expected byte comes from gsm::PulseToByte of wherever the bar ended, since clear and
        // default positions are not fixed here.
        QCOMPARE(Byte(37), gsm::PulseToByte(bar->Position()));
        QVERIFY(Byte(37) != 110);
    }

    // "импульс" while "MR" is chosen leaves no device; with another device it stays.
    void optionsPulseDropsMR()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        auto *device = page->findChild<TKVRadioGroup *>(QStringLiteral("rgID"));
        auto *action = page->findChild<TKVRadioGroup *>(QStringLiteral("rgAction"));
        // Factory device choice is index 1, the "MR" of the comment above.
        QCOMPARE(device->ItemIndex(), 1);
        // Choosing action 1 ("импульс") while MR is chosen drops the device choice to index 0.
        action->Button(1)->click();
        QCOMPARE(device->ItemIndex(), 0);
        QCOMPARE(action->ItemIndex(), 1);
        // With device 2 chosen, switching the action away and back to 1 keeps the device.
        device->Button(2)->click();
        action->Button(0)->click();
        action->Button(1)->click();
        QCOMPARE(device->ItemIndex(), 2);
        Write();
        // Bytes 35 and 36 take the device and action indexes, 2 and 1.
        QCOMPARE(Byte(35), 2);
        QCOMPARE(Byte(36), 1);
    }

    // CLIP on and off go out at once; offline they are refused with a message.
    void optionsClip()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        page->findChild<QPushButton *>(QStringLiteral("bCLIPOff"))->click();
        // Command 46 with data "30" is CLIP off and "31" on; QTRY because the command crosses the
        // adapter asynchronously.
        QTRY_COMPARE(Count(46, QStringLiteral("30")), 1);
        page->findChild<QPushButton *>(QStringLiteral("bCLIPOn"))->click();
        QTRY_COMPARE(Count(46, QStringLiteral("31")), 1);
        QVERIFY(messages.isEmpty());
        // A suspended adapter is how offline is simulated; the click must yield one message.
        f->Adapter->SetSuspended(true);
        page->findChild<QPushButton *>(QStringLiteral("bCLIPOff"))->click();
        QCOMPARE(messages.size(), 1);
        f->Adapter->SetSuspended(false);
        // Still 1 after resuming: the refused command did not reach the module later.
        QCOMPARE(Count(46, QStringLiteral("30")), 1);
    }

    void optionsPagerVariant()
    {
        QVERIFY(Start({QStringLiteral("--pager")}));
        auto *page = Show<TGSMOptions>(QStringLiteral("GSMOptions"));
        QVERIFY(page);
        // QTRY because the variant is decided from the module's answer, not at Show.
        QTRY_VERIFY(page->Pager());
        // isEnabledTo(page) checks the control and its parents up to the page, whatever the page's
        // own state.
        for (const char *name :
             {"kvdLifeSignal", "KVCheckBox8", "KVCheckBox6", "KVCheckBox2", "KVCheckBox5"})
            QVERIFY2(!page->findChild<QWidget *>(QLatin1String(name))->isEnabledTo(page), name);
        for (const char *name : {"KVTrackBar1", "tbChargeVoltage", "KVTrackBar3", "KVTrackBar5"})
            QVERIFY2(!page->findChild<QWidget *>(QLatin1String(name))->isEnabledTo(page), name);
        for (const char *name : {"cbGSMMonitor", "KVRadioGroup2", "tbAccuRStart", "KVCheckBox1"})
            QVERIFY2(page->findChild<QWidget *>(QLatin1String(name))->isEnabledTo(page), name);
        // What the variant lacks stays as the module has it.
        Write();
        // Byte 3 keeps factory 0xEE although its slider is disabled in this variant.
        QCOMPARE(Byte(3), 0xEE);
    }
    // Numbers take digits only, as typed or pasted, up to the digit count; Backspace works at
    // full length; the reason of a refusal is shown.
    void propertiesPhoneInput()
    {
        QVERIFY(Start());
        // Byte 204 holds the digit-count choice; 0 gives 11 digits.
        QVERIFY(SetByte(204, 0));
        auto *page = Show<TGSMProperties>(QStringLiteral("GSMProperties"));
        QVERIFY(page);
        QLineEdit *phone2 = page->Phone(2);
        QCOMPARE(page->Digits(), 11);
        QTest::keyClicks(phone2, QStringLiteral("79161234567"));
        QCOMPARE(phone2->text(), QStringLiteral("79161234567"));
        QVERIFY(page->Note()->text().isEmpty());
        QVERIFY(Modified());
        // A twelfth digit is refused and the note explains why.
        QTest::keyClick(phone2, Qt::Key_8);
        QCOMPARE(phone2->text(), QStringLiteral("79161234567"));
        QVERIFY(!page->Note()->text().isEmpty());
        // Backspace at full length is allowed and clears the note.
        QTest::keyClick(phone2, Qt::Key_Backspace);
        QCOMPARE(phone2->text(), QStringLiteral("7916123456"));
        QVERIFY(page->Note()->text().isEmpty());
        QTest::keyClicks(phone2, QStringLiteral("a"));
        QCOMPARE(phone2->text(), QStringLiteral("7916123456"));
        QVERIFY(page->Note()->text().contains(QStringLiteral("цифры")));
        // A paste with any non-digit is refused whole, not filtered: "+7" adds nothing, while "7"
        // alone fits.
        QGuiApplication::clipboard()->setText(QStringLiteral("+7"));
        phone2->paste();
        QCOMPARE(phone2->text(), QStringLiteral("7916123456"));
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        phone2->paste();
        QCOMPARE(phone2->text(), QStringLiteral("79161234567"));
        Write();
        // Phone(2) is stored at offset 182 as 11 ASCII digits.
        QCOMPARE(f->Memory(Gsm, "int", 182, 11), QByteArray("79161234567"));
    }

    // A shorter digit count cuts longer numbers; digits 12 on go to the continuation.
    void propertiesDigitCount()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMProperties>(QStringLiteral("GSMProperties"));
        QVERIFY(page);
        auto *digits = page->findChild<TKVRadioGroup *>(QStringLiteral("KVRadioGroup3"));
        // The module's second number has 13 digits.
        QCOMPARE(digits->ItemIndex(), 2);
        QCOMPARE(page->Phone(1)->text(), QStringLiteral("3804412345678"));
        // Button 3 gives 14 digits; of the 15 typed, the last is refused.
        digits->Button(3)->click();
        QCOMPARE(page->Digits(), 14);
        QLineEdit *phone3 = page->Phone(2);
        QTest::keyClicks(phone3, QStringLiteral("123456789012345"));
        QCOMPARE(phone3->text(), QStringLiteral("12345678901234"));
        Write();
        // The first 11 digits fill 182..192; digits 12 to 14, "234", go to the continuation at
        // 211.
        QCOMPARE(f->Memory(Gsm, "int", 182, 11), QByteArray("12345678901"));
        QCOMPARE(f->Memory(Gsm, "int", 211, 3), QByteArray("234"));
        // Back to 13 digits cuts the field to 13, so the continuation holds "23" and a zero.
        digits->Button(2)->click();
        QCOMPARE(phone3->text(), QStringLiteral("1234567890123"));
        Write();
        QCOMPARE(Byte(204), 2);
        QCOMPARE(f->Memory(Gsm, "int", 211, 3), QByteArray("23\0", 3));
        // 11 digits leaves the continuation all zeroes; phone 0's 11 digits at 160 stay as they
        // were.
        digits->Button(0)->click();
        QCOMPARE(phone3->text(), QStringLiteral("12345678901"));
        // The owner's 11 digits are not touched; the second number is cut too.
        QCOMPARE(page->Phone(0)->text(), QStringLiteral("79161234567"));
        QCOMPARE(page->Phone(1)->text(), QStringLiteral("38044123456"));
        Write();
        QCOMPARE(f->Memory(Gsm, "int", 211, 3), QByteArray(3, '\0'));
        QCOMPARE(f->Memory(Gsm, "int", 160, 11), QByteArray("79161234567"));
    }

    // Loading: the continuation counts by the digit count; a zero byte ends the number; bytes
    // that are no digits are flagged and kept until the number is changed.
    void propertiesPhoneLoad()
    {
        QVERIFY(Start());
        // Choice 2 (13 digits) makes the loader take two continuation bytes.
        QVERIFY(SetByte(204, 2));
        // Phone 1: the zero after "12345" ends the number, so "78901" is not shown.
        QVERIFY(SetBytes(171, QByteArray("12345\0"
                                         "78901",
                                         11)));
        // Phone 2: 'x' is no digit, so it is left out of the shown text and the number is flagged
        // damaged.
        QVERIFY(SetBytes(182, QByteArray("12x4567890\0", 11)));
        QVERIFY(SetBytes(160, QByteArray("79161234567")));
        // Phone 0's continuation is "895" but 13 digits take only "89": "79161234567" + "89" =
        // "7916123456789".
        QVERIFY(SetBytes(205, QByteArray("895")));
        auto *page = Show<TGSMProperties>(QStringLiteral("GSMProperties"));
        QVERIFY(page);
        QCOMPARE(page->Phone(0)->text(), QStringLiteral("7916123456789"));
        QCOMPARE(page->Phone(1)->text(), QStringLiteral("12345"));
        QCOMPARE(page->Phone(2)->text(), QStringLiteral("124567890"));
        QVERIFY(page->PhoneDamaged(2));
        QVERIFY(!page->PhoneDamaged(0));
        QVERIFY(!page->Note()->text().isEmpty());
        // An unrelated change forces a write; both phones' raw bytes, including those after a
        // zero, go back as loaded.
        page->findChild<TKVCheckBox *>(QStringLiteral("KVCheckBox10"))->click();
        Write();
        QCOMPARE(f->Memory(Gsm, "int", 182, 11), QByteArray("12x4567890\0", 11));
        QCOMPARE(f->Memory(Gsm, "int", 171, 11), QByteArray("12345\0"
                                                            "78901",
                                                            11));
        // Byte 11's bit 0x04 shows the checkbox change itself was written.
        QCOMPARE(Byte(11) & 0x04, 0x04);
    }

    void propertiesCoupling()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMProperties>(QStringLiteral("GSMProperties"));
        QVERIFY(page);
        auto box = [&](const char *name) {
            return page->findChild<TKVCheckBox *>(QLatin1String(name));
        };
        // KVCheckBox8 and KVCheckBox12 start hidden; KVCheckBox4 is visible.
        QVERIFY(box("KVCheckBox8")->isHidden());
        QVERIFY(box("KVCheckBox12")->isHidden());
        QVERIFY(!box("KVCheckBox4")->isHidden());
        // setChecked sets the start state; click drives the coupling: checking 4 checks 1,
        // unchecking 1 unchecks 4.
        box("KVCheckBox1")->setChecked(false);
        box("KVCheckBox4")->setChecked(false);
        box("KVCheckBox4")->click();
        QVERIFY(box("KVCheckBox1")->isChecked());
        box("KVCheckBox1")->click();
        QVERIFY(!box("KVCheckBox4")->isChecked());
        // Phone 2's call does not touch phone 1's call-back.
        box("KVCheckBox4")->click();
        box("KVCheckBox5")->click();
        box("KVCheckBox5")->click();
        QVERIFY(box("KVCheckBox4")->isChecked());
        Write();
        // Both coupled flags, bit 0 of bytes 10 and 13, reach the module set.
        QCOMPARE(Byte(10) & 0x01, 0x01);
        QCOMPARE(Byte(13) & 0x01, 0x01);
    }

    // An unknown delivery period is kept until the user picks one; codes go to the module.
    void propertiesDeliveryPeriod()
    {
        QVERIFY(Start());
        // Delivery code 5 has no button, so no item is chosen and the note names the code.
        QVERIFY(SetByte(8, 5));
        auto *page = Show<TGSMProperties>(QStringLiteral("GSMProperties"));
        QVERIFY(page);
        auto *period = page->findChild<TKVRadioGroup *>(QStringLiteral("KVRadioGroup2"));
        auto *note = page->findChild<QLabel *>(QStringLiteral("lblDelivery"));
        QCOMPARE(period->ItemIndex(), -1);
        QVERIFY(note->text().contains(QStringLiteral("5")));
        // An unrelated change is written; the unknown code 5 stays.
        page->findChild<TKVCheckBox *>(QStringLiteral("KVCheckBox2"))->click();
        Write();
        QCOMPARE(Byte(8), 5);
        // Button 3 writes code 168 and clears the note.
        period->Button(3)->click();
        QVERIFY(note->text().isEmpty());
        Write();
        QCOMPARE(Byte(8), 168);
        // Code 197 read back from the module selects button 4.
        QVERIFY(SetByte(8, 197));
        Read();
        QCOMPARE(period->ItemIndex(), 4);
    }

    void propertiesPin()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMProperties>(QStringLiteral("GSMProperties"));
        QVERIFY(page);
        auto *pin = page->findChild<TKVLabeledMemo *>(QStringLiteral("KVLabeledMemo4"));
        // Factory PIN is "9437".
        QCOMPARE(pin->Text(), QStringLiteral("9437"));
        pin->selectAll();
        QTest::keyClick(pin, Qt::Key_Delete);
        // The letter is refused with a note naming the PIN; "345" after "12" keeps only "34", a
        // four-digit limit.
        QTest::keyClicks(pin, QStringLiteral("1a2"));
        QCOMPARE(pin->Text(), QStringLiteral("12"));
        QVERIFY(page->Note()->text().contains(QStringLiteral("ПИН")));
        QTest::keyClicks(pin, QStringLiteral("345"));
        QCOMPARE(pin->Text(), QStringLiteral("1234"));
        Write();
        // The PIN lives at offset 14 as four ASCII digits.
        QCOMPARE(f->Memory(Gsm, "int", 14, 4), QByteArray("1234"));
    }

    void propertiesPagerVariant()
    {
        QVERIFY(Start({QStringLiteral("--pager")}));
        auto *page = Show<TGSMProperties>(QStringLiteral("GSMProperties"));
        QVERIFY(page);
        QTRY_VERIFY(page->Pager());
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("KVRadioGroup1"))->isEnabledTo(page));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("KVRadioGroup2"))->isEnabledTo(page));
        QVERIFY(page->Phone(0)->isEnabledTo(page));
    }
    // The clock is asked every second while the page is shown, and shown as it comes.
    void timesClockPoll()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMTimes>(QStringLiteral("GSMTimes"));
        QVERIFY(page);
        // The poll timer runs only while the page is shown.
        QVERIFY(page->ClockTimer()->isActive());
        const int before = Count(44);
        // QTRY's default wait of five seconds must see at least two more clock requests, command
        // 44, at one per second.
        QTRY_VERIFY(Count(44) >= before + 2);
        QTRY_VERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                        .match(page->TimeLabel()->text())
                        .hasMatch());
        // The date label ends with today's weekday name from gsm::WeekdayName.
        QVERIFY(
            page->DateLabel()->text().contains(gsm::WeekdayName(QDate::currentDate().dayOfWeek())));
        // Offline the poll sends and queues nothing.
        f->Adapter->SetSuspended(true);
        const int queued = f->Adapter->QueuedCount();
        // Offline, a poll neither queues a request nor reports a message, unlike the commands.
        page->AskClock();
        QCOMPARE(f->Adapter->QueuedCount(), queued);
        QVERIFY(messages.isEmpty());
        f->Adapter->SetSuspended(false);
        // Showing another page stops the clock poll.
        QVERIFY(f->Show(QStringLiteral("GSMOptions")));
        QVERIFY(!page->ClockTimer()->isActive());
    }

    // Until the module's answers come, the clock, the warm-up's next start and the
    // measurements show nothing: the zeroes the message memory starts from are no reading
    // (they showed "00:00:00", "00.00.2000" and " 0 \"C").
    void readOutsWaitForTheModule()
    {
        QVERIFY(Start());
        // The polls of the pages below stay queued until the pump runs again.
        f->Pump.stop();
        auto *times = Show<TGSMTimes>(QStringLiteral("GSMTimes"));
        QVERIFY(times);
        // The timer is stopped so no new poll answers arrive while the empty labels are checked.
        times->ClockTimer()->stop();
        QCOMPARE(times->TimeLabel()->text(), QString());
        QCOMPARE(times->DateLabel()->text(), QString());
        QCOMPARE(times->NextStart()->text(), QString());
        // With the pump and timer back, the queued polls get answered and the labels fill.
        f->Pump.start();
        times->ClockTimer()->start();
        QTRY_VERIFY(!times->TimeLabel()->text().isEmpty());
        QVERIFY(!times->DateLabel()->text().isEmpty());

        f->Pump.stop();
        auto *diag = Show<TGSMDiag>(QStringLiteral("GSMDiag"));
        QVERIFY(diag);
        diag->AskTimer()->stop();
        // QVERIFY2 prints the offending cell text; all five diagnostic values must be empty before
        // any answer.
        for (int row = 0; row < 5; ++row)
            QVERIFY2(diag->Cell(row, 1).isEmpty(), qPrintable(diag->Cell(row, 1)));
        f->Pump.start();
        diag->AskTimer()->start();
        QTRY_VERIFY(!diag->Cell(1, 1).isEmpty());
    }

    void timesClockTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        // Report order is hour, minute, second, year in the century, month, day, weekday: 07 05 09
        // 09 03 08 gives 07:05:09 and 08.03.2009, and weekday 7 is Sunday.
        QTest::newRow("sunday") << QByteArray("\x07\x05\x09\x09\x03\x08\x07", 7) << "07:05:09"
                                << "08.03.2009, воскресенье";
        QTest::newRow("weekday 0") << QByteArray("\x17\x3b\x3b\x1a\x0c\x1f\x00", 7) << "23:59:59"
                                   << "31.12.2026, ??";
    }
    void timesClockTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, time);
        QFETCH(QString, date);
        QVERIFY(Start());
        auto *page = Show<TGSMTimes>(QStringLiteral("GSMTimes"));
        QVERIFY(page);
        page->ClockTimer()->stop();
        // The page's own clock answer is drained first so it cannot overwrite the injected report.
        QTRY_COMPARE(f->Adapter->QueuedCount(), 0);
        Report(44, bytes);
        QCOMPARE(page->TimeLabel()->text(), time);
        QCOMPARE(page->DateLabel()->text(), date);
    }

    // The timers as the module reports them; the warm-up's next start at 41, its interval at 45.
    void timesTimersShown()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMTimes>(QStringLiteral("GSMTimes"));
        QVERIFY(page);
        // Timer 1: state 1, hour 7, minute 0x2d = 45, day mask 0x05 setting items 0 and 2 only.
        Report(64, QByteArray("\x01\x07\x2d\x05", 4));
        QCOMPARE(page->StateLabel(1)->text(), QStringLiteral("установлен"));
        QCOMPARE(page->Picker(1)->time(), QTime(7, 45));
        QCOMPARE(page->Days(1)->item(0)->checkState(), Qt::Checked);
        QCOMPARE(page->Days(1)->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(page->Days(1)->item(2)->checkState(), Qt::Checked);
        Report(65, QByteArray("\x02\x00\x00\x00", 4));
        // A state without a name shows its number.
        QCOMPARE(page->StateLabel(2)->text(), QStringLiteral("неизвестное состояние (2)"));
        // Report 66 sets timer 3's state and next start 06:30 (0x1e = 30); report 67's 02:15 (0x0f
        // = 15) goes to picker 3.
        Report(66, QByteArray("\x01\x06\x1e\x00", 4));
        Report(67, QByteArray("\x00\x02\x0f\x00", 4));
        QCOMPARE(page->StateLabel(3)->text(), QStringLiteral("установлен"));
        QCOMPARE(page->NextStart()->text(), QStringLiteral("06:30"));
        QCOMPARE(page->Picker(3)->time(), QTime(2, 15));
    }

    // Commands reach the module; the page is shown again and shows the module's new state.
    void timesCommands()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMTimes>(QStringLiteral("GSMTimes"));
        QVERIFY(page);
        // Now is replaced so the set-time command carries a fixed moment.
        page->Now = [] { return QDateTime(QDate(2009, 3, 8), QTime(7, 5, 9)); };
        page->findChild<QPushButton *>(QStringLiteral("bSetTime"))->click();
        // The time goes out as hex pairs hour, minute, second, year, month, day: "070509090308".
        QTRY_COMPARE(Count(44, QStringLiteral("070509090308")), 1);
        // The page asked the module's timers anew (factory: 07:30, Monday to Friday).
        QTRY_COMPARE(f->Adapter->QueuedCount(), 0);
        QTRY_COMPARE(page->Picker(1)->time(), QTime(7, 30));
        QTRY_COMPARE(page->Days(1)->item(4)->checkState(), Qt::Checked);
        // Items 1 to 4 are cleared, leaving item 0; with item 6 checked, the mask is 0x41.
        page->Days(1)->item(4)->setCheckState(Qt::Unchecked);
        for (int day : {1, 2, 3})
            page->Days(1)->item(day)->setCheckState(Qt::Unchecked);

        page->Picker(1)->setTime(QTime(7, 45));
        page->Days(1)->item(0)->setCheckState(Qt::Checked);
        page->Days(1)->item(6)->setCheckState(Qt::Checked);
        page->findChild<QPushButton *>(QStringLiteral("bSetTimer1"))->click();
        // Timer 1 goes out as state 1, 07, 0x2d = 45 and mask 0x41.
        QTRY_COMPARE(Count(64, QStringLiteral("01072d41")), 1);
        QTRY_COMPARE(page->StateLabel(1)->text(), QStringLiteral("установлен"));

        page->Picker(3)->setTime(QTime(4, 30));
        page->findChild<QPushButton *>(QStringLiteral("bSetTimer3"))->click();
        // Timer 3 goes out as state 1, 04, 0x1e = 30, with no day byte.
        QTRY_COMPARE(Count(66, QStringLiteral("01041e")), 1);
        QTRY_COMPARE(page->StateLabel(3)->text(), QStringLiteral("установлен"));
        QTRY_COMPARE(page->Picker(3)->time(), QTime(4, 30));

        page->findChild<QPushButton *>(QStringLiteral("bClearTimer1"))->click();
        // Clearing timer 1 sends state 0 only.
        QTRY_COMPARE(Count(64, QStringLiteral("00")), 1);
        QTRY_COMPARE(page->StateLabel(1)->text(), QStringLiteral("не установлен"));
        QVERIFY(messages.isEmpty());

        // Offline: refused with a message, nothing queued for later.
        f->Adapter->SetSuspended(true);
        const int queued = f->Adapter->QueuedCount();
        page->findChild<QPushButton *>(QStringLiteral("bSetTimer2"))->click();
        page->findChild<QPushButton *>(QStringLiteral("bSetTime"))->click();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(f->Adapter->QueuedCount(), queued);
        f->Adapter->SetSuspended(false);
        // Timer 2's set command never reached the module after resuming.
        QCOMPARE(Count(65, QStringLiteral("01")), 0);
    }

    void timesPagerVariant()
    {
        QVERIFY(Start({QStringLiteral("--pager")}));
        auto *page = Show<TGSMTimes>(QStringLiteral("GSMTimes"));
        QVERIFY(page);
        QTRY_VERIFY(page->Pager());
        for (const char *name : {"bSetTime", "bSetTimer1", "bClearTimer2", "dtTimer3", "cbDays1",
                                 "KVCheckBox1", "LTime"})
            QVERIFY2(!page->findChild<QWidget *>(QLatin1String(name))->isEnabledTo(page), name);
        // Shown again, the page stays the pager's while the version is asked anew: the
        // refresh's zero is no variant.
        f->Pump.stop();
        QVERIFY(f->Show(QStringLiteral("GSMTimes")));
        QVERIFY(page->Pager());
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("bSetTime"))->isEnabledTo(page));
        f->Pump.start();
    }
    // 28 categories built from the event table, collapsed at start; the context menu
    // collapses and expands them all.
    void messagesCategories()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMMessages>(QStringLiteral("GSMMessages"));
        QVERIFY(page);
        TCategoryPanels *categories = page->CategoryPanels();
        // One category per event, all collapsed at start.
        QCOMPARE(categories->Count(), 28);
        // Numbers are padded to two characters, so category 1 starts with a space.
        QCOMPARE(categories->Category(0)->Caption(), U(u" 1. Тревога при открытии двери"));
        QCOMPARE(categories->Category(19)->Caption(),
                 U(u"20. Отказ при дистанционном запуске двигателя"));
        for (int i = 0; i < 28; ++i)
            QVERIFY(categories->Category(i)->Collapsed());
        // Both actions sit in the page's actions, which is where the context menu takes them from.
        QVERIFY(page->actions().contains(page->ExpandAllAction()));
        QCOMPARE(page->ExpandAllAction()->text(), U(u"Раскрыть все"));
        QCOMPARE(page->CollapseAllAction()->text(), U(u"Свернуть все"));
        page->ExpandAllAction()->trigger();
        for (int i = 0; i < 28; ++i)
            QVERIFY(!categories->Category(i)->Collapsed());
        page->CollapseAllAction()->trigger();
        for (int i = 0; i < 28; ++i)
            QVERIFY(categories->Category(i)->Collapsed());
    }

    // Each event's copies sit on its record, with its defaults.
    void messagesRecords()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMMessages>(QStringLiteral("GSMMessages"));
        QVERIFY(page);
        const auto &e20 = page->Controls(20);
        // Event 20's English text is at 3313 and its Russian one 40 bytes later; call and owner
        // share byte 3312.
        QCOMPARE(e20.English->GetAddr(), 3313);
        QCOMPARE(e20.Russian->GetAddr(), 3353);
        QCOMPARE(e20.Call->GetAddr(), 3312);
        QCOMPARE(e20.Owner->GetAddr(), 3312);
        QCOMPARE(e20.English->Text(), QStringLiteral("Remote start fault"));
        const auto &e14 = page->Controls(14);
        // Defaults differ by event: 14 calls and short-calls without SMS, 15 has nothing on and
        // owner index 0, 1 has owner index 1.
        QVERIFY(e14.Call->Default() && e14.ShortCall->Default() && !e14.Sms->Default());
        const auto &e15 = page->Controls(15);
        QVERIFY(!e15.Call->Default() && !e15.ShortCall->Default() && !e15.Sms->Default() &&
                !e15.Flash->Default() && e15.Owner->Default() == 0);
        QCOMPARE(page->Controls(1).Owner->Default(), 1);
        // A changed text reaches the record.
        e20.English->selectAll();
        QTest::keyClick(e20.English, Qt::Key_Delete);
        QTest::keyClicks(e20.English, QStringLiteral("Start failed"));
        f->Devices.WriteDevice(Device(), StorableMemories);
        // The new text is stored in the "ext" memory with a terminating zero, 12 characters plus
        // 1.
        QCOMPARE(f->Memory(Gsm, "ext", 3313, 13), QByteArray("Start failed\0", 13));
    }

    void messagesDependencies()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMMessages>(QStringLiteral("GSMMessages"));
        QVERIFY(page);
        const auto &e1 = page->Controls(1);
        // Event 1 starts with owner index 1.
        QCOMPARE(e1.Owner->ItemIndex(), 1);
        e1.Call->setChecked(false);
        // A short call forces owner index 0 and the call on; going back to owner 1 drops the short
        // call.
        e1.ShortCall->click();
        QCOMPARE(e1.Owner->ItemIndex(), 0);
        QVERIFY(e1.Call->isChecked());
        e1.Owner->Button(1)->click();
        QVERIFY(!e1.ShortCall->isChecked());
        e1.Sms->setChecked(false);
        // Screen needs SMS: checking it checks SMS, unchecking SMS clears it.
        e1.Flash->click();
        QVERIFY(e1.Sms->isChecked());
        e1.Sms->click();
        QVERIFY(!e1.Flash->isChecked());
        // Event 2 is not touched.
        QVERIFY(page->Controls(2).Sms->isChecked());
        f->Devices.WriteDevice(Device(), StorableMemories);
        // Call, all subscribers; no SMS, no screen, no short call.
        QCOMPARE(Byte(1792, "ext"), 0x50);
    }

    // The English text takes Latin only, the Russian one code page 1251; the reason is shown.
    void messagesInputRules()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMMessages>(QStringLiteral("GSMMessages"));
        QVERIFY(page);
        const auto &e3 = page->Controls(3);
        e3.English->selectAll();
        QTest::keyClick(e3.English, Qt::Key_Delete);
        // Latin "Hood " is taken; each Cyrillic character is refused and the note names event
        // "3.".
        Type(e3.English, U(u"Hood капот"));
        QCOMPARE(e3.English->Text(), QStringLiteral("Hood "));
        QVERIFY(page->Note()->text().contains(QStringLiteral("3.")));
        // A paste with any non-Latin character is refused whole.
        QGuiApplication::clipboard()->setText(U(u"é"));
        e3.English->paste();
        QCOMPARE(e3.English->Text(), QStringLiteral("Hood "));
        e3.Russian->selectAll();
        QTest::keyClick(e3.Russian, Qt::Key_Delete);
        // "门" is outside code page 1251, so the whole paste is refused; "№" is inside it and
        // accepted.
        QGuiApplication::clipboard()->setText(U(u"Капот 门"));
        e3.Russian->paste();
        QCOMPARE(e3.Russian->Text(), QString());
        QVERIFY(page->Note()->text().contains(QStringLiteral("1251")));
        QGuiApplication::clipboard()->setText(U(u"Капот №3"));
        e3.Russian->paste();
        QCOMPARE(e3.Russian->Text(), U(u"Капот №3"));
    }

    void messagesPagerVariant()
    {
        QVERIFY(Start({QStringLiteral("--pager")}));
        auto *page = Show<TGSMMessages>(QStringLiteral("GSMMessages"));
        QVERIFY(page);
        QTRY_VERIFY(page->Pager());
        // English texts are disabled in this variant for events 1, 20 and 28; events 27 and 28
        // lose every control.
        for (int n : {1, 20, 28})
            QVERIFY(!page->Controls(n).English->isEnabledTo(page));
        QVERIFY(page->Controls(1).Russian->isEnabledTo(page));
        QVERIFY(page->Controls(26).Call->isEnabledTo(page));
        for (int n : {27, 28}) {
            const auto &c = page->Controls(n);
            QVERIFY(!c.Call->isEnabledTo(page) && !c.Sms->isEnabledTo(page) &&
                    !c.Flash->isEnabledTo(page) && !c.Owner->isEnabledTo(page) &&
                    !c.ShortCall->isEnabledTo(page) && !c.Russian->isEnabledTo(page));
        }
    }
    // Measurements as the module gives them, asked every second while shown; the first
    // request and those while the signal button is held ask for the signal level.
    void diagMeasurements_data()
    {
        // Hex bytes for the simulator's "measure" command: temperature first, signal level fifth.
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("temperature");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("position");
        QTest::newRow("20, below zero")
            << "fb 8c 57 28 14 0" << U(u" -5 \"C") << QString() << true << 20;
        QTest::newRow("99 no network")
            << "17 8c 57 0 63 0" << U(u" 23 \"C") << U(u"нет сети") << false << 0;
        // Temperature 0x7f = 127 shows "?"; signal 0xff = 255 leaves an empty cell and an empty
        // visible bar.
        QTest::newRow("255, 127") << "7f 8c 57 0 ff 0" << U(u"?") << QString() << true << 0;
    }
    void diagMeasurements()
    {
        QFETCH(QString, bytes);
        QFETCH(QString, temperature);
        QFETCH(QString, signal);
        QFETCH(bool, bar);
        QFETCH(int, position);
        QVERIFY(Start());
        QCOMPARE(f->Command(QStringLiteral("module 3 measure ") + bytes), QStringLiteral("ok"));
        auto *page = Show<TGSMDiag>(QStringLiteral("GSMDiag"));
        QVERIFY(page);
        // Category 0 is open and category 1 collapsed at start.
        QVERIFY(page->CategoryPanels()->Category(1)->Collapsed());
        QVERIFY(!page->CategoryPanels()->Category(0)->Collapsed());
        QTRY_COMPARE(page->Cell(0, 1), temperature);
        QCOMPARE(page->Cell(0, 0), U(u"Температура модуля"));
        QCOMPARE(page->Cell(1, 1), U(u"12.62 В"));
        QCOMPARE(page->Cell(2, 1), U(u" 4.11 В"));
        QCOMPARE(page->Cell(4, 1), signal);
        QCOMPARE(page->SignalBar()->isVisibleTo(page->Grid()), bar);
        QCOMPARE(page->SignalBar()->value(), position);
        QCOMPARE(page->SignalBar()->maximum(), 31);
        // The first request asked for the signal; the next ones do not.
        QCOMPARE(Count(40, QStringLiteral("01")), 1);
        QVERIFY(!page->FirstAsk());
        QTRY_VERIFY(Count(40, QStringLiteral("00")) >= 1);
    }

    void diagSignalButton()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMDiag>(QStringLiteral("GSMDiag"));
        QVERIFY(page);
        QTRY_VERIFY(Count(40, QStringLiteral("00")) >= 1);
        // Without the signal asked, the module answers 255: an empty bar.
        QTRY_COMPARE(page->Cell(4, 1), QString());
        QTRY_COMPARE(page->SignalBar()->value(), 0);
        auto *button = page->findChild<QPushButton *>(QStringLiteral("Button1"));
        // While the button is held every request asks for the signal again.
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(page->SignalHeld());
        QTRY_VERIFY(Count(40, QStringLiteral("01")) >= 2);
        QTRY_VERIFY(page->SignalBar()->value() >= 14);
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(!page->SignalHeld());
        // Hidden, the page asks nothing.
        QVERIFY(f->Show(QStringLiteral("GSMOptions")));
        QVERIFY(!page->AskTimer()->isActive());
    }

    // Offline, the request waits (nothing queued) and the first one is still to be made;
    // commands are refused with a message.
    void diagOffline()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMDiag>(QStringLiteral("GSMDiag"));
        QVERIFY(page);
        // The poll is stopped, the queue drained, and the page re-activated and stopped again so
        // only the explicit Ask calls below send anything.
        page->AskTimer()->stop();
        QTRY_COMPARE(f->Adapter->QueuedCount(), 0);
        page->Activate();
        page->AskTimer()->stop();
        f->Adapter->SetSuspended(true);
        // An offline Ask sends nothing and keeps FirstAsk, so the signal request rides on the next
        // ask that goes out.
        page->Ask();
        QVERIFY(page->FirstAsk());
        QCOMPARE(f->Adapter->QueuedCount(), 0);
        for (const char *name : {"Button2", "Button3", "Button4"})
            page->findChild<QPushButton *>(QLatin1String(name))->click();
        // Buttons 2 to 4 are refused with one message each.
        QCOMPARE(messages.size(), 3);
        f->Adapter->SetSuspended(false);
        page->Ask();
        QVERIFY(!page->FirstAsk());
        QTRY_VERIFY(Count(40, QStringLiteral("01")) >= 1);
        // The refused Button2 command, command 0 with "40", never arrived; clicked online it does,
        // and Button4 sends command 69.
        QCOMPARE(Count(0, QStringLiteral("40")), 0);
        page->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
        QTRY_COMPARE(Count(0, QStringLiteral("40")), 1);
        page->findChild<QPushButton *>(QStringLiteral("Button4"))->click();
        QTRY_COMPARE(Count(69), 1);
    }

    // The module's wrapped log, oldest first; a damaged header shows every entry and says so.
    void diagEventLog()
    {
        QVERIFY(Start());
        auto *page = Show<TGSMDiag>(QStringLiteral("GSMDiag"));
        QVERIFY(page);
        QStringList lines = page->Log()->toPlainText().split(QLatin1Char('\n'));
        // The factory log's entries, oldest first after the wrap.
        QCOMPARE(lines.size(), 31);
        // Entry 5 is the oldest (March 1st, 08:00), entry 4 the newest.
        QCOMPARE(lines.first(), U(u" 1.03.09 08:00 Абонент не ответил: звонок на телефон 3"));
        QCOMPARE(lines.last(), U(u" 3.03.09 08:30 Номер занят: звонок на телефон 2"));
        QVERIFY(lines.contains(U(u" 5.03.09 08:04 Тревога при открытии багажника")));
        // A damaged header makes the page list every entry after a line that says so, one line
        // more.
        QCOMPARE(f->Command(QStringLiteral("module 3 log damaged")), QStringLiteral("ok"));
        Read();
        lines = page->Log()->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 32);
        QVERIFY(lines.first().contains(U(u"повреждён")));
        QVERIFY(lines.at(1).endsWith(U(u"Сеть GSM найдена")));
    }

    void diagPagerVariant()
    {
        QVERIFY(Start({QStringLiteral("--pager")}));
        auto *page = Show<TGSMDiag>(QStringLiteral("GSMDiag"));
        QVERIFY(page);
        QTRY_VERIFY(page->Pager());
        // Lamps 1 to 4, 9 and 10 are hidden and disabled in this variant; lamp 5 stays.
        for (int i : {1, 2, 3, 4, 9, 10})
            QVERIFY(!page->Lamp(i)->isVisibleTo(page) && !page->Lamp(i)->isEnabledTo(page));
        QVERIFY(page->Lamp(5)->isVisibleTo(page));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("Button4"))->isEnabledTo(page));
        QVERIFY(!page->Log()->isVisibleTo(page));
        QCOMPARE(page->Cell(2, 0), U(u"Напряжение батареи (только в GSM-модуле)"));
        QCOMPARE(page->Cell(3, 0), U(u"Ток заряда (только в GSM-модуле)"));
        // Battery voltage and charge current are shown as " - - " once the variant is known.
        QTRY_COMPARE(page->Cell(2, 1), U(u" - - "));
        QCOMPARE(page->Cell(3, 1), U(u" - - "));
    }
};

// Creates the application Qt Test needs for widgets and the clipboard, then runs every private
// slot.
QTEST_MAIN(TstGsmPages)
#include "tst_gsmpages.moc"
