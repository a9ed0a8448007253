/*
 * Drives the outputs grid dgOuts from an owned io::TIoModel, which the inputs page shares. Memory
 * handlers feed that model: the configuration byte rebuilds the board layout, and the assignment
 * bytes load and store through it. A rebuild calls AfterRebuild, which resizes the grid and
 * relinks the assignment memory. Grid clicks, keys and the popup menu call into the model, and
 * Changed then marks the assignment memory modified and repaints. Program records live in
 * programs_, separate from the model. They are loaded and stored byte by byte, and edited through
 * EditProgram.
 */
#include "mainoutputs.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "bound/controls/kvdata.h"
#include "buslink/korvanerror.h"
#include "catalogue/pagetables.h"
#include "devmem/basedevicememoryitem.h"
#include "iogrid.h"
#include "progouts.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

using namespace io;

namespace {

// Column count given to CreateGrid for dgOuts.
constexpr int OutColumns = 24;

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Maps TaskProgram1..TaskProgram8 to 1..8, and a null or other task to 0. For example,
// TaskProgram1 + 2 gives 3.
int ProgramOfTask(const TTask *task)
{
    return task && task->Id >= TaskProgram1 && task->Id <= TaskProgram8
               ? task->Id - TaskProgram1 + 1
               : 0;
}

} // namespace

TMainOutputs::TMainOutputs(QWidget *owner, std::uint8_t deviceAddress)
    : TIoPage(owner, deviceAddress), model_(std::make_unique<TIoModel>())
{
    CreateGrid(OutColumns, "dgOuts");
    grid_->DrawCell = [this](QPainter &p, const QRect &r, int row, int column, TButtonState s) {
        DrawCell(p, r, row, column, s);
    };
    grid_->CellHint = [this](int row, int column) { return model_->OutputHint(row, column); };
    connect(grid_, &TIoGrid::CellReleased, this,
            [this](int row, int column, Qt::MouseButton button, bool shift, QPoint global) {
                CellReleased(row, column, button, shift, global);
            });
    connect(grid_, &TIoGrid::KeyAction, this, &TMainOutputs::KeyAction);
    // Returns true when the records were changed, which is what makes TuneOut mark mlExt modified.
    EditProgram = [this](int program, TProgramRecords &records) {
        return TProgOuts::Edit(this, program, records);
    };
    // The hook captures this; the destructor clears it.
    model_->OnAfterRebuild = [this] { AfterRebuild(); };
    BuildActions();
    RegisterHandlers();
    TPageBuilder(*this, handlers_).Build(MainOutputsTable());
    // The row count comes from the board as the model holds it after the table's components were
    // built.
    grid_->SetRows(model_->PCB().OutRowCount);
    FillPanelWithGrid();
}

TMainOutputs::~TMainOutputs()
{
    // Both hooks may call into this page, so they are emptied before the page's members go away.
    model_->OnAfterRebuild = nullptr;
    model_->OnBeforeRebuild = nullptr;
}

void TMainOutputs::AfterRebuild()
{
    // A new configuration can give a different number of output rows.
    grid_->SetRows(model_->PCB().OutRowCount);
    RelinkAssignments(*model_);
}

QString TMainOutputs::ConfigReadFailedText()
{
    return U(u"Байт конфигурации платы не прочитан: оставлено прежнее значение");
}

QAction *TMainOutputs::Action(const char *name) const
{
    return findChild<QAction *>(QLatin1String(name));
}

void TMainOutputs::BuildActions()
{
    aTuneOut_ = new QAction(U(u"Настройка программы..."), this);
    aTuneOut_->setObjectName(QStringLiteral("aTuneOut"));
    // Enabled only by a release on a program column whose program is available. Its data then
    // carries that program number.
    aTuneOut_->setEnabled(false);
    aSet_ = new QAction(U(u"Установить назначение"), this);
    aSet_->setObjectName(QStringLiteral("aSet"));
    aDelete_ = new QAction(U(u"Отенить назначение"), this);
    aDelete_->setObjectName(QStringLiteral("aDelete"));
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    popup_->addAction(aTuneOut_);
    popup_->addSeparator();
    popup_->addAction(aSet_);
    popup_->addAction(aDelete_);

    connect(aTuneOut_, &QAction::triggered, this, [this] { TuneOut(aTuneOut_->data().toInt()); });
    connect(aSet_, &QAction::triggered, this, [this] {
        // The menu acts on the cell of the last release, which CellReleased recorded before
        // showing the popup.
        const TIoGrid::TCell cell = lastCell_;
        model_->ToggleOutput(model_->TaskAtColumn(cell.Column), model_->PCB().OutputAtRow(cell.Row),
                             false);
        Changed();
    });
    connect(aDelete_, &QAction::triggered, this, [this] {
        const TIoGrid::TCell cell = lastCell_;
        TTask *task = model_->TaskAtColumn(cell.Column);
        TOut *out = model_->PCB().OutputAtRow(cell.Row);
        // Unassigns only when the task's output is this row's output; otherwise the call just
        // repaints and marks modified.
        if (task && out && task->Output == out) model_->UnassignOutput(task, out);
        Changed();
    });
}

void TMainOutputs::RegisterHandlers()
{
    handlers_.Add<TLoadDataEvent>("kvdConfigLoad", [this](QObject *, std::uint8_t src, int) {
        model_->LoadConfig(src);
        Refresh();
    });
    handlers_.Add<TSetDefaultEvent>(
        "kvdConfigSetDefaultState", [this](QObject *sender, std::uint8_t &value, int) {
            // The board has no factory value: the byte is read again from the main unit.
            auto *data = qobject_cast<TKVData *>(sender);
            TBaseDeviceMemoryItem *mem = data ? data->GetMem() : nullptr;
            bool read = false;
            if (mem) {
                try {
                    // The byte is fetched from the unit first; any exception from the reload or
                    // the read counts as a failed read.
                    mem->ReloadRange(data->GetAddr(), 1);
                    value = mem->GetByte(data->GetAddr());
                    read = true;
                } catch (const std::exception &) {
                }
            }
            if (!read) {
                value = model_->PCB().Config;
                SetStatus(ConfigReadFailedText());
                return;
            }
            model_->LoadConfig(value);
            Refresh();
        });
    handlers_.Add<TLoadDataEvent>("kvdProgDataLoad", [this](QObject *, std::uint8_t src, int i) {
        // Here i indexes the whole program block directly.
        LoadProgramByte(programs_, i, src);
    });
    handlers_.Add<TStoreDataEvent>("kvdProgDataStore",
                                   [this](QObject *, std::uint8_t &value, int i) {
                                       // A byte StoreProgramByte rejects aborts the store with
                                       // EKorvan instead of writing a wrong value.
                                       if (!StoreProgramByte(programs_, i, value))
                                           throw EKorvan(U(u"Data store error in kvdProgData"));
                                   });
    // One program's record (8 bytes of the block), as the settings lists show each program.
    handlers_.Add<TLoadDataEvent>(
        "kvdProgramLoad", [this](QObject *sender, std::uint8_t src, int i) {
            if (auto *data = qobject_cast<TKVData *>(sender))
                LoadProgramByte(programs_, data->GetAddr() - ProgramBlockAddress + i, src);
        });
    handlers_.Add<TStoreDataEvent>("kvdProgramStore", [this](QObject *sender, std::uint8_t &value,
                                                             int i) {
        auto *data = qobject_cast<TKVData *>(sender);
        if (!data || !StoreProgramByte(programs_, data->GetAddr() - ProgramBlockAddress + i, value))
            throw EKorvan(U(u"Data store error in kvdProgData"));
    });
    handlers_.Add<TAsStringEvent>("kvdLEDAsString", [this](QObject *sender, QString &value) {
        if (auto *data = qobject_cast<TKVData *>(sender))
            value = model_->AssignmentText(data->GetMemID(), data->GetAddr());
    });
    handlers_.Add<TLoadDataEvent>("kvdLEDLoad", [this](QObject *sender, std::uint8_t src, int) {
        auto *data = qobject_cast<TKVData *>(sender);
        if (!data) return;
        // The read-only flag goes to the model, and the grid is repainted only when LoadByte
        // reports a change.
        if (model_->LoadByte(data->GetMemID(), data->GetAddr(), src, data->IsReadOnly())) Refresh();
    });
    handlers_.Add<TStoreDataEvent>(
        "kvdLEDStore", [this](QObject *sender, std::uint8_t &value, int) {
            auto *data = qobject_cast<TKVData *>(sender);
            if (!data) return;
            // When StoreByte gives nothing, the value passed in is left as it was.
            if (const auto b = model_->StoreByte(data->GetMemID(), data->GetAddr())) value = *b;
        });
    handlers_.Add<TSetDefaultEvent>(
        "kvdLEDSetDefaultState", [this](QObject *sender, std::uint8_t &value, int) {
            auto *data = qobject_cast<TKVData *>(sender);
            if (!data) return;
            // Only a byte whose default was restored is stored back and repainted.
            if (model_->RestoreByteDefault(data->GetMemID(), data->GetAddr())) {
                if (const auto b = model_->StoreByte(data->GetMemID(), data->GetAddr())) value = *b;
                Refresh();
            }
        });
    handlers_.Add<TOnSetEnableEvent>("dgOutsSetEnable", [this](QObject *sender, bool enabled) {
        KeepGridEnabled(sender, enabled);
    });
}

void TMainOutputs::Refresh()
{
    grid_->UpdateAll();
}

void TMainOutputs::Changed()
{
    // The memory to mark is asked of the model, since it decides which memory holds the
    // assignments.
    MarkModified(model_->AssignmentMemory());
    grid_->UpdateAll();
}

void TMainOutputs::TuneOut(int program)
{
    // Program numbers outside 1..ProgramCount, or a missing editor, do nothing. The grid is
    // repainted whether or not the editor changed anything.
    if (program < 1 || program > ProgramCount || !EditProgram) return;
    if (EditProgram(program, programs_)) MarkModified(mlExt);
    grid_->UpdateAll();
}

void TMainOutputs::CellReleased(int row, int column, Qt::MouseButton button, bool shift,
                                const QPoint &global)
{
    TPCB &pcb = model_->PCB();
    TTask *task = model_->TaskAtColumn(column);
    TOut *out = pcb.OutputAtRow(row);
    // Recorded on every release, header cells included, so the popup and its actions act on this
    // cell.
    lastCell_ = {row, column};
    const int program = ProgramOfTask(task);
    // A program the main unit lacks is not set up: its header is drawn disabled and its hint
    // says so.
    aTuneOut_->setEnabled(program != 0 && task->Available);
    // Data is 0 whenever the action is disabled, and TuneOut ignores 0.
    aTuneOut_->setData(aTuneOut_->isEnabled() ? program : 0);
    if (row > 0 && column > 0) {
        // A cell whose task cannot take this output ignores both buttons, so no popup appears for
        // it.
        if (!task || !task->CanAssign(out)) return;
        if (button == Qt::LeftButton) {
            // Moves the current cell without touching the selection, so keys then act on the
            // clicked cell.
            grid_->setCurrentCell(row, column, QItemSelectionModel::NoUpdate);
            model_->ToggleOutput(task, out, !shift);
            Changed();
        } else if (button == Qt::RightButton) {
            popup_->popup(global);
        }
        return;
    }
    if (button != Qt::LeftButton) return;
    // A left click on an output's label column restores that row.
    if (row > 0 && column == 0) {
        if (!out) return;
        model_->RestoreOutputRow(out);
        Changed();
        return;
    }
    if (row == 0 && column > 0) {
        if (aTuneOut_->isEnabled()) {
            aTuneOut_->trigger();
            return;
        }
        // A program whose action is disabled does nothing here; only non-program functions restore
        // their factory output alone.
        if (!task || program != 0) return;
        model_->RestoreOutputDefaultAlone(task);
        Changed();
    }
}

void TMainOutputs::KeyAction(int key, bool shift)
{
    const QModelIndex current = grid_->currentIndex();
    // Without a current cell, both row and column are -1.
    const int row = current.isValid() ? current.row() : -1;
    const int column = current.isValid() ? current.column() : -1;
    TTask *task = model_->TaskAtColumn(column);
    TOut *out = model_->PCB().OutputAtRow(row);
    if (key == Qt::Key_Space)
        model_->ToggleOutput(task, out, !shift);
    else if (key == Qt::Key_Insert)
        model_->ToggleOutput(task, out, false);
    else if (key == Qt::Key_Delete && task && out && task->Output == out)
        model_->UnassignOutput(task, out);
    // Keys always mark the memory modified, as the mouse does.
    Changed();
}

void TMainOutputs::DrawCell(QPainter &p, const QRect &rect, int row, int column, TButtonState state)
{
    const TPCB &pcb = model_->PCB();
    const bool pressed = state == TButtonState::Pressed;
    // A pressed cell draws its content shifted by one pixel right and down.
    const QRect content = pressed ? rect.translated(1, 1) : rect;
    if (row == 0) {
        if (column == 0) return;
        const TTask *task = model_->TaskAtColumn(column);
        if (!task) return;
        // Only available functions get a button face; the image and the program number get the
        // availability flag.
        if (task->Available) DrawButton(p, rect, state);
        DrawTaskImage(p, content, task->ImageIndex, task->Available);
        if (const int program = ProgramOfTask(task)) DrawNumber(p, content, program, task->Available);
        return;
    }
    const TOut *out = pcb.OutputAtRow(row);
    if (!out) return;
    if (column == 0) {
        const TTask *def = out->DefaultTask ? model_->Task(out->DefaultTask) : nullptr;
        // Passes -1 as the image when the output has no default task, or when the model finds
        // none.
        DrawPin(p, rect, content, state, *out, def ? def->ImageIndex : -1, def && def->Available,
                grid_->palette().color(QPalette::Text));
        return;
    }
    const TTask *task = model_->TaskAtColumn(column);
    if (!task) return;
    DrawMark(p, rect, content, model_->OutputMark(row, column), task->ImageIndex, task->Available,
             state);
}

int TMainOutputs::AssignmentAddress(int column) const
{
    const auto *task = model_->TaskAtColumn(column);
    // A column without a task has no assignment byte, so it gives -1.
    return task ? OutputByteAddress(task->Id, model_->AssignmentMemory()) : -1;
}

TMemoryLocation TMainOutputs::AssignmentMemory() const
{
    return model_->AssignmentMemory();
}

bool TMainOutputs::AssignedAt(int row, int column) const
{
    const auto *task = model_->TaskAtColumn(column);
    // The check that Output is non-null keeps an unassigned task from matching a row that has no
    // output.
    return task && task->Output && task->Output == model_->PCB().OutputAtRow(row);
}

} // namespace korvan
