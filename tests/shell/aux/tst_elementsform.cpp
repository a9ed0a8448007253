/*
 * Builds a TElementsForm from a fixed set of named page actions and checks how it groups them into
 * categories, sizes and captions their buttons, keeps each button in step with its action, selects
 * and reveals a page's button, and saves and restores which categories are collapsed. TActions
 * creates the actions under one owner object, so a test can delete them all at once. ButtonNames
 * reads a category's buttons back as action names, so expected contents can be compared as plain
 * string lists.
 */
#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "shell/aux/actionbutton.h"
#include "shell/aux/elementsform.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

// Declared before any use: the data columns below hold category states.
Q_DECLARE_METATYPE(std::vector<bool>)

using namespace korvan;

namespace {

// Object names of the page actions in the order TActions creates them; the expected category
// contents below follow this order.
const char *const PageActions[] = {
    "aVersionInfo",
    "aMainProperties",
    "aMainOptions",
    "aMainTimes",
    "aMainSensors",
    "aMainInputs",
    "aMainOutputs",
    "aMainTX",
    "aMainRStart",
    "aMainLearn",
    "aMainDiag",
    "aGSMProperties",
    "aGSMOptions",
    "aGSMTimes",
    "aGSMMessages",
    "aGSMDiag",
    "aSlaveProperties",
    "aSlaveOptions",
    "aSlaveData",
    "aShockProperties",
    "aShockDiag",
    "aTiltOptions",
    "aValidatorProperties",
    "aTSProperties",
};

// The main window's page actions, captioned after their names.
class TActions
{
public:
    // Names in leaveOut get no action, so a test can see how the form handles a page that is
    // absent. Each caption is "&Стр " plus the name without its first letter, so "aMainOptions"
    // becomes "&Стр MainOptions", which the button shows without the ampersand.
    explicit TActions(const QStringList &leaveOut = {})
    {
        for (const char *name : PageActions) {
            const QString objectName = QLatin1String(name);
            if (leaveOut.contains(objectName)) continue;
            // Parenting every action to owner means destroying a TActions deletes all of its
            // actions together, which actionsMayGoFirst relies on.
            auto *action = new QAction(QStringLiteral("&Стр ") + objectName.mid(1), &owner);
            action->setObjectName(objectName);
            list.append(action);
        }
    }
    // Linear search by object name; an unknown name gives nullptr, which the tests would then
    // dereference.
    QAction *operator[](const char *name) const
    {
        for (QAction *action : list)
            if (action->objectName() == QLatin1String(name)) return action;
        return nullptr;
    }

    QObject owner;
    QList<QAction *> list;
};

// Only direct children of the category's content are counted, and in the order findChildren
// returns them, which is the order the comparisons expect.
QStringList ButtonNames(const TCategoryPanel *category)
{
    QStringList names;
    for (const TActionButton *button :
         category->Content()->findChildren<TActionButton *>(Qt::FindDirectChildrenOnly))
        names << button->Action()->objectName();
    return names;
}

// Turns a brace list of C strings into a QStringList so it can be compared with ButtonNames
// directly.
QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QLatin1String(name);
    return list;
}

} // namespace

class TstElementsForm : public QObject
{
    Q_OBJECT

private slots:
    // The form must carry its own object name and title, and exactly ten categories whose captions
    // match to the character, including the trailing space in "GSM ".
    void categoriesAndButtons()
    {
        TActions actions;
        TElementsForm form(actions.list);
        QCOMPARE(form.objectName(), QStringLiteral("ElementsForm"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Модули"));
        const TCategoryPanels *selector = form.Selector();
        const QStringList captions = {
            QStringLiteral("Информация"),   QStringLiteral("Главный модуль"),
            QStringLiteral("GSM "),         QStringLiteral("Slave-модуль"),
            QStringLiteral("Датчик удара"), QStringLiteral("МКВ датчик 1"),
            QStringLiteral("МКВ датчик 2"), QStringLiteral("Датчик наклона"),
            QStringLiteral("Validator"),    QStringLiteral("Трансивер")};
        QCOMPARE(selector->Count(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(selector->Category(i)->Caption(), captions.at(i));

        QCOMPARE(ButtonNames(selector->Category(0)), QStringList{QStringLiteral("aVersionInfo")});
        QCOMPARE(
            ButtonNames(selector->Category(1)),
            Names({"aMainProperties", "aMainOptions", "aMainTimes", "aMainSensors", "aMainInputs",
                   "aMainOutputs", "aMainTX", "aMainRStart", "aMainLearn", "aMainDiag"}));
        QCOMPARE(ButtonNames(selector->Category(2)),
                 Names({"aGSMProperties", "aGSMOptions", "aGSMTimes", "aGSMMessages", "aGSMDiag"}));
        QCOMPARE(ButtonNames(selector->Category(3)),
                 Names({"aSlaveProperties", "aSlaveOptions", "aSlaveData"}));
        // Categories 4 to 6 each hold a button for the same two shock actions, so one QAction
        // drives three buttons.
        for (int i = 4; i <= 6; ++i)
            QCOMPARE(ButtonNames(selector->Category(i)), Names({"aShockProperties", "aShockDiag"}));
        QCOMPARE(ButtonNames(selector->Category(7)), QStringList{QStringLiteral("aTiltOptions")});
        QCOMPARE(ButtonNames(selector->Category(8)),
                 QStringList{QStringLiteral("aValidatorProperties")});
        QCOMPARE(ButtonNames(selector->Category(9)), QStringList{QStringLiteral("aTSProperties")});
    }

    // With nothing stored, only categories 0, 2 and 8 start expanded.
    void initialCollapsedStates()
    {
        TActions actions;
        TElementsForm form(actions.list);
        const std::vector<bool> expected = {false, true, false, true,  true,
                                            true,  true, true,  false, true};
        QCOMPARE(form.CollapsedStates(), expected);
    }

    // A plain button copies its action's text as the text changes, while the learning page's
    // button keeps "Управление" even after its action is renamed.
    void captionsFollowTheActions()
    {
        TActions actions;
        TElementsForm form(actions.list);
        TActionButton *options = form.ButtonOf(actions["aMainOptions"]);
        QCOMPARE(options->text(), QStringLiteral("Стр MainOptions"));
        // The learning page's button has a caption of its own.
        TActionButton *learn = form.ButtonOf(actions["aMainLearn"]);
        QCOMPARE(learn->text(), QStringLiteral("Управление"));

        actions["aMainOptions"]->setText(QStringLiteral("Настройки главного модуля"));
        QCOMPARE(options->text(), QStringLiteral("Настройки главного модуля"));
        actions["aMainLearn"]->setText(QStringLiteral("Обучение"));
        QCOMPARE(learn->text(), QStringLiteral("Управление"));
    }

    // The long caption is set before the form is built. Every button then gets, as its minimum
    // width, that caption's pixel advance plus CaptionMargin, along with the fixed ButtonHeight.
    void buttonWidthFitsTheWidestCaption()
    {
        TActions actions;
        actions["aGSMMessages"]->setText(QStringLiteral("Очень длинная подпись кнопки модуля"));
        TElementsForm form(actions.list);
        const TActionButton *widest = form.ButtonOf(actions["aGSMMessages"]);
        const int expected =
            widest->fontMetrics().horizontalAdvance(widest->text()) + TElementsForm::CaptionMargin;
        QCOMPARE(form.ButtonWidth(), expected);
        for (const TActionButton *button : form.Buttons()) {
            QCOMPARE(button->minimumWidth(), expected);
            QCOMPARE(button->height(), TActionButton::ButtonHeight);
        }
    }

    // The button's enabled state must follow setEnabled on its action in both directions.
    void enabledStateFollowsTheAction()
    {
        TActions actions;
        TElementsForm form(actions.list);
        QAction *diag = actions["aGSMDiag"];
        TActionButton *button = form.ButtonOf(diag);
        QVERIFY(button->isEnabled());
        diag->setEnabled(false);
        QVERIFY(!button->isEnabled());
        diag->setEnabled(true);
        QVERIFY(button->isEnabled());
    }

    // The form is shown and exposed first so the simulated click reaches a visible widget.
    void clickTriggersTheAction()
    {
        TActions actions;
        TElementsForm form(actions.list);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QAction *props = actions["aGSMProperties"];
        QSignalSpy triggered(props, &QAction::triggered);
        TActionButton *button = form.ButtonOf(props);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        // Clicking does not make a button the selected one; showing its page does.
        QVERIFY(!button->Selected());

        // While the action is disabled, a click must not trigger it, so the count stays at 1.
        props->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
    }

    // PageActions has 24 names. The two shock actions each add two more buttons, giving 28, and
    // the two left out bring it to 26.
    void missingActionsGetNoButton()
    {
        TActions actions({QStringLiteral("aMainTX"), QStringLiteral("aTiltOptions")});
        TElementsForm form(actions.list);
        // 22 pages, the three sensors sharing two buttons each, less the two missing.
        QCOMPARE(form.Buttons().size(), 22 + 6 - 2);
        QVERIFY(!ButtonNames(form.Selector()->Category(1)).contains(QStringLiteral("aMainTX")));
        // The tilt category still exists once its only action is gone, but it holds no buttons.
        QVERIFY(ButtonNames(form.Selector()->Category(7)).isEmpty());
    }

    // The small window forces the button list to scroll. Selecting an action must mark its button,
    // expand its collapsed category and scroll until the whole button lies in the viewport. A
    // scroll value above zero shows the list really moved down to the diagnostics button.
    void selectExpandsAndReveals()
    {
        TActions actions;
        TElementsForm form(actions.list);
        form.resize(220, 160);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TCategoryPanels *selector = form.Selector();
        QVERIFY(selector->Category(1)->Collapsed());

        QAction *diag = actions["aMainDiag"];
        QVERIFY(form.Select(diag));
        TActionButton *button = form.ButtonOf(diag);
        QCOMPARE(form.SelectedButton(), button);
        QVERIFY(button->Selected());
        QVERIFY(!selector->Category(1)->Collapsed());
        // The button lies inside the visible part of the list.
        QVERIFY(selector->viewport()->rect().contains(
            QRect(button->mapTo(selector->viewport(), QPoint(0, 0)), button->size())));
        QVERIFY(selector->verticalScrollBar()->value() > 0);

        QAction *tilt = actions["aTiltOptions"];
        QVERIFY(form.Select(tilt));
        // Selecting a second action must clear the first button's mark, so at most one button is
        // selected at a time.
        QVERIFY(!button->Selected());
        QVERIFY(form.ButtonOf(tilt)->Selected());
        QVERIFY(!selector->Category(7)->Collapsed());
        QVERIFY(selector->viewport()->rect().contains(
            QRect(form.ButtonOf(tilt)->mapTo(selector->viewport(), QPoint(0, 0)),
                  form.ButtonOf(tilt)->size())));

        // An action shown in several categories selects its first button.
        QAction *shock = actions["aShockProperties"];
        QVERIFY(form.Select(shock));
        QCOMPARE(selector->CategoryOf(form.SelectedButton()), selector->Category(4));
        // Only the first shock category is expanded by the selection; category 5 stays collapsed.
        QVERIFY(selector->Category(5)->Collapsed());

        // The transceiver's page has its button like every other module's.
        QAction *ts = actions["aTSProperties"];
        QVERIFY(form.Select(ts));
        QCOMPARE(selector->CategoryOf(form.SelectedButton()), selector->Category(9));
        QVERIFY(!form.ButtonOf(shock)->Selected());

        // A page without a button leaves no other page's button selected.
        QAction other(QStringLiteral("aOther"));
        // Select returns false for an action that has no button and clears the current selection.
        QVERIFY(!form.Select(&other));
        QCOMPARE(form.SelectedButton(), nullptr);
        for (const TActionButton *b : form.Buttons())
            QVERIFY2(!b->Selected(), qPrintable(b->Action()->objectName()));
    }

    // Both colours must reach the selector unchanged.
    void categoryColours()
    {
        TActions actions;
        TElementsForm form(actions.list);
        form.SetCategoryColors(QColor(0xB9, 0xD2, 0xFF), QColor(0xD0, 0xEB, 0xFD));
        QCOMPARE(form.Selector()->CategoryColor(), QColor(0xB9, 0xD2, 0xFF));
        QCOMPARE(form.Selector()->GradientColor(), QColor(0xD0, 0xEB, 0xFD));
    }

    // Each row gives the states handed to SetCollapsedStates and the ten states the form should
    // report afterwards.
    void collapsedStatesRoundTrip_data()
    {
        QTest::addColumn<std::vector<bool>>("stored");
        QTest::addColumn<std::vector<bool>>("expected");
        QTest::newRow("all given")
            << std::vector<bool>{false, false, true, false, true, false, true, false, true, false}
            << std::vector<bool>{false, false, true, false, true, false, true, false, true, false};
        // Categories beyond the end of a short list are collapsed: two entries leave the other
        // eight set to true.
        QTest::newRow("missing entries collapse")
            << std::vector<bool>{false, false}
            << std::vector<bool>{false, false, true, true, true, true, true, true, true, true};
        // A nine-entry list restores the first nine categories, and the tenth, the transceiver's,
        // gets the collapsed default.
        QTest::newRow("saved before the transceiver's category")
            << std::vector<bool>{false, false, true, false, true, false, true, false, false}
            << std::vector<bool>{false, false, true, false, true, false, true, false, false, true};
        QTest::newRow("nothing stored") << std::vector<bool>{} << std::vector<bool>(10, true);
    }

    // Besides what CollapsedStates reports, every panel's own Collapsed flag must agree. The final
    // toggle shows that CollapsedStates reads the panels' current state rather than the stored
    // list.
    void collapsedStatesRoundTrip()
    {
        QFETCH(std::vector<bool>, stored);
        QFETCH(std::vector<bool>, expected);
        TActions actions;
        TElementsForm form(actions.list);
        form.SetCollapsedStates(stored);
        QCOMPARE(form.CollapsedStates(), expected);
        for (int i = 0; i < form.Selector()->Count(); ++i)
            QCOMPARE(form.Selector()->Category(i)->Collapsed(),
                     bool(expected[static_cast<std::size_t>(i)]));

        // A toggle by the user shows in the saved states.
        form.Selector()->Category(0)->Toggle();
        QCOMPARE(form.CollapsedStates()[0], !expected[0]);
    }

    // Once the actions are deleted before the form, a button must report no action, and
    // Select(nullptr) must return false rather than look anything up.
    void actionsMayGoFirst()
    {
        auto actions = std::make_unique<TActions>();
        TElementsForm form(actions->list);
        TActionButton *button = form.Buttons().first();
        actions.reset();
        QVERIFY(!button->Action());
        QVERIFY(!form.Select(nullptr));
    }

    // Once the form is deleted first, changing the surviving actions must still work; the test
    // passes if it finishes without a crash.
    void formMayGoFirst()
    {
        TActions actions;
        auto form = std::make_unique<TElementsForm>(actions.list);
        form.reset();
        actions["aMainOptions"]->setText(QStringLiteral("после"));
        actions["aMainOptions"]->setEnabled(false);
        QCOMPARE(actions["aMainOptions"]->text(), QStringLiteral("после"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot above as
// a test.
QTEST_MAIN(TstElementsForm)
#include "tst_elementsform.moc"
