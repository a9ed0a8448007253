#pragma once

#include <QTableView>

#include "logmodel.h"

namespace korvan {

// The log grid: a table view over TLogModel with the log's own mouse rules.
// - A left press on a row (the header counts as row 0) that is not the reference row makes it
//   the reference: the time column then shows seconds relative to that record (the header
//   switches back to clock times). A press on the reference row again, on a blank row or
//   below the rows drops the selection and the reference.
// - A release with no reference row drops the selection.
// - The wheel moves the view by one row; rolling up also asks to stop following the log.
// Rows appended while the view shows the log repaint only themselves and what scrolling
// exposes, not the whole grid.
class TLogView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int MinMessageWidth = 64;
    static constexpr int DefaultWidths[TLogModel::ColumnCount] = {20, 40, 54, 246};

    explicit TLogView(TLogModel *model, QWidget *parent = nullptr);

    TLogModel *LogModel() const { return model_; }
    // The reference row in grid numbering (0 the header, n the record at model row n - 1),
    // or -1.
    int ReferenceRow() const { return referenceRow_; }
    // No selection, no reference row, clock times.
    void DropSelection();

    // The log grew (or its last record was refreshed): tells the view about the new rows,
    // scrolls to the newest when following and repaints only the new rows.
    void ShowAppendedRows(bool follow);
    // The log changed in any way: row count brought up to date, the whole grid repainted.
    void ShowAllRows(bool follow);
    // The message column takes the width left by the other three, never less than 64 pixels.
    void FitMessageColumn();
    // Whether the newest row is fully in view.
    bool NewestInView() const;

signals:
    void wheelUp();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void doItemsLayout() override;

private:
    void PressRow(int gridRow);
    void RepaintRows(int first, int last);
    bool OnResizeHandle(int x) const;

    TLogModel *model_;
    int referenceRow_ = -1;
    // Set while rows are appended: the layout then updates scroll ranges only.
    bool quietLayout_ = false;
};

} // namespace korvan
