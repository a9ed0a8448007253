// Pages with values of their own beside the bound controls (polls, pickers, read-outs, lamps)
// show nothing they have not read: once the link is gone, or while the module refuses access,
// every control is disabled, what came from the module's reports shows nothing, and the
// page's polls stop.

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
    QTest::newRow("GSM time, link lost") << "GSMTimes" << 3 << lost << "LTime" << gsmTimes;
    QTest::newRow("GSM diagnostics, link lost") << "GSMDiag" << 3 << lost << "sgControl" << gsmDiag;
    QTest::newRow("versions, link lost")
        << "VersionInfo" << 0 << lost << "lblTSVersion" << versions;
    // Values read from settings memories stay as read (as the bound controls beside them),
    // disabled.
    QTest::newRow("main unit diagnostics, link lost")
        << "MainDiag" << 2 << lost << "lblMainProduction" << QStringList();
    QTest::newRow("transceiver, link lost")
        << "TSProperties" << 5 << lost << "Label2" << QStringList();
    // Never read: nothing at all, not even a date of the PC's.
    QTest::newRow("GSM time, access refused") << "GSMTimes" << 3 << refused << "" << gsmTimes;
    QTest::newRow("GSM diagnostics, access refused") << "GSMDiag" << 3 << refused << "" << gsmDiag;
    QTest::newRow("main unit diagnostics, access refused")
        << "MainDiag" << 2 << refused << "" << mainDates;
    QTest::newRow("transceiver, access refused")
        << "TSProperties" << 5 << refused << "" << tsReadOuts;
}

void TstStalePages::showsNothingUnread()
{
    QFETCH(QString, page);
    QFETCH(int, module);
    QFETCH(int, loss);
    QFETCH(QString, readyWhen);
    QFETCH(QStringList, readOuts);

    if (TLoss(loss) == TLoss::AccessRefused) sim::Shared().SetAccessDenied(module, true);
    auto w = test::TWindowTestEnv::Open();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    TModalAnswer decline(TModalAnswer::Click(QMessageBox::No));
    w->Action(QLatin1Char('a') + page)->trigger();
    TKVFrame *shown = w->CurrentPage();
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), page);

    if (TLoss(loss) == TLoss::LinkLost) {
        auto *ready = shown->findChild<QWidget *>(readyWhen);
        QVERIFY(ready);
        QTRY_VERIFY_WITH_TIMEOUT(!Shown(ready).isEmpty() && ready->isEnabled(), Scaled(5000));
        QSignalSpy reconnects(w.get(), &TMainWindow::reconnectRequested);
        sim::Shared().Vanish();
        QVERIFY(reconnects.wait(Scaled(5000)));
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

QTEST_MAIN(TstStalePages)
#include "tst_stalepages.moc"
