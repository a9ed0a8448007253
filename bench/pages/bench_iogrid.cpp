// The outputs grid on the largest board: a full repaint and a hover move.
//
// The outputs page is shown with the board that has the most output rows and every function
// at its factory output. Printed: the mean and worst time of a full repaint of the grid, and
// of a mouse move to the next cell including the repaint it causes, with the share of the grid
// that move repaints. The goal: a full repaint under 16 ms, a hover move under 2 ms repainting
// at most two cells (the times for a Release build; a Debug build with sanitizers is several
// times slower). The exit status is 0 when it is met, 1 when it is not.

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <cstdio>

#include "pages/iogrid.h"
#include "pages/mainoutputs.h"

using namespace korvan;

namespace {

class TPaintMeter : public QObject
{
public:
    explicit TPaintMeter(QWidget *widget) : widget_(widget) { widget->installEventFilter(this); }

    long Count = 0;
    double Covered = 0; // sum of painted area / viewport area

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++Count;
            // The cells repainted, not their bounding rectangle.
            double area = 0;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                area += double(r.width()) * r.height();
            Covered += area / (double(widget_->width()) * widget_->height());
        }
        return false;
    }

private:
    QWidget *widget_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget owner;
    owner.resize(1000, 1100);
    auto *page = new TMainOutputs(&owner, 2);
    page->setGeometry(owner.rect());
    io::TIoModel &model = page->Model();

    // The board with the most visible outputs.
    std::uint8_t largest = 0;
    int rows = 0;
    for (std::uint8_t config : {0x00, 0x02, 0x04, 0x06, 0x20, 0x22, 0x60, 0x62}) {
        model.LoadConfig(config);
        if (model.PCB().OutRowCount > rows) {
            rows = model.PCB().OutRowCount;
            largest = config;
        }
    }
    model.LoadConfig(largest);
    for (const auto &task : model.Tasks())
        model.LoadOutput(task.get(), 0, false);
    for (const auto &task : model.Tasks())
        model.RestoreOutputDefault(task.get());

    TIoGrid *grid = page->Grid();
    grid->SetRows(model.PCB().OutRowCount);
    grid->setMinimumHeight(model.PCB().OutRowCount * TIoGrid::CellSize + 4);
    owner.show();
    page->show();
    app.processEvents();
    QWidget *viewport = grid->viewport();

    constexpr int Repaints = 200;
    QElapsedTimer clock;
    double worstFull = 0, totalFull = 0;
    for (int i = 0; i < Repaints; ++i) {
        clock.start();
        viewport->repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        worstFull = std::max(worstFull, ms);
        totalFull += ms;
    }

    TPaintMeter meter(viewport);
    double worstMove = 0, totalMove = 0;
    long moves = 0;
    for (int row = 1; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QPoint at = grid->CellRect(row, column).center();
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            clock.start();
            QApplication::sendEvent(viewport, &move);
            app.processEvents();
            const double ms = clock.nsecsElapsed() / 1e6;
            worstMove = std::max(worstMove, ms);
            totalMove += ms;
            ++moves;
        }
    }
    const double cellShare = double(TIoGrid::CellSize) * TIoGrid::CellSize /
                             (double(viewport->width()) * viewport->height());
    const double perMove = moves ? meter.Covered / moves : 0;

    std::printf("outputs grid, board 0x%02X: %d rows x %d columns\n", largest, grid->rowCount(),
                grid->columnCount());
    std::printf("  full repaint     mean %.3f ms, worst %.3f ms (%d repaints)\n",
                totalFull / Repaints, worstFull, Repaints);
    std::printf("  hover move       mean %.3f ms, worst %.3f ms (%ld moves)\n",
                moves ? totalMove / moves : 0.0, worstMove, moves);
    std::printf("  repainted a move %.4f of the grid (%.2f cells), %ld paint events\n", perMove,
                cellShare > 0 ? perMove / cellShare : 0.0, meter.Count);
    const bool met = totalFull / Repaints < 16 && totalMove / std::max(1L, moves) < 2 &&
                     perMove <= 2.2 * cellShare;
    std::printf("  goal %s\n", met ? "met" : "not met");
    return met ? 0 : 1;
}
