/*
 * The main unit's inputs page. It uses the outputs page's TIoModel when that page exists, and its
 * own model otherwise. Grid column 0 shows the pins, column 1 polarity, column 2 trigger, and
 * columns from 3 the input functions; row 0 holds the function pictures and the rows below it the
 * pins. Clicks and menu actions go through CellReleased and CellAction to model toggles. Changed
 * then marks the assignment memory modified and repaints, and an assignment the model says needs a
 * restart offers the write and restart. The rebuild hooks are chained onto the model's earlier
 * ones, and the destructor replaces them.
 */
#include "maininputs.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include "bound/controls/kvdata.h"
#include "catalogue/pagetables.h"
#include "mainoutputs.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

using namespace io;

namespace {

constexpr int InColumns = 14;

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TMainInputs::TMainInputs(QWidget *owner, std::uint8_t deviceAddress) : TIoPage(owner, deviceAddress)
{
    // One board per application: the outputs page's, created before this page.
    if (owner) {
        // Takes the last outputs page among the owner's direct children, if any.
        const auto pages = owner->findChildren<TMainOutputs *>(Qt::FindDirectChildrenOnly);
        if (!pages.isEmpty()) outputs_ = pages.last();
    }
    if (outputs_) {
        model_ = &outputs_->Model();
    } else {
        // Without an outputs page the model is owned here.
        ownModel_ = std::make_unique<TIoModel>();
        model_ = ownModel_.get();
    }
    CreateGrid(InColumns, "dgIns");
    grid_->DrawCell = [this](QPainter &p, const QRect &r, int row, int column, TButtonState s) {
        DrawCell(p, r, row, column, s);
    };
    grid_->CellHint = [this](int row, int column) { return model_->InputHint(row, column); };
    connect(grid_, &TIoGrid::CellReleased, this,
            [this](int row, int column, Qt::MouseButton button, bool shift, QPoint global) {
                CellReleased(row, column, button, shift, global);
            });
    // The configuration load of the outputs page rebuilds this grid as well.
    auto before = model_->OnBeforeRebuild;
    model_->OnBeforeRebuild = [before, this] {
        if (before) before();
        for (const auto &task : model_->TasksIn())
            task->Input = nullptr;
    };
    auto after = model_->OnAfterRebuild;
    // After the rebuild, the row count follows the new board and the assignments are linked again.
    model_->OnAfterRebuild = [after, this] {
        if (after) after();
        grid_->SetRows(model_->PCB().InRowCount);
        RelinkAssignments(*model_);
    };
    // The actions and handlers exist before the table is built; FillPanelWithGrid needs the grid
    // already placed in its panel.
    BuildActions();
    RegisterHandlers();
    TPageBuilder(*this, handlers_).Build(MainInputsTable());
    grid_->SetRows(model_->PCB().InRowCount);
    FillPanelWithGrid();
}

TMainInputs::~TMainInputs()
{
    // The hooks refer to this page; the outputs page may outlive it.
    if (outputs_) {
        // Clears the before hook entirely and resets the after hook to the outputs page's own
        // rebuild, so neither refers to this page.
        outputs_->Model().OnBeforeRebuild = nullptr;
        outputs_->Model().OnAfterRebuild = [outputs = outputs_.data()] { outputs->AfterRebuild(); };
    }
}

QAction *TMainInputs::Action(const char *name) const
{
    // Looks an action up by object name; nullptr when there is none.
    return findChild<QAction *>(QLatin1String(name));
}

void TMainInputs::BuildActions()
{
    // This action is not on the popup; only Action finds it.
    auto *tune = new QAction(U(u"Настройка программы..."), this);
    tune->setObjectName(QStringLiteral("aTuneOut"));
    aSet_ = new QAction(U(u"Установить назначение"), this);
    aSet_->setObjectName(QStringLiteral("aSet"));
    aDelete_ = new QAction(U(u"Отенить назначение"), this);
    aDelete_->setObjectName(QStringLiteral("aDelete"));
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    popup_->addAction(aSet_);
    popup_->addAction(aDelete_);
    // Both actions act on lastCell_, which CellReleased sets before the popup opens.
    connect(aSet_, &QAction::triggered, this, [this] { CellAction(lastCell_); });
    connect(aDelete_, &QAction::triggered, this, [this] {
        // The pin is removed only when the function has one, yet Changed runs either way.
        TTaskIn *task = model_->TaskInAtColumn(lastCell_.Column);
        TIn *in = model_->PCB().InputAtRow(lastCell_.Row);
        if (task && in && task->Input) model_->UnassignInput(task, in);
        Changed();
    });
}

void TMainInputs::RegisterHandlers()
{
    handlers_.Add<TLoadDataEvent>("kvdinDoorLoad", [this](QObject *sender, std::uint8_t src, int) {
        auto *data = qobject_cast<TKVData *>(sender);
        if (!data) return;
        // The read-only flag goes to the model; the grid repaints only when the model reports the
        // byte changed something.
        if (model_->LoadByte(data->GetMemID(), data->GetAddr(), src, data->IsReadOnly()))
            grid_->UpdateAll();
    });
    handlers_.Add<TStoreDataEvent>(
        "kvdinDoorStore", [this](QObject *sender, std::uint8_t &value, int) {
            auto *data = qobject_cast<TKVData *>(sender);
            if (!data) return;
            // When the model has no byte for this address, the stored value is left as it was.
            if (const auto b = model_->StoreByte(data->GetMemID(), data->GetAddr())) value = *b;
        });
    handlers_.Add<TSetDefaultEvent>(
        "kvdinDoorSetDefaultState", [this](QObject *sender, std::uint8_t &value, int) {
            auto *data = qobject_cast<TKVData *>(sender);
            if (!data) return;
            // The value and the repaint follow only when the model restored a default.
            if (model_->RestoreByteDefault(data->GetMemID(), data->GetAddr())) {
                if (const auto b = model_->StoreByte(data->GetMemID(), data->GetAddr())) value = *b;
                grid_->UpdateAll();
            }
        });
    handlers_.Add<TAsStringEvent>("kvdinDoorAsString", [this](QObject *sender, QString &value) {
        if (auto *data = qobject_cast<TKVData *>(sender))
            value = model_->AssignmentText(data->GetMemID(), data->GetAddr());
    });
    handlers_.Add<TOnSetEnableEvent>("dgInsSetEnable", [this](QObject *sender, bool enabled) {
        KeepGridEnabled(sender, enabled);
    });
}

void TMainInputs::Changed()
{
    // Marks the memory of the current layout's assignments, which depends on the board.
    MarkModified(model_->AssignmentMemory());
    grid_->UpdateAll();
}

void TMainInputs::CellAction(TIoGrid::TCell cell)
{
    TTaskIn *task = model_->TaskInAtColumn(cell.Column);
    TIn *in = model_->PCB().InputAtRow(cell.Row);
    // Row 0, column 0 and rows without a pin are ignored; task and pin are looked up before this
    // test.
    if (cell.Row <= 0 || cell.Column <= 0 || !in) return;
    // A function that refuses this pin leaves the cell unchanged.
    if (task && !task->CanAssign(in)) return;
    bool restart = false;
    // Column 1 toggles polarity and column 2 toggles the trigger when the pin allows it; only the
    // assignment toggle in later columns can ask for a restart.
    if (cell.Column == 1)
        model_->TogglePolarity(in);
    else if (cell.Column == 2) {
        if (in->TriggerSelectable) model_->ToggleTrigger(in);
    } else
        restart = model_->ToggleInput(task, in);
    Changed();
    if (restart && AskRestart()) WriteAndRestart();
}

void TMainInputs::CellReleased(int row, int column, Qt::MouseButton button, bool,
                               const QPoint &global)
{
    TTaskIn *task = model_->TaskInAtColumn(column);
    TIn *in = model_->PCB().InputAtRow(row);
    // Kept for every release, so the popup's actions know their cell.
    lastCell_ = {row, column};
    if (row == 0) {
        // A left click on a function's picture restores only that function's default pin.
        if (button != Qt::LeftButton || !task) return;
        model_->RestoreInputDefaultAlone(task);
        Changed();
        return;
    }
    if (!in) return;
    if (column > 0) {
        if (task && !task->CanAssign(in)) return;
        if (button == Qt::LeftButton) {
            // Moves the current cell without touching the selection, then acts as the menu's "set"
            // would.
            grid_->setCurrentCell(row, column, QItemSelectionModel::NoUpdate);
            CellAction({row, column});
        } else if (button == Qt::RightButton) {
            popup_->popup(global);
        }
        return;
    }
    // A left click on a pin cell restores that pin row's defaults.
    if (button == Qt::LeftButton) {
        model_->RestoreInputRow(in);
        Changed();
    }
}

void TMainInputs::DrawCell(QPainter &p, const QRect &rect, int row, int column, TButtonState state)
{
    const TPCB &pcb = model_->PCB();
    // A pressed cell draws its content one pixel right and down.
    const QRect content = state == TButtonState::Pressed ? rect.translated(1, 1) : rect;
    if (row == 0) {
        const TTaskIn *task = model_->TaskInAtColumn(column);
        // Row 0 has no pictures over the pin, polarity and trigger columns; an unavailable
        // function is drawn without a button.
        if (column <= 2 || !task) return;
        if (task->Available) DrawButton(p, rect, state);
        DrawTaskImage(p, content, task->ImageIndex, task->Available);
        return;
    }
    const TIn *in = pcb.InputAtRow(row);
    if (!in) return;
    if (column == 0) {
        // The pin cell shows its default function's picture, or -1 when the pin has none.
        const TTaskIn *def = in->DefaultTask ? model_->TaskIn(in->DefaultTask) : nullptr;
        DrawPin(p, rect, content, state, *in, def ? def->ImageIndex : -1, def && def->Available,
                grid_->palette().color(QPalette::Text));
        return;
    }
    if (column == 1) {
        DrawButton(p, rect, state);
        DrawTaskImage(p, content,
                      model_->PolaritySet(*in) ? ImagePolarityPositive : ImagePolarityNegative,
                      in->PolaritySelectable);
        return;
    }
    if (column == 2) {
        DrawButton(p, rect, state);
        DrawTaskImage(p, content, model_->TriggerSet(*in) ? ImageTriggerOpen : ImageTriggerClose,
                      in->TriggerSelectable);
        return;
    }
    const TTaskIn *task = model_->TaskInAtColumn(column);
    if (!task) return;
    DrawMark(p, rect, content, model_->InputMark(row, column), task->ImageIndex, task->Available,
             state);
}

int TMainInputs::AssignmentAddress(int column) const
{
    const auto *task = model_->TaskInAtColumn(column);
    // -1 for a column without a function, which MarkUnwrittenCells skips.
    return task ? InputByteAddress(task->Id, model_->AssignmentMemory()) : -1;
}

TMemoryLocation TMainInputs::AssignmentMemory() const
{
    return model_->AssignmentMemory();
}

bool TMainInputs::AssignedAt(int row, int column) const
{
    const auto *task = model_->TaskInAtColumn(column);
    // A function without a pin is never on any row.
    return task && task->Input && task->Input == model_->PCB().InputAtRow(row);
}

} // namespace korvan
