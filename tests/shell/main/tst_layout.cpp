/*
 * Tests how the main window's three docked tool windows are laid out, saved and restored, plus the
 * string formats the layout is stored in. TWindow builds a QMainWindow with the Elements, Log and
 * Indicator dock widgets and wires the TLayoutForms callbacks to fields the tests can read back.
 * TWindowLayout::ApplyDefault, Save and Restore work on that pair through a TRegDef; init points
 * QSettings user storage at a fresh temporary directory, so each test starts with an empty store.
 * The round-trip tests save from one TWindow inside a scope and restore into a second one built
 * afterwards.
 */
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/main/commatext.h"
#include "shell/main/docklayout.h"
#include "shell/main/regdef.h"
#include "shell/main/windowinfo.h"
#include "shell/main/windowlayout.h"

using namespace korvan;

namespace {

// A modules window stand-in with four categories.
struct TCategoriesContent : public QLabel
{
    // Starts as four expanded categories, so a restore that never calls SetCategoryStates leaves
    // exactly this vector.
    std::vector<bool> Collapsed = std::vector<bool>(4, false);
    // Counts SetCategoryStates calls; firstStartDefaults checks it stays 0 when the store has no
    // Selector.
    int Restored = 0;
};

// A main window with the three tool windows, as the program builds it.
struct TWindow
{
    QMainWindow Window;
    TLayoutForms Forms;
    // Raw new: once MakeForm sets it as the Elements form's widget, that dock widget owns it.
    TCategoriesContent *Categories = new TCategoriesContent;

    TWindow()
    {
        Window.setCentralWidget(new QLabel(QStringLiteral("pages")));
        Forms.Elements = MakeForm(QStringLiteral("ElementsForm"), Categories);
        Forms.Log = MakeForm(QStringLiteral("LogForm"), new QLabel);
        Forms.Indicator = MakeForm(QStringLiteral("IndicatorForm"), new QLabel);
        Window.addDockWidget(Qt::TopDockWidgetArea, Forms.Elements);
        Window.addDockWidget(Qt::TopDockWidgetArea, Forms.Log);
        Window.addDockWidget(Qt::TopDockWidgetArea, Forms.Indicator);
        // These callbacks capture this. They stay valid only while the TWindow lives, and the
        // QMainWindow member keeps TWindow from being copied.
        Forms.CategoryStates = [this] { return Categories->Collapsed; };
        Forms.SetCategoryStates = [this](const std::vector<bool> &states) {
            Categories->Collapsed = states;
            ++Categories->Restored;
        };
        Forms.RestoreLogValues = [this](TRegDef &reg) {
            // The fallback -1 matches LogValue's initial value, so a missing LogPanelVisible key
            // leaves LogValue unchanged.
            LogValue = reg.ReadInteger(QStringLiteral("LogPanelVisible"), -1);
        };
        Forms.SaveLogValues = [this](TRegDef &reg) {
            reg.WriteInteger(QStringLiteral("LogPanelVisible"), LogValue);
        };
    }

    // Stands in for the log panel value that Save and Restore pass through the callbacks;
    // roundTrip sets it to 7 and reads it back.
    int LogValue = -1;

    QDockWidget *MakeForm(const QString &name, QWidget *content)
    {
        auto *form = new QDockWidget(name, &Window);
        // The stored info keys the tests read or write, such as LogFormInfo and IndicatorFormInfo,
        // are this object name followed by Info.
        form->setObjectName(name);
        content->setMinimumSize(10, 10);
        form->setWidget(content);
        return form;
    }

    // Always in the order Elements, Log, Indicator, which is the order the constructor docks them.
    QList<QDockWidget *> List() const { return {Forms.Elements, Forms.Log, Forms.Indicator}; }
};

} // namespace

class TstLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commaTextRoundTrip_data();
    void commaTextRoundTrip();
    void defaultStringParses();
    void windowInfo();
    void selector();
    void defaultLayoutPlacesWindows();
    void firstStartGeometry_data();
    void firstStartGeometry();
    void firstStartDefaults();
    void roundTrip();
    void defaultRequestedIgnoresStore();
    void dockedInfoKeepsDockPosition();
    void offScreenWindowMovedOn();
    void unusableDockDataFallsBackToDefault();

private:
    // Recreated by init and dropped by cleanup, so settings written by one test never reach the
    // next.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TstLayout::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
}

void TstLayout::cleanup()
{
    dir_.reset();
}

void TstLayout::commaTextRoundTrip_data()
{
    QTest::addColumn<QStringList>("items");
    // Rows cover commas and quotes inside items, spaces, Cyrillic, an empty item and a join nested
    // two levels deep. Split must return exactly the items that were joined.
    QTest::newRow("plain") << QStringList{QStringLiteral("a=1"), QStringLiteral("b=2")};
    QTest::newRow("comma") << QStringList{QStringLiteral("a=1,2"), QStringLiteral("b")};
    QTest::newRow("quotes") << QStringList{QStringLiteral("say \"hi\""), QStringLiteral("x")};
    QTest::newRow("spaces and Cyrillic")
        << QStringList{QStringLiteral("Модули = слева"), QString()};
    QTest::newRow("nested") << QStringList{
        CommaTextJoin(
            {CommaTextJoin({QStringLiteral("a,b"), QStringLiteral("\"")}), QStringLiteral("c")}),
        QStringLiteral("d")};
}

void TstLayout::commaTextRoundTrip()
{
    QFETCH(QStringList, items);
    // A join followed by a split must give back the same list; for the nested row the inner joined
    // strings must survive as single items.
    QCOMPARE(CommaTextSplit(CommaTextJoin(items)), items);
}

void TstLayout::defaultStringParses()
{
    // Three levels of quoting down to the form info of each docked window.
    const TNameValueList layout(TDockLayout::DefaultLayout());
    // Walks the default string level by level: the layout's values, then DockPanels, then each
    // panel, then DockClients, then one form's info string.
    QCOMPARE(layout.Value(QStringLiteral("Version")), QStringLiteral("1"));
    const TNameValueList panels(layout.Value(QStringLiteral("DockPanels")));
    QCOMPARE(panels.Names(), (QStringList{QStringLiteral("DockLeft"), QStringLiteral("DockRight"),
                                          QStringLiteral("DockBottom")}));
    const TNameValueList left(panels.Value(QStringLiteral("DockLeft")));
    // 204 is the default left panel width; defaultLayoutPlacesWindows expects the Elements form at
    // the same width.
    QCOMPARE(left.Int(QStringLiteral("Width"), 0), 204);
    const TNameValueList clients(left.Value(QStringLiteral("DockClients")));
    QCOMPARE(clients.Names(), QStringList{QStringLiteral("ElementsForm")});
    const TWindowInfo info = TWindowInfo::Parse(clients.Value(QStringLiteral("ElementsForm")));
    QCOMPARE(info.Rect(), QRect(24, 120, 204, 632));
    QVERIFY(info.Visible);
    QVERIFY(!info.Floating);
    const TNameValueList bottom(panels.Value(QStringLiteral("DockBottom")));
    // The 119 bottom height belongs to the panel, while the Log form's own default info gives a
    // height of 86.
    QCOMPARE(bottom.Int(QStringLiteral("Height"), 0), 119);
}

void TstLayout::windowInfo()
{
    const TWindowInfo info =
        TWindowInfo::Parse(TWindowLayout::DefaultInfo(QStringLiteral("LogForm")));
    QCOMPARE(info.Rect(), QRect(107, 23, 525, 86));
    QVERIFY(info.Visible);
    QVERIFY(!info.Floating);
    QCOMPARE(info.DockSite, QStringLiteral("DockBottom"));
    // ToString must reproduce the default string exactly, so the order and spelling of its fields
    // match the default text.
    QCOMPARE(info.ToString(), TWindowLayout::DefaultInfo(QStringLiteral("LogForm")));

    // Anything but exactly FALSE reads as true; missing numbers take their defaults.
    const TWindowInfo odd = TWindowInfo::Parse(QStringLiteral("Visible=false,Floating=no"));
    QVERIFY(odd.Visible);
    QVERIFY(odd.Floating);
    QCOMPARE(odd.Rect(), QRect(0, 0, 200, 200));
    QVERIFY(!TWindowInfo::Parse(QStringLiteral("Visible=FALSE")).Visible);
}

void TstLayout::selector()
{
    // An empty selector gives every category true, one entry per requested count.
    QCOMPARE(ParseSelector(QString(), 3), (std::vector<bool>{true, true, true}));
    // Lowercase "false" on Cat2 reads as true, and Cat3 is absent, so it also defaults to true:
    // the result is false, true, true, true.
    QCOMPARE(ParseSelector(QStringLiteral("Cat0=FALSE,Cat1=TRUE,Cat2=false"), 4),
             (std::vector<bool>{false, true, true, true}));
    // Formatting writes one Cat<index>=TRUE or FALSE per entry, starting at index 0.
    QCOMPARE(FormatSelector({true, false}), QStringLiteral("Cat0=TRUE,Cat1=FALSE"));
    QCOMPARE(ParseSelector(FormatSelector({false, true, false}), 3),
             (std::vector<bool>{false, true, false}));
}

void TstLayout::defaultLayoutPlacesWindows()
{
    TWindow w;
    TWindowLayout::ApplyDefault(w.Window, w.Forms);
    w.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
    // The default puts Elements on the left, Indicator on the right and Log at the bottom, though
    // the constructor docked all three at the top.
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Elements), Qt::LeftDockWidgetArea);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Indicator), Qt::RightDockWidgetArea);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Log), Qt::BottomDockWidgetArea);
    for (QDockWidget *form : w.List()) {
        QVERIFY(!form->isFloating());
        QVERIFY(form->isVisible());
    }
    QCOMPARE(w.Forms.Elements->width(), 204);
    // 68 is the default width of the right panel; dockedInfoKeepsDockPosition expects the same
    // width even though its stored info says 50.
    QCOMPARE(w.Forms.Indicator->width(), 68);
    const QRect available = w.Window.screen()->availableGeometry();
    // Only the size is compared here. The position is checked in firstStartDefaults, after
    // Restore.
    QCOMPARE(w.Window.size(), TWindowLayout::FirstStartGeometry(available).size());
}

void TstLayout::firstStartGeometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("place");
    // Each row implies the rule: width is at most 1280 and height at most 800, each capped at 95%
    // of the available space rounded down, centred in it. For 1920 by 1080 that is x =
    // (1920-1280)/2 = 320 and y = (1080-800)/2 = 140.
    QTest::newRow("large screen: 1280 x 800 in the middle")
        << QRect(0, 0, 1920, 1080) << QRect(320, 140, 1280, 800);
    // 1348 and 843 are the smallest sizes whose 95% still reaches 1280 and 800: 1348*0.95 = 1280.6
    // and 843*0.95 = 800.85.
    QTest::newRow("exactly large enough") << QRect(0, 0, 1348, 843) << QRect(34, 21, 1280, 800);
    // Here only the height is capped: 768*0.95 = 729.6 gives 729, and y = (768-729)/2 = 19.5 is
    // rounded down to 19.
    QTest::newRow("laptop: most of its height")
        << QRect(0, 0, 1366, 768) << QRect(43, 19, 1280, 729);
    QTest::newRow("small screen: most of it") << QRect(0, 0, 800, 600) << QRect(20, 15, 760, 570);
    // The available rectangle's origin is added: x = 1920+320 = 2240 and y = 30+(1050-800)/2 =
    // 155.
    QTest::newRow("second screen with a panel")
        << QRect(1920, 30, 1920, 1050) << QRect(2240, 155, 1280, 800);
}

void TstLayout::firstStartGeometry()
{
    QFETCH(QRect, available);
    QFETCH(QRect, place);
    QCOMPARE(TWindowLayout::FirstStartGeometry(available), place);
}

void TstLayout::firstStartDefaults()
{
    TWindow w;
    {
        TRegDef reg;
        // With nothing stored, Restore falls back to the default docking and the first-start
        // geometry. The false argument does not force the default layout.
        TWindowLayout::Restore(w.Window, w.Forms, reg, false);
    }
    w.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
    // Most of the (offscreen) screen, in its middle.
    const QRect available = w.Window.screen()->availableGeometry();
    const QRect place = TWindowLayout::FirstStartGeometry(available);
    QCOMPARE(w.Window.size(), place.size());
    QCOMPARE(w.Window.pos(), place.topLeft());
    // On the offscreen screen the width is either the 1280 cap or at least 90% of the available
    // width, whichever the rule produced.
    QVERIFY(w.Window.width() >= available.width() * 9 / 10 || w.Window.width() == 1280);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Elements), Qt::LeftDockWidgetArea);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Log), Qt::BottomDockWidgetArea);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Indicator), Qt::RightDockWidgetArea);
    // No Selector yet: the modules window keeps the states it was made with.
    QCOMPARE(w.Categories->Restored, 0);
    QCOMPARE(w.Categories->Collapsed, std::vector<bool>(4, false));
}

void TstLayout::roundTrip()
{
    {
        TWindow w;
        TWindowLayout::ApplyDefault(w.Window, w.Forms);
        w.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
        w.Window.resize(640, 480);
        w.Window.move(30, 40);
        // Moves the Log form to the right dock, floats the Indicator at a fixed rectangle, hides
        // Elements and sets categories and the log value. These are one change of each kind that
        // Save has to keep.
        w.Window.removeDockWidget(w.Forms.Log);
        w.Window.addDockWidget(Qt::RightDockWidgetArea, w.Forms.Log);
        w.Forms.Log->show();
        w.Forms.Indicator->setFloating(true);
        w.Forms.Indicator->setGeometry(100, 110, 90, 300);
        w.Forms.Elements->hide();
        w.Categories->Collapsed = {false, true, false, true};
        w.LogValue = 7;
        TRegDef reg;
        // Save writes the Selector from CategoryStates and the log value through SaveLogValues,
        // besides the window and form geometry.
        TWindowLayout::Save(w.Window, w.Forms, reg);
        QCOMPARE(
            TWindowInfo::Parse(reg.ReadString(QStringLiteral("LogFormInfo"), QString())).DockSite,
            QStringLiteral("DockRight"));
        QCOMPARE(reg.ReadString(QStringLiteral("Selector"), QString()),
                 QStringLiteral("Cat0=FALSE,Cat1=TRUE,Cat2=FALSE,Cat3=TRUE"));
    }
    // The first TWindow and its TRegDef were destroyed when their scope ended, so this window sees
    // only what was stored.
    TWindow w;
    {
        TRegDef reg;
        TWindowLayout::Restore(w.Window, w.Forms, reg, false);
    }
    w.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
    QCOMPARE(w.Window.size(), QSize(640, 480));
    QCOMPARE(w.Window.pos(), QPoint(30, 40));
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Log), Qt::RightDockWidgetArea);
    QVERIFY(w.Forms.Log->isVisible());
    QVERIFY(w.Forms.Indicator->isFloating());
    QCOMPARE(w.Forms.Indicator->geometry(), QRect(100, 110, 90, 300));
    // isHidden rather than !isVisible: the form must be explicitly hidden, not just unshown.
    QVERIFY(w.Forms.Elements->isHidden());
    QCOMPARE(w.Categories->Collapsed, (std::vector<bool>{false, true, false, true}));
    QCOMPARE(w.LogValue, 7);
}

void TstLayout::defaultRequestedIgnoresStore()
{
    {
        TWindow w;
        TWindowLayout::ApplyDefault(w.Window, w.Forms);
        w.Window.removeDockWidget(w.Forms.Elements);
        w.Window.addDockWidget(Qt::BottomDockWidgetArea, w.Forms.Elements);
        w.Forms.Elements->show();
        w.Forms.Log->setFloating(true);
        TRegDef reg;
        TWindowLayout::Save(w.Window, w.Forms, reg);
    }
    TWindow w;
    {
        TRegDef reg;
        // The true argument makes Restore apply the default layout even though a changed layout is
        // stored: Elements back on the left and Log docked at the bottom.
        TWindowLayout::Restore(w.Window, w.Forms, reg, true);
    }
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Elements), Qt::LeftDockWidgetArea);
    QVERIFY(!w.Forms.Log->isFloating());
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Log), Qt::BottomDockWidgetArea);
}

void TstLayout::dockedInfoKeepsDockPosition()
{
    {
        TRegDef reg;
        // Docked info: its Left, Top, Width and Height do not size the form. The form goes to the
        // named DockSite and keeps the panel's default width of 68.
        reg.WriteString(QStringLiteral("IndicatorFormInfo"),
                        QStringLiteral("Left=300,Top=300,Width=50,Height=50,Visible=TRUE,"
                                       "Floating=FALSE,DockSite=DockRight"));
        // Floating info with an empty DockSite: its rectangle places the form, as checked below.
        reg.WriteString(QStringLiteral("LogFormInfo"),
                        QStringLiteral("Left=15,Top=25,Width=333,Height=144,Visible=TRUE,"
                                       "Floating=TRUE,DockSite="));
    }
    TWindow w;
    {
        TRegDef reg;
        TWindowLayout::Restore(w.Window, w.Forms, reg, false);
    }
    w.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
    QVERIFY(!w.Forms.Indicator->isFloating());
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Indicator), Qt::RightDockWidgetArea);
    QCOMPARE(w.Forms.Indicator->width(), 68);
    // A floating window info places the window.
    QVERIFY(w.Forms.Log->isFloating());
    QCOMPARE(w.Forms.Log->geometry(), QRect(15, 25, 333, 144));
}

void TstLayout::offScreenWindowMovedOn()
{
    {
        TRegDef reg;
        // A position far off any screen, to check that Restore brings the window back.
        reg.WriteInteger(QStringLiteral("Left"), 50000);
        reg.WriteInteger(QStringLiteral("Top"), -3000);
    }
    TWindow w;
    TRegDef reg;
    TWindowLayout::Restore(w.Window, w.Forms, reg, false);
    w.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.Window));
    const QRect avail = w.Window.screen()->availableGeometry();
    // Before the window is shown its frame size is unknown, so only the left edge and top are
    // checked here.
    QVERIFY(w.Window.x() < avail.right());
    QVERIFY(w.Window.y() >= avail.top());
    // Once shown the frame is known; moving again keeps the frame on the screen too.
    TWindowLayout::MoveOntoScreen(w.Window);
    // QTRY_VERIFY2 keeps processing events until the check holds or times out, because the frame
    // geometry may update only after the move is handled. The message prints the frame rectangle
    // if it never fits.
    QTRY_VERIFY2(avail.contains(w.Window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w.Window.frameGeometry().x())
                                .arg(w.Window.frameGeometry().y())
                                .arg(w.Window.frameGeometry().width())
                                .arg(w.Window.frameGeometry().height())));
}

void TstLayout::unusableDockDataFallsBackToDefault()
{
    {
        TRegDef reg;
        // The unterminated quote makes dockData unreadable; Restore must then fall back to the
        // default dock areas rather than leave the forms at the top.
        reg.WriteString(QStringLiteral("dockData"), QStringLiteral("garbage,\"unterminated"));
    }
    TWindow w;
    TRegDef reg;
    TWindowLayout::Restore(w.Window, w.Forms, reg, false);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Elements), Qt::LeftDockWidgetArea);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Log), Qt::BottomDockWidgetArea);
    QCOMPARE(w.Window.dockWidgetArea(w.Forms.Indicator), Qt::RightDockWidgetArea);
}

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
