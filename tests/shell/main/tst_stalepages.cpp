// Pages with values of their own beside the bound controls (polls, pickers, read-outs, lamps)
// show nothing they have not read: once the link is gone, or while the module refuses access,
// every control is disabled, what came from the module's reports shows nothing, and the
// page's polls stop. The page shown follows the modules without being opened again: when the
// link comes back it is read and enabled as before, and a refusal the window notices disables
// it.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "bound/controls/kvlabel.h"
#include "common/timescale.h"
#include "modalanswer.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/kvpanel.h"
#include "pages/slaveproperties.h"
#include "shell/aux/indicatorform.h"
#include "shell/aux/lampbutton.h"
#include "pages/validatorproperties.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"
#include "windowtestenv.h"

using namespace korvan;
using korvan::test::Scaled;
using korvan::test::TModalAnswer;

namespace {

enum class TLoss { LinkLost, AccessRefused };

QStringList Names(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << QLatin1String(name);
    return list;
}

bool InPanel(const QWidget *widget, const QWidget *page)
{
    for (const QWidget *w = widget->parentWidget(); w && w != page; w = w->parentWidget())
        if (qobject_cast<const TKVPanel *>(w)) return true;
    return false;
}

bool IsControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QListWidget *>(w) ||
           qobject_cast<const QTableWidget *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const TKVLabel *>(w);
}

// What a read-out shows, empty when nothing.
QString Shown(const QWidget *w)
{
    // A lamp's caption is no reading; its light is.
    if (const auto *lamp = qobject_cast<const TKVLabel *>(w))
        return lamp->Active() ? QStringLiteral("lit") : QString();
    if (const auto *label = qobject_cast<const QLabel *>(w)) return label->text();
    if (const auto *edit = qobject_cast<const QAbstractSpinBox *>(w)) return edit->text();
    if (const auto *list = qobject_cast<const QListWidget *>(w)) {
        QString ticks;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::CheckStateRole).isValid()) ticks += QLatin1Char('x');
        return ticks;
    }
    if (const auto *grid = qobject_cast<const QTableWidget *>(w)) {
        QString cells;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (QTableWidgetItem *item = grid->item(r, 1)) cells += item->text();
        return cells;
    }
    return QStringLiteral("?");
}

// The page shown in the window once it is on the screen; null when it is not.
TKVFrame *ShowPage(TMainWindow &w, const QString &page)
{
    if (!QTest::qWaitForWindowExposed(&w)) return nullptr;
    w.Action(QLatin1Char('a') + page)->trigger();
    TKVFrame *shown = w.CurrentPage();
    return shown && shown->objectName() == page ? shown : nullptr;
}

// The simulated system vanishes and the window notices (it starts asking for the adapter).
bool LoseLink(TMainWindow &w)
{
    QSignalSpy reconnects(&w, &TMainWindow::reconnectRequested);
    sim::Shared().Vanish();
    return reconnects.wait(Scaled(5000));
}

} // namespace

class TstStalePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }
    void init() { QVERIFY(env_.Reset()); }
    void cleanup() { env_.Drop(); }
    void showsNothingUnread_data();
    void showsNothingUnread();
    void pageFollowsTheModules_data();
    void pageFollowsTheModules();
    void liveLinesGoWithTheLink_data();
    void liveLinesGoWithTheLink();
    void indicatorGoesDarkWithTheLink();

private:
    test::TWindowTestEnv env_;
};

void TstStalePages::showsNothingUnread_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("loss");
    // A read-out that shows something once the page has been read (link rows only).
    QTest::addColumn<QString>("readyWhen");
    // The read-outs that must show nothing afterwards.
    QTest::addColumn<QStringList>("readOuts");
    // A report the module sends once the page is shown ("CMD HEX" from the row's module).
    QTest::addColumn<QString>("report");

    const int lost = int(TLoss::LinkLost);
    const int refused = int(TLoss::AccessRefused);
    const QStringList gsmTimes =
        Names({"LTime", "LDate", "LTimer1", "LTimer2", "LTimer3", "LNextStart", "dtTimer1",
               "dtTimer2", "dtTimer3", "cbDays1", "cbDays2"});
    QStringList gsmDiag = Names({"sgControl"});
    for (int i = 1; i <= 10; ++i)
        gsmDiag << QStringLiteral("KVLabel%1").arg(i);
    QStringList versions;
    for (const char *module :
         {"Main", "GSM", "Slave", "Shock", "Radar", "Radar2", "Tilt", "Validator", "TS"})
        versions << QStringLiteral("lbl%1Version").arg(QLatin1String(module));
    for (const char *lamp : {"LMainExist", "LGSMExist", "LSlaveExist", "LShockExist", "LMWExist",
                             "LMW2Exist", "LTiltExist", "LValidatorExist", "LTSExist"})
        versions << QLatin1String(lamp);
    const QStringList tsReadOuts =
        Names({"Label2", "Label4", "Label6", "Label7", "Label8", "Label10"});
    const QStringList mainDates = Names({"lblMainProduction", "DateTimePicker1"});

    // Values the module reports go when the link goes.
    QTest::newRow("GSM time, link lost") << "GSMTimes" << 3 << lost << "LTime" << gsmTimes << QString();
    QTest::newRow("GSM diagnostics, link lost") << "GSMDiag" << 3 << lost << "sgControl" << gsmDiag << QString();
    QTest::newRow("versions, link lost")
        << "VersionInfo" << 0 << lost << "lblTSVersion" << versions << QString();
    // Values read from settings memories stay as read (as the bound controls beside them),
    // disabled.
    QTest::newRow("main unit diagnostics, link lost")
        << "MainDiag" << 2 << lost << "lblMainProduction" << QStringList() << QString();
    QTest::newRow("transceiver, link lost")
        << "TSProperties" << 5 << lost << "Label2" << QStringList() << QString();
    // Never read: nothing at all, not even a date of the PC's.
    QTest::newRow("GSM time, access refused") << "GSMTimes" << 3 << refused << "" << gsmTimes << QString();
    QTest::newRow("GSM diagnostics, access refused") << "GSMDiag" << 3 << refused << "" << gsmDiag << QString();
    QTest::newRow("main unit diagnostics, access refused")
        << "MainDiag" << 2 << refused << "" << mainDates << QString();
    QTest::newRow("transceiver, access refused")
        << "TSProperties" << 5 << refused << "" << tsReadOuts << QString();
    // Live states: the sensors' modes (the apply button is usable once a mode has come) and
    // the tilt sensor's lamps.
    QTest::newRow("sensor modes, link lost")
        << "ShockDiag" << 20 << lost << "bApply" << Names({"Label1", "Label2", "Label3"})
        << QString();
    QTest::newRow("tilt lamps, link lost")
        << "TiltOptions" << 23 << lost << "LCrash"
        << Names({"LCrash", "LTilt", "LTiltX", "LTiltY", "LMovement", "LMovementX"})
        << QStringLiteral("3 3F");
}

void TstStalePages::showsNothingUnread()
{
    QFETCH(QString, page);
    QFETCH(int, module);
    QFETCH(int, loss);
    QFETCH(QString, readyWhen);
    QFETCH(QStringList, readOuts);
    QFETCH(QString, report);

    if (TLoss(loss) == TLoss::AccessRefused) sim::Shared().SetAccessDenied(module, true);
    auto w = test::TWindowTestEnv::Open();
    TModalAnswer decline(TModalAnswer::Click(QMessageBox::No));
    TKVFrame *shown = ShowPage(*w, page);
    QVERIFY(shown);

    if (!report.isEmpty()) {
        TLanMsg msg;
        msg.Src = std::uint8_t(module);
        msg.Dst = 0;
        msg.Cmd = std::uint8_t(report.section(u' ', 0, 0).toInt());
        const QByteArray data = QByteArray::fromHex(report.section(u' ', 1).toLatin1());
        msg.DataLen = std::uint8_t(data.size());
        std::copy(data.begin(), data.end(), msg.Data.begin());
        sim::Shared().SendFromModule(msg);
    }
    if (TLoss(loss) == TLoss::LinkLost) {
        auto *ready = shown->findChild<QWidget *>(readyWhen);
        QVERIFY(ready);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(ready).isEmpty() && ready->isEnabled(), Scaled(5000));
        QVERIFY(LoseLink(*w));
    }

    for (const QString &name : readOuts) {
        auto *readOut = shown->findChild<QWidget *>(name);
        QVERIFY2(readOut, qPrintable(name));
        QVERIFY2(Shown(readOut).isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + Shown(readOut)));
        QVERIFY2(!readOut->isEnabled(), qPrintable(name));
    }
    for (QWidget *control : shown->findChildren<QWidget *>()) {
        if (!IsControl(control) || !control->isVisibleTo(shown) || !InPanel(control, shown))
            continue;
        QVERIFY2(!control->isEnabled(),
                 qPrintable(control->objectName() + u' ' +
                            QLatin1String(control->metaObject()->className())));
    }
    // No poll keeps asking the module.
    for (const QTimer *timer : shown->findChildren<QTimer *>())
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
    sim::Shared().Return();
}

namespace {

// The page's controls in its panels that are enabled now.
QStringList EnabledControls(const QWidget *page)
{
    QStringList names;
    for (const QWidget *control : page->findChildren<QWidget *>()) {
        if (IsControl(control) && control->isVisibleTo(page) && InPanel(control, page) &&
            control->isEnabled())
            names << control->objectName() + u' ' + QLatin1String(control->metaObject()->className());
    }
    names.sort();
    return names;
}

} // namespace

void TstStalePages::pageFollowsTheModules_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("loss");
    // A read-out or control that shows something once the page has been read.
    QTest::addColumn<QString>("readyWhen");

    const int lost = int(TLoss::LinkLost);
    const int refused = int(TLoss::AccessRefused);
    // A page of settings, pages that poll or take the modules' reports, a page of read-outs.
    QTest::newRow("main unit options, link back") << "MainOptions" << 2 << lost << "";
    QTest::newRow("GSM time, link back") << "GSMTimes" << 3 << lost << "LTime";
    QTest::newRow("GSM diagnostics, link back") << "GSMDiag" << 3 << lost << "sgControl";
    QTest::newRow("versions, link back") << "VersionInfo" << 0 << lost << "lblTSVersion";
    QTest::newRow("transceiver, link back") << "TSProperties" << 5 << lost << "Label2";
    // Nothing asks the modules by itself; a change on the page makes the window ask, and the
    // refusal it hears disables the page.
    QTest::newRow("main unit options, refused") << "MainOptions" << 2 << refused << "";
    QTest::newRow("GSM options, refused") << "GSMOptions" << 3 << refused << "";
}

void TstStalePages::pageFollowsTheModules()
{
    QFETCH(QString, page);
    QFETCH(int, module);
    QFETCH(int, loss);
    QFETCH(QString, readyWhen);

    auto w = test::TWindowTestEnv::Open();
    TModalAnswer decline(TModalAnswer::Click(QMessageBox::No));
    TKVFrame *shown = ShowPage(*w, page);
    QVERIFY(shown);
    QWidget *ready = readyWhen.isEmpty() ? nullptr : shown->findChild<QWidget *>(readyWhen);
    QVERIFY(readyWhen.isEmpty() || ready);
    if (ready) QTRY_VERIFY_WITH_TIMEOUT(!Shown(ready).isEmpty() && ready->isEnabled(), Scaled(5000));
    const QStringList enabled = EnabledControls(shown);
    QVERIFY(!enabled.isEmpty());

    if (TLoss(loss) == TLoss::LinkLost) {
        QVERIFY(LoseLink(*w));
        QVERIFY(EnabledControls(shown).isEmpty());
        sim::Shared().Return();
        // Back without being opened again: read anew, enabled as before.
        QTRY_COMPARE_WITH_TIMEOUT(EnabledControls(shown), enabled, Scaled(10000));
        if (ready) QTRY_VERIFY_WITH_TIMEOUT(!Shown(ready).isEmpty(), Scaled(5000));
        QCOMPARE(w->CurrentPage(), shown);
        return;
    }

    sim::Shared().SetAccessDenied(module, true);
    // The installer ticks a box of the module's: the change stays, the page is disabled.
    QAbstractButton *box = nullptr;
    for (QAbstractButton *b : shown->findChildren<QAbstractButton *>())
        if (b->isCheckable() && b->isEnabled() && b->isVisibleTo(shown) && InPanel(b, shown)) {
            box = b;
            break;
        }
    QVERIFY(box);
    const bool was = box->isChecked();
    box->click();
    QTRY_VERIFY_WITH_TIMEOUT(EnabledControls(shown).isEmpty(), Scaled(10000));
    QCOMPARE(box->isChecked(), !was);
    QCOMPARE(w->CurrentPage(), shown);
    sim::Shared().SetAccessDenied(module, false);
}

// The slave module's and the validator's lines light in their grid (the slave's second row,
// the validator's first column) as the module reports them; once the link is gone no lamp is
// lit, and none lights from the zeroes a refresh starts with.
void TstStalePages::liveLinesGoWithTheLink_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("row");    // the lamps' row, or -1 for every row
    QTest::addColumn<int>("column"); // the lamps' column, or -1 for every column
    QTest::newRow("slave module") << "SlaveProperties" << 1 << -1;
    QTest::newRow("validator") << "ValidatorProperties" << -1 << 0;
}

void TstStalePages::liveLinesGoWithTheLink()
{
    QFETCH(QString, page);
    QFETCH(int, row);
    QFETCH(int, column);

    auto w = test::TWindowTestEnv::Open();
    TModalAnswer decline(TModalAnswer::Click(QMessageBox::No));
    TKVFrame *shown = ShowPage(*w, page);
    QVERIFY(shown);
    QTableWidget *grid = shown->findChild<QTableWidget *>(QStringLiteral("dgSlave"));
    QVERIFY(grid);
    const auto known = [shown] {
        if (auto *slave = qobject_cast<TSlaveProperties *>(shown)) return slave->StatesKnown();
        if (auto *validator = qobject_cast<TValidatorProperties *>(shown))
            return validator->StatesKnown();
        return false;
    };
    const auto lit = [&] {
        int count = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                if ((row >= 0 && r != row) || (column >= 0 && c != column)) continue;
                if (QTableWidgetItem *item = grid->item(r, c);
                    item && item->data(Qt::BackgroundRole).isValid())
                    ++count;
            }
        return count;
    };
    // The module's lines change while the page is shown.
    QVERIFY(QTest::qWaitFor(
        [&] {
            sim::Shared().LiveStep();
            return known() && lit() > 0;
        },
        Scaled(5000)));

    QVERIFY(LoseLink(*w));
    QVERIFY(!known());
    QCOMPARE(lit(), 0);
    sim::Shared().Return();
}

// The indicator's lamps show the main unit's reports; once the link is gone none is lit.
void TstStalePages::indicatorGoesDarkWithTheLink()
{
    auto w = test::TWindowTestEnv::Open();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *indicator = qobject_cast<TIndicatorForm *>(w->DockForm(TDockForm::Indicator));
    QVERIFY(indicator);
    const auto lit = [indicator] {
        int count = 0;
        for (const TLampButton *lamp : indicator->Lamps())
            count += lamp->Lit() ? 1 : 0;
        return count;
    };
    // Output flag 65 reported on.
    TLanMsg report;
    report.Src = AddrMain;
    report.Dst = AddrBroadcast;
    report.Cmd = 3;
    report.DataLen = 1;
    report.Data[0] = 65 | 0x80;
    sim::Shared().SendFromModule(report);
    QTRY_VERIFY_WITH_TIMEOUT(indicator->LampByTag(65)->Lit(), Scaled(5000));

    QVERIFY(LoseLink(*w));
    QCOMPARE(lit(), 0);
    sim::Shared().Return();
}

QTEST_MAIN(TstStalePages)
#include "tst_stalepages.moc"
