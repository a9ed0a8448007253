// The outputs and inputs pages against korvan-sim on a pseudo-terminal: clicks, keys, menus,
// column-0 and header clicks change the right assignment bytes of the right memory; hints;
// the program editor from a program's header; the configuration byte read again on defaults;
// the save-and-restart question (OK writes and restarts, Cancel keeps the change in memory,
// a main unit refusing access is not written).

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "bound/controls/controlhelpers.h"
#include "common/timescale.h"
#include "pages/iogrid.h"
#include "pages/ioicons.h"
#include "pages/maininputs.h"
#include "pages/mainoutputs.h"
#include "pagesfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Assignment bytes of output and input functions in the settings memory.
int OutByte(int id)
{
    return 143 + id;
}
int InByte(int id)
{
    return 239 + id;
}

// Board C without options: output rows and input rows used below.
enum { rowLeft = 1, rowRight = 2, rowLock = 3, rowSiren = 5 };
constexpr int colLeftSide = 1; // output function 2
constexpr int colLock = 3;     // output function 4
constexpr int colPager = 6;    // output function 7
constexpr int colProgram1 = 16;

int Luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// A pixel of an icon's colour, not of the greys a cell or a disabled icon is drawn in.
bool Saturated(QRgb c)
{
    return QColor(c).hsvSaturation() > 80;
}

// The fixed row's cell of a column as the header paints it.
QImage FixedCell(TIoGrid *grid, int column)
{
    QHeaderView *row = grid->FixedRow();
    const QImage all = row->viewport()->grab().toImage();
    return all.copy(row->sectionViewportPosition(column), 0, row->sectionSize(column),
                    row->height());
}

// Presses a button of the next message box of that name while its loop runs.
class TAnswer
{
public:
    TAnswer(const char *name, QMessageBox::StandardButton button)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, name, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String(name)) return;
            Text = box->text();
            Caption = box->windowTitle();
            Note = box->informativeText();
            timer_.stop();
            box->button(button)->click();
        });
        timer_.start();
    }
    bool Seen() const { return !timer_.isActive(); }
    QString Text;
    QString Caption;
    QString Note;

private:
    QTimer timer_;
};

} // namespace

class TstIoPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;
    TMainOutputs *outs = nullptr;
    TMainInputs *ins = nullptr;

    // Board C without options unless told otherwise.
    bool Start(const QStringList &args = {QStringLiteral("--board"), QStringLiteral("00")},
               int variant = 0)
    {
        f = std::make_unique<TPagesFixture>();
        if (!f->Start(args)) return false;
        // The version page tells the device list the main unit's variant; board A goes with
        // variant 3, the only one with settings in the flash memory.
        if (variant) f->Devices.SetMainVariant(variant);
        f->Devices.ReadDevice(f->MainUnit(), StorableMemories);
        outs = qobject_cast<TMainOutputs *>(f->Show(QStringLiteral("MainOutputs")));
        ins = qobject_cast<TMainInputs *>(f->Host->Page(QStringLiteral("MainInputs")));
        return outs && ins && outs->Model().PCB().Built;
    }
    bool Modified(TMemoryLocation mem = mlExt) const
    {
        return f->Devices.ItemByAddr(TPagesFixture::Main, mem)->IsModified();
    }
    static void Click(TIoGrid *grid, int row, int column, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = {})
    {
        const QRect cell = grid->CellRect(row, column);
        QTest::mouseClick(grid->viewport(), button, mods, cell.center());
    }
    int Count(int address, int cmd, const QString &data = {})
    {
        const QString reply =
            f->Command(QStringLiteral("count %1 %2 %3").arg(address).arg(cmd).arg(data));
        return reply.startsWith(QLatin1String("ok ")) ? reply.mid(3).toInt() : -1;
    }

private slots:
    void cleanup()
    {
        outs = nullptr;
        ins = nullptr;
        f.reset();
    }

    // The board C installation as the grid shows it: rows, marks and the status-bar hints.
    void showsTheBoard()
    {
        QVERIFY(Start());
        TIoGrid *grid = outs->Grid();
        QCOMPARE(grid->rowCount(), outs->Model().PCB().OutRowCount);
        QCOMPARE(grid->columnCount(), 24);
        QCOMPARE(ins->Grid()->rowCount(), 7); // header + six visible inputs of board C
        QCOMPARE(outs->Model().OutputMark(rowLeft, colLeftSide), io::TIoModel::TMark::Assigned);
        QCOMPARE(outs->Model().OutputMark(rowLeft, colPager), io::TIoModel::TMark::NotAllowed);

        grid->HoverAt(grid->CellRect(rowLeft, colLeftSide).center());
        QCOMPARE(grid->Hover().Row, rowLeft);
        QCOMPARE(outs->Status(),
                 U(u"Левый борт => выход на левый борт, 18, серый с черным. Основной разъем, "
                   u"реле 15А"));
        grid->HoverAt(grid->CellRect(rowLeft, colLock).center());
        QCOMPARE(outs->Status(),
                 U(u"Запирание замков дверей (выход на левый борт, 18, серый с черным. "
                   u"Основной разъем, реле 15А)"));
        grid->HoverAt(grid->CellRect(0, colLeftSide).center());
        QCOMPARE(outs->Status(), U(u"Левый борт"));
        QTest::mouseMove(grid->viewport(), grid->CellRect(rowLock, 0).center());
        QCOMPARE(outs->Status(),
                 U(u"выход на запирание замков, 2, зеленый, доп. разъем, реле 15А"));

        f->Show(QStringLiteral("MainInputs"));
        TIoGrid *in = ins->Grid();
        in->HoverAt(in->CellRect(1, 1).center());
        QCOMPARE(ins->Status(), U(u"отрицательный"));
        in->HoverAt(in->CellRect(1, 2).center());
        QCOMPARE(ins->Status(), U(u"при размыкании")); // door switch 0x06: trigger bit set
        in->HoverAt(in->CellRect(0, 1).center());
        QCOMPARE(ins->Status(), U(u"Полярность"));
        in->HoverAt(in->CellRect(0, 2).center());
        QCOMPARE(ins->Status(), U(u"Тип срабатывания"));
    }

    // The function row stays at the top while the rows scroll under it, and a click on it
    // still reaches its function; the grid takes the height the page gives it.
    void fixedRowAndHeight_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("variant");
        QTest::newRow("A") << QStringLiteral("04") << 3;
        QTest::newRow("B") << QStringLiteral("20") << 0;
        QTest::newRow("C") << QStringLiteral("00") << 0;
    }
    void fixedRowAndHeight()
    {
        QFETCH(QString, board);
        QFETCH(int, variant);
        QVERIFY(Start({QStringLiteral("--board"), board}, variant));
        for (const char *name : {"MainOutputs", "MainInputs"}) {
            TIoPage *page = qobject_cast<TIoPage *>(f->Show(QLatin1String(name)));
            QVERIFY(page);
            TIoGrid *grid = page->Grid();
            // The page as tall as a 1366 x 768 screen leaves it, then taller.
            f->Host->resize(700, 560);
            QTRY_COMPARE(page->height(), f->Host->Page(QLatin1String(name))->height());
            QTRY_VERIFY(grid->height() > 0);
            const int shortGrid = grid->height();
            const int shortPage = page->height();
            f->Host->resize(700, 860);
            QTRY_VERIFY(page->height() > shortPage);
            QTRY_COMPARE(grid->height() - shortGrid, page->height() - shortPage);
            const int gap = page->height() - grid->mapTo(page, QPoint(0, grid->height())).y();
            QVERIFY2(gap < 40, qPrintable(QStringLiteral("%1 px below the grid").arg(gap)));

            // Short enough to scroll: to the end, and the function row is still above.
            f->Host->resize(700, 180);
            const int column = grid == outs->Grid() ? colLeftSide : 3;
            const QImage before = FixedCell(grid, column);
            if (grid->rowCount() - 1 > TIoGrid::MinimumRows) {
                QTRY_VERIFY2(grid->verticalScrollBar()->maximum() > 0,
                             qPrintable(QStringLiteral("%1 rows, %2 px")
                                            .arg(grid->rowCount())
                                            .arg(grid->viewport()->height())));
                grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
                // Row 1 has gone up under the fixed row.
                QTRY_VERIFY(grid->CellRect(1, 0).top() < 0);
                // The last row is in view whole.
                const QRect last = grid->CellRect(grid->rowCount() - 1, 0);
                QVERIFY2(last.bottom() < grid->viewport()->height(),
                         qPrintable(QStringLiteral("last row %1..%2 of %3 px")
                                        .arg(last.top())
                                        .arg(last.bottom())
                                        .arg(grid->viewport()->height())));
            }
            QVERIFY(grid->FixedRow()->isVisible());
            QCOMPARE(grid->FixedRow()->geometry().bottom() + 1, grid->viewport()->geometry().top());
            QCOMPARE(FixedCell(grid, column), before);
            QCOMPARE(grid->CellAt(grid->CellRect(0, column).center()),
                     (TIoGrid::TCell{0, column}));
            // The icon is there: not the plain cell.
            int coloured = 0;
            for (int y = 0; y < before.height(); ++y)
                for (int x = 0; x < before.width(); ++x)
                    coloured += Saturated(before.pixel(x, y));
            QVERIFY(coloured > 20);
            // A press and release on the row itself reach the function of its column.
            QHeaderView *row = grid->FixedRow();
            const QPoint at(row->sectionViewportPosition(column) + row->sectionSize(column) / 2,
                            row->height() / 2);
            QMouseEvent move(QEvent::MouseMove, at, row->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(row->viewport(), &move);
            QCOMPARE(grid->Hover(), (TIoGrid::TCell{0, column}));
            QCOMPARE(page->Status(), grid == outs->Grid()
                                         ? outs->Model().Task(2)->Caption
                                         : outs->Model().TaskIn(1)->Caption);
            f->Host->resize(700, 900);
        }
        // A click on the outputs' fixed row after scrolling opens a program's editor.
        f->Show(QStringLiteral("MainOutputs"));
        f->Host->resize(700, 360);
        TIoGrid *grid = outs->Grid();
        QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        int opened = 0;
        outs->EditProgram = [&](int program, TProgramRecords &) {
            opened = program;
            return false;
        };
        QHeaderView *row = grid->FixedRow();
        QTest::mouseClick(row->viewport(), Qt::LeftButton, {},
                          QPoint(row->sectionViewportPosition(colProgram1) + 5, 5));
        QCOMPARE(opened, 1);
    }

    // The program numbers read on a light box in dark figures, on a program the main unit has
    // and on one it lacks (drawn disabled: no colour of its own).
    void programNumbersLegible()
    {
        QVERIFY(Start());
        TIoGrid *grid = outs->Grid();
        QVERIFY(outs->Model().Task(18)->Available);
        QVERIFY(!outs->Model().Task(23)->Available); // program 6
        for (int program : {1, 6}) {
            const int column = colProgram1 + program - 1;
            const QImage cell = FixedCell(grid, column);
            const QRect box = io::NumberBox(QRect(0, 0, cell.width(), cell.height()));
            int dark = 0, light = 0, darkest = 255, lightest = 0;
            for (int y = box.top() + 1; y < box.bottom(); ++y) {
                for (int x = box.left() + 1; x < box.right(); ++x) {
                    const int l = Luminance(cell.pixel(x, y));
                    dark += l < 110;
                    light += l > 200;
                    darkest = std::min(darkest, l);
                    lightest = std::max(lightest, l);
                }
            }
            QVERIFY2(dark >= 6, qPrintable(QStringLiteral("program %1: %2 dark pixels")
                                               .arg(program)
                                               .arg(dark)));
            QVERIFY(light > dark); // the box is light, the figures on it thin
            QVERIFY(lightest - darkest > 150);
            int coloured = 0;
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x)
                    coloured += Saturated(cell.pixel(x, y));
            QCOMPARE(coloured > 20, program == 1);
        }
    }

    // Programs the main unit lacks (6 to 8 on board B; their present flags clear): the header
    // does not open the editor, changes nothing and its hint says why; program 5 opens.
    void absentPrograms()
    {
        QVERIFY(Start({QStringLiteral("--board"), QStringLiteral("0x20")}));
        int opened = 0;
        outs->EditProgram = [&](int program, TProgramRecords &) {
            opened = program;
            return true;
        };
        TIoGrid *grid = outs->Grid();
        for (int program = 6; program <= 8; ++program) {
            const io::TTask *task = outs->Model().Task(io::TaskProgram1 + program - 1);
            QVERIFY(!task->Available);
            Click(grid, 0, task->Column);
            QCOMPARE(opened, 0);
            QVERIFY(!outs->Action("aTuneOut")->isEnabled());
            QCOMPARE(outs->Status(), task->Caption + QLatin1Char(' ') + io::ProgramAbsentText());
        }
        QVERIFY(!Modified());
        Click(grid, 0, colProgram1 + 4);
        QCOMPARE(opened, 5);
    }

    // Mouse, keys and menu on the outputs grid, each written to the main unit.
    void outputGestures_data()
    {
        QTest::addColumn<QByteArray>("gesture");
        QTest::addColumn<int>("left"); // function 2's byte after the write
        QTest::addColumn<int>("lock"); // function 4's byte
        QTest::addColumn<bool>("modified");
        // Factory: left side on 0x2A (row 1), lock on 0x8B (row 3).
        QTest::newRow("click moves, taking the others off")
            << QByteArray("click") << 0x8B << 0x00 << true;
        QTest::newRow("shift-click adds") << QByteArray("shift-click") << 0x8B << 0x8B << true;
        QTest::newRow("click on its own output unassigns")
            << QByteArray("click-own") << 0x00 << 0x8B << true;
        QTest::newRow("not allowed does nothing")
            << QByteArray("click-pager") << 0x2A << 0x8B << false;
        QTest::newRow("release elsewhere does nothing")
            << QByteArray("drag") << 0x2A << 0x8B << false;
        QTest::newRow("space") << QByteArray("space") << 0x8B << 0x00 << true;
        QTest::newRow("shift-space") << QByteArray("shift-space") << 0x8B << 0x8B << true;
        QTest::newRow("insert") << QByteArray("insert") << 0x8B << 0x8B << true;
        QTest::newRow("delete") << QByteArray("delete") << 0x00 << 0x8B << true;
        QTest::newRow("menu set") << QByteArray("menu-set") << 0x8B << 0x8B << true;
        QTest::newRow("menu delete") << QByteArray("menu-delete") << 0x00 << 0x8B << true;
        QTest::newRow("column 0 restores the row") << QByteArray("column0") << 0x2A << 0x8B << true;
        QTest::newRow("header restores the function")
            << QByteArray("header") << 0x2A << 0x00 << true;
    }
    void outputGestures()
    {
        QFETCH(QByteArray, gesture);
        QFETCH(int, left);
        QFETCH(int, lock);
        QFETCH(bool, modified);
        QVERIFY(Start());
        QCOMPARE(f->Byte(OutByte(2)), 0x2A);
        QCOMPARE(f->Byte(OutByte(4)), 0x8B);
        QCOMPARE(f->Byte(OutByte(3)), 0xCB);
        TIoGrid *grid = outs->Grid();
        grid->setFocus();
        auto key = [&](int row, int column, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
            grid->setCurrentCell(row, column);
            QTest::keyClick(grid, k, mods);
        };
        auto menu = [&](int row, int column, const char *action) {
            Click(grid, row, column, Qt::RightButton);
            QTRY_VERIFY(outs->PopupMenu()->isVisible());
            outs->Action(action)->trigger();
            outs->PopupMenu()->hide();
        };
        if (gesture == "click") Click(grid, rowLock, colLeftSide);
        if (gesture == "shift-click")
            Click(grid, rowLock, colLeftSide, Qt::LeftButton, Qt::ShiftModifier);
        if (gesture == "click-own") Click(grid, rowLeft, colLeftSide);
        if (gesture == "click-pager") Click(grid, rowLeft, colPager);
        if (gesture == "drag") {
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {},
                              grid->CellRect(rowLock, colLeftSide).center());
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {},
                                grid->CellRect(rowRight, colLeftSide).center());
        }
        if (gesture == "space") key(rowLock, colLeftSide, Qt::Key_Space);
        if (gesture == "shift-space") key(rowLock, colLeftSide, Qt::Key_Space, Qt::ShiftModifier);
        if (gesture == "insert") key(rowLock, colLeftSide, Qt::Key_Insert);
        if (gesture == "delete") key(rowLeft, colLeftSide, Qt::Key_Delete);
        if (gesture == "menu-set") menu(rowLock, colLeftSide, "aSet");
        if (gesture == "menu-delete") menu(rowLeft, colLeftSide, "aDelete");
        if (gesture == "column0") {
            // The lock row gets the left side too; column 0 leaves its factory function alone.
            Click(grid, rowLock, colLeftSide, Qt::LeftButton, Qt::ShiftModifier);
            Click(grid, rowLock, 0);
            // The left side has left row 1: restore it there by its header.
            Click(grid, 0, colLeftSide);
        }
        if (gesture == "header") {
            // The left side on the lock row alone, then back to its factory output.
            Click(grid, rowLock, colLeftSide);
            QCOMPARE(f->Byte(OutByte(4)), 0x8B); // only in memory so far
            Click(grid, 0, colLeftSide);
        }
        QCOMPARE(Modified(), modified);
        f->Write();
        QCOMPARE(f->Byte(OutByte(2)), left);
        QCOMPARE(f->Byte(OutByte(4)), lock);
        QCOMPARE(f->Byte(OutByte(3)), 0xCB); // nobody else touched
        QVERIFY(!Modified());
    }

    // A function the main unit locks keeps its output whatever the grid is told: board B,
    // function 3 on row 1 (0x4A) locked by its present flag (byte 264 bit 1 clear).
    void lockedFunctionStays_data()
    {
        QTest::addColumn<QByteArray>("gesture");
        QTest::newRow("click takes the others off") << QByteArray("click");
        QTest::newRow("space") << QByteArray("space");
        QTest::newRow("column 0 restores the row") << QByteArray("column0");
        QTest::newRow("header restores the function alone") << QByteArray("header");
        QTest::newRow("delete on the locked cell") << QByteArray("delete");
        QTest::newRow("menu set beside it") << QByteArray("menu-set");
    }
    void lockedFunctionStays()
    {
        QFETCH(QByteArray, gesture);
        QVERIFY(Start({QStringLiteral("--board"), QStringLiteral("0x20")}));
        QVERIFY(f->SetByte(264, 0xFD));
        QVERIFY(f->SetByte(OutByte(3), 0x4A));
        f->Devices.ReadDevice(f->MainUnit(), StorableMemories);
        io::TTask *locked = outs->Model().Task(3);
        QVERIFY(locked && !locked->Present);
        QVERIFY(locked->Output);
        const int row = locked->Output->Row;
        QCOMPARE(row, 1);
        const QByteArray before = f->Memory(TPagesFixture::Main, "ext", 0, 1024);
        TIoGrid *grid = outs->Grid();
        grid->setFocus();
        if (gesture == "click") Click(grid, row, 3);
        if (gesture == "space") {
            grid->setCurrentCell(row, 3);
            QTest::keyClick(grid, Qt::Key_Space);
        }
        if (gesture == "column0") Click(grid, row, 0);
        if (gesture == "header") {
            // Function 4 onto row 1 beside the locked one, then back to its factory output
            // alone; the default output of function 3's row is row 1 itself.
            Click(grid, row, 3, Qt::LeftButton, Qt::ShiftModifier);
            Click(grid, 0, locked->Column);
        }
        if (gesture == "delete") {
            grid->setCurrentCell(row, locked->Column);
            QTest::keyClick(grid, Qt::Key_Delete);
        }
        if (gesture == "menu-set") {
            // The locked cell itself offers no menu.
            Click(grid, row, 3, Qt::RightButton);
            QTRY_VERIFY(outs->PopupMenu()->isVisible());
            outs->Action("aSet")->trigger();
            outs->PopupMenu()->hide();
        }
        QCOMPARE(locked->Output ? locked->Output->Row : -1, row);
        f->Write();
        QCOMPARE(f->Byte(OutByte(3)), 0x4A);
        // Nothing but assignment bytes moved.
        const QByteArray after = f->Memory(TPagesFixture::Main, "ext", 0, 1024);
        for (int a = 0; a < after.size(); ++a)
            if (a < OutByte(1) || a > OutByte(95)) QCOMPARE(after.at(a), before.at(a));
    }

    // A program's header opens the editor for that program; its OK marks the settings memory
    // and the record reaches the main unit in the block's order.
    void programHeader_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void programHeader()
    {
        QFETCH(bool, ok);
        QVERIFY(Start());
        const int before = f->Byte(355);
        int opened = 0;
        outs->EditProgram = [&](int program, TProgramRecords &records) {
            opened = program;
            if (ok) records[0][pbT1] = 42;
            return ok;
        };
        Click(outs->Grid(), 0, colProgram1 + 2); // program 3
        QCOMPARE(opened, 3);
        opened = 0;
        Click(outs->Grid(), 0, colProgram1);
        QCOMPARE(opened, 1);
        QCOMPARE(Modified(), ok);
        f->Write();
        QCOMPARE(f->Byte(355), ok ? 42 : before);
        // Another header is no program: it does not open the editor.
        opened = 0;
        Click(outs->Grid(), 0, colLeftSide);
        QCOMPARE(opened, 0);
    }

    // A function whose assignment changed and is not written yet is framed, in the fixed row
    // and on the pin it is on now; exactly the functions whose bytes changed are, and a write
    // takes every frame away. Both grids, both memories that hold assignments.
    void unwrittenAssignmentsFramed_data()
    {
        QTest::addColumn<bool>("inputs");
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("variant");
        QTest::newRow("outputs, board C") << false << "00" << 0;
        QTest::newRow("outputs, board A (flash memory)") << false << "04" << 3;
        QTest::newRow("inputs, board C") << true << "00" << 0;
    }
    void unwrittenAssignmentsFramed()
    {
        QFETCH(bool, inputs);
        QFETCH(QString, board);
        QFETCH(int, variant);
        QVERIFY(Start({QStringLiteral("--board"), board}, variant));
        TIoPage *page = outs;
        if (inputs) page = qobject_cast<TIoPage *>(f->Show(QStringLiteral("MainInputs")));
        QVERIFY(page);
        io::TIoModel &model = outs->Model();
        TIoGrid *grid = page->Grid();
        const TMemoryLocation mem = model.AssignmentMemory();
        TBaseDeviceMemoryItem *item = f->Devices.ItemByAddr(TPagesFixture::Main, mem);
        const auto address = [&](int column) {
            if (inputs) {
                const io::TTaskIn *task = model.TaskInAtColumn(column);
                return task ? io::InputByteAddress(task->Id, mem) : -1;
            }
            const io::TTask *task = model.TaskAtColumn(column);
            return task ? io::OutputByteAddress(task->Id, mem) : -1;
        };
        const auto bytes = [&] {
            std::map<int, int> values;
            for (int c = 1; c < grid->columnCount(); ++c)
                if (const int a = address(c); a >= 0) values[c] = item->GetByte(a);
            return values;
        };
        const auto framed = [&] {
            std::set<int> columns;
            for (int c = 0; c < grid->columnCount(); ++c)
                if (grid->CellUnwritten(0, c)) columns.insert(c);
            return columns;
        };
        page->MarkUnwritten();
        QVERIFY(framed().empty());

        // A function put on a pin it is not on (on board C the trunk on the door's input,
        // which moves the door on).
        TIoGrid::TCell target;
        if (inputs) target = {1, 4};
        for (int c = 1; c < grid->columnCount() && !target.Valid(); ++c) {
            for (int r = 1; r < grid->rowCount() && !target.Valid(); ++r) {
                const io::TTask *task = model.TaskAtColumn(c);
                io::TOut *out = model.PCB().OutputAtRow(r);
                if (task && out && task->Available && task->Output != out && task->CanAssign(out))
                    target = {r, c};
            }
        }
        QVERIFY(target.Valid());
        // The window stores the pages' values into their memories before it marks them.
        auto *stored = dynamic_cast<TDeviceMemoryItem *>(item);
        QVERIFY(stored);
        const auto mark = [&] {
            stored->PendingRanges(true);
            page->MarkUnwritten();
        };
        const std::map<int, int> before = bytes();
        Click(grid, target.Row, target.Column);
        QVERIFY(Modified(mem));
        mark();
        const std::map<int, int> after = bytes();
        std::set<int> changed;
        for (const auto &[column, value] : after)
            if (before.at(column) != value) changed.insert(column);
        QVERIFY(changed.count(target.Column));
        QCOMPARE(framed(), changed);
        QVERIFY(grid->CellUnwritten(target.Row, target.Column));
        for (int r = 1; r < grid->rowCount(); ++r) {
            for (int c = 1; c < grid->columnCount(); ++c) {
                if (grid->CellUnwritten(r, c))
                    QVERIFY2(changed.count(c), qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
            }
        }
        // The frame is drawn: the cell's edge takes the unwritten colour.
        const QImage image = grid->viewport()->grab().toImage();
        const QRect rect = grid->CellRect(target.Row, target.Column);
        QCOMPARE(image.pixelColor(rect.left() + 1, rect.center().y()), UnwrittenColor());

        f->Write();
        mark();
        QVERIFY(framed().empty());
        QVERIFY(!grid->CellUnwritten(target.Row, target.Column));
    }

    // Layout A keeps its assignments in the flash memory: a click marks that memory and
    // changes the flash byte; the settings memory's bytes of an earlier board stay as read.
    void layoutAUsesTheFlash()
    {
        QVERIFY(Start({QStringLiteral("--board"), QStringLiteral("04")}, 3));
        QVERIFY(outs->Model().PCB().LayoutA);
        const QByteArray extBefore = f->Memory(TPagesFixture::Main, "ext", 144, 25);
        // Row 1 "16.о" (0x8C) carries the left side; give it function 3 (right side) alone.
        Click(outs->Grid(), 1, 2);
        QVERIFY(Modified(mlFlash));
        QVERIFY(!Modified(mlExt));
        f->Write();
        const QByteArray flash = f->Memory(TPagesFixture::Main, "flash", 62463 + 2, 2);
        QCOMPARE(std::uint8_t(flash.at(0)), 0x00);
        QCOMPARE(std::uint8_t(flash.at(1)), 0x8C);
        QCOMPARE(f->Memory(TPagesFixture::Main, "ext", 144, 25), extBefore);
    }

    // On board A a read of the settings memory alone applies the board again: the flash
    // memory's assignments are linked again from its copy, so the grids still show them and
    // a write leaves the flash as it is.
    void settingsReadKeepsTheFlashAssignments()
    {
        QVERIFY(Start({QStringLiteral("--board"), QStringLiteral("04")}, 3));
        const QByteArray outputs = f->Memory(TPagesFixture::Main, "flash", 62464, 25);
        const QByteArray inputs = f->Memory(TPagesFixture::Main, "flash", 62720, 13);
        const auto shown = [this] {
            const io::TTask *leftSide = outs->Model().Task(2);
            const io::TTaskIn *door = outs->Model().TaskIn(1);
            return leftSide->Output && leftSide->Output->Row == 1 && door->Input &&
                   door->Input->Row == 1;
        };
        QVERIFY(shown());
        f->Read();
        QVERIFY(shown());
        QVERIFY(!Modified(mlFlash));
        f->Write();
        QCOMPARE(f->Memory(TPagesFixture::Main, "flash", 62464, 25), outputs);
        QCOMPARE(f->Memory(TPagesFixture::Main, "flash", 62720, 13), inputs);
    }

    // Defaults read the configuration byte again and apply it; the inputs page follows.
    void defaultsReadTheBoardAgain()
    {
        QVERIFY(Start());
        QVERIFY(!outs->Model().PCB().LayoutB);
        QVERIFY(f->SetByte(0, 0x20));
        f->Defaults();
        QVERIFY(outs->Model().PCB().LayoutB);
        QCOMPARE(outs->Grid()->rowCount(), outs->Model().PCB().OutRowCount);
        QCOMPARE(ins->Grid()->rowCount(), outs->Model().PCB().InRowCount);
        // Layout B: right side and starter are unavailable, so is the engine speed input.
        QVERIFY(!outs->Model().Task(3)->Available);
        QVERIFY(!outs->Model().Task(13)->Available);
        QVERIFY(!outs->Model().TaskIn(10)->Available);
    }

    // Inputs: polarity, trigger, a function, header and column 0, each written.
    void inputGestures_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("id"); // input function whose byte is checked
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("modified");
        // Board C: door 0x06 (row 1, trigger bit set), trunk 0x24 (row 2), hood 0x00 (row 3),
        // ignition 0x1C (row 4), park 0x20 (row 5), tachometer 0x3C (row 6).
        QTest::newRow("trigger") << 1 << 2 << 1 << 0x04 << true;
        QTest::newRow("polarity not selectable") << 2 << 1 << 2 << 0x24 << true;
        QTest::newRow("trunk unassigned") << 2 << 4 << 2 << 0xFF << true;
        QTest::newRow("door moves on from its own input") << 1 << 3 << 1 << 0x24 << true;
        QTest::newRow("trunk on the door input moves the door") << 1 << 4 << 1 << 0x24 << true;
        QTest::newRow("column 0 keeps the door on an input") << 2 << 0 << 2 << 0x24 << true;
        QTest::newRow("header restores the hood") << 0 << 5 << 3 << 0x00 << true;
    }
    void inputGestures()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, id);
        QFETCH(int, expected);
        QFETCH(bool, modified);
        QVERIFY(Start());
        f->Show(QStringLiteral("MainInputs"));
        QCOMPARE(f->Byte(InByte(1)), 0x06);
        Click(ins->Grid(), row, column);
        QCOMPARE(Modified(), modified);
        f->Write();
        QCOMPARE(f->Byte(InByte(id)), expected);
        // Door and ignition always keep an input.
        QVERIFY(f->Byte(InByte(1)) != 0xFF);
        QVERIFY(f->Byte(InByte(4)) != 0xFF);
    }

    // The battery-charge (or speed) function on the tachometer pin only works after a
    // restart: OK writes the main unit's settings memory (not its flash memory), then the
    // restart question comes, and its OK restarts the unit; Cancel keeps the change in memory.
    void restartQuestion_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("restart"); // the answer to the restart question
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("flashChanged"); // a change of the flash memory is pending
        QTest::newRow("ok, restart") << true << true << false << false;
        QTest::newRow("ok, restart declined") << true << false << false << false;
        QTest::newRow("ok, restart, flash change left") << true << true << false << true;
        QTest::newRow("cancel") << false << false << false << false;
        QTest::newRow("ok, access refused") << true << false << true << false;
    }
    void restartQuestion()
    {
        QFETCH(bool, ok);
        QFETCH(bool, restart);
        QFETCH(bool, refused);
        QFETCH(bool, flashChanged);
        QVERIFY(Start());
        f->Show(QStringLiteral("MainInputs"));
        io::TIoModel &model = ins->Model();
        io::TIn *tacho = model.PCB().InputAtRow(6);
        QVERIFY(tacho);
        QCOMPARE(tacho->Code, 0x3C);
        io::TTaskIn *task = nullptr;
        for (int id : {8, 9})
            if (!task && model.TaskIn(id)->CanAssign(tacho)) task = model.TaskIn(id);
        QVERIFY2(task, "neither the charge nor the speed function is available on board C");
        const int before = f->Byte(InByte(task->Id));
        TBaseDeviceMemoryItem *flash = f->Devices.ItemByAddr(TPagesFixture::Main, mlFlash);
        if (flashChanged) {
            // A byte of the flash memory changed elsewhere and not written yet.
            QVERIFY(flash && flash->IsValid());
            flash->SetByte(62464 + 2, std::uint8_t(flash->GetByte(62464 + 2) ^ 0xFF));
            flash->SetModified(true);
        }
        // Block writes: command 80 + memory (settings memory 1, flash memory 3).
        const int extWrites = Count(2, 80 + mlExt);
        const int flashWrites = Count(2, 80 + mlFlash);
        const int restarts = Count(2, 0, QStringLiteral("80"));
        if (refused) QCOMPARE(f->Command(QStringLiteral("refuse 2 on")), QStringLiteral("ok"));
        TAnswer answer("SaveRestartQuestion", ok ? QMessageBox::Ok : QMessageBox::Cancel);
        TAnswer again("RestartQuestion", restart ? QMessageBox::Ok : QMessageBox::Cancel);
        TAnswer told("RestartRefused", QMessageBox::Ok);
        Click(ins->Grid(), 6, task->Column);
        QVERIFY(answer.Seen());
        QCOMPARE(told.Seen(), ok && refused);
        QCOMPARE(answer.Caption, U(u"Внимание, сохранение данных!!!"));
        QCOMPARE(answer.Text, U(u"Сдаланные изменения будут работать только после сохранения и "
                                u"перезагрузки системы. Сделать это сейчас?"));
        // The restart question comes after the settings memory was written.
        QCOMPARE(again.Seen(), ok && !refused);
        if (again.Seen()) {
            QCOMPARE(again.Caption, U(u"Внимание, перезагрузка системы!!!"));
            QCOMPARE(again.Text, U(u"Понадобится повторный вход в программирование!!!"));
            QCOMPARE(again.Note, flashChanged ? TIoPage::FlashNotWrittenText() : QString());
        }
        // The flash memory is never part of this write.
        QCOMPARE(Count(2, 80 + mlFlash), flashWrites);
        QCOMPARE(flash && flash->IsModified(), flashChanged);
        if (ok && !refused) {
            QCOMPARE(f->Byte(InByte(task->Id)), 0x3C);
            QVERIFY(Count(2, 80 + mlExt) > extWrites);
            QVERIFY(!Modified());
            if (restart) {
                QTRY_COMPARE(Count(2, 0, QStringLiteral("80")), restarts + 1);
            } else {
                // An access query answered: whatever was sent before it has arrived.
                TLanDevice *main = f->Devices.DeviceByAddr(TPagesFixture::Main);
                QVERIFY(main && main->IsPresent() && main->HasAccess());
                QCOMPARE(Count(2, 0, QStringLiteral("80")), restarts);
            }
        } else {
            QCOMPARE(f->Byte(InByte(task->Id)), before);
            QCOMPARE(Count(2, 80 + mlExt), extWrites);
            QCOMPARE(Count(2, 0, QStringLiteral("80")), restarts);
            QVERIFY(Modified());
            if (refused) QCOMPARE(told.Text, TIoPage::RestartRefusedText());
        }
    }
};

QTEST_MAIN(TstIoPages)
#include "tst_iopages.moc"
