#pragma once

#include <set>

#include <QString>

#include "catalogue/iomodel.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

namespace korvan {

class TIoGrid;
class TKVData;
class TLanDevices;

// What the outputs and inputs pages share: the grid, the status-bar text, marking the memory
// that holds a changed byte modified, and the main unit's write and restart.
class TIoPage : public TKVFrame
{
    Q_OBJECT

public:
    TIoPage(QWidget *owner, std::uint8_t deviceAddress);

    TIoGrid *Grid() const { return grid_; }

    void Activate() override;

    // Writes the main unit's settings memory (the main window's "Главный модуль" write) and,
    // after the restart question, restarts it, when it is on the bus and grants access; false
    // (and the user told) when nothing was written, false when the restart was declined.
    // Changes of the flash memory are not written here; the restart question says so.
    bool WriteAndRestart();
    // The save-and-restart question; true for OK.
    bool AskRestart();

    static QString RestartQuestionText();
    static QString RestartCaptionText();
    static QString RestartRefusedText();
    // The flash memory holds changes this write leaves out.
    static QString FlashNotWrittenText();

protected:
    // Flags the memory that holds the page's assignment bytes in this layout, through the
    // page's data item of that memory.
    void MarkModified(TMemoryLocation memory);
    void CreateGrid(int columns, const char *name);
    // After the page is built: the grid takes all the height of its panel, and the panel
    // (its category) the height the page has left.
    void FillPanelWithGrid();
    TKVData *DataOf(TMemoryLocation memory) const;
    // Links the functions of the page again from the copy of the memory that holds the new
    // layout's assignments, when that copy is known. Applying the configuration byte drops
    // every link; a read of the settings memory alone reloads only that memory, and layout A
    // keeps its assignments in the flash memory, whose links would otherwise stay dropped (the
    // grid showing none, a write clearing them).
    void RelinkAssignments(const io::TIoModel &model);
    TLanDevices *Devices() const;
    // The grid follows availability as a whole only through the configuration item; a
    // function whose byte is read-only is shown disabled in its own column instead.
    void KeepGridEnabled(QObject *sender, bool enabled);

    // The place of the assignment byte of the function in a grid column (-1: none there), in
    // the memory that holds this layout's assignments (AssignmentMemory).
    virtual int AssignmentAddress(int column) const = 0;
    virtual TMemoryLocation AssignmentMemory() const = 0;
    // Whether the function of the column is on the pin of the row.
    virtual bool AssignedAt(int row, int column) const = 0;
    // A function whose assignment is changed and not written: its picture in the fixed row and
    // the cell of the pin it is on now are framed.
    bool MarkUnwrittenCells() override;
    QWidget *UnwrittenCellsWidget() const override;
    bool ColumnUnwritten(int column) const { return unwrittenColumns_.count(column) > 0; }

    TPageHandlers handlers_;
    TIoGrid *grid_ = nullptr;

private:
    std::set<int> unwrittenColumns_;
};

} // namespace korvan
