#pragma once

#include <QTableWidget>

namespace korvan {

// The grid pages use for their tables: a table widget with two plain indexes for the page's
// own use, a signal each time the mouse leaves it, and a hint that a page can change per cell
// (with mouse tracking on, cellEntered tells the page which cell the mouse is over).
class TKVGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit TKVGrid(QWidget *parent = nullptr);
    TKVGrid(int rows, int columns, QWidget *parent = nullptr);

    int StartRowIndex = 0;
    int StartColIndex = 0;

    // Replaces the hint only when the text differs; the hint being shown then goes, so the
    // next one is the new cell's.
    void SetHint(const QString &text);

signals:
    // Once each time the mouse leaves the grid.
    void MouseLeave();

protected:
    void leaveEvent(QEvent *event) override;
};

} // namespace korvan
