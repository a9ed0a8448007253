// The main unit's pages against korvan-sim on a pseudo-terminal: each page shows what the
// module holds (its memory read once), edits travel to the module as the changed bytes only,
// followed by the finish command, defaults, configuration files and a restarted simulator.

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "bound/boundcodec.h"
#include "bound/controls/controlhelpers.h"
#include "bound/controls/kvboundlabel.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "devmem/filerw.h"
#include "pages/mainlearn.h"
#include "pages/mainoptions.h"
#include "pages/maintx.h"
#include "pages/timecode.h"
#include "pagesfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

const QStringList MainPages = {QStringLiteral("MainProperties"), QStringLiteral("MainOptions"),
                               QStringLiteral("MainTimes"),      QStringLiteral("MainSensors"),
                               QStringLiteral("MainTX"),         QStringLiteral("VersionInfo")};

// The value a bound control shows, decoded the way its binding encodes it.
int Shown(QObject *control)
{
    if (auto *box = qobject_cast<TKVCheckBox *>(control)) return box->isChecked() ? 1 : 0;
    if (auto *group = qobject_cast<TKVRadioGroup *>(control)) return group->ItemIndex();
    if (auto *bar = qobject_cast<TKVTrackBar *>(control)) return bar->Position();
    return -1;
}

int Decoded(const IBoundControl &control, std::uint8_t byte)
{
    switch (control.GetDataType()) {
    case stBit:
        return DecodeBit(byte, control.GetStartBit());
    case stBits:
        return DecodeBits(byte, control.GetStartBit());
    case stByteLo:
        return DecodeNibble(byte, false);
    case stByteHi:
        return DecodeNibble(byte, true);
    default:
        return byte;
    }
}

} // namespace

class TstMainPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;
    QTemporaryDir dir;

    template <class T> T *Find(const char *page, const char *name)
    {
        T *control = f->Find<T>(QLatin1String(page), name);
        if (!control) qWarning("no %s on %s", name, page);
        return control;
    }

private slots:
    void initTestCase()
    {
        // Texts with the point as decimal separator, whatever the machine's locale.
        QLocale::setDefault(QLocale(QLocale::C));
        QVERIFY(dir.isValid());
    }

    void init()
    {
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start());
    }

    void cleanup() { f.reset(); }

    // Every page exists under its component name, and every settings control of the main
    // unit's pages shows the module's byte as its binding decodes it.
    void pagesShowTheModule()
    {
        for (const QString &name : MainPages)
            QVERIFY2(f->Host->Page(name), qPrintable(name));
        QVERIFY(f->Host->Page(QStringLiteral("MainLearn")));

        // Some bytes away from their factory values, so that a wrong address shows.
        QVERIFY(f->Set(2, "ext", 193, QByteArray::fromHex("a7c36b5ad9e4")));
        QVERIFY(f->Set(2, "ext", 204, QByteArray::fromHex("a5379b")));
        QVERIFY(f->Set(2, "ext", 208, QByteArray::fromHex("c3")));
        QVERIFY(f->Set(2, "ext", 209, QByteArray::fromHex("4e")));
        // Two values the module does not let change.
        QVERIFY(f->Set(2, "ext", 256, QByteArray::fromHex("fe")));
        QVERIFY(f->Set(2, "ext", 270, QByteArray::fromHex("fd")));

        QVERIFY(f->Show(QStringLiteral("MainProperties")));
        const QByteArray ext = f->Memory(2, "ext", 0, 272);
        QCOMPARE(ext.size(), 272);
        int checked = 0;
        for (const QString &name : MainPages) {
            TKVFrame *page = f->Show(name);
            QVERIFY(page);
            QVERIFY(page->isVisible());
            for (QObject *component : page->BoundComponents()) {
                auto *control = dynamic_cast<IBoundControl *>(component);
                if (control->GetMemID() != mlExt || Shown(component) < 0) continue;
                QVERIFY2(control->GetMem(), qPrintable(component->objectName()));
                const auto byte = static_cast<std::uint8_t>(ext.at(control->GetAddr()));
                int expected = Decoded(*control, byte);
                if (component->objectName() == QLatin1String("tbLightRoad"))
                    expected = std::clamp(TimeCodeToPosition(byte), 100, 210);
                if (auto *bar = qobject_cast<TKVTrackBar *>(component))
                    expected = std::clamp(expected, bar->minimum(), bar->maximum());
                // A value past the last item selects the last one.
                if (auto *group = qobject_cast<TKVRadioGroup *>(component))
                    expected = std::min(expected, group->ButtonCount() - 1);
                QVERIFY2(
                    Shown(component) == expected,
                    qPrintable(
                        name + QLatin1Char('.') + component->objectName() +
                        QStringLiteral(": %1, module %2").arg(Shown(component)).arg(expected)));
                // Writable in the simulated module unless its flag bit says otherwise.
                if (control->GetReadOnlyAddr() != 0) {
                    const bool writable =
                        (static_cast<std::uint8_t>(ext.at(control->GetReadOnlyAddr())) >>
                         control->Binding().ReadOnlyBit) &
                        1;
                    QCOMPARE(qobject_cast<QWidget *>(component)->isEnabled(), writable);
                }
                ++checked;
            }
        }
        QVERIFY(checked > 60);
        QVERIFY(!Find<TKVCheckBox>("MainProperties", "cbSilentArm")->isEnabled());
        QVERIFY(!Find<TKVTrackBar>("MainTimes", "KVTrackBar7")->isEnabled());
        QVERIFY(!Find<TKVTrackBar>("MainOptions", "KVTrackBar2")->isEnabled());
        QVERIFY(Find<TKVTrackBar>("MainOptions", "KVTrackBar1")->isEnabled());
    }

    // A module that refuses access (not in programming mode yet) gives no values: every
    // settings control of its pages shows none, nothing is bold, and every hint says the value
    // is not read. Access granted and the page shown again, every control has its value.
    void lockedModuleShowsNoValues()
    {
        QCOMPARE(f->Command(QStringLiteral("refuse 2 on")), QStringLiteral("ok"));
        int unread = 0;
        const auto boldMarker = [](QObject *component) {
            if (auto *group = qobject_cast<TKVRadioGroup *>(component)) return group->CaptionBold();
            if (auto *bar = qobject_cast<TKVTrackBar *>(component))
                return bar->ValueLabel()->font().bold() || !bar->ValueLabel()->text().isEmpty();
            if (auto *widget = qobject_cast<QWidget *>(component)) return widget->font().bold();
            return false;
        };
        for (const QString &name : MainPages) {
            TKVFrame *page = f->Show(name);
            QVERIFY(page);
            for (QObject *component : page->BoundComponents()) {
                auto *control = dynamic_cast<IBoundControl *>(component);
                if (control->GetMemID() != mlExt) continue;
                const QString where = name + QLatin1Char('.') + component->objectName();
                QVERIFY2(!control->HasValue(), qPrintable(where));
                QVERIFY2(!boldMarker(component), qPrintable(where));
                QWidget *hinted = qobject_cast<QWidget *>(component);
                if (auto *data = qobject_cast<TKVData *>(component)) hinted = data->Control();
                if (hinted)
                    QVERIFY2(hinted->toolTip().endsWith(TValueMark::UnreadNote()),
                             qPrintable(where));
                if (auto *box = qobject_cast<TKVCheckBox *>(component))
                    QVERIFY2(box->checkState() == Qt::PartiallyChecked, qPrintable(where));
                if (auto *group = qobject_cast<TKVRadioGroup *>(component))
                    QVERIFY2(group->ItemIndex() == -1, qPrintable(where));
                ++unread;
            }
        }
        QVERIFY(unread > 60);
        QCOMPARE(f->RW.ReadsOf(2, mlExt), 0);

        QCOMPARE(f->Command(QStringLiteral("refuse 2 off")), QStringLiteral("ok"));
        for (const QString &name : MainPages) {
            TKVFrame *page = f->Show(name);
            for (QObject *component : page->BoundComponents()) {
                auto *control = dynamic_cast<IBoundControl *>(component);
                if (control->GetMemID() != mlExt) continue;
                QVERIFY2(control->HasValue(), qPrintable(component->objectName()));
                if (auto *widget = qobject_cast<QWidget *>(component))
                    QVERIFY(!widget->toolTip().contains(TValueMark::UnreadNote()));
            }
        }
    }

    // The main unit's settings are read once, by the first page shown; the other pages find
    // them read.
    void memoryReadOnce()
    {
        QVERIFY(f->Show(QStringLiteral("MainProperties")));
        const int reads = f->RW.ReadsOf(2, mlExt);
        QVERIFY(reads > 0);
        QVERIFY(f->Settings()->IsValid());
        for (const QString &name : MainPages)
            QVERIFY(f->Show(name));
        QVERIFY(f->Show(QStringLiteral("MainProperties")));
        QCOMPARE(f->RW.ReadsOf(2, mlExt), reads);
        QCOMPARE(f->RW.Writes.size(), std::size_t(0));
    }

    // Properties: one changed bit travels as its byte alone, then the finish command; a byte
    // the module changed meanwhile is not overwritten.
    void propertiesWriteOnlyChanged()
    {
        QVERIFY(f->Show(QStringLiteral("MainProperties")));
        const int before193 = f->Byte(193);
        QVERIFY(f->SetByte(194, f->Byte(194) ^ 0x40)); // behind the program's back
        const int module194 = f->Byte(194);
        const int finishes = f->FinishCount(2);

        auto *silent = Find<TKVCheckBox>("MainProperties", "cbSilentArm");
        QVERIFY(silent);
        silent->click();
        QVERIFY(f->Settings()->IsModified());
        f->RW.Clear();
        f->Write();

        QCOMPARE(f->RW.Writes.size(), std::size_t(1));
        QCOMPARE(f->RW.Writes[0], (TCountingRW::TBlock{2, mlExt, 193, 1}));
        QCOMPARE(f->RW.Finishes, 1);
        QCOMPARE(f->FinishCount(2), finishes + 1);
        QCOMPARE(f->Byte(193), before193 ^ 0x01);
        QCOMPARE(f->Byte(194), module194);
        QVERIFY(!f->Settings()->IsModified());

        // Nothing changed: nothing travels, not even the finish command.
        f->RW.Clear();
        f->Write();
        QCOMPARE(f->RW.Writes.size(), std::size_t(0));
        QCOMPARE(f->RW.Finishes, 0);
    }

    // Radio groups and sliders of the properties page: the two-bit field and the nibbles
    // change only their own bits.
    void propertiesFields()
    {
        QVERIFY(f->SetByte(193, 0x00));
        QVERIFY(f->SetByte(204, 0x00));
        QVERIFY(f->Show(QStringLiteral("MainProperties")));
        auto *alarm = Find<TKVRadioGroup>("MainProperties", "rgAlarmType");
        auto *selfArm = Find<TKVRadioGroup>("MainProperties", "rgSelfArm");
        auto *volume = Find<TKVRadioGroup>("MainProperties", "rgSirenVolume");
        auto *melody = Find<TKVTrackBar>("MainProperties", "tbSirenMelody");
        QVERIFY(alarm && selfArm && volume && melody);
        QCOMPARE(melody->ValueLabel()->text(), QStringLiteral("#1"));
        alarm->Button(2)->click();
        selfArm->Button(1)->click();
        volume->Button(2)->click();
        melody->setValue(14);
        QCOMPARE(melody->ValueLabel()->text(), QStringLiteral("#15"));
        QVERIFY(melody->ValueLabel()->font().bold());
        f->Write();
        // bits 3-4 = 11 (item 2), bits 5-6 = 01 (item 1); low nibble 2, high nibble 14.
        QCOMPARE(f->Byte(193), 0x18 | 0x20);
        QCOMPARE(f->Byte(204), 0xE2);
    }

    // The same byte on two pages: a change on one page shows on the other at once, with its
    // value text, and the byte written holds both halves.
    void siblingsShowOneValue_data()
    {
        QTest::addColumn<QString>("fromPage");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("toPage");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("205 low") << "MainProperties"
                                 << "tbImmRearm"
                                 << "MainTimes"
                                 << "tbImmRearm" << 205 << 0x12 << 9 << U(u"45 секунд");
        QTest::newRow("205 high") << "MainTimes"
                                  << "tbSelfArmTime"
                                  << "MainProperties"
                                  << "tbSelfArmTime" << 205 << 0x12 << 2 << U(u"2 минуты");
        QTest::newRow("206 low") << "MainOptions"
                                 << "tbCutOff2_On"
                                 << "MainTimes"
                                 << "tbCutOff2_On" << 206 << 0x77 << 15 << U(u"1,5 сек");
        QTest::newRow("206 high") << "MainTimes"
                                  << "tbCutOff1_Off"
                                  << "MainOptions"
                                  << "tbCutOff1_Off" << 206 << 0x77 << 0 << U(u"нет");
        QTest::newRow("209 low") << "MainOptions"
                                 << "KVTrackBar1"
                                 << "MainTimes"
                                 << "KVTrackBar6" << 209 << 0x77 << 3 << U(u"0,3 сек");
        QTest::newRow("209 high") << "MainTimes"
                                  << "KVTrackBar7"
                                  << "MainOptions"
                                  << "KVTrackBar2" << 209 << 0x77 << 11 << U(u"1,1 сек");
    }

    void siblingsShowOneValue()
    {
        QFETCH(QString, fromPage);
        QFETCH(QString, from);
        QFETCH(QString, toPage);
        QFETCH(QString, to);
        QFETCH(int, address);
        QFETCH(int, initial);
        QFETCH(int, position);
        QFETCH(QString, text);

        QVERIFY(f->SetByte(address, initial));
        QVERIFY(f->Show(fromPage));
        auto *source = f->Find<TKVTrackBar>(fromPage, from.toLatin1().constData());
        auto *sibling = f->Find<TKVTrackBar>(toPage, to.toLatin1().constData());
        QVERIFY(source && sibling);
        const bool high = source->GetDataType() == stByteHi;
        QCOMPARE(sibling->Position(), high ? initial >> 4 : initial & 0x0F);
        source->setValue(position);
        QCOMPARE(sibling->Position(), position);
        QCOMPARE(source->ValueLabel()->text(), text);
        QCOMPARE(sibling->ValueLabel()->text(), text);
        QVERIFY(f->Show(toPage));
        QCOMPARE(sibling->Position(), position);

        f->Write();
        QCOMPARE(f->Byte(address),
                 high ? (position << 4 | (initial & 0x0F)) : ((initial & 0xF0) | position));
    }

    // Options: the PIN. A zero nibble shows as one; a typed zero turns into one; digit 1 goes
    // to the low nibble of 212, digit 4 to the high nibble of 213.
    void optionsPin()
    {
        QVERIFY(f->Set(2, "ext", 212, QByteArray::fromHex("500a")));
        QVERIFY(f->Show(QStringLiteral("MainOptions")));
        auto *page = qobject_cast<TMainOptions *>(f->Host->Page(QStringLiteral("MainOptions")));
        QVERIFY(page);
        QLineEdit *edit = page->PinEdit();
        QCOMPARE(page->PinDigits(), QStringLiteral("1511"));
        QCOMPARE(edit->text(), QStringLiteral("15-11"));
        QVERIFY(edit->isEnabled());
        QVERIFY(!f->Settings()->IsModified());

        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("1204"));
        QCOMPARE(page->PinDigits(), QStringLiteral("1214"));
        QCOMPARE(edit->text(), QStringLiteral("12-14"));
        QVERIFY(f->Settings()->IsModified());

        f->RW.Clear();
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 212, 2), QByteArray::fromHex("2141"));
        QCOMPARE(f->RW.Writes.size(), std::size_t(1));
        QCOMPARE(f->RW.Writes[0], (TCountingRW::TBlock{2, mlExt, 212, 2}));

        // The code as it is now stored reads back the same.
        f->Read();
        QCOMPARE(page->PinDigits(), QStringLiteral("1214"));
    }

    // An incomplete PIN is never written: the write fails and the module keeps its code and
    // every other byte of the pass.
    void optionsIncompletePin()
    {
        QVERIFY(f->Set(2, "ext", 212, QByteArray::fromHex("3412")));
        QVERIFY(f->Show(QStringLiteral("MainOptions")));
        auto *page = qobject_cast<TMainOptions *>(f->Host->Page(QStringLiteral("MainOptions")));
        QCOMPARE(page->PinDigits(), QStringLiteral("4321"));
        const int finishes = f->FinishCount(2);
        const int before196 = f->Byte(196);
        Find<TKVCheckBox>("MainOptions", "KVCheckBox4")->click(); // 196 bit 2
        QLineEdit *edit = page->PinEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QStringLiteral("567"));
        QCOMPARE(page->PinDigits(), QStringLiteral("567_"));

        QVERIFY_THROWS_EXCEPTION(std::exception, f->Write());
        QCOMPARE(f->Memory(2, "ext", 212, 2), QByteArray::fromHex("3412"));
        QCOMPARE(f->Byte(196), before196);
        QCOMPARE(f->FinishCount(2), finishes);
        QVERIFY(f->Settings()->IsModified());

        // Completed, it goes through with the rest.
        QTest::keyClicks(edit, QStringLiteral("8"));
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 212, 2), QByteArray::fromHex("6587"));
        QCOMPARE(f->Byte(196), before196 ^ 0x04);
        QCOMPARE(f->FinishCount(2), finishes + 1);
    }

    // Times: the light road's two-range code and the pulse texts.
    void timesLightRoad_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 s") << 100 << 100 << QStringLiteral("5.00 c");
        QTest::newRow("5.5 s") << 128 << 101 << QStringLiteral("5.50 c");
        QTest::newRow("60 s") << 237 << 210 << QStringLiteral("60.00 c");
        QTest::newRow("below the slider") << 40 << 100 << QStringLiteral("5.00 c");
    }

    void timesLightRoad()
    {
        QFETCH(int, code);
        QFETCH(int, position);
        QFETCH(QString, text);
        QVERIFY(f->SetByte(210, code));
        QVERIFY(f->Show(QStringLiteral("MainTimes")));
        auto *road = Find<TKVTrackBar>("MainTimes", "tbLightRoad");
        QVERIFY(road);
        QCOMPARE(road->Position(), position);
        QCOMPARE(road->ValueLabel()->text(), text);
        // What it shows is what the next write stores.
        f->Write();
        QCOMPARE(f->Byte(210), static_cast<int>(PositionToTimeCode(position)));
    }

    // The ends of the slider are written as 100 and 237.
    void timesLightRoadWrite()
    {
        QVERIFY(f->SetByte(210, 150));
        QVERIFY(f->Show(QStringLiteral("MainTimes")));
        auto *road = Find<TKVTrackBar>("MainTimes", "tbLightRoad");
        road->setValue(100);
        QCOMPARE(road->ValueLabel()->text(), QStringLiteral("5.00 c"));
        f->Write();
        QCOMPARE(f->Byte(210), 100);
        road->setValue(210);
        QCOMPARE(road->ValueLabel()->text(), QStringLiteral("60.00 c"));
        f->Write();
        QCOMPARE(f->Byte(210), 237);
    }

    void timesPulses()
    {
        QVERIFY(f->Set(2, "ext", 200, QByteArray::fromHex("8000000f")));
        QVERIFY(f->Show(QStringLiteral("MainTimes")));
        auto *unlock = Find<TKVTrackBar>("MainTimes", "KVTrackBar1");
        auto *lock = Find<TKVTrackBar>("MainTimes", "KVTrackBar2");
        auto *bonnet = Find<TKVTrackBar>("MainTimes", "KVTrackBar4");
        QCOMPARE(unlock->ValueLabel()->text(), U(u"0,8 секунды"));
        QCOMPARE(lock->Position(), 8);
        QCOMPARE(lock->ValueLabel()->text(), U(u"0,5 секунды"));
        // 15 in a slider of 0..7 is clamped, and written back so.
        QCOMPARE(bonnet->Position(), 7);
        QCOMPARE(bonnet->ValueLabel()->text(), U(u"30 секунд"));
        unlock->setValue(3);
        QCOMPARE(unlock->ValueLabel()->text(), U(u"10 секунд"));
        f->Write();
        QCOMPARE(f->Byte(200), 0x83);
        QCOMPARE(f->Byte(203) & 0x0F, 7);
    }

    // Sensors: the sensitivity texts at 0, 1 and 15, and a write.
    void sensorsTexts()
    {
        QVERIFY(f->Set(2, "ext", 198, QByteArray::fromHex("f100")));
        QVERIFY(f->Show(QStringLiteral("MainSensors")));
        auto *shockWarn = Find<TKVTrackBar>("MainSensors", "KVTrackBar1");
        auto *shockAlarm = Find<TKVTrackBar>("MainSensors", "KVTrackBar2");
        auto *radarWarn = Find<TKVTrackBar>("MainSensors", "KVTrackBar3");
        QCOMPARE(shockWarn->ValueLabel()->text(), QStringLiteral("2"));
        QCOMPARE(shockAlarm->ValueLabel()->text(), U(u"макимум"));
        QCOMPARE(radarWarn->ValueLabel()->text(), U(u"выкл"));
        QTest::keyClick(radarWarn, Qt::Key_Right);
        QCOMPARE(radarWarn->ValueLabel()->text(), QStringLiteral("2"));
        f->Write();
        QCOMPARE(f->Byte(199), 0x01);
        QCOMPARE(f->Byte(198), 0xF1);
    }

    // Special key fob: a byte that stands for no command selects the button's default and is
    // corrected at the next write.
    void keyFobUnknownByte()
    {
        QVERIFY(f->Set(2, "ext", 234, QByteArray::fromHex("9d00d1")));
        QVERIFY(f->Show(QStringLiteral("MainTX")));
        auto *page = qobject_cast<TMainTX *>(f->Host->Page(QStringLiteral("MainTX")));
        QVERIFY(page);
        QCOMPARE(page->ButtonBox(0)->currentIndex(), 0);
        QCOMPARE(page->ButtonBox(1)->currentIndex(), 3);
        QCOMPARE(page->ButtonBox(2)->currentIndex(), 7);
        QCOMPARE(page->ButtonBox(2)->currentText(), U(u"включить программируемый вход"));
        QTRY_VERIFY(f->Settings()->IsModified());

        f->RW.Clear();
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 234, 3), QByteArray::fromHex("9699d1"));
        QCOMPARE(f->RW.Writes.size(), std::size_t(1));
        QCOMPARE(f->RW.Finishes, 1);
    }

    void keyFobChoice()
    {
        QVERIFY(f->Set(2, "ext", 234, QByteArray::fromHex("969997")));
        QVERIFY(f->Show(QStringLiteral("MainTX")));
        auto *page = qobject_cast<TMainTX *>(f->Host->Page(QStringLiteral("MainTX")));
        QCOMPARE(page->ButtonBox(2)->currentIndex(), 1);
        QVERIFY(!f->Settings()->IsModified());
        auto *which = Find<TKVRadioGroup>("MainTX", "KVRadioGroup1");
        which->Button(2)->click();
        // The user picks "запустить двигатель" for button 3.
        QComboBox *box = page->ButtonBox(2);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentIndex(), 6);
        QVERIFY(f->Settings()->IsModified());
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 234, 3), QByteArray::fromHex("96999c"));
        QCOMPARE((f->Byte(196) >> 5) & 3, 3);
    }

    // A button whose byte the module marks read-only is disabled and keeps its byte, even an
    // unknown one, through writes and defaults.
    void keyFobReadOnly()
    {
        QVERIFY(f->SetByte(266, 0xBF)); // bit 6: button 1
        QVERIFY(f->Set(2, "ext", 234, QByteArray::fromHex("9d9697")));
        QVERIFY(f->Show(QStringLiteral("MainTX")));
        auto *page = qobject_cast<TMainTX *>(f->Host->Page(QStringLiteral("MainTX")));
        QVERIFY(!page->ButtonBox(0)->isEnabled());
        QVERIFY(page->ButtonBox(1)->isEnabled());
        QCOMPARE(page->ButtonBox(0)->currentIndex(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!f->Settings()->IsModified());

        QComboBox *second = page->ButtonBox(1);
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Down);
        QCOMPARE(second->currentIndex(), 1);
        QVERIFY(f->Settings()->IsModified());
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 234, 3), QByteArray::fromHex("9d9797"));

        f->Defaults();
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 234, 3), QByteArray::fromHex("9d9997"));
    }

    // Defaults of the main unit: every control takes its default, and the write stores them.
    void defaults()
    {
        QVERIFY(f->Set(2, "ext", 193, QByteArray::fromHex("00")));
        QVERIFY(f->Set(2, "ext", 204, QByteArray::fromHex("00")));
        QVERIFY(f->Set(2, "ext", 210, QByteArray::fromHex("64")));
        QVERIFY(f->Set(2, "ext", 212, QByteArray::fromHex("9876")));
        QVERIFY(f->Set(2, "ext", 234, QByteArray::fromHex("9c9c9c")));
        QVERIFY(f->Show(QStringLiteral("MainOptions")));
        auto *options = qobject_cast<TMainOptions *>(f->Host->Page(QStringLiteral("MainOptions")));
        QCOMPARE(options->PinDigits(), QStringLiteral("8967"));

        f->Defaults();
        QVERIFY(Find<TKVCheckBox>("MainProperties", "cbVoiceMessages")->isChecked());
        QCOMPARE(Find<TKVRadioGroup>("MainProperties", "rgSirenVolume")->ItemIndex(), 3);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "tbImmRearm")->Position(), 6);
        QCOMPARE(Find<TKVTrackBar>("MainProperties", "tbImmRearm")->Position(), 6);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "tbLightRoad")->Position(), 150);
        QCOMPARE(options->PinDigits(), QStringLiteral("1111"));
        auto *tx = qobject_cast<TMainTX *>(f->Host->Page(QStringLiteral("MainTX")));
        QCOMPARE(tx->ButtonBox(0)->currentIndex(), 0);
        QCOMPARE(tx->ButtonBox(1)->currentIndex(), 3);
        QCOMPARE(tx->ButtonBox(2)->currentIndex(), 1);
        QVERIFY(f->Settings()->IsModified());

        f->Write();
        QCOMPARE(f->Byte(193), 0x80);     // voice messages on, the rest off
        QCOMPARE(f->Byte(204), 0x03);     // volume "громко", melody #1
        QCOMPARE(f->Byte(205) & 0x0F, 6); // re-arm 30 s
        QCOMPARE(f->Byte(206), 0x55);     // both engine-block delays 0.5 s
        QCOMPARE(f->Byte(210), 177);      // 30 s as its time code
        QCOMPARE(f->Memory(2, "ext", 212, 2), QByteArray::fromHex("1111"));
        QCOMPARE(f->Memory(2, "ext", 234, 3), QByteArray::fromHex("969997"));
    }

    // A configuration file keeps what the pages show; loading it brings the values back into
    // the pages and, written, into the module.
    void configurationFile()
    {
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(f->Show(QStringLiteral("MainOptions")));
        auto *options = qobject_cast<TMainOptions *>(f->Host->Page(QStringLiteral("MainOptions")));
        auto *delay = Find<TKVTrackBar>("MainOptions", "KVTrackBar2");
        auto *doubleAccess = Find<TKVCheckBox>("MainOptions", "KVCheckBox1");
        delay->setValue(12);
        const bool access = !doubleAccess->isChecked();
        doubleAccess->setChecked(access);
        options->PinEdit()->setFocus();
        options->PinEdit()->selectAll();
        QTest::keyClicks(options->PinEdit(), QStringLiteral("9182"));
        {
            TFileRW file(path, true);
            f->Devices.SaveToFile({f->Settings()}, file);
        }
        QVERIFY(QFile::exists(path));

        // Something else on the page, then the file again.
        delay->setValue(1);
        doubleAccess->setChecked(!access);
        options->PinEdit()->selectAll();
        QTest::keyClicks(options->PinEdit(), QStringLiteral("5555"));
        {
            TFileRW file(path, false);
            f->Devices.LoadFromFile({f->Settings()}, file);
        }
        QCOMPARE(delay->Position(), 12);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "KVTrackBar7")->Position(), 12);
        QCOMPARE(doubleAccess->isChecked(), access);
        QCOMPARE(options->PinDigits(), QStringLiteral("9182"));

        f->Write();
        QCOMPARE(f->Byte(209) >> 4, 12);
        QCOMPARE((f->Byte(195) >> 5) & 1, access ? 1 : 0);
        QCOMPARE(f->Memory(2, "ext", 212, 2), QByteArray::fromHex("1928"));
    }

    // What was written survives the simulator's restart from its saved memory.
    void restartKeepsWhatWasWritten()
    {
        f.reset();
        f = std::make_unique<TPagesFixture>();
        const QString state = dir.filePath(QStringLiteral("sim.state"));
        QFile::remove(state);
        QVERIFY(f->Start({QStringLiteral("--state"), state}));
        QVERIFY(f->Show(QStringLiteral("MainTimes")));
        Find<TKVTrackBar>("MainTimes", "tbLightRoad")->setValue(210);
        Find<TKVTrackBar>("MainTimes", "KVTrackBar3")->setValue(5);
        auto *tx = qobject_cast<TMainTX *>(f->Host->Page(QStringLiteral("MainTX")));
        tx->ButtonBox(1)->setCurrentIndex(4);
        f->Settings()->SetModified(true);
        f->Write();
        QCOMPARE(f->Stop(), 0);
        QVERIFY(QFile::exists(state));

        QVERIFY(f->Start({QStringLiteral("--state"), state}));
        // The program forgets what it read, as after reconnecting.
        f->Devices.InvalidateAll();
        Find<TKVTrackBar>("MainTimes", "tbLightRoad")->setValue(150);
        tx->ButtonBox(1)->setCurrentIndex(0);
        f->RW.Clear();
        QVERIFY(f->Show(QStringLiteral("MainTimes")));
        QVERIFY(f->RW.ReadsOf(2, mlExt) > 0);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "tbLightRoad")->Position(), 210);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "KVTrackBar3")->Position(), 5);
        QCOMPARE(tx->ButtonBox(1)->currentIndex(), 4);
        QCOMPARE(f->Byte(210), 237);
    }

    // Learning: the buttons stand for the main window's actions.
    void learnButtonsRunActions()
    {
        QAction *taho = new QAction(U(u"Измерить обороты"), &f->Window);
        taho->setObjectName(QStringLiteral("aMeasureTaho"));
        QAction *restart = new QAction(U(u"Перезапуск"), &f->Window);
        restart->setObjectName(QStringLiteral("ResetSystem"));
        restart->setEnabled(false);
        QSignalSpy tahoSpy(taho, &QAction::triggered);
        QVERIFY(f->Show(QStringLiteral("MainLearn")));
        auto *page = qobject_cast<TMainLearn *>(f->Host->Page(QStringLiteral("MainLearn")));
        QVERIFY(page);
        QToolButton *tahoButton = page->Button(QStringLiteral("aMeasureTaho"));
        QToolButton *restartButton = page->Button(QStringLiteral("ResetSystem"));
        QVERIFY(tahoButton && restartButton);
        QCOMPARE(tahoButton->defaultAction(), taho);
        tahoButton->click();
        QCOMPARE(tahoSpy.count(), 1);
        QVERIFY(!restartButton->isEnabled());
        restart->setEnabled(true);
        QVERIFY(restartButton->isEnabled());
        // An action the window does not have leaves its button disabled.
        QVERIFY(!page->Button(QStringLiteral("aLearnWL"))->isEnabled());
    }
};

QTEST_MAIN(TstMainPages)
#include "tst_mainpages.moc"
