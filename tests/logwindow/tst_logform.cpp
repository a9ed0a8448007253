/*
 * Exercises the log window on a real TLogger: the model's rows, cell texts, colours and fonts; the
 * view's follow mode and reference-time clicks; filter switches, saving to a file and restoring
 * stored state; and the throttled repainting of the grid. init builds a fresh logger whose clock
 * returns the test's now and shows a 600x240 form on it, and cleanup destroys the form before the
 * logger. Records go in through AddMessage or AddNotice, and Settled waits until the model has
 * published every visible record before rows are inspected. Repaint tests install TPaintRecorder
 * on the viewport or compare a screen grab with a fresh painting.
 */
#include <QAction>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "monitor/logger.h"
#include "monitor/ui/logform.h"
#include "monitor/ui/logmodel.h"
#include "monitor/ui/logview.h"

using namespace korvan;

namespace {

// Builds a QStringList from Latin-1 literals, for comparing object names and settings keys.
QStringList Names(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QLatin1String(n);
    return out;
}

// Turns a UTF-16 literal into a QString so Cyrillic texts compare exactly.
QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Data bytes are appended in order and DataLen counts them, so Msg(2, 0, 3, {1}) carries one byte
// of value 1.
TLanMsg Msg(int src, int dst, int cmd, std::initializer_list<int> data = {})
{
    TLanMsg m;
    m.Src = static_cast<std::uint8_t>(src);
    m.Dst = static_cast<std::uint8_t>(dst);
    m.Cmd = static_cast<std::uint8_t>(cmd);
    for (int b : data)
        m.Data[m.DataLen++] = static_cast<std::uint8_t>(b);
    return m;
}

// Gives a time of day as a fraction of a day, the unit of now: At(10, 0, 0) is 36 000 000 ms of 86
// 400 000, about 0.4167.
double At(int h, int m, int s, int ms = 0)
{
    return (((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000.0;
}

// Collects the regions the view repaints.
class TPaintRecorder : public QObject
{
public:
    // Records from construction on, so tests create it only after the paints they want to ignore.
    explicit TPaintRecorder(QWidget *widget) { widget->installEventFilter(this); }

    int Count = 0;
    QRegion Painted;

    void Reset()
    {
        Count = 0;
        Painted = QRegion();
    }

protected:
    // Returning false passes every event on, so recording never changes what is drawn.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++Count;
            // Regions are united, so Painted is every pixel repainted since the last Reset.
            Painted += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// Filter fields that matter for the logger's decisions.
QString Describe(const TFilterData &f)
{
    // A star marks a set Any flag before its match value, and a list count reads as zero when its
    // No...List flag is set. Two filters therefore describe alike when the logger would treat them
    // alike on these fields.
    QString s = QStringLiteral("src%1:%2 dst%3:%4 cmd%5:%6 data%7:%8/%9%10 lists%11%12%13")
                    .arg(f.AnySrc ? QStringLiteral("*") : QString())
                    .arg(f.MatchSrc)
                    .arg(f.AnyDst ? QStringLiteral("*") : QString())
                    .arg(f.MatchDst)
                    .arg(f.AnyCmd ? QStringLiteral("*") : QString())
                    .arg(f.MatchCmd)
                    .arg(f.AnyData ? QStringLiteral("*") : QString())
                    .arg(f.DataMask)
                    .arg(f.DataValue)
                    .arg(f.DataInvert ? QStringLiteral("~") : QString())
                    .arg(f.NoCmdList ? 0 : f.CmdCount)
                    .arg(f.NoSrcList ? 0 : f.SrcCount)
                    .arg(f.NoDstList ? 0 : f.DstCount);
    // Source and destination lists are printed as pairs that share SrcCount.
    for (int i = 0; i < (f.NoSrcList ? 0 : f.SrcCount); ++i)
        s += QStringLiteral(" (%1,%2)").arg(f.SrcList[i]).arg(f.DstList[i]);
    for (int i = 0; i < (f.NoCmdList ? 0 : f.CmdCount); ++i)
        s += QStringLiteral(" !%1").arg(f.CmdList[i]);
    return s;
}

QStringList Describe(const std::vector<TFilterData> &filters)
{
    QStringList out;
    for (const TFilterData &f : filters)
        out << Describe(f);
    return out;
}

// A file that cannot be opened gives an empty list, so the size checks that follow fail.
QStringList ReadLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The saved log is decoded as Windows-1251, the encoding the Cyrillic texts are compared in.
    QStringDecoder decoder("windows-1251");
    QString text = decoder.decode(file.readAll());
    // The last line ends with a line break; dropping it keeps split from adding an empty line.
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

class TstLogForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLogger> logger;
    std::unique_ptr<TLogForm> form;
    // The logger's clock returns this value, so a test sets it before adding a record to fix that
    // record's time.
    double now = At(10, 0, 0);

    TLogView *View() { return form->View(); }
    TLogModel *Model() { return form->Model(); }
    QAction *Action(const char *name) { return form->findChild<QAction *>(QLatin1String(name)); }
    QString Cell(int row, int column) { return Model()->index(row, column).data().toString(); }
    // Waits until the view has been told about every visible record.
    bool Settled()
    {
        // qWaitFor runs the event loop, so queued publication can complete; it returns false after
        // its timeout.
        return QTest::qWaitFor([this] { return Model()->Published() == logger->VisibleCount(); });
    }
    QPoint RowCentre(int row)
    {
        // The number column is used because every row has one, including blank rows.
        const QRect r = View()->visualRect(Model()->index(row, TLogModel::ColNumber));
        return r.center();
    }
    void Click(int row)
    {
        // A press and release at the row's centre, delivered to the viewport like a real click.
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, RowCentre(row));
    }
    void Wheel(int delta)
    {
        const QPoint pos = View()->viewport()->rect().center();
        // 120 is one wheel notch in angleDelta; a positive value rolls the wheel up.
        QWheelEvent event(pos, View()->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so checks right after the call see its effect.
        QApplication::sendEvent(View()->viewport(), &event);
    }
    void AddMany(int count)
    {
        for (int i = 0; i < count; ++i)
            logger->AddMessage(Msg(2, 0, 3, {i & 0x3F}));
    }
    // Delivers the repaints already asked for.
    void Flush()
    {
        // Three rounds also deliver events posted while earlier ones were handled.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    bool HasSelection() { return View()->selectionModel()->hasSelection(); }
    // The grid as the window system shows it against a fresh painting of it.
    bool ScreenMatchesPainting()
    {
        QWidget *viewport = View()->viewport();
        // The viewport's origin in form coordinates, so grabWindow takes the same rectangle the
        // viewport grab covers.
        const QPoint at = viewport->mapTo(form.get(), QPoint(0, 0));
        const QImage screen =
            form->screen()
                ->grabWindow(form->winId(), at.x(), at.y(), viewport->width(), viewport->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage painted = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A size mismatch means the grab missed the viewport, which counts as a failure.
        if (screen.size() != painted.size()) return false;
        if (screen == painted) return true;
        // The pixel loop only finds where the images first differ, for the warning.
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                if (screen.pixel(x, y) != painted.pixel(x, y)) {
                    qWarning("first difference at %d,%d (row %d)", x, y, View()->rowAt(y));
                    return false;
                }
            }
        }
        return false;
    }
    // The rows in view, top to bottom, show consecutive visible records, and the last one is
    // the newest while following.
    void CheckRowsInOrder(bool follow)
    {
        QWidget *viewport = View()->viewport();
        const int first = View()->rowAt(0);
        int last = View()->rowAt(viewport->height() - 1);
        // rowAt gives -1 when the rows end above the viewport's bottom edge; the last model row is
        // used then.
        if (last < 0) last = Model()->rowCount() - 1;
        QVERIFY(first >= 0);
        QStringList shown;
        for (int row = first; row <= last; ++row) {
            const TLogData *record = Model()->RecordAt(row);
            // Blank rows carry no record and end the check.
            if (!record) break;
            // Each row sits exactly one row height below the previous one, so no row is drawn
            // twice or skipped.
            QCOMPARE(View()->rowViewportPosition(row),
                     View()->rowViewportPosition(first) + (row - first) * View()->rowHeight(0));
            // Numbers are shown as three digits with leading zeros, for example 7 as 007.
            QCOMPARE(Cell(row, TLogModel::ColNumber),
                     QString::number(record->Number).rightJustified(3, QLatin1Char('0')));
            if (row > first) QVERIFY(record->Number > Model()->RecordAt(row - 1)->Number);
        }
        // While following, the newest record must be wholly inside the viewport, not cut at the
        // bottom.
        if (follow && logger->VisibleCount() > 0) {
            const int newest = logger->VisibleCount() - 1;
            const int top = View()->rowViewportPosition(newest);
            QVERIFY2(top >= 0 && top + View()->rowHeight(newest) <= viewport->height(),
                     "the newest record is not fully in view");
        }
    }
    void LoadFrom(const QMap<QString, QVariant> &values)
    {
        // The temporary directory goes away when this returns, so LoadState must read everything
        // during the call.
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("state.ini")), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        form->LoadState(settings);
    }
    QMessageBox *TakeMessage()
    {
        QMessageBox *box = nullptr;
        // Waits for the message box named LogSaveMessage to be shown; nullptr after the timeout.
        if (!QTest::qWaitFor([&] {
                box = form->findChild<QMessageBox *>(QStringLiteral("LogSaveMessage"));
                return box && box->isVisible();
            }))
            return nullptr;
        return box;
    }

private slots:
    void init()
    {
        // The C locale keeps number and time texts independent of the machine.
        QLocale::setDefault(QLocale::c());
        now = At(10, 0, 0);
        logger = std::make_unique<TLogger>();
        // The clock reads the test's now, so records get exactly the times the tests set.
        logger->SetClock([this] { return now; });
        form = std::make_unique<TLogForm>(*logger);
        form->resize(600, 240);
        form->show();
        // Clicks and screen grabs need a window that has been exposed.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup()
    {
        // The form is destroyed before the logger it was built on.
        form.reset();
        logger.reset();
    }

    void windowAndHeader()
    {
        QCOMPARE(form->objectName(), QStringLiteral("LogForm"));
        QCOMPARE(form->windowTitle(), U(u"Журнал"));
        const QStringList expected{QStringLiteral(" "), QStringLiteral(" #"), U(u"Время"),
                                   U(u"Сообщение")};
        QStringList header;
        for (int c = 0; c < TLogModel::ColumnCount; ++c)
            header << Model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(header, expected);
        QVERIFY(View()->horizontalHeader()->isVisible());
        QVERIFY(!View()->verticalHeader()->isVisible());
        // 20 + 40 + 54 makes 114 pixels, the room messageColumnFits expects the first three
        // columns to take.
        QCOMPARE(View()->horizontalHeader()->sectionSize(0), 20);
        QCOMPARE(View()->horizontalHeader()->sectionSize(1), 40);
        QCOMPARE(View()->horizontalHeader()->sectionSize(2), 54);
    }

    void rowsOfAShortLog_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("rows");
        // These rows expect two rows even for an empty log, filled with blank rows.
        QTest::newRow("empty: two blank rows") << 0 << 2;
        QTest::newRow("one record and a blank row") << 1 << 2;
        QTest::newRow("two records") << 2 << 2;
        QTest::newRow("five records") << 5 << 5;
    }
    void rowsOfAShortLog()
    {
        QFETCH(int, records);
        QFETCH(int, rows);
        AddMany(records);
        QVERIFY(Settled());
        QCOMPARE(Model()->rowCount(), rows);
        for (int r = 0; r < rows; ++r) {
            QCOMPARE(Model()->RecordAt(r) != nullptr, r < records);
            QCOMPARE(Cell(r, TLogModel::ColNumber).isEmpty(), r >= records);
        }
        // Every row is laid out in the view, one line high.
        QVERIFY(View()->rowViewportPosition(rows - 1) >= 0);
        QVERIFY(View()->rowHeight(0) >= 14);
    }

    void cellTexts()
    {
        // 09:05:07.300; the time column shows whole seconds only.
        now = At(9, 5, 7, 300);
        logger->AddMessage(Msg(2, 0, 7, {0x82}));
        logger->AddNotice(NoticeAdapterFound, U(u"адаптер обнаружен"));
        // Eight more records make ten, so row 9 exists and is numbered 010.
        for (int i = 0; i < 8; ++i)
            logger->AddMessage(Msg(21, 2, 120, {0x35}));
        QVERIFY(Settled());
        QCOMPARE(Cell(0, TLogModel::ColNumber), QStringLiteral("001"));
        QCOMPARE(Cell(9, TLogModel::ColNumber), QStringLiteral("010"));
        QCOMPARE(Cell(0, TLogModel::ColTime), QStringLiteral("09.05.07"));
        QCOMPARE(Cell(0, TLogModel::ColText),
                 U(u"Главный модуль: Режим <охрана> [метка опознана, иммобилайзер выключен]"));
        QCOMPARE(Cell(1, TLogModel::ColText), U(u"адаптер обнаружен"));
        // The box column carries only a colour, no text.
        QVERIFY(Cell(0, TLogModel::ColBox).isEmpty());
    }

    void colourBox_data()
    {
        QTest::addColumn<TLanMsg>("message");
        QTest::addColumn<int>("notice");
        QTest::addColumn<QColor>("colour");
        const QColor green(0, 128, 0);
        const QColor red(255, 0, 0);
        QTest::newRow("adapter found") << TLanMsg() << int(NoticeAdapterFound) << green;
        QTest::newRow("network found") << TLanMsg() << int(NoticeLanFound) << green;
        QTest::newRow("no answer") << TLanMsg() << int(NoticeNoAnswer) << red;
        QTest::newRow("network down") << TLanMsg() << int(NoticeLanDown) << red;
        QTest::newRow("microwave sensor") << Msg(21, 0, 3, {0x40}) << -1 << QColor(10, 20, 30);
        QTest::newRow("main unit") << Msg(2, 0, 3, {0x01}) << -1 << QColor(200, 100, 50);
    }
    void colourBox()
    {
        QFETCH(TLanMsg, message);
        QFETCH(int, notice);
        QFETCH(QColor, colour);
        // Colours are set for sources 21 and 2; the notice rows expect their fixed green or red
        // whatever is set here.
        form->SetSourceColor(21, QColor(10, 20, 30));
        form->SetSourceColor(2, QColor(200, 100, 50));
        if (notice >= 0)
            logger->AddNotice(notice, QStringLiteral("notice %1").arg(notice));
        else
            logger->AddMessage(message);
        logger->AddMessage(Msg(4, 0, 3));
        QVERIFY(Settled());
        QCOMPARE(Model()->index(0, TLogModel::ColBox).data(Qt::BackgroundRole).value<QColor>(),
                 colour);

        // What the screen shows: the box one pixel inside the cell.
        const QRect box = View()->visualRect(Model()->index(0, TLogModel::ColBox));
        QImage image = View()->viewport()->grab().toImage();
        // The centre of the box cell shows the colour and its corner does not, so the box is drawn
        // inside the cell.
        QCOMPARE(QColor(image.pixel(box.center())), colour);
        QVERIFY(QColor(image.pixel(box.topLeft())) != colour);

        // A selected row shows the highlight colour instead.
        Click(0);
        QTRY_VERIFY(HasSelection());
        image = View()->viewport()->grab().toImage();
        // The highlight is taken from the active or inactive group, depending on focus, as the
        // palette draws it.
        QCOMPARE(QColor(image.pixel(box.center())),
                 View()->palette().color(View()->hasFocus() ? QPalette::Active : QPalette::Inactive,
                                         QPalette::Highlight));
    }

    void boldModeReports_data()
    {
        QTest::addColumn<TLanMsg>("message");
        QTest::addColumn<int>("notice");
        QTest::addColumn<bool>("bold");
        // Per these rows, only commands 7 and 11 sent to address 0, and notice code 7, are bold,
        // and only in the message column.
        QTest::newRow("mode report") << Msg(2, 0, 7, {0x02}) << -1 << true;
        QTest::newRow("mode command 11") << Msg(2, 0, 11, {0x02}) << -1 << true;
        QTest::newRow("command 7 addressed") << Msg(2, 1, 7, {0x02}) << -1 << false;
        QTest::newRow("input report") << Msg(2, 0, 3, {0x02}) << -1 << false;
        QTest::newRow("notice code 7") << TLanMsg() << 7 << true;
        QTest::newRow("notice code 10") << TLanMsg() << 10 << false;
    }
    void boldModeReports()
    {
        QFETCH(TLanMsg, message);
        QFETCH(int, notice);
        QFETCH(bool, bold);
        if (notice >= 0)
            logger->AddNotice(notice, QStringLiteral("notice"));
        else
            logger->AddMessage(message);
        QVERIFY(Settled());
        const auto isBold = [this](int column) {
            return Model()->index(0, column).data(Qt::FontRole).value<QFont>().bold();
        };
        QCOMPARE(isBold(TLogModel::ColText), bold);
        QVERIFY(!isBold(TLogModel::ColNumber));
        QVERIFY(!isBold(TLogModel::ColTime));
    }

    void followByWheelAndScrolling()
    {
        // A stored true turns following on when the state is loaded.
        LoadFrom({{QStringLiteral("aShowLastMessage"), true}});
        QVERIFY(form->IsFollowing());
        QVERIFY(Action("aShowLastMessage")->isChecked());
        AddMany(200);
        QVERIFY(Settled());
        QScrollBar *bar = View()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // QTRY waits, since the view may scroll only after the records have been published.
        QTRY_COMPARE(bar->value(), bar->maximum());
        AddMany(10);
        QVERIFY(Settled());
        QTRY_COMPARE(bar->value(), bar->maximum());
        // 210 records, so row 209 is the newest and must be fully in view.
        QVERIFY(View()->rowViewportPosition(209) + View()->rowHeight(209) <=
                View()->viewport()->height());

        // Rolling the wheel up stops following and moves one row up.
        const int bottom = bar->value();
        Wheel(120);
        QVERIFY(!form->IsFollowing());
        QVERIFY(!Action("aShowLastMessage")->isChecked());
        // One notch moves the scroll bar one step, which here is one row.
        QCOMPARE(bar->value(), bottom - 1);

        // New records no longer move the view.
        AddMany(20);
        QVERIFY(Settled());
        QCOMPARE(bar->value(), bottom - 1);
        QVERIFY(bar->maximum() > bar->value());

        // Choose a reference record, then scroll to the newest: following again, clock times.
        Click(bottom + 1);
        QVERIFY(logger->RelativeTime());
        QVERIFY(HasSelection());
        // Scrolling to the end resumes following, drops the reference and clears the selection.
        bar->setValue(bar->maximum());
        QVERIFY(form->IsFollowing());
        QVERIFY(!logger->RelativeTime());
        QVERIFY(!HasSelection());
        QCOMPARE(View()->ReferenceRow(), -1);

        // The wheel going down reaches the newest record too.
        Wheel(120);
        Wheel(120);
        QVERIFY(!form->IsFollowing());
        Wheel(-120);
        QVERIFY(!form->IsFollowing());
        Wheel(-120);
        QVERIFY(form->IsFollowing());
        QCOMPARE(bar->value(), bar->maximum());
    }

    // At a first start (nothing stored) the log follows its newest records.
    void followsFromTheFirstStart()
    {
        QVERIFY(form->IsFollowing());
        QVERIFY(Action("aShowLastMessage")->isChecked());
        AddMany(300);
        QVERIFY(Settled());
        // Following is on with nothing loaded, so 300 records leave the view at its end.
        QTRY_COMPARE(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
        QVERIFY(View()->verticalScrollBar()->maximum() > 0);
    }

    void followActionAndAShortLog()
    {
        // The log follows from the start; following a log that fits leaves the view at its
        // top.
        QVERIFY(form->IsFollowing());
        AddMany(3);
        QVERIFY(Settled());
        QVERIFY(form->IsFollowing());
        // A log of three records fits, so following leaves the scroll bar at 0.
        QCOMPARE(View()->verticalScrollBar()->value(), 0);
        // Turning following on scrolls to the newest at once.
        Action("aShowLastMessage")->trigger();
        // Trigger toggles, and the form follows from the start, so this first trigger turns
        // following off.
        QVERIFY(!form->IsFollowing());
        AddMany(200);
        QVERIFY(Settled());
        // Without following, 200 new records leave the view at its top.
        QCOMPARE(View()->verticalScrollBar()->value(), 0);
        Click(1);
        QVERIFY(logger->RelativeTime());
        // Turning following on drops the reference chosen by the click and jumps to the end.
        Action("aShowLastMessage")->trigger();
        QVERIFY(form->IsFollowing());
        QVERIFY(!logger->RelativeTime());
        QVERIFY(!HasSelection());
        QCOMPARE(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
    }

    void referenceByClick()
    {
        // Three records at 23:59:58.000, 23:59:59.500 and 00:00:01.250, across midnight.
        now = At(23, 59, 58, 0);
        logger->AddMessage(Msg(2, 0, 3, {1}));
        now = At(23, 59, 59, 500);
        logger->AddMessage(Msg(2, 0, 3, {2}));
        // Times of day restart at midnight: 1.25 s minus 86399.5 s is -86398.25 s, which row 2
        // shows as 86398.25.
        now = At(0, 0, 1, 250);
        logger->AddMessage(Msg(2, 0, 3, {3}));
        QVERIFY(Settled());

        Click(1);
        // Clicking row 1, record 002, makes ReferenceRow report 2.
        QCOMPARE(View()->ReferenceRow(), 2);
        QVERIFY(logger->RelativeTime());
        QCOMPARE(View()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(View()->selectionModel()->selectedRows().first().row(), 1);
        QCOMPARE(Cell(1, TLogModel::ColTime), QStringLiteral(" 0.00"));
        // 58.000 minus 59.500 is -1.5 s, shown as " 1.50" with a leading space and no sign.
        QCOMPARE(Cell(0, TLogModel::ColTime), QStringLiteral(" 1.50"));
        // Times of day: the record after midnight is almost a day away.
        QCOMPARE(Cell(2, TLogModel::ColTime), QStringLiteral("86398.25"));

        // Another row becomes the reference.
        Click(0);
        QCOMPARE(View()->ReferenceRow(), 1);
        // With record 001 as the reference, record 002 is 1.5 s away.
        QCOMPARE(Cell(1, TLogModel::ColTime), QStringLiteral(" 1.50"));

        // The same row again: clock times, nothing selected.
        Click(0);
        // Clicking the reference row again drops the reference and the selection.
        QCOMPARE(View()->ReferenceRow(), -1);
        QVERIFY(!logger->RelativeTime());
        QVERIFY(!HasSelection());
        QCOMPARE(Cell(0, TLogModel::ColTime), QStringLiteral("23.59.58"));

        // A double click is two presses: reference, then back to clock times.
        Click(2);
        QVERIFY(logger->RelativeTime());
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, RowCentre(2));
        QVERIFY(!logger->RelativeTime());
        QVERIFY(!HasSelection());
    }

    void pressOutsideTheRecords_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("where");
        QTest::newRow("below the rows") << 3 << QStringLiteral("below");
        QTest::newRow("blank row of a one-record log") << 1 << QStringLiteral("blank");
        QTest::newRow("header") << 3 << QStringLiteral("header");
    }
    void pressOutsideTheRecords()
    {
        QFETCH(int, records);
        QFETCH(QString, where);
        AddMany(records);
        QVERIFY(Settled());
        Click(0);
        QVERIFY(logger->RelativeTime());
        if (where == QLatin1String("below")) {
            // Three row heights below the last record's top lies outside every row, as rowAt
            // confirms.
            const QPoint below(RowCentre(0).x(),
                               View()->rowViewportPosition(records - 1) + 3 * View()->rowHeight(0));
            QVERIFY(View()->rowAt(below.y()) < 0);
            QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, below);
            QCOMPARE(View()->ReferenceRow(), -1);
        } else if (where == QLatin1String("blank")) {
            // In a one-record log, row 1 is a blank row without a record.
            Click(1);
            QCOMPARE(View()->ReferenceRow(), -1);
        } else {
            QHeaderView *header = View()->horizontalHeader();
            // 30 pixels into the message column's header.
            const QPoint inHeader(header->sectionViewportPosition(3) + 30, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inHeader);
            // The first header press leaves ReferenceRow at 0 and the second clears it to -1.
            QCOMPARE(View()->ReferenceRow(), 0);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inHeader);
            QCOMPARE(View()->ReferenceRow(), -1);
        }
        QVERIFY(!logger->RelativeTime());
        QVERIFY(!HasSelection());
        // Whatever was pressed, the time column is back to clock time, 10.00.00 from init.
        QCOMPARE(Cell(0, TLogModel::ColTime), QStringLiteral("10.00.00"));
    }

    void rightButtonDoesNotSelect()
    {
        AddMany(3);
        QVERIFY(Settled());
        // A right click neither selects nor sets a reference.
        QTest::mouseClick(View()->viewport(), Qt::RightButton, {}, RowCentre(1));
        QVERIFY(!HasSelection());
        QVERIFY(!logger->RelativeTime());
    }

    void clearAction()
    {
        AddMany(30);
        QVERIFY(Settled());
        Click(2);
        QVERIFY(logger->RelativeTime());
        Action("aClear")->trigger();
        QCOMPARE(logger->Count(), 0);
        // Clearing empties the logger but the model keeps its two blank rows.
        QCOMPARE(Model()->rowCount(), 2);
        QCOMPARE(Model()->RecordAt(0), nullptr);
        QVERIFY(!HasSelection());
        QVERIFY(!logger->RelativeTime());
        QCOMPARE(View()->ReferenceRow(), -1);
        // Numbering starts again.
        AddMany(1);
        QVERIFY(Settled());
        // Numbering starts again at 001 after a clear.
        QCOMPARE(Cell(0, TLogModel::ColNumber), QStringLiteral("001"));
    }

    void filterSwitches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("filters");
        // Expected filters are built from the TFilterData factories; most switches add a by-source
        // and a by-destination filter for one address.
        const auto bySource = [](int a) {
            return Describe(TFilterData::BySource(static_cast<std::uint8_t>(a)));
        };
        const auto byDest = [](int a) {
            return Describe(TFilterData::ByDestination(static_cast<std::uint8_t>(a)));
        };
        const auto byCmd = [](int src, int cmd, int mask, bool invert) {
            TFilterData f = TFilterData::BySourceCommand(static_cast<std::uint8_t>(src),
                                                         static_cast<std::uint8_t>(cmd),
                                                         static_cast<std::uint8_t>(mask));
            f.DataInvert = invert;
            return Describe(f);
        };
        QTest::newRow("aMW") << QStringLiteral("aMW") << QStringList{bySource(21), byDest(21)};
        QTest::newRow("aMW2") << "aMW2" << QStringList{bySource(22), byDest(22)};
        QTest::newRow("aShock") << QStringLiteral("aShock")
                                << QStringList{bySource(20), byDest(20)};
        QTest::newRow("aTilt") << QStringLiteral("aTilt") << QStringList{bySource(23), byDest(23)};
        QTest::newRow("AGsm") << QStringLiteral("AGsm") << QStringList{bySource(3), byDest(3)};
        QTest::newRow("aSlave") << QStringLiteral("aSlave") << QStringList{bySource(4), byDest(4)};
        // aSystem adds one list filter: commands 3 and 7 with the source-destination pairs (2,0)
        // and (0,2).
        const std::uint8_t cmds[] = {3, 7};
        const std::uint8_t srcs[] = {2, 0};
        const std::uint8_t dsts[] = {0, 2};
        QTest::newRow("aSystem") << QStringLiteral("aSystem")
                                 << QStringList{Describe(TFilterData::Lists(cmds, srcs, dsts))};
        // aSysOuts and aSysIn use the same two filters with DataInvert swapped.
        QTest::newRow("aSysOuts") << QStringLiteral("aSysOuts")
                                  << QStringList{byCmd(2, 3, 0x40, false),
                                                 byCmd(14, 3, 0x80, true)};
        QTest::newRow("aSysIn") << QStringLiteral("aSysIn")
                                << QStringList{byCmd(2, 3, 0x40, true), byCmd(14, 3, 0x80, false)};
        QTest::newRow("aTXRcvFailed")
            << QStringLiteral("aTXRcvFailed")
            << QStringList{Describe(TFilterData::BySourceDestinationCommand(2, 1, 112, 0))};
        QTest::newRow("aExceptions") << QStringLiteral("aExceptions") << QStringList{bySource(0)};
    }
    void filterSwitches()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, filters);
        // Another switch is on already; switching this one on and off again restores the list.
        const char *other = name == QLatin1String("aSlave") ? "aShock" : "aSlave";
        Action(other)->trigger();
        const QStringList before = Describe(logger->Filters());
        QCOMPARE(before.size(), 2);

        QAction *action = Action(name.toLatin1().constData());
        QVERIFY(action);
        action->trigger();
        QVERIFY(action->isChecked());
        // The switch's filters are appended after those already present.
        QCOMPARE(Describe(logger->Filters()), before + filters);
        action->trigger();
        QVERIFY(!action->isChecked());
        QCOMPARE(Describe(logger->Filters()), before);
    }

    void filterSwitchHidesRows()
    {
        logger->AddMessage(Msg(2, 0, 3, {1}));
        logger->AddMessage(Msg(21, 2, 3));
        // Records 002 and 003 come from or go to address 21.
        logger->AddMessage(Msg(2, 21, 0, {0x45}));
        logger->AddMessage(Msg(3, 0, 3, {0x80}));
        QVERIFY(Settled());
        QCOMPARE(Model()->rowCount(), 4);
        Action("aMW")->trigger();
        // aMW hides records involving address 21, leaving 001 and 004.
        QCOMPARE(Model()->rowCount(), 2);
        QCOMPARE(Cell(1, TLogModel::ColNumber), QStringLiteral("004"));
        Action("aInverceFilter")->trigger();
        QVERIFY(logger->Inverse());
        QCOMPARE(Model()->rowCount(), 2);
        // Inverse shows only the records aMW matches.
        QCOMPARE(Cell(0, TLogModel::ColNumber), QStringLiteral("002"));
        QCOMPARE(Cell(1, TLogModel::ColNumber), QStringLiteral("003"));
        Action("aInverceFilter")->trigger();
        Action("aMW")->trigger();
        QCOMPARE(Model()->rowCount(), 4);
    }

    void saving()
    {
        QTemporaryDir dir;
        form->SetSaveFolder(dir.path());
        QCOMPARE(form->SaveFolder(), dir.path());
        now = At(8, 1, 2);
        logger->AddMessage(Msg(2, 0, 3, {0x01}));
        logger->AddMessage(Msg(21, 2, 3));
        logger->AddNotice(NoticeAdapterFound, U(u"адаптер обнаружен"));
        // aMW hides record 002 from the view but not from the full save.
        Action("aMW")->trigger();
        const QString path = dir.filePath(QStringLiteral("korvan3_log.txt"));
        // The saved file starts with today's date.
        const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));

        Action("aSaveLog")->trigger();
        QMessageBox *box = TakeMessage();
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->text(), U(u"Журнал сохранен в файле\n") + QDir::toNativeSeparators(path));
        box->close();
        QTRY_VERIFY(!form->findChild<QMessageBox *>());
        QStringList lines = ReadLog(path);
        // The date line and all three records.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], date);
        // Each line is number, time and text, separated by single spaces.
        QCOMPARE(lines[1], U(u"001 08.01.02 Главный модуль: Багажник закрыт"));
        QCOMPARE(lines[3], U(u"003 08.01.02 адаптер обнаружен"));

        Action("aSaveFilteredLog")->trigger();
        box = TakeMessage();
        QVERIFY(box);
        box->close();
        lines = ReadLog(path);
        // The filtered save drops record 002 and keeps its number gaps.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[1].startsWith(QLatin1String("001 ")));
        QVERIFY(lines[2].startsWith(QLatin1String("003 ")));
    }

    void savingFails()
    {
        QTemporaryDir dir;
        // A folder that does not exist; saving must not create it.
        const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
        form->SetSaveFolder(missing);
        logger->AddMessage(Msg(2, 0, 3, {0x01}));
        Action("aSaveLog")->trigger();
        QMessageBox *box = TakeMessage();
        QVERIFY(box);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QVERIFY(box->text().contains(QDir::toNativeSeparators(missing)));
        QVERIFY(!box->text().contains(U(u"Журнал сохранен")));
        // No file may be left behind after a failed save.
        QVERIFY(!QFile::exists(QDir(missing).filePath(QStringLiteral("korvan3_log.txt"))));
        box->close();
    }

    void restoringTheStoredState()
    {
        logger->AddMessage(Msg(21, 0, 3, {0x40}));
        logger->AddMessage(Msg(3, 0, 3, {0x80}));
        logger->AddMessage(Msg(2, 0, 3, {0x01}));
        const QMap<QString, QVariant> stored{
            {QStringLiteral("LogPanelVisible"), false},
            {QStringLiteral("aGSM"), true},
            {QStringLiteral("aMW"), QStringLiteral("true")},
            {QStringLiteral("aSysIn"), QStringLiteral("yes")}, // unreadable: the default
            {QStringLiteral("aShowLastMessage"), true},
        };
        LoadFrom(stored);
        const QWidget *panel = form->findChild<QWidget *>(QStringLiteral("tbFilter"));
        QVERIFY(panel);
        QVERIFY(panel->isHidden());
        // N6 shows or hides the filter panel, so it is unchecked while the panel is hidden.
        QVERIFY(!Action("N6")->isChecked());
        QVERIFY(Action("aMW")->isChecked());
        QVERIFY(Action("AGsm")->isChecked());
        QVERIFY(!Action("aSysIn")->isChecked());
        QVERIFY(form->IsFollowing());
        // aMW comes before aGSM in the stored order.
        QCOMPARE(Describe(logger->Filters()),
                 (QStringList{
                     Describe(TFilterData::BySource(21)), Describe(TFilterData::ByDestination(21)),
                     Describe(TFilterData::BySource(3)), Describe(TFilterData::ByDestination(3))}));
        // Of three records, those from 21 and 3 are hidden, leaving one.
        QCOMPARE(logger->VisibleCount(), 1);

        // Loading the same values again keeps them.
        LoadFrom(stored);
        QVERIFY(Action("aMW")->isChecked());
        QVERIFY(form->IsFollowing());
        // Loading again replaces the filters rather than adding to them: four, not eight.
        QCOMPARE(logger->Filters().size(), std::size_t(4));

        // What is saved reads back as it was.
        QTemporaryDir dir;
        QSettings saved(dir.filePath(QStringLiteral("saved.ini")), QSettings::IniFormat);
        form->SaveState(saved);
        // All fourteen keys are written, including switches that are off.
        const QStringList keys =
            Names({"LogPanelVisible", "aMW", "aShock", "aTilt", "aMW2", "aSystem", "aSlave", "aGSM",
                   "aSysOuts", "aSysIn", "aExceptions", "aInverceFilter", "aTXRcvFailed",
                   "aShowLastMessage"});
        for (const QString &key : keys)
            QVERIFY2(saved.contains(key), qPrintable(key));
        QCOMPARE(saved.value(QStringLiteral("LogPanelVisible")).toBool(), false);
        QCOMPARE(saved.value(QStringLiteral("aGSM")).toBool(), true);
        QCOMPARE(saved.value(QStringLiteral("aShowLastMessage")).toBool(), true);
        QCOMPARE(saved.value(QStringLiteral("aSysIn")).toBool(), false);

        // Switching everything off through the stored values.
        LoadFrom({{QStringLiteral("LogPanelVisible"), true},
                  {QStringLiteral("aShowLastMessage"), false}});
        QVERIFY(!panel->isHidden());
        QVERIFY(logger->Filters().empty());
        QVERIFY(!form->IsFollowing());
        // Without a stored value the log follows (a first start).
        LoadFrom({});
        QVERIFY(form->IsFollowing());
        QCOMPARE(logger->VisibleCount(), 3);
    }

    void restoringInverseAlone()
    {
        logger->AddMessage(Msg(2, 0, 3, {0x01}));
        LoadFrom({{QStringLiteral("aInverceFilter"), true}});
        QVERIFY(Action("aInverceFilter")->isChecked());
        // Inverse with no filters shows nothing at all.
        QVERIFY(logger->Inverse());
        QCOMPARE(logger->VisibleCount(), 0);
        QCOMPARE(Model()->rowCount(), 2);
        // The two blank rows remain even when nothing is visible.
        QCOMPARE(Model()->RecordAt(0), nullptr);
    }

    void messageColumnFits()
    {
        QHeaderView *header = View()->horizontalHeader();
        // The message column fills the viewport less the 114 pixels of the first three columns.
        QTRY_COMPARE(header->sectionSize(3), View()->viewport()->width() - 114);
        form->resize(100, 240);
        // In a 100-pixel window the column does not shrink below 64.
        QTRY_COMPARE(header->sectionSize(3), 64);
        form->resize(700, 240);
        QTRY_COMPARE(header->sectionSize(3), View()->viewport()->width() - 114);
        // A wider time column leaves less room for the messages.
        header->resizeSection(2, 80);
        // A time column of 80 instead of 54 makes the fixed part 20 + 40 + 80 = 140.
        QCOMPARE(header->sectionSize(3), View()->viewport()->width() - 140);
        // A vertical scroll bar narrows the view; the column follows.
        const int wide = header->sectionSize(3);
        AddMany(300);
        QVERIFY(Settled());
        QTRY_VERIFY(View()->verticalScrollBar()->isVisible());
        // The column shrinks by the scroll bar's width once it appears.
        QTRY_COMPARE(header->sectionSize(3), View()->viewport()->width() - 140);
        QVERIFY(header->sectionSize(3) < wide);
    }

    void appendRepaintsOnlyTheNewRows()
    {
        LoadFrom({{QStringLiteral("aShowLastMessage"), true}});
        AddMany(300);
        QVERIFY(Settled());
        QTRY_COMPARE(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
        // The recorder is installed after the 300 records, and Flush with Reset discards paints
        // already asked for.
        TPaintRecorder paints(View()->viewport());
        Flush();
        paints.Reset();

        AddMany(2);
        QVERIFY(Settled());
        QTRY_VERIFY(paints.Count > 0);
        const int rowHeight = View()->rowHeight(0);
        const QRect band = paints.Painted.boundingRect();
        // Two new rows fit in at most three row heights, allowing one row cut at the bottom.
        QVERIFY2(band.height() <= 3 * rowHeight,
                 qPrintable(QStringLiteral("repainted %1 px for 2 rows of %2 px")
                                .arg(band.height())
                                .arg(rowHeight)));
        // The repainted band ends at the viewport's last pixel line.
        QCOMPARE(band.bottom(), View()->viewport()->height() - 1);
        // The two new rows are the ones repainted, at the bottom of the view.
        for (int row : {300, 301}) {
            const QRect cell = View()->visualRect(Model()->index(row, TLogModel::ColText));
            QVERIFY(View()->viewport()->rect().contains(cell));
            QVERIFY(band.contains(cell));
        }
        // Row 299, already on screen, is not repainted.
        QVERIFY(!band.intersects(View()->visualRect(Model()->index(299, TLogModel::ColText))));

        // Not following: records arriving below the view repaint nothing of the grid.
        Wheel(120);
        QVERIFY(!form->IsFollowing());
        Flush();
        paints.Reset();
        AddMany(5);
        QVERIFY(Settled());
        Flush();
        QVERIFY2(paints.Painted.isEmpty(),
                 qPrintable(QStringLiteral("%1 px high repainted")
                                .arg(paints.Painted.boundingRect().height())));
    }

    // What the window system shows of the grid (the window's backing store) is what a fresh
    // painting of the grid gives, and that painting shows the visible records in order, each
    // once, with the newest at the bottom while following. Bursts of every size up to a flood,
    // with and without a filter, following or not.
    void everyRowIsDrawnOnce_data()
    {
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QList<int>>("bursts");
        QTest::addColumn<int>("height");
        // Small bursts check single-row appends; large ones go up to a flood of 2000 records.
        const QList<int> small{1, 1, 2, 3, 1, 7, 2, 1, 1, 4, 11, 1, 2, 30, 1, 3};
        const QList<int> large{40, 1, 120, 3, 700, 1, 2, 2000, 5, 1, 9};
        // Heights with and without a part of a row at the bottom.
        for (int height : {233, 240, 251}) {
            const QByteArray h = " " + QByteArray::number(height);
            QTest::newRow(("following, single rows" + h).constData())
                << true << false << small << height;
            QTest::newRow(("following, floods" + h).constData())
                << true << false << large << height;
            // The filtered following row runs both lists in turn.
            QTest::newRow(("following, filtered" + h).constData())
                << true << true << small + large << height;
            QTest::newRow(("not following" + h).constData()) << false << false << small << height;
            QTest::newRow(("not following, filtered" + h).constData())
                << false << true << large << height;
        }
    }
    void everyRowIsDrawnOnce()
    {
        QFETCH(bool, follow);
        QFETCH(bool, filter);
        QFETCH(QList<int>, bursts);
        QFETCH(int, height);
        // The height is set before loading, so the first layout already uses it.
        form->resize(600, height);
        LoadFrom({{QStringLiteral("aShowLastMessage"), follow}});
        if (filter) Action("aMW")->trigger();
        QCOMPARE(form->IsFollowing(), follow);
        int sent = 0;
        for (int burst : bursts) {
            for (int i = 0; i < burst; ++i) {
                // Every third record is one the filter hides.
                const bool hidden = sent % 3 == 1;
                // Records from 21 to 2 match aMW, so with the filter on a third of them are
                // hidden.
                logger->AddMessage(hidden ? Msg(21, 2, 3) : Msg(2, 0, 3, {sent & 0x3F}));
                ++sent;
            }
            QVERIFY(Settled());
            // Two rounds of the repaint timer, so that whatever the last one asked for is on
            // the screen.
            QTest::qWait(2 * TLogForm::RepaintIntervalMs + 10);
            Flush();
            // On a loaded machine a repaint may still be on its way; a row drawn wrong stays
            // wrong.
            QTRY_VERIFY2_WITH_TIMEOUT(ScreenMatchesPainting(),
                                      qPrintable(QStringLiteral("after %1 records").arg(sent)),
                                      1000);
            CheckRowsInOrder(follow);
            // Later bursts are skipped after a failure, so only the first wrong state is reported.
            if (QTest::currentTestFailed()) return;
        }
        // Without following, the view stays at its top through every burst.
        if (!follow) QCOMPARE(View()->verticalScrollBar()->value(), 0);
    }

    void burstIsRepaintedOnce()
    {
        LoadFrom({{QStringLiteral("aShowLastMessage"), true}});
        AddMany(50);
        QVERIFY(Settled());
        TPaintRecorder paints(View()->viewport());
        Flush();
        paints.Reset();
        // A thousand records before the event loop runs again: one repaint shows them.
        AddMany(1000);
        QVERIFY(Settled());
        QTRY_VERIFY(paints.Count > 0);
        Flush();
        // At most two paints for the whole burst, counted after the queued events are flushed.
        QVERIFY2(paints.Count <= 2, qPrintable(QString::number(paints.Count)));
        // The burst still ends with the view at its end.
        QCOMPARE(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
    }

    void repaintsAreThrottled()
    {
        LoadFrom({{QStringLiteral("aShowLastMessage"), true}});
        TPaintRecorder paints(View()->viewport());
        Flush();
        paints.Reset();
        // A record every millisecond, about the pace of a busy bus.
        int added = 0;
        QEventLoop loop;
        QTimer producer;
        // A precise timer keeps the one-millisecond ticks from being coarsened.
        producer.setTimerType(Qt::PreciseTimer);
        connect(&producer, &QTimer::timeout, this, [&] {
            logger->AddMessage(Msg(2, 0, 3, {added++ & 0x3F}));
            if (added == 300) loop.quit();
        });
        // A guard that ends the loop after ten seconds; added then stays below 300 and the
        // comparison fails.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        producer.start(1);
        loop.exec();
        producer.stop();
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(added, 300);
        // At most one repaint per repaint interval of elapsed time, with a margin of two.
        QVERIFY2(paints.Count <= elapsed / TLogForm::RepaintIntervalMs + 2,
                 qPrintable(QStringLiteral("%1 repaints in %2 ms for %3 records")
                                .arg(paints.Count)
                                .arg(elapsed)
                                .arg(added)));
        // At least two repaints, so the view is updated while records keep arriving, not only at
        // the end.
        QVERIFY(paints.Count >= 2);
        QVERIFY(Settled());
        QTRY_COMPARE(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
    }

    void refreshedNoticeShowsItsNewTime()
    {
        logger->AddNotice(NoticeAdapterLost, U(u"адаптер не найден"));
        QVERIFY(Settled());
        QCOMPARE(Cell(0, TLogModel::ColTime), QStringLiteral("10.00.00"));
        TPaintRecorder paints(View()->viewport());
        now = At(10, 0, 5);
        // The same notice again refreshes the existing record instead of adding one, so the count
        // stays 1.
        logger->AddNotice(NoticeAdapterLost, U(u"адаптер не найден"));
        QCOMPARE(logger->Count(), 1);
        // The refreshed record's time cell must be repainted to show its new time.
        QTRY_VERIFY(
            paints.Painted.intersects(View()->visualRect(Model()->index(0, TLogModel::ColTime))));
        QCOMPARE(Cell(0, TLogModel::ColTime), QStringLiteral("10.00.05"));
    }

    void toolPanelAndMenu()
    {
        const QWidget *panel = form->findChild<QWidget *>(QStringLiteral("tbFilter"));
        QVERIFY(panel);
        // Three buttons a row, top to bottom in the panel's order.
        const QList<QToolButton *> buttons = panel->findChildren<QToolButton *>();
        QStringList order;
        QList<QPoint> places;
        for (const QToolButton *b : buttons) {
            order << b->defaultAction()->objectName();
            places << b->pos();
            // Each button is 31 by 33 pixels with a 24-pixel icon.
            QCOMPARE(b->size(), QSize(31, 33));
            QCOMPARE(b->iconSize(), QSize(24, 24));
            QVERIFY(!b->defaultAction()->icon().isNull());
        }
        QCOMPARE(order, (Names({"aMW", "aMW2", "aShock", "aTilt", "AGsm", "aSlave", "aSystem",
                                "aSysOuts", "aSysIn", "aTXRcvFailed", "aExceptions", "aClear",
                                "aInverceFilter", "aShowLastMessage"})));
        // Buttons 0, 1 and 2 share a row, 3 starts the next, and 9 and 10 share a row.
        for (int i : {0, 3, 6, 9})
            QCOMPARE(places[i + 1].y(), places[i].y());
        QCOMPARE(places[2].y(), places[0].y());
        QVERIFY(places[3].y() > places[0].y());
        QCOMPARE(places[10].y(), places[9].y());
        // aClear sits more than one button height below aExceptions, leaving room for a separator,
        // and starts at the left edge.
        QVERIFY(places[11].y() > places[10].y() + 33); // a separator between
        QCOMPARE(places[11].x(), places[0].x());
        // The double space is part of the expected text.
        QCOMPARE(Action("AGsm")->iconText(), U(u"Модуль  GSM"));
        QCOMPARE(Action("aSlave")->iconText(), U(u"Slave модуль"));
        QCOMPARE(Action("aMW")->toolTip(), U(u"Фильтр обмена с микроволновым датчиком"));
        QCOMPARE(Action("aShowLastMessage")->text(), U(u"Вниз"));

        const QMenu *menu = form->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        QVERIFY(menu);
        QStringList items;
        for (const QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-")
                      : a->menu()      ? a->text()
                                       : a->objectName());
        QCOMPARE(items, QStringList{U(u"Фильтры")} +
                            Names({"-", "N6", "aClear", "-", "aSaveLog", "aSaveFilteredLog"}));
        QStringList filters;
        for (const QAction *a : menu->actions().first()->menu()->actions())
            filters << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        // The filters submenu holds only some of the switches, with inverse after a separator.
        QCOMPARE(filters, (Names({"aMW", "aShock", "aSysOuts", "aSysIn", "aTXRcvFailed",
                                  "aExceptions", "-", "aInverceFilter"})));
        QCOMPARE(Action("N6")->text(), U(u"Панель фильтров"));
        QVERIFY(Action("N6")->isChecked());
        // N6 starts checked; each trigger hides or shows the panel.
        Action("N6")->trigger();
        QVERIFY(panel->isHidden());
        Action("N6")->trigger();
        QVERIFY(!panel->isHidden());
    }

    void keysMoveTheView()
    {
        LoadFrom({{QStringLiteral("aShowLastMessage"), false}});
        AddMany(100);
        QVERIFY(Settled());
        QVERIFY(!form->IsFollowing());
        View()->setFocus();
        // Moving down one row does not resume following.
        QTest::keyClick(View(), Qt::Key_Down);
        QVERIFY(!form->IsFollowing());
        // Going to the last record scrolls to it: following again, no selection kept.
        QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(View()->verticalScrollBar()->value(), View()->verticalScrollBar()->maximum());
        QVERIFY(form->IsFollowing());
        QVERIFY(!HasSelection());
        // Page Up leaves the end, so following stops.
        QTest::keyClick(View(), Qt::Key_PageUp);
        QVERIFY(!form->IsFollowing());
    }

    void floatingWindowSticksToTheMainWindow()
    {
        // The fixture's form goes; the dock is built without an adapter, parented to a main
        // window.
        form.reset();
        QMainWindow main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *dock = new TLogForm(*logger, nullptr, &main);
        main.addDockWidget(Qt::BottomDockWidgetArea, dock);
        dock->setFloating(true);
        dock->resize(300, 200);
        QTRY_VERIFY(dock->isVisible() && dock->isWindow());
        const QRect frame = main.frameGeometry();
        // Placed 9 pixels right of the main window's left edge, the dock snaps to that edge.
        dock->move(frame.left() + 9, frame.top() + 200);
        QTRY_COMPARE(dock->frameGeometry().left(), frame.left());
        QCOMPARE(dock->frameGeometry().top(), frame.top() + 200);
        // Placed 10 pixels above the main window's bottom, the dock snaps to the bottom edge.
        dock->move(frame.left() + 200, frame.bottom() - dock->frameGeometry().height() - 10);
        QTRY_COMPARE(dock->frameGeometry().bottom(), frame.bottom());
        QCOMPARE(dock->frameGeometry().left(), frame.left() + 200);
        // Far from every edge it stays where it was put.
        dock->move(frame.left() + 200, frame.top() + 150);
        QTRY_COMPARE(dock->frameGeometry().topLeft(),
                     QPoint(frame.left() + 200, frame.top() + 150));
        // Docked, it is not moved about.
        dock->setFloating(false);
        QVERIFY(!dock->isFloating());
    }

    void headerColour()
    {
        // The colour is kept by the form and set as the header's button colour.
        form->SetHeaderColor(QColor(12, 34, 56));
        QCOMPARE(form->HeaderColor(), QColor(12, 34, 56));
        QCOMPARE(View()->horizontalHeader()->palette().color(QPalette::Button), QColor(12, 34, 56));
    }

    void adapterGoesFirst()
    {
        // The fixture's form and logger are dropped; here the logger is the one InstallLogger
        // gives for the adapter.
        form.reset();
        logger.reset();
        auto adapter = std::make_unique<TAdapter>();
        TLogger &owned = InstallLogger(*adapter);
        owned.AddMessage(Msg(2, 0, 3, {1}));
        // The form is given the adapter as well as its logger.
        form = std::make_unique<TLogForm>(owned, adapter.get());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(Model()->RecordAt(0));
        adapter->NotifyCode(NoticeAdapterFound);
        // The adapter's notice becomes the second published record.
        QTRY_COMPARE(Model()->Published(), 2);
        // Destroying the adapter first: the form must let go of the logger.
        adapter.reset();
        // The window lets go of the logger and keeps working without it.
        QCOMPARE(Model()->RecordAt(0), nullptr);
        // Records are gone but the two blank rows remain.
        QCOMPARE(Model()->rowCount(), 2);
        Action("aMW")->trigger();
        Action("aClear")->trigger();
        Action("aShowLastMessage")->trigger();
        Click(0);
        // Painting the whole form with no logger behind it must not fail.
        form->grab();
    }
};

// A full application is created, since these tests show widgets.
QTEST_MAIN(TstLogForm)
#include "tst_logform.moc"
