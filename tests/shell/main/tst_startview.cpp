// The window's first view: "Сведения" on a first start, the page open at the last close when
// the layout is kept; the pages built only once the window is on the screen.

#include <QtTest>

#include "bound/iboundcontrol.h"
#include "shell/aux/actionbutton.h"
#include "shell/aux/elementsform.h"
#include "shell/frame/pagehost.h"
#include "shell/main/mainwindow.h"
#include "shell/main/regdef.h"
#include "common/timescale.h"
#include "windowtestenv.h"

using namespace korvan;
using korvan::test::Scaled;

namespace {

// What the last run left behind.
enum class TLastRun {
    None,          // a first start
    ShowedPage,    // "Параметры" of the main unit was open at the close
    LayoutNotKept, // the same, with the layout not kept between runs
    GonePage,      // the stored page is no longer one of the program's
};

} // namespace

Q_DECLARE_METATYPE(TLastRun)

class TstStartView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesBuiltOnceOnTheScreen();
    void firstView_data();
    void firstView();
    void questionFirst();

private:
    // The window's first view once it has come up.
    static bool FirstViewUp(TMainWindow &w);

    test::TWindowTestEnv env_;
};

void TstStartView::initTestCase()
{
    sim::RegisterSimBackend();
}

void TstStartView::init()
{
    QVERIFY(env_.Reset());
}

void TstStartView::cleanup()
{
    env_.Drop();
}

bool TstStartView::FirstViewUp(TMainWindow &w)
{
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    return QTest::qWaitFor([&] { return w.CurrentPage() != nullptr; }, Scaled(5000));
}

void TstStartView::pagesBuiltOnceOnTheScreen()
{
    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    RegisterPages(start.Pages);
    TMainWindow w(start);
    TPageHost *host = w.CentralPanel();
    QVERIFY(!host->PagesReady());
    // Every page is known (and has its action) before any is built.
    QCOMPARE(host->PageNames().size(), static_cast<qsizetype>(start.Pages.Entries().size()));
    QVERIFY(host->PageNames().contains(QStringLiteral("GSMMessages")));
    QVERIFY(w.Action(QStringLiteral("aGSMMessages")));
    QVERIFY(host->findChildren<TKVFrame *>().isEmpty());

    w.show();
    QVERIFY(FirstViewUp(w));
    QVERIFY(host->PagesReady());
    QCOMPARE(host->Pages().size(), host->PageNames().size());
    // Built pages are bound: the version page's data items have their memories.
    TKVFrame *version = w.FindPage(QStringLiteral("VersionInfo"));
    QVERIFY(version);
    for (const char *name : {"kvdMainVersion", "KVData1", "kvdGSMV", "kvdTiltV"}) {
        auto *control = dynamic_cast<IBoundControl *>(version->findChild<QObject *>(QLatin1String(name)));
        QVERIFY2(control && control->GetMem(), name);
    }
}

void TstStartView::firstView_data()
{
    QTest::addColumn<TLastRun>("lastRun");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first start") << TLastRun::None << QStringLiteral("VersionInfo");
    QTest::newRow("page of the last run") << TLastRun::ShowedPage << QStringLiteral("MainOptions");
    QTest::newRow("layout not kept") << TLastRun::LayoutNotKept << QStringLiteral("VersionInfo");
    QTest::newRow("page no longer known") << TLastRun::GonePage << QStringLiteral("VersionInfo");
}

void TstStartView::firstView()
{
    QFETCH(TLastRun, lastRun);
    QFETCH(QString, expected);

    if (lastRun == TLastRun::ShowedPage || lastRun == TLastRun::LayoutNotKept) {
        auto w = test::TWindowTestEnv::Open();
        QVERIFY(FirstViewUp(*w));
        QCOMPARE(w->CurrentPage()->objectName(), QStringLiteral("VersionInfo"));
        w->Action(QStringLiteral("aMainOptions"))->trigger();
        QCOMPARE(w->CurrentPage()->objectName(), QStringLiteral("MainOptions"));
        if (lastRun == TLastRun::LayoutNotKept) w->Options().SaveLayout = false;
        QVERIFY(w->close());
    } else if (lastRun == TLastRun::GonePage) {
        TRegDef reg;
        reg.WriteString(QStringLiteral("Page"), QStringLiteral("NoSuchPage"));
    }

    auto w = test::TWindowTestEnv::Open();
    QVERIFY(FirstViewUp(*w));
    QCOMPARE(w->CurrentPage()->objectName(), expected);
    QVERIFY(w->CurrentPage()->isVisible());
    // The modules window marks the page's button; the start view is no step of the history.
    QAction *action = w->Action(QLatin1Char('a') + expected);
    auto *elements = w->findChild<TElementsForm *>();
    QVERIFY(elements && elements->SelectedButton());
    QCOMPARE(elements->SelectedButton()->Action(), action);
    QVERIFY(w->History().isEmpty());
}

// A question a command asks while the window comes up stays answerable, and the start page
// is shown only once it was answered (it would otherwise read modules from within the
// question's event loop).
void TstStartView::questionFirst()
{
    TMainWindow::TStartOptions start;
    start.AdapterOverride = QStringLiteral("sim");
    RegisterPages(start.Pages);
    TMainWindow w(start);
    w.show();
    // "Открыть..." asks for a file before the window has come up; the dialog is left open
    // while the window is exposed, then cancelled.
    bool pageDuringQuestion = true;
    bool answered = false;
    QTimer::singleShot(Scaled(1500), &w, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog && dialog->isEnabled());
        pageDuringQuestion = w.CurrentPage() != nullptr;
        dialog->reject();
        answered = true;
    });
    w.Action(QStringLiteral("aLoad"))->trigger();
    QVERIFY(answered);
    QVERIFY(w.windowHandle() && w.windowHandle()->isExposed());
    QVERIFY(!pageDuringQuestion);
    QTRY_VERIFY_WITH_TIMEOUT(w.CurrentPage() != nullptr, Scaled(5000));
    QCOMPARE(w.CurrentPage()->objectName(), QStringLiteral("VersionInfo"));
}

QTEST_MAIN(TstStartView)
#include "tst_startview.moc"
