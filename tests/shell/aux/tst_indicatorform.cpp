/*
 * Qt Test cases for the indicator dock form. They check the order and tags of its lamps and
 * divider, the lamps' hints and the program lamps' digits and drawing. They also check that
 * LampUpdate lights, darkens or ignores a lamp by index, and that flag reports from the simulated
 * main unit reach the lamps through the form's bound data item. Each case builds its own form.
 * States snapshots every lamp's enabled and checked flags so a case can show that an update left
 * all of them unchanged.
 */
#include <QAction>
#include <QFrame>
#include <QImage>
#include <QMainWindow>

#include "auxfixture.h"
#include "bound/controls/kvdata.h"
#include "devmem/devicememoryitem.h"
#include "shell/aux/indicatorform.h"
#include "shell/aux/lampbutton.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Snapshot of one lamp's two widget flags; the defaulted operator== lets QCOMPARE compare whole
// lists of them.
struct TLampState
{
    bool Enabled;
    bool Checked;
    bool operator==(const TLampState &) const = default;
};

// Collects the lamps in the order Lamps() returns them, so two snapshots compare position by
// position.
QList<TLampState> States(const TIndicatorForm &form)
{
    QList<TLampState> states;
    for (const TLampButton *lamp : form.Lamps())
        states.append({lamp->isEnabled(), lamp->isChecked()});
    return states;
}

// A state report of the main unit: flag index with bit 7 set for on.
TLanMsg FlagReport(int flag, bool on)
{
    TLanMsg msg;
    msg.Src = AddrMain;
    msg.Dst = AddrBroadcast;
    msg.Cmd = 3;
    msg.DataLen = 1;
    // Packs index and state into one byte: flag 65 on gives 65 | 0x80 = 0xC1, off leaves 65, so a
    // flag index must fit in seven bits to stay clear of the on bit.
    msg.Data[0] = static_cast<std::uint8_t>(flag | (on ? 0x80 : 0));
    return msg;
}

} // namespace

class TstIndicatorForm : public QObject
{
    Q_OBJECT

private slots:
    void lampsInOrderWithTheirHints()
    {
        TIndicatorForm form;
        QCOMPARE(form.objectName(), QStringLiteral("IndicatorForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Индикатор"));
        // Outputs, the divider, then the inputs.
        QList<int> tags;
        for (QWidget *item : form.Items()) {
            // The divider is no lamp, so its tag comes from the dynamic "tag" property; the
            // expected list shows it as 255 between the outputs ending at 88 and the inputs
            // starting at 0.
            if (item == form.Divider()) {
                tags.append(item->property("tag").toInt());
                continue;
            }
            auto *lamp = qobject_cast<TLampButton *>(item);
            QVERIFY(lamp);
            tags.append(lamp->Tag());
        }
        // Tag 77 and input 5 have no lamp, which indexWithoutLampChangesNothing relies on.
        const QList<int> expected = {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
                                     78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 255,
                                     0,  1,  2,  3,  4,  6,  7,  8,  9,  10};
        QCOMPARE(tags, expected);
        QCOMPARE(form.LampByTag(70)->toolTip(), QStringLiteral("Пейджер"));
        QCOMPARE(form.LampByTag(86)->toolTip(), QStringLiteral("Программа №6"));
        QCOMPARE(form.LampByTag(6)->toolTip(), QStringLiteral("Датчик положения ПАРК/ручник"));
        QCOMPARE(form.LampByTag(10)->toolTip(),
                 QStringLiteral("Сигнал включения защиты от захвата"));
        // Every lamp starts dark, and enabled so that its hint shows.
        for (const TLampButton *lamp : form.Lamps())
            QVERIFY(lamp->isEnabled() && !lamp->isChecked() && !lamp->Lit());
    }

    // Every lamp is in sight in a window of the default width, however low: the lamps run
    // into further columns and the window asks for their width. A click does not press one.
    void everyLampInSight_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("tall") << 1000;
        QTest::newRow("first start") << 520;
        QTest::newRow("low") << 300;
    }
    void everyLampInSight()
    {
        QFETCH(int, height);
        QMainWindow window;
        window.setCentralWidget(new QWidget);
        auto *form = new TIndicatorForm(&window);
        window.addDockWidget(Qt::RightDockWidgetArea, form);
        // The width stays 600 in every row and only the height varies, so at 300 the lamps must
        // wrap into further columns to stay visible.
        window.resize(600, height);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Squeezes the dock to 68 pixels; the form must then claim the width its columns need,
        // which the next wait checks.
        window.resizeDocks({form}, {68}, Qt::Horizontal);
        QWidget *panel = form->ToolBar();
        // Polls because the dock layout settles only after further events.
        QTRY_VERIFY(panel->width() >= panel->minimumSizeHint().width());
        const QRect shown = panel->rect();
        QList<QRect> places;
        for (QWidget *item : form->Items()) {
            // Each item's rectangle in toolbar coordinates must lie inside the toolbar and overlap
            // none placed before it, which checks every pair once.
            const QRect place(item->mapTo(panel, QPoint(0, 0)), item->size());
            QVERIFY2(item->isVisible(), qPrintable(item->objectName()));
            QVERIFY2(shown.contains(place), qPrintable(item->objectName()));
            for (const QRect &other : std::as_const(places))
                QVERIFY2(!other.intersects(place), qPrintable(item->objectName()));
            places.append(place);
        }
        TLampButton *lamp = form->LampByTag(69);
        QCOMPARE(lamp->toolTip(), QStringLiteral("Звуковые сигналы"));
        // Lamps only indicate: a click must neither check the button nor leave it pressed.
        QTest::mouseClick(lamp, Qt::LeftButton);
        QVERIFY(!lamp->isChecked() && !lamp->isDown());
    }

    void dataItemOnTheMainUnitsMessageMemory()
    {
        TIndicatorForm form;
        // The data item must address byte 0 of the main unit's message memory as an array;
        // lampsFollowTheMainUnitsReports relies on this binding.
        TKVData *data = form.DataItem();
        QCOMPARE(data->objectName(), QStringLiteral("KVData1"));
        QCOMPARE(data->GetLanAddr(), std::uint8_t{AddrMain});
        QCOMPARE(data->GetMemID(), mlMsg);
        QCOMPARE(data->GetAddr(), 0);
        QCOMPARE(data->GetDataType(), stArray);
        QCOMPARE(data->GetMaxVal(), 127);
    }

    void programLampDigits()
    {
        TIndicatorForm form;
        // Tags 81 to 88 are program lamps whose digit is the tag minus 80, so 81 shows "1" and 88
        // shows "8"; the neighbour 80 and input 0 show none.
        for (int tag = 81; tag <= 88; ++tag) {
            QVERIFY(form.LampByTag(tag)->IsProgramLamp());
            QCOMPARE(form.LampByTag(tag)->Digit(), QString::number(tag - 80));
        }
        QVERIFY(form.LampByTag(80)->Digit().isEmpty());
        QVERIFY(form.LampByTag(0)->Digit().isEmpty());
    }

    void lampsAreDrawn()
    {
        TIndicatorForm form;
        TLampButton *program = form.LampByTag(81);
        TLampButton *plain = form.LampByTag(80);
        // Equal sizes make the grabbed images differ only in what is painted, not in their
        // dimensions.
        program->resize(plain->size());
        const QImage darkProgram = program->grab().toImage();
        const QImage darkPlain = plain->grab().toImage();
        // The digit sits on the lamp, lit or not.
        QVERIFY(darkProgram != darkPlain);
        // Lights both; the lit program lamp must still differ from the lit plain lamp, so its
        // digit stays painted when lit.
        form.LampUpdate(1, 81);
        form.LampUpdate(1, 80);
        const QImage litProgram = program->grab().toImage();
        QVERIFY(litProgram != plain->grab().toImage());
        QVERIFY(litProgram != darkProgram);
    }

    void lampUpdate_data()
    {
        // Any non-zero value lights a lamp, including 0x80 and 255; only zero darkens it.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("lit");
        QTest::newRow("output on") << 65 << 1 << true;
        QTest::newRow("any non-zero value") << 76 << 0x80 << true;
        QTest::newRow("program lamp") << 88 << 255 << true;
        QTest::newRow("input on") << 0 << 1 << true;
        QTest::newRow("last input") << 10 << 2 << true;
        QTest::newRow("zero") << 67 << 0 << false;
    }

    void lampUpdate()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(bool, lit);
        TIndicatorForm form;
        // Start from the opposite state so that the update has to change it.
        form.LampUpdate(lit ? 0 : 1, index);
        const TLampButton *lamp = form.LampByTag(index);
        QCOMPARE(lamp->Lit(), !lit);
        form.LampUpdate(static_cast<std::uint8_t>(value), index);
        // A lamp stays enabled whether lit or dark, so its hint keeps showing.
        QVERIFY(lamp->isEnabled());
        QCOMPARE(lamp->isChecked(), lit);
        QCOMPARE(lamp->Lit(), lit);
    }

    void indexWithoutLampChangesNothing_data()
    {
        QTest::addColumn<int>("index");
        // 5 and 77 are gaps among the lamp tags, 255 is the divider's tag and 126 lies past the
        // last lamp; neither an on nor an off update there may touch any lamp.
        QTest::newRow("5") << 5;
        QTest::newRow("77") << 77;
        QTest::newRow("divider tag") << 255;
        QTest::newRow("beyond the lamps") << 126;
    }

    void indexWithoutLampChangesNothing()
    {
        QFETCH(int, index);
        TIndicatorForm form;
        // Three lamps are lit first so that a stray darkening would also show up in the snapshot.
        form.LampUpdate(1, 65);
        form.LampUpdate(1, 4);
        form.LampUpdate(1, 6);
        const QList<TLampState> before = States(form);
        form.LampUpdate(1, index);
        QCOMPARE(States(form), before);
        form.LampUpdate(0, index);
        QCOMPARE(States(form), before);
    }

    void lampsFollowTheMainUnitsReports()
    {
        TAuxFixture f;
        TIndicatorForm form;
        // Binding connects the form's data item to the fixture's main-unit message memory, which
        // the pointer comparison confirms.
        f.Devices.BindControls(&form);
        QCOMPARE(form.DataItem()->GetMem(),
                 static_cast<TBaseDeviceMemoryItem *>(f.Devices.ItemByAddr(AddrMain, mlMsg)));
        form.show();

        // Reports pass through the simulator and arrive later, hence the polling checks; the test
        // takes lamp 3 lit to mean the earlier report for 84 has been handled too.
        f.Sim->SendFromModule(FlagReport(65, true));
        QTRY_VERIFY(form.LampByTag(65)->Lit());
        f.Sim->SendFromModule(FlagReport(84, true));
        f.Sim->SendFromModule(FlagReport(3, true));
        QTRY_VERIFY(form.LampByTag(3)->Lit());
        QVERIFY(form.LampByTag(84)->Lit());
        QVERIFY(form.LampByTag(65)->Lit());

        f.Sim->SendFromModule(FlagReport(65, false));
        QTRY_VERIFY(!form.LampByTag(65)->Lit());
        QVERIFY(form.LampByTag(65)->isEnabled());
        QVERIFY(form.LampByTag(84)->Lit());

        // Flag 5 has no lamp: the report is stored, the lamps stay as they are.
        const QList<TLampState> before = States(form);
        f.Sim->SendFromModule(FlagReport(5, true));
        // Waiting until byte 5 of the memory image holds 1 shows the report was processed before
        // the lamps are compared.
        QTRY_COMPARE(f.Devices.ItemByAddr(AddrMain, mlMsg)->Image().at(5), std::uint8_t{1});
        QCOMPARE(States(form), before);
    }
};

QTEST_MAIN(TstIndicatorForm)
#include "tst_indicatorform.moc"
