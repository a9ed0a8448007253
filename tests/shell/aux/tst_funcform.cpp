/*
 * Checks the program-properties dialog: its category captions and which colour indexes get an edit
 * box, how Load shows a TFuncValues and Apply writes the edits back, and the side effects of
 * Apply. These side effects are category colours passed to a TElementsForm, the log-header hook,
 * reconnecting the adapter to the chosen port, and the one-shot default-layout restore. Most tests
 * Load a SampleValues record and then Apply into the same record. The port tests use the
 * in-process simulator backend registered once in initTestCase.
 */
#include <stdexcept>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "buslink/adapter.h"
#include "shell/aux/colorbox.h"
#include "shell/aux/elementsform.h"
#include "shell/aux/funcform.h"
#include "sim/simbackend.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

using namespace korvan;

namespace {

// A port path expected not to exist, so an adapter given this description stays offline
// (applyStoresTheChanges checks IsOffline).
const QString NoPort = QStringLiteral("/dev/korvan-test-no-such-port");

// Every colour index gets its own grey, such as 0x010101 for index 0 and 0x050505 for index 4, so
// a colour that is kept can be told apart from one that was overwritten.
TFuncValues SampleValues()
{
    TFuncValues values;
    values.SaveLayout = true;
    values.DataLostNotification = false;
    values.PortName = NoPort;
    for (int i = 0; i < TFuncValues::ColorCount; ++i)
        values.Colors[static_cast<std::size_t>(i)] = 0x010101 * (i + 1);
    // Colours are stored with red in the low byte: 16765369 is 0xFFD1B9, which the box shows as
    // QColor(0xB9, 0xD1, 0xFF).
    values.ModuleNameColor = 16765369;
    values.ModuleNameGrColor = 16640976;
    values.LogHeaderColor = static_cast<int>(0xFF000005u); // the system window colour
    return values;
}

} // namespace

class TstFuncForm : public QObject
{
    Q_OBJECT

private slots:
    // Registers the simulator backend before any test, so choosing the "sim" port in
    // applyStoresTheChanges can connect.
    void initTestCase() { sim::RegisterSimBackend(); }

    // A null adapter is accepted here. Only nine of the colour indexes get a box, and ColorBox
    // returns null for the rest. Index 0 lies in the general colours category (3) and index 14 in
    // the log category (4).
    void categoriesAndColourBoxes()
    {
        TFuncForm form(nullptr);
        QCOMPARE(form.windowTitle(), QStringLiteral("Свойства программы"));
        QCOMPARE(form.property("helpContext").toInt(), 79);
        const QStringList captions = {QStringLiteral("Размеры и положение"),
                                      QStringLiteral("Настройки сети"),
                                      QStringLiteral("Проверка обновлений"),
                                      QStringLiteral("Цвета разичных элементов"),
                                      QStringLiteral("Цвета сообщений в журнале")};
        QCOMPARE(form.Categories()->Count(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(form.Categories()->Category(i)->Caption(), captions.at(i));
        QCOMPARE(form.DefaultLayoutBox()->text(),
                 QStringLiteral("Вернуть стандартное расположение "));

        QList<int> boxes;
        for (int i = 0; i < TFuncValues::ColorCount; ++i)
            if (form.ColorBox(i)) boxes << i;
        QCOMPARE(boxes, (QList<int>{0, 2, 3, 4, 14, 20, 21, 22, 23}));
        QCOMPARE(form.ColorBox(0)->text(), QStringLiteral("Общий фон"));
        QCOMPARE(form.ColorBox(21)->text(), QStringLiteral("МВ датчик 1"));
        QCOMPARE(form.Categories()->CategoryOf(form.ColorBox(14)), form.Categories()->Category(4));
        QCOMPARE(form.Categories()->CategoryOf(form.ColorBox(0)), form.Categories()->Category(3));
    }

    void loadShowsTheValues()
    {
        TAdapter adapter;
        adapter.SetDescription(NoPort);
        TFuncForm form(&adapter);
        const TFuncValues values = SampleValues();
        form.Load(values);
        QVERIFY(form.SaveLayoutBox()->isChecked());
        QVERIFY(!form.DataLostBox()->isChecked());
        QVERIFY(!form.DefaultLayoutBox()->isChecked());
        for (int index : TFuncForm::EditedColors)
            QCOMPARE(form.ColorBox(index)->Value(), values.Colors[static_cast<std::size_t>(index)]);
        QCOMPARE(form.ModuleNameColorBox()->Value(), 16765369);
        QCOMPARE(form.ModuleNameColorBox()->Color(), QColor(0xB9, 0xD1, 0xFF));
        QCOMPARE(form.LogHeaderColorBox()->Value(), values.LogHeaderColor);

        // The port list: the adapter's description selected, then the other choices.
        QComboBox *port = form.PortBox();
        // The adapter's current description comes first and selected, even though it is no known
        // port. It appears only once, and "sim" is the last choice.
        QCOMPARE(port->currentIndex(), 0);
        QCOMPARE(port->currentText(), NoPort);
        QStringList items;
        for (int i = 0; i < port->count(); ++i)
            items << port->itemText(i);
        QVERIFY(items.contains(QStringLiteral("Korvan USB adapter")));
        QCOMPARE(items.last(), QStringLiteral("sim"));
        QCOMPARE(items.count(NoPort), 1);
    }

    // PortChoices puts the given description first and never lists any entry twice.
    void portChoicesHaveNoDuplicates()
    {
        QStringList choices = TFuncForm::PortChoices(QStringLiteral("sim"));
        QCOMPARE(choices.first(), QStringLiteral("sim"));
        QCOMPARE(choices.count(QStringLiteral("sim")), 1);
        QCOMPARE(choices.count(QStringLiteral("Korvan USB adapter")), 1);
        QCOMPARE(choices.removeDuplicates(), 0);
    }

    void applyStoresTheChanges()
    {
        TAdapter adapter;
        adapter.SetDescription(NoPort);
        QVERIFY(adapter.IsOffline());
        QObject owner;
        auto *action = new QAction(QStringLiteral("Свойства"), &owner);
        action->setObjectName(QStringLiteral("aMainProperties"));
        // An elements form with a single action is enough to receive the category colours that
        // Apply passes on.
        TElementsForm elements({action});

        TFuncForm form(&adapter);
        form.SetElementsForm(&elements);
        QList<int> logColours;
        // Collects every colour Apply hands to the log-header hook, to check it fires exactly once
        // with the new value.
        form.OnLogHeaderColor = [&](int bgr) { logColours << bgr; };
        TFuncValues values = SampleValues();
        form.Load(values);

        form.SaveLayoutBox()->setChecked(false);
        form.DataLostBox()->setChecked(true);
        // Red goes into the low byte: QColor(0x10, 0x20, 0x30) is stored as 0x302010.
        form.ColorBox(0)->SetColor(QColor(0x10, 0x20, 0x30));
        form.ColorBox(22)->SetColor(QColor(0xFF, 0x00, 0x80));
        form.ModuleNameColorBox()->SetColor(QColor(0x11, 0x22, 0x33));
        form.ModuleNameGrColorBox()->SetColor(QColor(0x44, 0x55, 0x66));
        form.LogHeaderColorBox()->SetColor(QColor(0x77, 0x88, 0x99));
        // Choosing "sim" makes Apply switch the adapter to the simulator and connect it, so the
        // test disconnects at the end.
        form.PortBox()->setCurrentIndex(form.PortBox()->findText(QStringLiteral("sim")));

        form.Apply(values);
        QVERIFY(!values.SaveLayout);
        QVERIFY(values.DataLostNotification);
        QCOMPARE(values.Colors[0], 0x302010);
        QCOMPARE(values.Colors[22], 0x8000FF);
        // Colours without a box keep their values.
        QCOMPARE(values.Colors[1], SampleValues().Colors[1]);
        QCOMPARE(values.Colors[5], SampleValues().Colors[5]);
        QCOMPARE(values.ModuleNameColor, 0x332211);
        QCOMPARE(values.ModuleNameGrColor, 0x665544);
        QCOMPARE(values.LogHeaderColor, 0x998877);
        QCOMPARE(values.PortName, QStringLiteral("sim"));

        // The module-name colour and its gradient colour become the elements form's category and
        // gradient colours.
        QCOMPARE(elements.Selector()->CategoryColor(), QColor(0x11, 0x22, 0x33));
        QCOMPARE(elements.Selector()->GradientColor(), QColor(0x44, 0x55, 0x66));
        QCOMPARE(logColours, QList<int>{0x998877});
        QCOMPARE(adapter.Description(), QStringLiteral("sim"));
        QVERIFY(adapter.IsConnected());
        adapter.Disconnect();
    }

    // Typed text is trimmed before use, and text that is only spaces keeps the port already in
    // use.
    void typedPortIsUsed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed description")
            << QStringLiteral("  Korvan USB adapter 2 ") << QStringLiteral("Korvan USB adapter 2");
        QTest::newRow("empty keeps the port in use") << QStringLiteral("   ") << NoPort;
    }

    void typedPortIsUsed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        TAdapter adapter;
        adapter.SetDescription(NoPort);
        TFuncForm form(&adapter);
        TFuncValues values = SampleValues();
        form.Load(values);
        form.PortBox()->setEditText(typed);
        form.Apply(values);
        QCOMPARE(values.PortName, expected);
        QCOMPARE(adapter.Description(), expected);
    }

    // Loading and applying without edits must leave the system-colour value as it was rather than
    // replace it with the concrete colour the box displays. With no adapter, the port name is also
    // left unchanged.
    void unchangedSystemColourStaysSystem()
    {
        TFuncForm form(nullptr);
        TFuncValues values = SampleValues();
        form.Load(values);
        form.Apply(values);
        QCOMPARE(values.LogHeaderColor, static_cast<int>(0xFF000005u));
        QVERIFY(form.LogHeaderColorBox()->Color().isValid());
        QCOMPARE(values.PortName, NoPort);
    }

    // The default-layout box is a one-shot request: Apply calls OnDefaultLayout only while it is
    // checked, then unchecks it, so a second Apply restores nothing.
    void defaultLayoutAppliedOnce()
    {
        TFuncForm form(nullptr);
        int restores = 0;
        form.OnDefaultLayout = [&] { ++restores; };
        TFuncValues values = SampleValues();
        form.Load(values);

        form.Apply(values);
        QCOMPARE(restores, 0);
        form.DefaultLayoutBox()->setChecked(true);
        form.Apply(values);
        QCOMPARE(restores, 1);
        QVERIFY(!form.DefaultLayoutBox()->isChecked());
        form.Apply(values);
        QCOMPARE(restores, 1);
    }

    // An exception from OnDefaultLayout passes out of Apply, yet the box is still unchecked, so
    // the failed request is not repeated.
    void defaultLayoutUncheckedWhenItFails()
    {
        TFuncForm form(nullptr);
        form.OnDefaultLayout = [] { throw std::runtime_error("layout"); };
        TFuncValues values = SampleValues();
        form.Load(values);
        form.DefaultLayoutBox()->setChecked(true);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form.Apply(values));
        QVERIFY(!form.DefaultLayoutBox()->isChecked());
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ОК") << QStringLiteral("btOk") << int(QDialog::Accepted);
        QTest::newRow("Отменить") << QStringLiteral("btCancel") << int(QDialog::Rejected);
    }

    // exec blocks, so the clicks are queued with a zero-delay timer to run inside the dialog's own
    // event loop. The help click must emit helpRequested once without ending the dialog, leaving
    // its result to the OK or Cancel button that follows.
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        TFuncForm form(nullptr);
        auto *target = form.findChild<QPushButton *>(button);
        QVERIFY(target);
        QSignalSpy help(&form, &TFuncForm::helpRequested);
        QTimer::singleShot(0, &form, [&] {
            QTest::mouseClick(form.HelpButton(), Qt::LeftButton);
            QTest::mouseClick(target, Qt::LeftButton);
        });
        QCOMPARE(form.exec(), result);
        QCOMPARE(help.count(), 1);
    }
};

QTEST_MAIN(TstFuncForm)
#include "tst_funcform.moc"
