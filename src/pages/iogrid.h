#pragma once

#include <functional>

#include <QPoint>

#include "ioicons.h"
#include "shell/frame/kvgrid.h"

class QHeaderView;
class QPainter;

namespace korvan {

// The owner-drawn grid of the outputs and inputs pages: the page paints every cell, the grid
// keeps the hover and pressed cells, redraws only the cells whose look changed, tells the page
// the hint of the cell under the mouse, and reports released clicks and the grid's keys.
//
// Row 0 (the functions' icons) is fixed: it is drawn by the horizontal header, above the
// viewport, with the same painter, while the table's own row 0 stays hidden; the other rows
// scroll under it. Viewport coordinates of row 0 are therefore negative (the header's band
// just above the viewport): CellRect and CellAt use them, and the header hands its mouse to
// the grid in them, so a cell of row 0 behaves as any other.
class TIoGrid : public TKVGrid
{
    Q_OBJECT

public:
    struct TCell
    {
        int Row = -1;
        int Column = -1;
        bool operator==(const TCell &) const = default;
        bool Valid() const { return Row >= 0 && Column >= 0; }
    };

    TIoGrid(int columns, QWidget *parent = nullptr);

    // Paints one cell; `state` is the button look the cell's state asks for.
    std::function<void(QPainter &, const QRect &, int row, int column, io::TButtonState state)>
        DrawCell;
    // The hint of a cell (shown as the grid's hint and in the status bar).
    std::function<QString(int row, int column)> CellHint;
    // Whether a cell shows a change not written yet: it gets a frame of the unwritten colour.
    std::function<bool(int row, int column)> CellUnwritten;

    TCell Hover() const { return hover_; }
    TCell Pressed() const { return pressed_; }
    // The button and Shift state of the last press.
    Qt::MouseButton PressButton() const { return button_; }
    bool PressShift() const { return shift_; }

    // Sets the row count and the rows' and columns' sizes (column 0 is wider).
    void SetRows(int rows);
    // The fixed row's band.
    QHeaderView *FixedRow() const;
    // Redraws one cell, or every cell.
    void UpdateCell(int row, int column);
    void UpdateAll();
    // The cell's rectangle in viewport coordinates.
    QRect CellRect(int row, int column) const;
    // The cell at a viewport point, or an invalid cell.
    TCell CellAt(const QPoint &pos) const;
    // Moves the hover cell as a mouse move to `pos` (viewport coordinates) does.
    void HoverAt(const QPoint &pos);

    static constexpr int CellSize = 26;
    static constexpr int FirstColumnWidth = 56;
    // Fewest rows below the fixed one the grid keeps in view.
    static constexpr int MinimumRows = 4;

    QSize sizeHint() const override;

    // Paints one cell with the button look its hover and pressed state ask for.
    void PaintCell(QPainter &painter, const QRect &rect, int row, int column) const;
    // Mouse gestures at viewport coordinates (row 0: the band above the viewport).
    void PressAt(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void ReleaseAt(const QPoint &pos, Qt::KeyboardModifiers modifiers, const QPoint &global);
    void Leave();

signals:
    // A click released over the cell it was pressed on.
    void CellReleased(int row, int column, Qt::MouseButton button, bool shift, QPoint global);
    // Space, Insert or Delete on the current cell.
    void KeyAction(int key, bool shift);
    // The hint of the cell under the mouse changed (empty when the mouse left).
    void HintChanged(const QString &text);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void SetHover(TCell cell);

    TCell hover_;
    TCell pressed_;
    Qt::MouseButton button_ = Qt::NoButton;
    bool shift_ = false;
    QString hint_;
};

} // namespace korvan
