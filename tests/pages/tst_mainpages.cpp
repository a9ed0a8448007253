// The main unit's pages against korvan-sim on a pseudo-terminal: each page shows what the
// module holds (its memory read once), edits travel to the module as the changed bytes only,
// followed by the finish command, defaults, configuration files and a restarted simulator.

#include <algorithm>
#include <iterator>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "bound/controls/controlhelpers.h"
#include "bound/controls/kvboundlabel.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "devmem/devmemerrors.h"
#include "devmem/filerw.h"
#include "pages/mainlearn.h"
#include "pages/mainoptions.h"
#include "pages/maintx.h"
#include "pagesfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

const QStringList MainPages = {QStringLiteral("MainProperties"), QStringLiteral("MainOptions"),
                               QStringLiteral("MainTimes"),      QStringLiteral("MainSensors"),
                               QStringLiteral("MainTX"),         QStringLiteral("VersionInfo")};

// The value a bound control shows: checked state, selected item or slider position.
int Shown(QObject *control)
{
    if (auto *box = qobject_cast<TKVCheckBox *>(control)) return box->isChecked() ? 1 : 0;
    if (auto *group = qobject_cast<TKVRadioGroup *>(control)) return group->ItemIndex();
    if (auto *bar = qobject_cast<TKVTrackBar *>(control)) return bar->Position();
    return -1;
}

// What every settings control of the main unit's pages shows for the module bytes that
// pagesShowTheModule sets, from each control's binding (address, bit or nibble, range or
// items, read-only flag): radio values past the last item select the last one, slider values
// are held within the slider's range, the light road decodes its time code.
struct TShownValue
{
    const char *Page;
    const char *Control;
    int Value;
    bool Enabled;
};

const TShownValue ShownValues[] = {
    {"MainProperties", "cbSilentArm", 1, false},    // 193 bit 0; flag 256/0
    {"MainProperties", "cbVoiceMessages", 1, true}, // 193 bit 7; flag 256/1
    {"MainProperties", "rgSirenVolume", 3, true},   // 204 low nibble = 6, last item; flag 256/2
    {"MainProperties", "rgAlarmType", 2, true},     // 193 bits 3-4 = 3, last item; flag 256/3
    {"MainProperties", "tbSirenMelody", 14, true},  // 204 high nibble = 15, slider end; flag 256/4
    {"MainProperties", "cbHorn", 1, true},          // 196 bit 3
    {"MainProperties", "cbAHJ", 1, true},           // 195 bit 1; flag 256/5
    {"MainProperties", "cbImmobilizer", 0, true},   // 195 bit 0; flag 256/6
    {"MainProperties", "tbImmRearm", 7, true},      // 205 low nibble; flag 256/7
    {"MainProperties", "tbSelfArmTime", 2, true},   // 205 high nibble; flag 257/2
    {"MainProperties", "rgSelfDisarm", 1, true},    // 194 bits 0-1; flag 257/0
    {"MainProperties", "rgSelfArm", 2, true},       // 193 bits 5-6; flag 257/1
    {"MainProperties", "cbSelfArmDoorLock", 1, true},   // 194 bit 2; flag 257/3
    {"MainProperties", "cbIgnDoorLock", 1, true},       // 195 bit 7; flag 257/4
    {"MainProperties", "cbMovementDoorLock", 0, false}, // 195 bit 6; flag 257/5
    {"MainProperties", "cbCheckChannel", 1, true},      // 194 bit 6; flag 257/6
    {"MainOptions", "cbIllumination", 1, true},         // 193 bit 1; flag 257/7
    {"MainOptions", "cbActiveCutOff", 1, true},         // 194 bit 5; flag 258/0
    {"MainOptions", "cbCutOff1Disable", 1, true},       // 196 bit 1; flag 258/1
    {"MainOptions", "tbCutOff2_On", 11, false},         // 206 low nibble; flag 258/2
    {"MainOptions", "tbCutOff1_Off", 4, true},          // 206 high nibble; flag 258/3
    {"MainOptions", "KVTrackBar1", 14, true},           // 209 low nibble; flag 270/0
    {"MainOptions", "KVTrackBar2", 3, false},           // 209 high nibble; flag 270/1
    {"MainOptions", "KVCheckBox1", 0, true},            // 195 bit 5; flag 258/4
    {"MainOptions", "KVCheckBox7", 0, true},            // 196 bit 7; flag 269/1
    {"MainOptions", "KVCheckBox13", 1, true},           // 197 bit 6
    {"MainOptions", "KVRadioGroup1", 1, true},          // 192 bits 0-1
    {"MainOptions", "KVCheckBox14", 1, true},           // 192 bit 2
    {"MainOptions", "KVCheckBox16", 0, true},           // 192 bit 3
    {"MainOptions", "KVCheckBox18", 0, true},           // 192 bit 6
    {"MainOptions", "KVCheckBox2", 0, true},            // 196 bit 0; flag 258/5
    {"MainOptions", "KVCheckBox15", 1, true},           // 197 bit 7
    {"MainOptions", "KVCheckBox3", 0, true},            // 194 bit 7; flag 258/7
    {"MainOptions", "KVCheckBox4", 0, true},            // 196 bit 2; flag 259/0
    {"MainOptions", "KVCheckBox5", 0, true},            // 193 bit 2; flag 259/1
    {"MainOptions", "KVCheckBox6", 1, true},            // 197 bit 2; flag 269/4
    {"MainOptions", "KVCheckBox12", 1, true},           // 196 bit 4; flag 261/2
    {"MainOptions", "KVCheckBox17", 1, true},           // 192 bit 4
    {"MainOptions", "KVCheckBox8", 1, false},           // 197 bit 1; flag 269/3
    {"MainOptions", "KVCheckBox9", 1, true},            // 197 bit 4; flag 269/7
    {"MainOptions", "KVCheckBox10", 0, true},           // 197 bit 5; flag 269/6
    {"MainOptions", "KVCheckBox11", 0, false},          // 197 bit 0; flag 269/3
    {"MainOptions", "KVCheckBox19", 1, true},           // 192 bit 7
    {"MainTimes", "KVTrackBar1", 5, true},              // 200 low nibble; flag 259/2
    {"MainTimes", "KVTrackBar2", 8, true},    // 200 high nibble = 10, slider end; flag 259/3
    {"MainTimes", "KVTrackBar3", 6, false},   // 201 high nibble; flag 259/4
    {"MainTimes", "KVTrackBar4", 7, true},    // 203 low nibble = 9, slider end; flag 259/5
    {"MainTimes", "KVTrackBar5", 7, true},    // 203 high nibble; flag 259/6
    {"MainTimes", "tbSelfArmTime", 2, true},  // 205 high nibble; flag 257/2
    {"MainTimes", "tbImmRearm", 7, true},     // 205 low nibble; flag 256/7
    {"MainTimes", "tbLightRoad", 173, true},  // 210 time code 200; flag 258/4
    {"MainTimes", "tbCutOff2_On", 11, false}, // 206 low nibble; flag 258/2
    {"MainTimes", "tbCutOff1_Off", 4, true},  // 206 high nibble; flag 258/3
    {"MainTimes", "KVTrackBar6", 14, true},   // 209 low nibble; flag 270/0
    {"MainTimes", "KVTrackBar7", 3, false},   // 209 high nibble; flag 270/1
    {"MainSensors", "KVTrackBar1", 14, true}, // 198 low nibble; flag 259/7
    {"MainSensors", "KVTrackBar2", 9, true},  // 198 high nibble; flag 260/0
    {"MainSensors", "KVTrackBar3", 12, true}, // 199 low nibble; flag 260/1
    {"MainSensors", "KVTrackBar4", 3, true},  // 199 high nibble; flag 260/2
    {"MainSensors", "KVTrackBar5", 1, true},  // 208 low nibble; flag 268/7
    {"MainSensors", "KVTrackBar6", 13, true}, // 208 high nibble; flag 269/0
    {"MainTX", "KVRadioGroup1", 2, false},    // 196 bits 5-6; flag 266/5
};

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

        // Bytes 192..210 and the read-only flags 256..270, all set here and mixed so that a
        // wrong address, bit or flag shows. Flags cleared: 256 bit 0, 257 bit 5,
        // 258 bit 2, 259 bit 4, 266 bit 5, 269 bit 3, 270 bit 1.
        QVERIFY(
            f->Set(2, "ext", 192, QByteArray::fromHex("b5db659a5ad69e3ca56f0079f6274b00d13ec8")));
        QVERIFY(f->Set(2, "ext", 256, QByteArray::fromHex("fedffbefffffffffffffdffffff7fd")));

        QVERIFY(f->Show(QStringLiteral("MainProperties")));
        int checked = 0;
        for (const QString &name : MainPages) {
            TKVFrame *page = f->Show(name);
            QVERIFY(page);
            QVERIFY(page->isVisible());
            for (QObject *component : page->BoundComponents()) {
                auto *control = dynamic_cast<IBoundControl *>(component);
                if (control->GetMemID() != mlExt || Shown(component) < 0) continue;
                const QString where = name + QLatin1Char('.') + component->objectName();
                QVERIFY2(control->GetMem(), qPrintable(where));
                const auto row = std::find_if(
                    std::begin(ShownValues), std::end(ShownValues), [&](const TShownValue &v) {
                        return name == QLatin1String(v.Page) &&
                               component->objectName() == QLatin1String(v.Control);
                    });
                QVERIFY2(row != std::end(ShownValues),
                         qPrintable(where + QStringLiteral(": no row")));
                QVERIFY2(Shown(component) == row->Value,
                         qPrintable(where + QStringLiteral(": shows %1, expected %2")
                                                .arg(Shown(component))
                                                .arg(row->Value)));
                QVERIFY2(qobject_cast<QWidget *>(component)->isEnabled() == row->Enabled,
                         qPrintable(where + (row->Enabled ? QStringLiteral(": disabled")
                                                          : QStringLiteral(": enabled"))));
                ++checked;
            }
        }
        // Every row met its control.
        QCOMPARE(checked, int(std::size(ShownValues)));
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

        // Found before anything is sent, with the words the user needs and the control.
        try {
            f->Write();
            QFAIL("an incomplete PIN was written");
        } catch (const EInvalidValue &e) {
            QCOMPARE(e.Text(), QString::fromUtf16(u"ПИН-код должен состоять из четырех цифр"));
            QCOMPARE(dynamic_cast<QObject *>(e.Control)->objectName(), QStringLiteral("KVData1"));
        }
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
        QTest::addColumn<int>("written");
        QTest::newRow("5 s") << 100 << 100 << QStringLiteral("5.00 c") << 100;
        QTest::newRow("5.5 s") << 128 << 101 << QStringLiteral("5.50 c") << 128;
        QTest::newRow("30 s") << 177 << 150 << QStringLiteral("30.00 c") << 177;
        QTest::newRow("60 s") << 237 << 210 << QStringLiteral("60.00 c") << 237;
        // 2 s is left of the slider: it shows 5 s, and 5 s is what the next write stores.
        QTest::newRow("below the slider") << 40 << 100 << QStringLiteral("5.00 c") << 100;
    }

    void timesLightRoad()
    {
        QFETCH(int, code);
        QFETCH(int, position);
        QFETCH(QString, text);
        QFETCH(int, written);
        QVERIFY(f->SetByte(210, code));
        QVERIFY(f->Show(QStringLiteral("MainTimes")));
        auto *road = Find<TKVTrackBar>("MainTimes", "tbLightRoad");
        QVERIFY(road);
        QCOMPARE(road->Position(), position);
        QCOMPARE(road->ValueLabel()->text(), text);
        // What it shows is what the next write stores.
        f->Write();
        QCOMPARE(f->Byte(210), written);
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

    // A configuration file holds the settings as the pages show them, byte for byte; loaded
    // by a fresh program against a fresh system (where only the file can bring the values),
    // it puts them into the pages and, written, into the module.
    void configurationFile()
    {
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        QVERIFY(f->SetByte(195, 0x00));
        QVERIFY(f->SetByte(209, 0x03));
        QVERIFY(f->Set(2, "ext", 212, QByteArray::fromHex("1111")));
        QVERIFY(f->Show(QStringLiteral("MainOptions")));
        auto *options = qobject_cast<TMainOptions *>(f->Host->Page(QStringLiteral("MainOptions")));
        Find<TKVTrackBar>("MainOptions", "KVTrackBar2")->setValue(12);
        Find<TKVCheckBox>("MainOptions", "KVCheckBox1")->setChecked(true);
        options->PinEdit()->setFocus();
        options->PinEdit()->selectAll();
        QTest::keyClicks(options->PinEdit(), QStringLiteral("9182"));
        {
            TFileRW file(path, true);
            f->Devices.SaveToFile({f->Settings()}, file);
        }

        // The file: the main unit's section, its settings memory as hex bytes from address 0.
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QStringDecoder cp1251("windows-1251");
        const QStringList lines = QString(cp1251(saved.readAll())).split(QStringLiteral("\r\n"));
        const qsizetype section = lines.indexOf(U(u"[Главный модуль]"));
        QVERIFY(section >= 0);
        QByteArray image;
        const QString key = U(u"Память настроек0=");
        for (qsizetype i = section + 1; i < lines.size() && !lines[i].startsWith(u'['); ++i)
            if (lines[i].startsWith(key))
                image = QByteArray::fromHex(lines[i].mid(key.size()).toLatin1());
        QVERIFY(image.size() > 213);
        QCOMPARE(static_cast<std::uint8_t>(image[195]), std::uint8_t(0x20)); // double access
        QCOMPARE(static_cast<std::uint8_t>(image[209]), std::uint8_t(0xC3)); // delay 1.2 s
        QCOMPARE(image.mid(212, 2), QByteArray::fromHex("1928"));            // PIN 9182
        // Saving wrote nothing to the module.
        QCOMPARE(f->Byte(209), 0x03);

        f.reset();
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start());
        QVERIFY(f->Set(2, "ext", 195, QByteArray::fromHex("00")));
        QVERIFY(f->Set(2, "ext", 209, QByteArray::fromHex("00")));
        QVERIFY(f->Set(2, "ext", 212, QByteArray::fromHex("5555")));
        QVERIFY(f->Show(QStringLiteral("MainOptions")));
        options = qobject_cast<TMainOptions *>(f->Host->Page(QStringLiteral("MainOptions")));
        auto *delay = Find<TKVTrackBar>("MainOptions", "KVTrackBar2");
        auto *doubleAccess = Find<TKVCheckBox>("MainOptions", "KVCheckBox1");
        QCOMPARE(delay->Position(), 0);
        QVERIFY(!doubleAccess->isChecked());
        QCOMPARE(options->PinDigits(), QStringLiteral("5555"));
        {
            TFileRW file(path, false);
            f->Devices.LoadFromFile({f->Settings()}, file);
        }
        QCOMPARE(delay->Position(), 12);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "KVTrackBar7")->Position(), 12);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "KVTrackBar6")->Position(), 3);
        QVERIFY(doubleAccess->isChecked());
        QCOMPARE(options->PinDigits(), QStringLiteral("9182"));
        QVERIFY(f->Settings()->IsModified());
        QCOMPARE(f->Byte(209), 0x00);

        f->Write();
        QCOMPARE(f->Byte(209), 0xC3);
        QCOMPARE(f->Byte(195) & 0x20, 0x20);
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
