#pragma once

#include <functional>
#include <memory>

#include "catalogue/programs.h"
#include "iogrid.h"
#include "iopage.h"

class QAction;
class QMenu;

namespace korvan {

// The main unit's outputs page: grid dgOuts with a row per visible output of the board and a
// column per visible output function; a click, Space, Insert, Delete or the popup menu assigns
// or unassigns a function, a click on column 0 or a function's header restores factory
// assignments, and a click on a program's header opens the program editor. The page owns the
// board model, which the inputs page shares.
class TMainOutputs : public TIoPage
{
    Q_OBJECT

public:
    TMainOutputs(QWidget *owner, std::uint8_t deviceAddress);
    ~TMainOutputs() override;

    io::TIoModel &Model() { return *model_; }
    const TProgramRecords &Programs() const { return programs_; }
    QMenu *PopupMenu() const { return popup_; }
    QAction *Action(const char *name) const;

    // A click released on a cell (what the grid reports).
    void CellReleased(int row, int column, Qt::MouseButton button, bool shift,
                      const QPoint &global);
    // Space, Insert or Delete on the grid's current cell.
    void KeyAction(int key, bool shift);

    // After the configuration byte rebuilt the board: the grid's rows, and the links of the
    // memory that holds the new layout's assignments.
    void AfterRebuild();

    // Opens the editor of program 1..8; replaced by the tests.
    std::function<bool(int program, TProgramRecords &records)> EditProgram;

    // Bytes of the assignments; the texts of a configuration byte read again.
    static QString ConfigReadFailedText();

protected:
    int AssignmentAddress(int column) const override;
    TMemoryLocation AssignmentMemory() const override;
    bool AssignedAt(int row, int column) const override;

private:
    void RegisterHandlers();
    void BuildActions();
    void DrawCell(QPainter &painter, const QRect &rect, int row, int column,
                  io::TButtonState state);
    void TuneOut(int program);
    void Changed();
    void Refresh();

    std::unique_ptr<io::TIoModel> model_;
    TProgramRecords programs_{};
    QMenu *popup_ = nullptr;
    QAction *aTuneOut_ = nullptr;
    QAction *aSet_ = nullptr;
    QAction *aDelete_ = nullptr;
    // The last cell a click was released on (the menu acts on it).
    TIoGrid::TCell lastCell_;
};

} // namespace korvan
