#pragma once

#include <memory>

#include <QPointer>

#include "iogrid.h"
#include "iopage.h"

class QAction;
class QMenu;

namespace korvan {

class TMainOutputs;

// The main unit's inputs page: grid dgIns with a row per visible input of the board, the
// polarity and trigger columns and a column per visible input function. It follows the board
// of the outputs page (its configuration load rebuilds this grid too); a change that only
// works after a restart offers to write the main unit and restart it.
class TMainInputs : public TIoPage
{
    Q_OBJECT

public:
    TMainInputs(QWidget *owner, std::uint8_t deviceAddress);
    ~TMainInputs() override;

    io::TIoModel &Model() { return *model_; }
    QMenu *PopupMenu() const { return popup_; }
    QAction *Action(const char *name) const;

    // A click released on a cell (what the grid reports).
    void CellReleased(int row, int column, Qt::MouseButton button, bool shift,
                      const QPoint &global);

protected:
    int AssignmentAddress(int column) const override;
    TMemoryLocation AssignmentMemory() const override;
    bool AssignedAt(int row, int column) const override;

private:
    void RegisterHandlers();
    void BuildActions();
    void DrawCell(QPainter &painter, const QRect &rect, int row, int column,
                  io::TButtonState state);
    // The cell's action: polarity, trigger or the function; offers the restart when asked.
    void CellAction(TIoGrid::TCell cell);
    void Changed();

    // The board model of the outputs page, or one of the page's own when there is none.
    io::TIoModel *model_ = nullptr;
    std::unique_ptr<io::TIoModel> ownModel_;
    QPointer<TMainOutputs> outputs_;
    QMenu *popup_ = nullptr;
    QAction *aSet_ = nullptr;
    QAction *aDelete_ = nullptr;
    TIoGrid::TCell lastCell_;
};

} // namespace korvan
