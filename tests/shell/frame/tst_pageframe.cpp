/*
 * Tests the page frame: how a page turns its captioned panels into categories, colours them and
 * gives them focus. It also covers how the table builder creates bound controls and rejects faulty
 * tables, and how the registry orders pages. Further tests check how the page host shows and hides
 * pages, the grid's leave signal and hints, and the demonstration page. Pages are built either by
 * hand with AddPanel, or from the SamplePanels and SampleControls tables through TSamplePage. Each
 * test calls FinishCreate only after the panels or tables are in place.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "bound/controls/controlhelpers.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "bound/controls/labeledhost.h"
#include "shell/frame/demopage.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/kvgrid.h"
#include "shell/frame/kvpanel.h"
#include "shell/frame/pagebuilder.h"
#include "shell/frame/pagehost.h"
#include "shell/frame/pageregistry.h"
#include "widgets/bgrcolor.h"
#include "widgets/categoryheader.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

using namespace korvan;

namespace {

// A page that counts its hooks.
class TCountingPage : public TKVFrame
{
public:
    using TKVFrame::TKVFrame;
    // Each hook appends its name to Calls, so tests can compare the exact sequence of hooks.
    void AfterCreate() override { Calls << QStringLiteral("AfterCreate"); }
    void Activate() override
    {
        // Keeps the base behaviour, which activateFocusesTheList relies on, before recording the
        // call.
        TKVFrame::Activate();
        Calls << QStringLiteral("Activate");
    }
    void Deactivate() override { Calls << QStringLiteral("Deactivate"); }
    QStringList Calls;
};

// Makes a named child panel with a caption, where an empty caption means uncaptioned, and an
// alignment, where alNone leaves it undocked. A layout with a label gives the panel content and a
// size.
TKVPanel *AddPanel(QWidget *page, const char *name, const QString &caption, TAlign align = alNone)
{
    auto *panel = new TKVPanel(page);
    panel->setObjectName(QLatin1String(name));
    panel->SetCaption(caption);
    panel->SetAlign(align);
    new QVBoxLayout(panel);
    panel->layout()->addWidget(new QLabel(QLatin1String(name)));
    return panel;
}

// Two panels in table order; the second starts collapsed.
const TPanelRow SamplePanels[] = {
    {.Name = "pnlA", .Caption = u"Первая"},
    {.Name = "pnlB", .Caption = u"Вторая", .Collapsed = true},
};

// One row per control class; fields left out keep their defaults. cbOne gives no LanAddr and so
// takes the page's module, while rgTwo names module 3. The handler names refer to entries added in
// TSamplePage. dFive's Control names wSix, and the wSix row only places that widget in pnlB.
// lbSeven is bound to message memory.
const TControlRow SampleControls[] = {
    {.Name = "cbOne",
     .Class = ccCheckBox,
     .Panel = "pnlA",
     .Caption = u"Флажок",
     .Hint = u"Подсказка",
     .Mem = mlExt,
     .Addr = 10,
     .Type = stBit,
     .Bit = sb3,
     .ReadOnlyAddr = 256,
     .ReadOnlyBit = sb4,
     .Default = 1,
     .OnChange = "Count"},
    {.Name = "rgTwo",
     .Class = ccRadioGroup,
     .Panel = "pnlA",
     .Caption = u"Выбор режима работы",
     .LanAddr = 3,
     .Mem = mlInt,
     .Addr = 11,
     .Type = stBits,
     .Bit = sb2,
     .Items = u"a\nb\nc",
     .Columns = 3,
     .Default = 2,
     .OnLoad = "Half",
     .OnStore = "Double"},
    {.Name = "tbThree",
     .Class = ccTrackBar,
     .Panel = "pnlA",
     .Caption = u"Шкала",
     .Mem = mlExt,
     .Addr = 12,
     .Type = stHL,
     .Min = 5,
     .Max = 300,
     .Default = 100},
    {.Name = "mFour",
     .Class = ccLabeledMemo,
     .Panel = "pnlB",
     .Caption = u"Текст",
     .Mem = mlExt,
     .Addr = 20,
     .Type = stString,
     .MaxVal = 14,
     .DefaultText = u"abc"},
    {.Name = "dFive",
     .Class = ccData,
     .Panel = "pnlB",
     .Mem = mlExt,
     .Addr = 40,
     .Type = stArray,
     .MaxVal = 4,
     .OnLoad = "Bytes",
     .Control = "wSix"},
    {.Name = "wSix", .Class = ccWidget, .Panel = "pnlB"},
    {.Name = "lbSeven",
     .Class = ccLabel,
     .Panel = "pnlB",
     .Caption = u"Лампа",
     .Mem = mlMsg,
     .Addr = 7,
     .Type = stBit,
     .Bit = sb0},
};

// A page built from the sample tables.
class TSamplePage : public TKVFrame
{
public:
    // wSix and the handlers must exist before Build, because the builder looks both up by name and
    // throws std::logic_error when one is missing, as faultyTables shows.
    TSamplePage(QWidget *owner, std::uint8_t address) : TKVFrame(owner, address)
    {
        (new QWidget(this))->setObjectName(QStringLiteral("wSix"));
        Handlers.Add<TNotifyEvent>("Count", [this](QObject *) { ++Changes; });
        // With a source of 8, Half gives 4; with 3, Double gives 6.
        Handlers.Add<TLoadIntIntEvent>("Half", [](QObject *, int src, int &v) { v = src / 2; });
        Handlers.Add<TStoreIntIntEvent>("Double", [](QObject *, int src, int &v) { v = src * 2; });
        Handlers.Add<TLoadDataEvent>("Bytes", [](QObject *, std::uint8_t, int) {});
        TPageBuilder builder(*this, Handlers);
        builder.Build(SamplePanels, SampleControls);
    }
    TPageHandlers Handlers;
    int Changes = 0;
};

template <class T> T *Find(QObject *page, const char *name)
{
    return page->findChild<T *>(QLatin1String(name));
}

} // namespace

class TestPageFrame : public QObject
{
    Q_OBJECT

private slots:
    // Only captioned, undocked panels become categories, in page order. Here pnlFirst and
    // pnlSecond give a count of 2, while pnlPlain, which has no caption, and pnlDocked, which uses
    // alTop, stay on the page.
    void categoryRules()
    {
        QWidget owner;
        TCountingPage page(&owner, 2);
        TKVPanel *first = AddPanel(&page, "pnlFirst", QStringLiteral("Первая"));
        TKVPanel *plain = AddPanel(&page, "pnlPlain", QString());
        TKVPanel *docked = AddPanel(&page, "pnlDocked", QStringLiteral("Вверху"), alTop);
        TKVPanel *second = AddPanel(&page, "pnlSecond", QStringLiteral("Вторая"));
        page.FinishCreate(Qt::white);

        TCategoryPanels *list = page.CategoryPanels();
        QCOMPARE(list->objectName(), QStringLiteral("CategoryPanels1"));
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->Category(0)->Caption(), QStringLiteral("Первая"));
        QCOMPARE(list->Category(1)->Caption(), QStringLiteral("Вторая"));
        QCOMPARE(list->Category(0)->Content(), first);
        QCOMPARE(list->Category(1)->Content(), second);
        // The category has the caption now; the panel lost its caption and its border.
        QCOMPARE(first->Caption(), QString());
        QCOMPARE(first->frameShape(), QFrame::NoFrame);
        // An uncaptioned panel and a docked one stay on the page, as they were.
        QCOMPARE(plain->parentWidget(), &page);
        QCOMPARE(list->CategoryOf(plain), nullptr);
        QCOMPARE(docked->parentWidget(), &page);
        QCOMPARE(docked->Caption(), QStringLiteral("Вверху"));
        QCOMPARE(docked->frameShape(), QFrame::Panel);
        // FinishCreate runs AfterCreate once and no other hook.
        QCOMPARE(page.Calls, QStringList{QStringLiteral("AfterCreate")});

        // The list fills the page below the docked panel.
        page.resize(400, 300);
        // Geometry is only settled once the window is shown. The docked panel then spans the top,
        // and the list runs from its bottom to the page's bottom.
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QCOMPARE(docked->y(), 0);
        QCOMPARE(docked->width(), page.width());
        QCOMPARE(list->y(), docked->height());
        QCOMPARE(list->width(), page.width());
        QCOMPARE(list->geometry().bottom(), page.rect().bottom());
    }

    // A fresh page already owns a styled list. Colours are compared as BGR integers.
    void baseCategoryListLook()
    {
        TKVFrame page(nullptr, 0);
        TCategoryPanels *list = page.CategoryPanels();
        QCOMPARE(list->Options(),
                 TCategoryPanels::coGradientFill | TCategoryPanels::coShowCaptions |
                     TCategoryPanels::coBoldCaptions | TCategoryPanels::coPlusMinus |
                     TCategoryPanels::coCaptionBorder);
        QCOMPARE(list->GradientDirection(), TCategoryPanels::gdVertical);
        QCOMPARE(BgrFromColor(list->BodyColor()), 14672864);
        QCOMPARE(BgrFromColor(list->GradientColor()), 16640976);
        QCOMPARE(BgrFromColor(list->CategoryColor()), 16765369);
    }

    // When the page's list is deleted before FinishCreate, FinishCreate makes a plainer one with a
    // horizontal gradient and still moves the captioned panel into it.
    void pageWithoutAListGetsAPlainOne()
    {
        TKVFrame page(nullptr, 0);
        delete page.CategoryPanels();
        AddPanel(&page, "pnl", QStringLiteral("Одна"));
        page.FinishCreate(Qt::white);
        TCategoryPanels *list = page.CategoryPanels();
        QVERIFY(list);
        QCOMPARE(list->Options(), TCategoryPanels::coPlusMinus | TCategoryPanels::coShowCaptions);
        QCOMPARE(list->GradientDirection(), TCategoryPanels::gdHorizontal);
        QCOMPARE(list->Count(), 1);
    }

    // The colour given to FinishCreate reaches the page and every panel, including uncaptioned and
    // nested ones. Background filling is switched on so the colour is painted.
    void colourReachesEveryPanel()
    {
        TKVFrame page(nullptr, 0);
        TKVPanel *a = AddPanel(&page, "a", QStringLiteral("A"));
        TKVPanel *b = AddPanel(&page, "b", QString());
        auto *nested = new TKVPanel(a);
        const QColor color(0x12, 0x34, 0x56);
        page.FinishCreate(color);
        for (QWidget *w : std::initializer_list<QWidget *>{&page, a, b, nested}) {
            QCOMPARE(w->palette().color(QPalette::Window), color);
            QVERIFY(w->autoFillBackground());
        }
    }

    void activateFocusesTheList()
    {
        TCountingPage page(nullptr, 0);
        AddPanel(&page, "a", QStringLiteral("A"));
        page.FinishCreate(Qt::white);
        page.show();
        // The window must be active before focus can move, and QTRY_VERIFY waits for the event
        // loop to deliver it.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.Activate();
        QTRY_VERIFY(page.CategoryPanels()->Category(0)->Header()->hasFocus());
    }

    void tabGoesThroughCaptionsAndTheirControls()
    {
        TSamplePage page(nullptr, 2);
        page.FinishCreate(Qt::white);
        // Expanding every category puts pnlB's controls into the Tab chain.
        page.CategoryPanels()->ExpandAll();
        page.resize(500, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        TCategoryPanels *list = page.CategoryPanels();
        list->setFocus();
        QTRY_VERIFY(list->Category(0)->Header()->hasFocus());
        QStringList order;
        // Twelve Tab presses record the focus order, using the class name for unnamed widgets such
        // as the category headers.
        for (int i = 0; i < 12; ++i) {
            QWidget *w = QApplication::focusWidget();
            order << (w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className())
                                                : w->objectName());
            QTest::keyClick(w, Qt::Key_Tab);
        }
        const int cb = order.indexOf(QStringLiteral("cbOne"));
        // The search starts at index 1 to skip the first header, at 0, and find the second.
        const int header1 = order.indexOf(QStringLiteral("korvan::TCategoryHeader"), 1);
        const int memo = order.indexOf(QStringLiteral("mFour"));
        // Caption 1, its controls, caption 2, its controls.
        QCOMPARE(order.first(), QStringLiteral("korvan::TCategoryHeader"));
        // cbOne must come straight after the first caption.
        QVERIFY2(cb == 1, qPrintable(order.join(u' ')));
        QVERIFY2(header1 > cb && memo > header1, qPrintable(order.join(u' ')));
    }

    void builderMakesTheTable()
    {
        TSamplePage page(nullptr, 2);
        page.FinishCreate(Qt::white);

        auto *cb = Find<TKVCheckBox>(&page, "cbOne");
        QVERIFY(cb);
        QCOMPARE(cb->text(), QStringLiteral("Флажок"));
        // Not read yet: the hint says so.
        QCOMPARE(cb->toolTip(), QStringLiteral("Подсказка\n") + TValueMark::UnreadNote());
        QCOMPARE(cb->Default(), true);
        QCOMPARE(cb->GetLanAddr(), std::uint8_t(2)); // the page's module
        QCOMPARE(cb->GetMemID(), mlExt);
        QCOMPARE(cb->GetAddr(), 10);
        QCOMPARE(cb->GetStartBit(), sb3);
        QCOMPARE(cb->GetReadOnlyAddr(), 256);
        QCOMPARE(cb->Binding().ReadOnlyBit, sb4);
        // Checking the box runs the Count handler once and drops the unread note from the hint.
        cb->setChecked(true);
        QCOMPARE(page.Changes, 1);
        QCOMPARE(cb->toolTip(), QStringLiteral("Подсказка"));

        auto *rg = Find<TKVRadioGroup>(&page, "rgTwo");
        QCOMPARE(rg->GetLanAddr(), std::uint8_t(3));
        QCOMPARE(rg->GetDataType(), stBits);
        QCOMPARE(rg->Items(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(rg->Columns(), 3);
        QCOMPARE(rg->Default(), 2);
        int v = 0;
        // These are the Half and Double handlers named in the table: 8 / 2 = 4 and 3 * 2 = 6.
        rg->OnLoad(rg, 8, v);
        QCOMPARE(v, 4);
        rg->OnStore(rg, 3, v);
        QCOMPARE(v, 6);

        auto *tb = Find<TKVTrackBar>(&page, "tbThree");
        QCOMPARE(tb->minimum(), 5);
        QCOMPARE(tb->maximum(), 300);
        QCOMPARE(tb->Default(), 100);
        QCOMPARE(tb->ExtLabel()->text(), QStringLiteral("Шкала"));
        // A captioned track bar ends up inside a labeled host.
        QVERIFY(qobject_cast<TLabeledHost *>(tb->parentWidget()));
        // Without a page handler the value label shows the position.
        tb->SetPosition(42);
        QCOMPARE(tb->ValueLabel()->text(), QStringLiteral("42"));

        auto *memo = Find<TKVLabeledMemo>(&page, "mFour");
        QCOMPARE(memo->ExtLabel()->text(), QStringLiteral("Текст"));
        QCOMPARE(memo->ExtLabelPosition(), lpAbove);
        QCOMPARE(memo->Default(), QStringLiteral("abc"));
        QCOMPARE(memo->GetMaxVal(), 14);

        auto *data = Find<TKVData>(&page, "dFive");
        QCOMPARE(data->Control(), Find<QWidget>(&page, "wSix"));
        // The table names only OnLoad, so OnStore stays empty.
        QVERIFY(data->OnLoad);
        QVERIFY(!data->OnStore);

        auto *lamp = Find<TKVLabel>(&page, "lbSeven");
        QCOMPARE(lamp->GetMemID(), mlMsg);
        QCOMPARE(lamp->text(), QStringLiteral("Лампа"));

        // Panels became categories in table order; the second starts collapsed.
        TCategoryPanels *list = page.CategoryPanels();
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->Category(0)->Caption(), QStringLiteral("Первая"));
        QVERIFY(!list->Category(0)->Collapsed());
        QVERIFY(list->Category(1)->Collapsed());
        QCOMPARE(list->CategoryOf(cb), list->Category(0));
        QCOMPARE(list->CategoryOf(Find<QWidget>(&page, "wSix")), list->Category(1));

        // Every bound component is the page's, for binding and showing.
        QCOMPARE(page.BoundComponents().size(), 6);
    }

    void captionsOfAPanelLineUp()
    {
        TSamplePage page(nullptr, 2);
        page.FinishCreate(Qt::white);
        page.resize(600, 500);
        page.show();
        // The page must be shown so layout has run. Positions are mapped into page coordinates
        // because the buttons and the slider have different parents.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *rg = Find<TKVRadioGroup>(&page, "rgTwo");
        auto *tb = Find<TKVTrackBar>(&page, "tbThree");
        const int buttonsX = rg->Button(0)->mapTo(&page, QPoint()).x();
        const int sliderX = tb->mapTo(&page, QPoint()).x();
        QCOMPARE(buttonsX, sliderX);
        // The long caption sets the column.
        QVERIFY(rg->ItemsLeft() >= rg->fontMetrics().horizontalAdvance(rg->Caption()));
    }

    void faultyTables_data()
    {
        // Each value picks one faulty table in faultyTables.
        QTest::addColumn<int>("fault");
        QTest::addRow("unknown panel") << 0;
        QTest::addRow("unknown handler") << 1;
        QTest::addRow("handler of another type") << 2;
        QTest::addRow("name twice") << 3;
        QTest::addRow("unknown widget") << 4;
        QTest::addRow("unknown data widget") << 5;
    }

    void faultyTables()
    {
        QFETCH(int, fault);
        static const TPanelRow panels[] = {{.Name = "p", .Caption = u"P"}};
        // Each pair is one table. Table 0 names an absent panel, 1 a handler that is not
        // registered, and 2 gives a track bar's OnLoad a handler registered as TNotifyEvent. Table
        // 3 repeats the name a, 4 has a widget row with no matching child on the page, and 5 has a
        // data row whose Control names a widget that does not exist.
        static const TControlRow rows[][2] = {
            {{.Name = "a", .Class = ccCheckBox, .Panel = "nowhere"}, {.Name = "b", .Panel = "p"}},
            {{.Name = "a", .Class = ccCheckBox, .Panel = "p", .OnChange = "Missing"},
             {.Name = "b", .Panel = "p"}},
            {{.Name = "a", .Class = ccTrackBar, .Panel = "p", .OnLoad = "Notify"},
             {.Name = "b", .Panel = "p"}},
            {{.Name = "a", .Class = ccCheckBox, .Panel = "p"}, {.Name = "a", .Panel = "p"}},
            {{.Name = "w", .Class = ccWidget, .Panel = "p"}, {.Name = "b", .Panel = "p"}},
            {{.Name = "d", .Class = ccData, .Panel = "p", .Type = stArray, .Control = "w"},
             {.Name = "b", .Panel = "p"}},
        };
        TKVFrame page(nullptr, 0);
        TPageHandlers handlers;
        handlers.Add<TNotifyEvent>("Notify", [](QObject *) {});
        TPageBuilder builder(page, handlers);
        // Build must throw std::logic_error for every one of these faults.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, builder.Build(panels, rows[fault]));
    }

    void registryCatalogue()
    {
        // The catalogue is fixed: 23 entries running from MainProperties to TiltOptions. Each
        // class name is its component name with one leading character.
        const auto &pages = TPageRegistry::Catalogue();
        QCOMPARE(int(pages.size()), 23);
        QCOMPARE(QLatin1String(pages.front().ComponentName), QLatin1String("MainProperties"));
        QCOMPARE(QLatin1String(pages.back().ComponentName), QLatin1String("TiltOptions"));
        for (const auto &info : pages) {
            // The component name is the class name without its T.
            QCOMPARE(QLatin1String(info.ClassName + 1), QLatin1String(info.ComponentName));
        }
        QCOMPARE(TPageRegistry::Find(QStringLiteral("MainDiag"))->DeviceAddress, 0);
        QCOMPARE(TPageRegistry::Find(QStringLiteral("VersionInfo"))->DeviceAddress, 0);
        QCOMPARE(TPageRegistry::Find(QStringLiteral("ValidatorProperties"))->DeviceAddress, 14);
        QCOMPARE(TPageRegistry::Find(QStringLiteral("TSProperties"))->DeviceAddress, 5);
        QCOMPARE(TPageRegistry::Find(QStringLiteral("ShockDiag"))->DeviceAddress, 20);
        // An unknown name gives nullptr rather than throwing.
        QCOMPARE(TPageRegistry::Find(QStringLiteral("Nothing")), nullptr);
        // An action name is the page name with a leading a.
        QCOMPARE(TPageRegistry::PageNameForAction(QStringLiteral("aMainTimes")),
                 QStringLiteral("MainTimes"));
    }

    void registryOrderAndAbsentPages()
    {
        TPageRegistry registry;
        const auto factory = [](QWidget *owner, std::uint8_t addr) {
            return new TCountingPage(owner, addr);
        };
        // Registering without an address fails for a name outside the catalogue. Catalogue names
        // take their address from the catalogue (MainOptions 2, GSMTimes 3), while other names
        // need the overload that takes an address.
        QVERIFY(!registry.Register(QStringLiteral("Nothing"), factory));
        registry.Register(QStringLiteral("Extra"), 7, factory);
        QVERIFY(registry.Register(QStringLiteral("GSMTimes"), factory));
        QVERIFY(registry.Register(QStringLiteral("MainOptions"), factory));
        // Entries come in catalogue order whatever the registration order was, followed by the
        // rest.
        const auto entries = registry.Entries();
        QCOMPARE(int(entries.size()), 3);
        // Catalogue order first, then the others.
        QCOMPARE(entries[0].ComponentName, QStringLiteral("MainOptions"));
        QCOMPARE(entries[0].DeviceAddress, 2);
        QCOMPARE(entries[1].ComponentName, QStringLiteral("GSMTimes"));
        QCOMPARE(entries[1].DeviceAddress, 3);
        QCOMPARE(entries[2].ComponentName, QStringLiteral("Extra"));
        QCOMPARE(entries[2].DeviceAddress, 7);

        TPageHost host;
        // CreatePages makes every page hidden, parented to the host, with AfterCreate already run.
        host.CreatePages(registry, Qt::white);
        QCOMPARE(host.Pages().size(), 3);
        for (TKVFrame *page : host.Pages()) {
            QVERIFY(page->isHidden());
            QCOMPARE(page->parentWidget(), &host);
            QCOMPARE(static_cast<TCountingPage *>(page)->Calls,
                     QStringList{QStringLiteral("AfterCreate")});
        }
        QCOMPARE(host.Page(QStringLiteral("GSMTimes"))->DeviceAddress(), 3);
        // A page not built yet: its action shows nothing.
        QVERIFY(!host.ShowPageForAction(QStringLiteral("aMainTimes")));
        QCOMPARE(host.Current(), nullptr);
    }

    void showingAndHiding()
    {
        TPageRegistry registry;
        const auto factory = [](QWidget *owner, std::uint8_t addr) {
            return new TCountingPage(owner, addr);
        };
        registry.Register(QStringLiteral("MainOptions"), factory);
        registry.Register(QStringLiteral("MainDiag"), factory);
        TPageHost host;
        host.resize(500, 400);
        host.CreatePages(registry, Qt::white);
        auto *options = static_cast<TCountingPage *>(host.Page(QStringLiteral("MainOptions")));
        auto *diag = static_cast<TCountingPage *>(host.Page(QStringLiteral("MainDiag")));
        // Calls are cleared after creation so that only the hooks run by showing are compared.
        options->Calls.clear();
        diag->Calls.clear();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QSignalSpy shown(&host, &TPageHost::PageShown);

        // A shown page fills the host's rect and gets one Activate.
        QVERIFY(host.ShowPageForAction(QStringLiteral("aMainOptions")));
        QCOMPARE(host.Current(), options);
        QVERIFY(options->isVisible());
        QCOMPARE(options->geometry(), host.rect());
        QCOMPARE(options->Calls, QStringList{QStringLiteral("Activate")});

        // The same page again: deactivated, then activated.
        QVERIFY(host.ShowPage(QStringLiteral("MainOptions")));
        QCOMPARE(options->Calls,
                 (QStringList{QStringLiteral("Activate"), QStringLiteral("Deactivate"),
                              QStringLiteral("Activate")}));

        // Switching pages deactivates and hides the old one.
        QVERIFY(host.ShowPage(QStringLiteral("MainDiag")));
        QCOMPARE(options->Calls.last(), QStringLiteral("Deactivate"));
        QVERIFY(options->isHidden());
        QVERIFY(diag->isVisible());
        QCOMPARE(host.Current(), diag);

        // A missing page leaves everything as it was: no Deactivate, nothing hidden.
        QVERIFY(!host.ShowPage(QStringLiteral("MainTimes")));
        QCOMPARE(diag->Calls, QStringList{QStringLiteral("Activate")});
        QVERIFY(diag->isVisible());
        QCOMPARE(host.Current(), diag);
        // PageShown fired only for the three successful shows.
        QCOMPARE(shown.count(), 3);

        // The current page follows the host's size.
        host.resize(600, 450);
        QCOMPARE(diag->geometry(), host.rect());
    }

    void gridLeaveAndHints()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // A 2 x 2 grid with a label below it gives the mouse somewhere to go when it leaves the
        // grid.
        auto *grid = new TKVGrid(2, 2);
        auto *other = new QLabel(QStringLiteral("outside"));
        other->setMinimumHeight(80);
        layout->addWidget(grid);
        layout->addWidget(other);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy leaves(grid, &TKVGrid::MouseLeave);
        QSignalSpy entered(grid, &QTableWidget::cellEntered);

        // Moving between cells raises cellEntered but no MouseLeave. Moving onto the label raises
        // one MouseLeave each time.
        QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        QTRY_COMPARE(entered.count(), 1);
        QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(1, 1)).center());
        QTRY_COMPARE(entered.count(), 2);
        QCOMPARE(leaves.count(), 0);
        QTest::mouseMove(other, other->rect().center());
        QTRY_COMPARE(leaves.count(), 1);
        // The mouse re-enters the grid first so that the second departure counts as a new leave.
        QTest::mouseMove(grid->viewport(), QPoint(5, 5));
        QTest::mouseMove(other, other->rect().center());
        QTRY_COMPARE(leaves.count(), 2);

        // The two indexes are the page's own: both start at 0 and each keeps what it is given.
        QCOMPARE(grid->StartRowIndex, 0);
        QCOMPARE(grid->StartColIndex, 0);
        grid->StartRowIndex = 3;
        QCOMPARE(grid->StartColIndex, 0);
        grid->StartColIndex = 4;
        QCOMPARE(grid->StartRowIndex, 3);
        QCOMPARE(grid->StartColIndex, 4);

        // A new text replaces the hint and takes the shown one away; the same text changes
        // nothing.
        grid->SetHint(QStringLiteral("cell 1"));
        QCOMPARE(grid->toolTip(), QStringLiteral("cell 1"));
        // A tooltip is shown by hand so the test can watch SetHint close it.
        QToolTip::showText(grid->mapToGlobal(QPoint(5, 5)), QStringLiteral("cell 1"), grid);
        QVERIFY(QToolTip::isVisible());
        grid->SetHint(QStringLiteral("cell 1"));
        QVERIFY(QToolTip::isVisible());
        grid->SetHint(QStringLiteral("cell 2"));
        QTRY_VERIFY(!QToolTip::isVisible());
        QCOMPARE(grid->toolTip(), QStringLiteral("cell 2"));
    }

    void demoPageBuilds()
    {
        TPageRegistry registry;
        RegisterDemoPage(registry);
        TPageHost host;
        // Built through a registry and a host, as the application builds it. The counts pin down
        // the demo page's table.
        host.CreatePages(registry, Qt::white);
        TKVFrame *page = host.Page(QStringLiteral("DemoPage"));
        QVERIFY(page);
        QCOMPARE(page->DeviceAddress(), 2);
        QCOMPARE(page->CategoryPanels()->Count(), 5);
        // The header panel is docked at the top, not a category.
        QCOMPARE(Find<TKVPanel>(page, "pnlHeader")->parentWidget(), page);
        QCOMPARE(page->BoundComponents().size(), 10);
        QCOMPARE(Find<TKVLabeledMemo>(page, "mOwner")->GetLanAddr(), std::uint8_t(3));
    }
};

QTEST_MAIN(TestPageFrame)
#include "tst_pageframe.moc"
