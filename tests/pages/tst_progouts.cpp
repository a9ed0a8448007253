// The user program editor: loading a record into its widgets, the enabling and list rules,
// and the bytes "ОК" stores (and "Отмена" does not), with real widgets.

#include <QtTest>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QWidgetAction>

#include "pages/progouts.h"

using namespace korvan;

// Drives the TProgOuts program editor with real widgets and checks how an eight-byte
// TProgramRecord is shown and written back. The cases here show the byte order: modes mask,
// conditions mask, event code, T1 code, impulse type, then the T2, T3 and T4 codes. The helpers
// build records, read a list's ticks as a bit mask, toggle a row with the space key, and run code
// inside the modal dialog that TProgOuts::Edit opens. Slots that need keys or the mouse show the
// dialog and wait until it is exposed. The metatype declaration lets records travel through the
// data tables.
Q_DECLARE_METATYPE(korvan::TProgramRecord)

namespace {

QString U(const char16_t *text)
{
    // Short form for the UTF-16 literals holding the dialog's Russian texts.
    return QString::fromUtf16(text);
}

TProgramRecord Rec(std::initializer_list<int> bytes)
{
    // Bytes are stored in list order from index 0; any byte the list leaves out stays zero.
    TProgramRecord r{};
    int i = 0;
    for (int b : bytes)
        r[std::size_t(i++)] = std::uint8_t(b);
    return r;
}

int Ticks(const QListWidget *list)
{
    // Bit i is set when row i is checked, so rows 0 and 4 ticked give 0x11, the same layout as the
    // record's mask bytes.
    int mask = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) mask |= 1 << i;
    return mask;
}

// Ticks or unticks row `row` as the user does, with the space key on the current item.
void ToggleByKey(QListWidget *list, int row)
{
    // The row is made current first, so the space key acts on it.
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Space);
}

// Runs `handler` on the modal dialog once it is open (checked from the dialog's own event
// loop, so no fixed wait).
void WhenModal(std::function<void(TProgOuts *)> handler)
{
    // The check lives in a shared_ptr so the lambda can reschedule itself. It is first queued at 0
    // ms and then every 1 ms until a visible modal TProgOuts exists. These timers are served by
    // the modal dialog's own event loop once Edit has opened it.
    auto check = std::make_shared<std::function<void()>>();
    *check = [handler, check] {
        auto *dialog = qobject_cast<TProgOuts *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            handler(dialog);
            *check = nullptr; // breaks the cycle
        } else {
            QTimer::singleShot(1, *check);
        }
    };
    QTimer::singleShot(0, *check);
}

bool IsBold(const QLabel *label)
{
    // The editor marks the active way of starting the program with a bold caption.
    return label->font().bold();
}

} // namespace

class TstProgOuts : public QObject
{
    Q_OBJECT

private slots:
    // The C locale gives the point separator that the label texts below expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }

    // What the editor shows for a record.
    void load_data()
    {
        // Event is the list index: byte 200 is index 1 and 235 is index 36, while bytes such as
        // 199, 236 and 255 load as index 0, the dashes. Impulse bytes 0..3 pick types 1..4, and
        // bytes such as 4 or 255 load as -1. T2..T4 codes of 0 show at position 1, and long-range
        // codes shift down by 27, so 128 shows at 101 and 237 at 210.
        QTest::addColumn<TProgramRecord>("record");
        QTest::addColumn<int>("impulse");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("modes");
        QTest::addColumn<int>("conditions");
        QTest::addColumn<bool>("eventMode");
        QTest::addColumn<bool>("ok");
        QTest::newRow("conditions, type 1, zero times")
            << Rec({0x06, 0x11, 0, 0, 0, 0, 0, 0}) << 0 << QList<int>{0, 1, 1, 1} << 0 << 0x06
            << 0x11 << false << true;
        QTest::newRow("event, type 4, both ranges")
            << Rec({0, 0, 200, 100, 3, 128, 237, 20}) << 3 << QList<int>{100, 101, 210, 20} << 1
            << 0 << 0 << true << true;
        // Byte 235 is the last event; with an event chosen, the mode and condition bytes load as
        // no ticks at all.
        QTest::newRow("event ignores stray mode bits")
            << Rec({0x3F, 0x3F, 235, 5, 2, 5, 5, 5}) << 2 << QList<int>{5, 5, 5, 5} << 36 << 0 << 0
            << true << true;
        // No event and no ticks leave nothing to switch the program on, so OK starts disabled.
        QTest::newRow("nothing chosen: OK disabled")
            << Rec({0, 0, 0, 10, 1, 10, 10, 10}) << 1 << QList<int>{10, 10, 10, 10} << 0 << 0 << 0
            << false << false;
        QTest::newRow("impulse byte 4 loads as none")
            << Rec({0x01, 0, 0, 1, 4, 1, 1, 1}) << -1 << QList<int>{1, 1, 1, 1} << 0 << 0x01 << 0
            << false << true;
        QTest::newRow("impulse byte 255 loads as none")
            << Rec({0, 0, 201, 1, 255, 1, 1, 1}) << -1 << QList<int>{1, 1, 1, 1} << 2 << 0 << 0
            << true << true;
        QTest::newRow("event 199 loads as none")
            << Rec({0x08, 0, 199, 0, 0, 0, 0, 0}) << 0 << QList<int>{0, 1, 1, 1} << 0 << 0x08 << 0
            << false << true;
        QTest::newRow("event 236 loads as none")
            << Rec({0, 0x20, 236, 0, 0, 0, 0, 0}) << 0 << QList<int>{0, 1, 1, 1} << 0 << 0 << 0x20
            << false << true;
        QTest::newRow("event 255 and no ticks: OK disabled")
            << Rec({0, 0, 255, 0, 0, 0, 0, 0}) << 0 << QList<int>{0, 1, 1, 1} << 0 << 0 << 0
            << false << false;
        // Code 255 decodes to position 228 and 250 to 223; both lie past the slider's maximum,
        // which holds them at 210.
        QTest::newRow("time codes beyond the slider")
            << Rec({1, 0, 0, 255, 0, 250, 0, 0}) << 0 << QList<int>{210, 210, 1, 1} << 0 << 1 << 0
            << false << true;
    }
    void load()
    {
        QFETCH(TProgramRecord, record);
        QFETCH(int, impulse);
        QFETCH(QList<int>, positions);
        QFETCH(int, event);
        QFETCH(int, modes);
        QFETCH(int, conditions);
        QFETCH(bool, eventMode);
        QFETCH(bool, ok);
        // Program numbers are one-based, so program 3 reads records[2].
        TProgOuts d;
        TProgramRecords records{};
        records[2] = record;
        d.LoadProgram(3, records);
        QCOMPARE(d.windowTitle(), U(u"Настройка программы № 3"));
        QCOMPARE(d.ImpulseType(), impulse);
        for (int t = 0; t < ImpulseTypeCount; ++t)
            QCOMPARE(d.ImpulseAction(t)->isChecked(), t == impulse);
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(d.TimeSlider(n)->value(), positions[n - 1]);
        QCOMPARE(d.EventList()->currentIndex(), event);
        QCOMPARE(Ticks(d.Modes()), modes);
        QCOMPARE(Ticks(d.Conditions()), conditions);
        QCOMPARE(d.EventMode(), eventMode);
        // The bold caption follows the mode: the event caption in event mode and the condition
        // caption otherwise.
        QCOMPARE(IsBold(d.EventCaption()), eventMode);
        QCOMPARE(IsBold(d.ConditionCaption()), !eventMode);
        QCOMPARE(d.OkButton()->isEnabled(), ok);
    }

    // The value labels follow the sliders: "T%d = %4.2f c".
    void timeLabels_data()
    {
        QTest::addColumn<int>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("T1 at 0") << 1 << 0 << QStringLiteral("T1 = 0.00 c");
        QTest::newRow("T2 one step") << 2 << 1 << QStringLiteral("T2 = 0.05 c");
        QTest::newRow("T3 end of short range") << 3 << 100 << QStringLiteral("T3 = 5.00 c");
        QTest::newRow("T4 start of long range") << 4 << 101 << QStringLiteral("T4 = 5.50 c");
        QTest::newRow("T1 sixty seconds") << 1 << 210 << QStringLiteral("T1 = 60.00 c");
    }
    void timeLabels()
    {
        QFETCH(int, slider);
        QFETCH(int, position);
        QFETCH(QString, text);
        TProgOuts d;
        // Type 4 enables all four sliders, as timesEnabledByImpulseType shows, so any of them can
        // be moved.
        d.SetImpulseType(3);
        QSlider *s = d.TimeSlider(slider);
        QCOMPARE(s->minimum(), 0);
        QCOMPARE(s->maximum(), 210);
        QCOMPARE(s->tickInterval(), 10);
        QCOMPARE(s->pageStep(), 1);
        // Setting a different value first makes the second setValue a real change, so the label is
        // updated even when the row's position is 0.
        s->setValue(position == 0 ? 1 : 0); // a change either way
        s->setValue(position);
        QCOMPARE(d.TimeLabel(slider)->text(), text);
    }

    void decimalSeparatorOfTheLocale()
    {
        // The locale is in force while the dialog is built and the slider moved. It is set back
        // before the comparison, so a failure cannot leave it set for later slots.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        TProgOuts d;
        // Position 10 is ten 0.05 s steps, or 0.50 s.
        d.TimeSlider(1)->setValue(10);
        const QString text = d.TimeLabel(1)->text();
        QLocale::setDefault(QLocale(QLocale::C));
        QCOMPARE(text, QStringLiteral("T1 = 0,50 c"));
    }

    // T2 from "Тип 2", T3 from "Тип 3", T4 with "Тип 4"; the button shows the chosen shape.
    void timesEnabledByImpulseType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("type 1") << 0 << QList<bool>{true, false, false, false};
        QTest::newRow("type 2") << 1 << QList<bool>{true, true, false, false};
        QTest::newRow("type 3") << 2 << QList<bool>{true, true, true, false};
        QTest::newRow("type 4") << 3 << QList<bool>{true, true, true, true};
    }
    void timesEnabledByImpulseType()
    {
        QFETCH(int, type);
        QFETCH(QList<bool>, enabled);
        TProgOuts d;
        TProgramRecords records{};
        // Impulse byte 9 is not one of the four types, so the dialog starts with no type chosen
        // and T2..T4 disabled.
        records[0][pbImpulse] = 9; // none
        d.LoadProgram(1, records);
        for (int n = 2; n <= 4; ++n)
            QVERIFY(!d.TimeSlider(n)->isEnabled());
        QCOMPARE(d.ImpulseButton()->text(), U(u"Тип не выбран"));
        // Chosen as the user does: the type's action in the button's menu.
        d.ImpulseAction(type)->trigger();
        QCOMPARE(d.ImpulseType(), type);
        // Each type enables T1 up to T(type+1), and the button takes the chosen action's text and
        // picture.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(d.TimeSlider(n)->isEnabled(), enabled[n - 1]);
        QCOMPARE(d.ImpulseButton()->text(), U(u"Тип %1").arg(type + 1));
        QCOMPARE(d.ImpulseButton()->icon().pixmap(120, 52).toImage(),
                 d.ImpulseAction(type)->icon().pixmap(120, 52).toImage());
        for (int t = 0; t < ImpulseTypeCount; ++t)
            QCOMPARE(d.ImpulseAction(t)->isChecked(), t == type);
    }

    // The button's menu offers the four types, each at the picture's full size.
    void impulseMenu()
    {
        TProgOuts d;
        // Each menu entry is a QWidgetAction around a tool button bound to that type's action, so
        // the entry shows the full 120 × 52 picture with the type's text.
        QMenu *menu = d.ImpulseButton()->menu();
        QVERIFY(menu);
        const QList<QAction *> entries = menu->actions();
        QCOMPARE(entries.size(), 4);
        for (int t = 0; t < 4; ++t) {
            auto *holder = qobject_cast<QWidgetAction *>(entries[t]);
            QVERIFY(holder);
            auto *button = qobject_cast<QToolButton *>(holder->defaultWidget());
            QVERIFY(button);
            QCOMPARE(button->defaultAction(), d.ImpulseAction(t));
            QCOMPARE(button->iconSize(), QSize(120, 52));
            QCOMPARE(button->text(), U(u"Тип %1").arg(t + 1));
        }
        // A click on an entry picks that type.
        auto *third =
            qobject_cast<QToolButton *>(qobject_cast<QWidgetAction *>(entries[2])->defaultWidget());
        third->click();
        QCOMPARE(d.ImpulseType(), 2);
    }

    // Our pictures: one per type, each different, drawn in the given colour on transparency.
    void impulseImages()
    {
        QList<QImage> images;
        for (int t = 0; t < 4; ++t) {
            // ImpulseImage takes a type index and two colours and returns a 120 × 52 pixmap.
            const QImage image = TProgOuts::ImpulseImage(t, Qt::black, Qt::black).toImage();
            QCOMPARE(image.size(), QSize(120, 52));
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) == 255 && qGray(image.pixel(x, y)) < 64) ++ink;
            QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
            // The sampled point must be either clear or fully opaque, not partly covered.
            QCOMPARE(qAlpha(image.pixel(60, 20)) == 0 || qAlpha(image.pixel(60, 20)) == 255, true);
            for (const QImage &other : std::as_const(images))
                QVERIFY(other != image);
            images << image;
        }
        // On a screen with twice the pixels the picture keeps its size and gets their detail.
        const QPixmap sharp = TProgOuts::ImpulseImage(1, Qt::black, Qt::black, 2.0);
        QCOMPARE(sharp.size(), QSize(240, 104));
        QCOMPARE(sharp.deviceIndependentSize(), QSizeF(120, 52));
        // Indices outside 0..3 give a null pixmap.
        QVERIFY(TProgOuts::ImpulseImage(4, Qt::black, Qt::black).isNull());
        QVERIFY(TProgOuts::ImpulseImage(-1, Qt::black, Qt::black).isNull());
    }

    // Choosing an event clears every tick and makes the event the way the program starts.
    void choosingAnEventEntersEventMode()
    {
        TProgOuts d;
        TProgramRecords records{};
        // Modes 0x05 and conditions 0x14 are ticked and there is no event, so the dialog opens in
        // condition mode.
        records[0] = Rec({0x05, 0x14, 0, 0, 0, 0, 0, 0});
        d.LoadProgram(1, records);
        // Shown and exposed so that the key presses reach the event list.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.EventMode());
        QTest::keyClick(d.EventList(), Qt::Key_Down); // the user picks the next event
        QCOMPARE(d.EventList()->currentIndex(), 1);
        QVERIFY(d.EventMode());
        // Entering event mode unticks every mode and condition. OK stays enabled because the
        // chosen event now starts the program.
        QCOMPARE(Ticks(d.Modes()), 0);
        QCOMPARE(Ticks(d.Conditions()), 0);
        QVERIFY(IsBold(d.EventCaption()));
        QVERIFY(!IsBold(d.ConditionCaption()));
        QVERIFY(d.OkButton()->isEnabled());
        // Back to "--------": nothing switches the program on, so no OK.
        QTest::keyClick(d.EventList(), Qt::Key_Up);
        QCOMPARE(d.EventList()->currentIndex(), 0);
        // Going back to the dashes keeps event mode; only ticking or clicking a list leaves it.
        QVERIFY(d.EventMode());
        QVERIFY(!d.OkButton()->isEnabled());
    }

    // Ticking a mode or condition sets the event list back to "--------".
    void tickingEntersConditionMode_data()
    {
        QTest::addColumn<bool>("conditionList");
        QTest::addColumn<int>("row");
        QTest::newRow("a mode") << false << 1;
        QTest::newRow("a condition") << true << 4;
    }
    void tickingEntersConditionMode()
    {
        QFETCH(bool, conditionList);
        QFETCH(int, row);
        TProgOuts d;
        TProgramRecords records{};
        // Event byte 210 is list index 11, so program 7 opens in event mode.
        records[6] = Rec({0, 0, 210, 0, 0, 0, 0, 0});
        d.LoadProgram(7, records);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.EventMode());
        QListWidget *list = conditionList ? d.Conditions() : d.Modes();
        ToggleByKey(list, row);
        QCOMPARE(Ticks(list), 1 << row);
        // Ticking resets the event to the dashes and switches to condition mode.
        QVERIFY(!d.EventMode());
        QCOMPARE(d.EventList()->currentIndex(), 0);
        QVERIFY(IsBold(d.ConditionCaption()));
        QVERIFY(!IsBold(d.EventCaption()));
        QVERIFY(d.OkButton()->isEnabled());
        // Unticking the only tick leaves nothing: OK disabled.
        ToggleByKey(list, row);
        QCOMPARE(Ticks(list), 0);
        QVERIFY(!d.OkButton()->isEnabled());
    }

    // A click on an item's text (no tick changed) also enters the condition mode.
    void clickOnListEntersConditionMode()
    {
        TProgOuts d;
        TProgramRecords records{};
        records[0] = Rec({0, 0, 220, 0, 0, 0, 0, 0});
        d.LoadProgram(1, records);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QListWidgetItem *item = d.Modes()->item(3);
        // A click at the centre of item 3's rectangle selects that item without toggling its check
        // box.
        QTest::mouseClick(d.Modes()->viewport(), Qt::LeftButton, {},
                          d.Modes()->visualItemRect(item).center());
        // The click leaves no tick, so OK stays disabled even though condition mode is now on.
        QCOMPARE(Ticks(d.Modes()), 0);
        QVERIFY(!d.EventMode());
        QCOMPARE(d.EventList()->currentIndex(), 0);
        QVERIFY(!d.OkButton()->isEnabled());
    }

    // The conditions' pairs (0, 1), (2, 3), (4, 5) exclude each other; the modes do not.
    void exclusivePairs_data()
    {
        QTest::addColumn<bool>("conditionList");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("after");
        // Masks are the bit sets before and after the key press. Ticking one row of a conditions
        // pair unticks its partner, so 0x01 plus row 1 gives 0x02. Other pairs are untouched, so
        // 0x11 plus row 2 gives 0x15. Unticking a row leaves a partner that the record loaded
        // ticked, and the modes list ticks freely.
        QTest::newRow("1+3 unticks 1+2") << true << 0x01 << 1 << 0x02;
        QTest::newRow("1+2 unticks 1+3") << true << 0x02 << 0 << 0x01;
        QTest::newRow("door closed unticks door opened") << true << 0x04 << 3 << 0x08;
        QTest::newRow("door opened unticks door closed") << true << 0x08 << 2 << 0x04;
        QTest::newRow("ignition off unticks on") << true << 0x10 << 5 << 0x20;
        QTest::newRow("ignition on unticks off") << true << 0x20 << 4 << 0x10;
        QTest::newRow("other pairs untouched") << true << 0x11 << 2 << 0x15;
        QTest::newRow("unticking leaves the partner") << true << 0x03 << 0 << 0x02;
        QTest::newRow("modes have no pairs") << false << 0x01 << 1 << 0x03;
    }
    void exclusivePairs()
    {
        QFETCH(bool, conditionList);
        QFETCH(int, before);
        QFETCH(int, row);
        QFETCH(int, after);
        TProgOuts d;
        TProgramRecords records{};
        // Only the chosen mask byte is set and the other record bytes stay zero; the loaded ticks
        // are checked before the key press.
        records[1][conditionList ? pbConditions : pbModes] = std::uint8_t(before);
        d.LoadProgram(2, records);
        QListWidget *list = conditionList ? d.Conditions() : d.Modes();
        QCOMPARE(Ticks(list), before);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ToggleByKey(list, row);
        QCOMPARE(Ticks(list), after);
    }

    // "ОК" writes exactly the dialog's record into the program's place, nothing else.
    void okStores_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<TProgramRecord>("record");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<TProgramRecord>("stored");
        // Each row gives the record before and the bytes expected after OK. T2..T4 codes of 0 are
        // stored as 1. An impulse byte outside the types is kept unless a type is picked. An event
        // byte outside the list is stored as 0. Codes 101..127 load at positions 101..127 and are
        // stored as those positions plus 27, so 101 becomes 128 and 127 becomes 154; slider
        // position 150 likewise stores as 177.
        QTest::newRow("unchanged conditions: T2..T4 raised to one step")
            << 1 << Rec({0x03, 0x05, 0, 10, 2, 0, 50, 237}) << QString()
            << Rec({0x03, 0x05, 0, 10, 2, 1, 50, 237});
        QTest::newRow("unchanged event") << 8 << Rec({0, 0, 205, 128, 1, 129, 1, 1}) << QString()
                                         << Rec({0, 0, 205, 128, 1, 129, 1, 1});
        QTest::newRow("type 4 and T4 in the long range")
            << 6 << Rec({0x01, 0, 0, 0, 0, 1, 1, 1}) << QStringLiteral("type4 t4=150")
            << Rec({0x01, 0, 0, 0, 3, 1, 1, 177});
        QTest::newRow("event chosen clears the masks")
            << 2 << Rec({0x3F, 0x2A, 0, 100, 0, 1, 1, 1}) << QStringLiteral("event+1")
            << Rec({0, 0, 200, 100, 0, 1, 1, 1});
        QTest::newRow("condition after an event clears the event")
            << 7 << Rec({0, 0, 230, 0, 0, 1, 1, 1}) << QStringLiteral("cond4")
            << Rec({0, 0x10, 0, 0, 0, 1, 1, 1});
        QTest::newRow("impulse byte outside the types kept")
            << 3 << Rec({0x02, 0, 0, 7, 9, 7, 7, 7}) << QString()
            << Rec({0x02, 0, 0, 7, 9, 7, 7, 7});
        QTest::newRow("impulse byte outside the types replaced when chosen")
            << 3 << Rec({0x02, 0, 0, 7, 9, 7, 7, 7}) << QStringLiteral("type2")
            << Rec({0x02, 0, 0, 7, 1, 7, 7, 7});
        QTest::newRow("event byte outside the list stored as none")
            << 4 << Rec({0x04, 0, 250, 0, 0, 1, 1, 1}) << QString()
            << Rec({0x04, 0, 0, 0, 0, 1, 1, 1});
        QTest::newRow("codes 101..127 stored in the long range")
            << 5 << Rec({0x01, 0, 0, 101, 0, 127, 1, 1}) << QString()
            << Rec({0x01, 0, 0, 128, 0, 154, 1, 1});
    }
    void okStores()
    {
        QFETCH(int, program);
        QFETCH(TProgramRecord, record);
        QFETCH(QString, edit);
        QFETCH(TProgramRecord, stored);
        TProgramRecords records{};
        // Every other program gets a distinct fill of 0xA0 + k, so a write into the wrong place
        // shows up in the final comparison.
        for (int k = 0; k < ProgramCount; ++k)
            records[std::size_t(k)].fill(std::uint8_t(0xA0 + k));
        records[std::size_t(program - 1)] = record;
        TProgramRecords expected = records;
        expected[std::size_t(program - 1)] = stored;

        QWidget parent;
        bool okEnabled = false;
        QString title;
        // Runs inside the modal dialog: it applies the row's edit, notes the title and whether OK
        // is enabled, then presses OK, which ends Edit.
        WhenModal([&](TProgOuts *d) {
            title = d->windowTitle();
            if (edit == QLatin1String("type4 t4=150")) {
                d->ImpulseAction(3)->trigger();
                d->TimeSlider(4)->setValue(150);
            } else if (edit == QLatin1String("type2")) {
                d->ImpulseAction(1)->trigger();
            } else if (edit == QLatin1String("event+1")) {
                QTest::keyClick(d->EventList(), Qt::Key_Down);
            } else if (edit == QLatin1String("cond4")) {
                ToggleByKey(d->Conditions(), 4);
            }
            okEnabled = d->OkButton()->isEnabled();
            d->OkButton()->click();
        });
        // Edit returns true when the dialog is closed with OK, having written the record back into
        // records.
        QVERIFY(TProgOuts::Edit(&parent, program, records));
        QVERIFY(okEnabled);
        QCOMPARE(title, U(u"Настройка программы № %1").arg(program));
        // Every record is compared, so only the edited program may differ from its starting value.
        for (int k = 0; k < ProgramCount; ++k)
            QCOMPARE(records[std::size_t(k)], expected[std::size_t(k)]);
    }

    // "Отмена", Escape or closing the window leaves every record as it was.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Отмена") << QStringLiteral("button");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("closed") << QStringLiteral("close");
    }
    void cancelChangesNothing()
    {
        QFETCH(QString, how);
        TProgramRecords records{};
        for (int k = 0; k < ProgramCount; ++k)
            records[std::size_t(k)] = Rec({k, 0, 0, 10 + k, 1, 0, 3, 200});
        const TProgramRecords before = records;
        QWidget parent;
        WhenModal([&](TProgOuts *d) {
            // The edits change the type, the event and all four sliders, so any write-back would
            // alter the record.
            d->ImpulseAction(3)->trigger();
            QTest::keyClick(d->EventList(), Qt::Key_Down);
            for (int n = 1; n <= 4; ++n)
                d->TimeSlider(n)->setValue(42);
            if (how == QLatin1String("button"))
                d->CancelButton()->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        // Cancelling in any of the three ways makes Edit return false and leaves records
        // untouched.
        QVERIFY(!TProgOuts::Edit(&parent, 4, records));
        QCOMPARE(records, before);
    }

    void programOutsideOneToEight()
    {
        TProgramRecords records{};
        records[0].fill(1);
        const TProgramRecords before = records;
        // Program numbers 0 and 9 lie outside 1..8: Edit returns false and changes nothing.
        QVERIFY(!TProgOuts::Edit(nullptr, 0, records));
        QVERIFY(!TProgOuts::Edit(nullptr, 9, records));
        QCOMPARE(records, before);
        TProgOuts d;
        // LoadProgram with 9 leaves Program() at 0, and StoreProgram with 0 writes nothing.
        d.LoadProgram(9, records);
        QCOMPARE(d.Program(), 0);
        d.StoreProgram(0, records);
        QCOMPARE(records, before);
    }

    // One dialog loaded again shows the new record only: nothing of the last one remains.
    void loadingAgainForgetsTheLastRecord()
    {
        TProgOuts d;
        TProgramRecords records{};
        // Record 1 uses event mode, type 4 and non-zero times. Record 2 uses ticks, no event, an
        // impulse byte of 200 and zero times, so every widget must change on the second load.
        records[0] = Rec({0, 0, 215, 50, 3, 60, 70, 80});
        records[1] = Rec({0x01, 0x02, 0, 0, 200, 0, 0, 0});
        d.LoadProgram(1, records);
        QCOMPARE(d.ImpulseType(), 3);
        d.LoadProgram(2, records);
        QCOMPARE(d.windowTitle(), U(u"Настройка программы № 2"));
        QCOMPARE(d.ImpulseType(), -1);
        for (int t = 0; t < ImpulseTypeCount; ++t)
            QVERIFY(!d.ImpulseAction(t)->isChecked());
        QCOMPARE(d.EventList()->currentIndex(), 0);
        QCOMPARE(Ticks(d.Modes()), 0x01);
        QCOMPARE(Ticks(d.Conditions()), 0x02);
        QCOMPARE(d.TimeSlider(1)->value(), 0);
        QVERIFY(!d.EventMode());
        // Storing program 2 keeps the unknown impulse byte 200 and raises the zero T2..T4 codes to
        // 1; record 1 is left as it was.
        d.StoreProgram(2, records);
        QCOMPARE(records[1], Rec({0x01, 0x02, 0, 0, 200, 1, 1, 1}));
        QCOMPARE(records[0], Rec({0, 0, 215, 50, 3, 60, 70, 80}));
    }

    void listsAndTexts()
    {
        TProgOuts d;
        QCOMPARE(d.objectName(), QStringLiteral("ProgOuts"));
        // Thirty-six events follow the dashes, and the popup shows sixteen of them at a time.
        QCOMPARE(d.EventList()->count(), 37);
        QCOMPARE(d.EventList()->itemText(0), QStringLiteral("--------"));
        QCOMPARE(d.EventList()->itemText(36), U(u"Тревога по MW датчику"));
        QCOMPARE(d.EventList()->maxVisibleItems(), 16);
        QCOMPARE(d.Modes()->count(), 6);
        QCOMPARE(d.Modes()->item(4)->text(), U(u"Защита от захвата"));
        QCOMPARE(d.Conditions()->count(), 6);
        QCOMPARE(d.Conditions()->item(1)->text(), U(u"Кнопки 1+3"));
        QCOMPARE(d.EventCaption()->text(), U(u"Включение по событию:"));
        QCOMPARE(d.ConditionCaption()->text(), U(u"Включение по условиям"));
        QCOMPARE(d.OkButton()->text(), U(u"ОК"));
        QVERIFY(d.OkButton()->isDefault());
        QCOMPARE(d.CancelButton()->text(), U(u"Отмена"));
    }

    // The dialog takes its parent's window colour (the application's colour on a page).
    void colourOfTheParent()
    {
        QWidget page;
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
        page.setPalette(pal);
        // The dialog is built as the page's child, and its window colour must match the page's.
        TProgOuts d(&page);
        QCOMPARE(d.palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    }

    // The event list's items are word-wrapped: a long text takes more lines than a short one
    // in a narrow list, and the drawing has the separating line or the highlight.
    void eventItemsDrawn()
    {
        TProgOuts d;
        QAbstractItemView *view = d.EventList()->view();
        // The text wraps at the list's width, which is the combo box's.
        d.EventList()->resize(160 + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2,
                              d.EventList()->height());
        QAbstractItemDelegate *delegate = d.EventList()->itemDelegate();
        // A view option is built by hand from the popup view's font, so the delegate can be
        // measured and painted without opening the popup.
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.fontMetrics = QFontMetrics(option.font);
        // Row 1 is a short event text and row 33 a long one.
        const QModelIndex shortItem = view->model()->index(1, 0);
        const QModelIndex longItem = view->model()->index(33, 0);
        const int line = option.fontMetrics.height();
        const QSize shortSize = delegate->sizeHint(option, shortItem);
        const QSize longSize = delegate->sizeHint(option, longItem);
        // A one-line item is the font's line height plus 4 pixels; the long item needs at least
        // two lines plus the same margin.
        QCOMPARE(shortSize.height(), line + 4);
        QVERIFY2(longSize.height() >= 2 * line + 4, qPrintable(QString::number(longSize.height())));

        // Paints the long item unselected into a 160-pixel-wide transparent image. The row at y =
        // 2 must have the Button colour, which is the separating line, and the top row the white
        // Base colour.
        QImage image(160, longSize.height(), QImage::Format_ARGB32);
        option.rect = QRect(QPoint(0, 0), QSize(160, longSize.height()));
        option.palette.setColor(QPalette::Base, Qt::white);
        option.palette.setColor(QPalette::Button, QColor(0x80, 0x80, 0x80));
        option.palette.setColor(QPalette::Highlight, QColor(0, 0, 0x80));
        option.state &= ~QStyle::State_Selected;
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            delegate->paint(&p, option, longItem);
        }
        QCOMPARE(image.pixelColor(100, 2), QColor(0x80, 0x80, 0x80));
        QCOMPARE(image.pixelColor(100, 0), QColor(Qt::white));
        // Selected, the same row at y = 2 takes the Highlight colour instead.
        option.state |= QStyle::State_Selected;
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            delegate->paint(&p, option, longItem);
        }
        QCOMPARE(image.pixelColor(100, 2), QColor(0, 0, 0x80));
    }
};

// QTEST_MAIN creates a full application, which the widgets and the modal dialogs need.
QTEST_MAIN(TstProgOuts)
#include "tst_progouts.moc"
