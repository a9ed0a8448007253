/*
 * Shows the slave module's event table in grid dgSlave and keeps it in step with the line and
 * event model. The data items the page builder creates load their bytes into the model through
 * handlers registered by item name, and store bytes back out of it. A grid click changes the
 * model, marks the matching item modified through Modify, and redraws. Draw fills the cells from
 * the model and emits ModelChanged. Learning is posted from a learn cell. Pending writes go out
 * first, the module must echo the learn request, and a modal wait dialog then closes when the
 * module's learn-event broadcast arrives.
 */
#include "slaveproperties.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "bound/controls/kvdata.h"
#include "buslink/adapter.h"
#include "buslink/korvanerror.h"
#include "catalogue/pagetables.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "gridcells.h"
#include "shell/frame/errorreport.h"
#include "shell/frame/kvgrid.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

using namespace slave;

namespace {

// Bus addresses: requests are sent as address 1. The main unit at address 2 only receives the
// learning notice.
constexpr std::uint8_t ProgramAddress = 1;
constexpr std::uint8_t MainUnitAddress = 2;
// Command codes: 0 sets the module's active state from its data byte, 6 tells the main unit a
// learning run began, and 112 asks the module to learn the event whose index is the data byte.
// That byte is 255 to cancel, and 255 is also what the broadcast carries when learning ends
// without a result.
constexpr std::uint8_t CmdActive = 0;
constexpr std::uint8_t CmdMainLearn = 6;
constexpr std::uint8_t CmdLearn = 112;
constexpr std::uint8_t LearnCancel = 255;
// How long a learn or cancel request waits for the module's answer, in milliseconds.
constexpr int LearnTimeoutMs = 300;
// Row 0 holds titles and polarities, row 1 the line numbers and live states, and the rows from
// FirstEventRow on hold the events. The 11 columns run from colEvent to colEnabled (10).
constexpr int RowCount = 10;
constexpr int ColumnCount = 11;

// Lamp colours for an active line: green for positive polarity, red for negative.
const QColor ActiveLamp(0x30, 0xC0, 0x30);
const QColor NegativeLamp(0xE0, 0x40, 0x30);
const QColor ButtonColor(0xE4, 0xE4, 0xE4);
const QColor DisabledText(0xA0, 0xA0, 0xA0);

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The wire picture of a line (the column's index plus 14: the same wire colours as the
// validator's lines).
int WireOfLine(int line)
{
    return TSlaveProperties::colFirstLine + line + 14;
}

// Returns the cell, creating it if missing, reset to an enabled, centred, empty cell with no check
// box and no colours. Each draw therefore starts from a blank cell and only sets what the model
// asks for.
QTableWidgetItem *Cell(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    // An empty check-state value removes the check box instead of showing it unchecked.
    item->setData(Qt::CheckStateRole, QVariant());
    item->setData(Qt::BackgroundRole, QVariant());
    item->setData(Qt::ForegroundRole, QVariant());
    item->setText(QString());
    return item;
}

// Clears all item flags so the cell is drawn disabled, and greys its text.
void SetDisabled(QTableWidgetItem *item)
{
    item->setFlags(Qt::NoItemFlags);
    item->setForeground(DisabledText);
}

// For example, row 2 gives event 0. Title rows and rows past the events give -1.
int EventOfRow(int row)
{
    const int e = row - TSlaveProperties::FirstEventRow;
    return e >= 0 && e < EventCount ? e : -1;
}

int LineOfColumn(int column)
{
    const int line = column - TSlaveProperties::colFirstLine;
    return line >= 0 && line < LineCount ? line : -1;
}

} // namespace

// The handlers are registered before Build so that the items the builder loads find their Load
// handlers. data_ is filled only after Build, so Data returns nullptr while the builder is still
// running.
TSlaveProperties::TSlaveProperties(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    BuildGrid();
    BuildMenu();
    RegisterHandlers();
    TPageBuilder builder(*this, handlers_);
    builder.Build(SlavePropertiesTable());
    // Only data-class rows are collected, keyed by their control name for Data, Modify, Reload and
    // Adapter.
    for (const TControlRow &row : SlavePropertiesTable().Controls)
        if (row.Class == ccData)
            data_[row.Name] = qobject_cast<TKVData *>(builder.Component(row.Name));
    Draw();
}

TSlaveProperties::~TSlaveProperties() = default;

TKVData *TSlaveProperties::Data(const char *name) const
{
    // An unknown name gives nullptr, and every caller checks for it.
    const auto it = data_.find(name);
    return it == data_.end() ? nullptr : it->second;
}

// --- building ---

void TSlaveProperties::BuildGrid()
{
    dgSlave_ = new TKVGrid(RowCount, ColumnCount, this);
    dgSlave_->setObjectName(QStringLiteral("dgSlave"));
    dgSlave_->StartRowIndex = 2;
    dgSlave_->StartColIndex = 3;
    dgSlave_->horizontalHeader()->hide();
    dgSlave_->verticalHeader()->hide();
    dgSlave_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSlave_->setSelectionMode(QAbstractItemView::NoSelection);
    dgSlave_->setFocusPolicy(Qt::NoFocus);
    dgSlave_->setWordWrap(true);
    dgSlave_->setShowGrid(true);
    // The lines' wire pictures.
    dgSlave_->setItemDelegate(new TGridCellDelegate(dgSlave_));
    // Every column starts 34 pixels wide and every row 26 tall. The text, command, learn and
    // enable columns are then widened or narrowed from that base.
    for (int c = 0; c < ColumnCount; ++c)
        dgSlave_->setColumnWidth(c, 34);
    for (int r = 0; r < RowCount; ++r)
        dgSlave_->setRowHeight(r, 26);
    dgSlave_->setColumnWidth(colEvent, TextColumnWidth());
    dgSlave_->setColumnWidth(colSource, TextColumnWidth());
    dgSlave_->setColumnWidth(colCommand, 196);
    dgSlave_->setColumnWidth(colLearn, 26);
    dgSlave_->setColumnWidth(colEnabled, 26);
    // The lines' row: the number above the wire picture, as tall as the validator's rows.
    dgSlave_->setRowHeight(1, 26);
    // Room for the column titles of the first row.
    dgSlave_->setRowHeight(0, 40);
    // The fixed height is the sum of all row heights plus the frame on both sides, so all rows
    // show without a vertical scroll bar.
    int height = 2 * dgSlave_->frameWidth();
    for (int r = 0; r < RowCount; ++r)
        height += dgSlave_->rowHeight(r);
    dgSlave_->setFixedHeight(height);
    // Two text columns, six 34-pixel columns, the command column's minimum, the learn and enable
    // columns of 26 pixels, and one pixel per column for the grid lines.
    dgSlave_->setMinimumWidth(2 * dgSlave_->frameWidth() + TextColumnWidth() * 2 + 34 * 6 +
                              MinCommandWidth + 26 * 2 + ColumnCount);
    dgSlave_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    dgSlave_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgSlave_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sees the grid's resizes, and each one refits the command column.
    dgSlave_->installEventFilter(this);

    connect(dgSlave_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { SlaveClick(row, column); });
    connect(dgSlave_, &QTableWidget::cellEntered, this,
            [this](int row, int column) { dgSlave_->SetHint(SlaveHint(row, column)); });
    connect(dgSlave_, &TKVGrid::MouseLeave, this, [this] { dgSlave_->SetHint(QString()); });
}

void TSlaveProperties::BuildMenu()
{
    pmCmd_ = new QMenu(this);
    pmCmd_->setObjectName(QStringLiteral("pmCmd"));
    // Each action's tag is the command's index. ChooseCommand receives it, and the click handler
    // compares it with the event's command to tick the current one.
    for (int tag = 0; tag < CommandCount; ++tag) {
        QAction *action = pmCmd_->addAction(Commands()[std::size_t(tag)]);
        action->setCheckable(true);
        action->setData(tag);
        connect(action, &QAction::triggered, this,
                [this, tag] { ChooseCommand(std::uint8_t(tag)); });
    }
}

bool TSlaveProperties::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on to the base filter, so it is not consumed here.
    if (watched == dgSlave_ && event->type() == QEvent::Resize) FitCommandColumn();
    return TKVFrame::eventFilter(watched, event);
}

int TSlaveProperties::TextColumnWidth() const
{
    // The event and data-source columns hold their widest texts in the grid's font.
    const QFontMetrics fm(dgSlave_->font());
    // The width is the widest of the event caption and both source texts plus 12 pixels of
    // padding, and never less than 72.
    int text = fm.horizontalAdvance(U(u"Событие 8"));
    for (bool manual : {false, true})
        text = std::max(text, fm.horizontalAdvance(SourceText(manual)));
    return std::max(72, text + 12);
}

void TSlaveProperties::FitCommandColumn()
{
    // For example, a viewport of 700 with the other columns summing to 400 and 10 grid lines gives
    // 700 - 10 - 1 - 400 = 289. A result below 204 is raised to 204.
    int others = 0;
    for (int c = 0; c < ColumnCount; ++c)
        if (c != colCommand) others += dgSlave_->columnWidth(c);
    const int lines = dgSlave_->showGrid() ? ColumnCount - 1 : 0;
    const int width = dgSlave_->viewport()->width() - lines - 1 - others;
    dgSlave_->setColumnWidth(colCommand, std::max(width, MinCommandWidth));
}

void TSlaveProperties::RegisterHandlers()
{
    // These wrap the handler kinds so that each one is keyed by the item name plus "Load", "Store"
    // or "SetDefaultState" and drops the sender argument.
    auto load = [this](const char *name, std::function<void(std::uint8_t, int)> f) {
        handlers_.Add<TLoadDataEvent>(
            std::string(name) + "Load",
            [f](QObject *, std::uint8_t src, int index) { f(src, index); });
    };
    auto store = [this](const char *name, std::function<void(std::uint8_t &, int)> f) {
        handlers_.Add<TStoreDataEvent>(
            std::string(name) + "Store",
            [f](QObject *, std::uint8_t &value, int index) { f(value, index); });
    };
    auto byDefault = [this](const char *name, std::function<void(std::uint8_t &, int)> f) {
        handlers_.Add<TSetDefaultEvent>(
            std::string(name) + "SetDefaultState",
            [f](QObject *, std::uint8_t &value, int index) { f(value, index); });
    };

    // Each Load passes the byte into the model and redraws. Each Store reads the byte back from
    // the model.
    load("kvdUpDown", [this](std::uint8_t src, int) {
        model_.LoadUpDown(src);
        Draw();
    });
    store("kvdUpDown", [this](std::uint8_t &v, int) { v = model_.StoreUpDown(); });
    byDefault("kvdUpDown", [this](std::uint8_t &v, int) {
        // Restoring the default sets both the byte handed back and the model, so the grid shows
        // the default before it is written.
        v = DefaultPolarityByte;
        model_.LoadUpDown(v);
        Draw();
    });

    load("kvdLearned", [this](std::uint8_t src, int) {
        model_.LoadLearned(src);
        Draw();
    });
    store("kvdLearned", [this](std::uint8_t &v, int) { v = model_.StoreLearned(); });
    byDefault("kvdLearned", [this](std::uint8_t &v, int) {
        v = 0;
        model_.LoadLearned(0);
        Draw();
    });

    load("kvdMask", [this](std::uint8_t src, int index) {
        model_.LoadMask(index, src);
        Draw();
    });
    store("kvdMask", [this](std::uint8_t &v, int index) {
        // An index outside the events leaves the byte as it was passed in.
        if (index >= 0 && index < EventCount) v = model_.StoreMask(index);
    });
    byDefault("kvdMask", [this](std::uint8_t &v, int index) {
        v = DefaultMaskByte;
        model_.LoadMask(index, v);
        Draw();
    });

    load("kvdCmd", [this](std::uint8_t src, int index) {
        model_.LoadCommand(index, src);
        Draw();
    });
    store("kvdCmd", [this](std::uint8_t &v, int index) {
        if (index >= 0 && index < EventCount) v = model_.StoreCommand(index);
    });
    byDefault("kvdCmd", [this](std::uint8_t &v, int index) {
        if (index >= 0 && index < EventCount) v = model_.DefaultCommandOf(index);
        Draw();
    });

    load("kvdSeqEvent", [this](std::uint8_t src, int) {
        model_.SeqEvent = src;
        model_.ApplySourceRule();
        Draw();
    });
    // A module without the data-source choice always gets 0.
    store("kvdSeqEvent", [this](std::uint8_t &v, int) {
        v = SourceSupported(model_.ModuleVersion) ? model_.SeqEvent : 0;
    });
    // The Modify is queued to run after the default handler returns. The QPointer keeps it from
    // running if the page is destroyed before the queue is served.
    byDefault("kvdSeqEvent", [this](std::uint8_t &v, int) {
        v = 0;
        model_.SeqEvent = 0;
        Draw();
        // Restoring defaults writes the byte even when it is 0 already.
        QPointer<TSlaveProperties> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) self->Modify("kvdSeqEvent");
            },
            Qt::QueuedConnection);
    });

    load("kvdInputs", [this](std::uint8_t src, int) {
        // The zeroes a refresh puts in before the answer arrives are no states, whenever they
        // are loaded.
        if (TKVData *data = Data("kvdInputs"); data && !data->Received()) return;
        // Only the state row is redrawn, not the whole table.
        model_.LoadStates(src);
        statesKnown_ = true;
        DrawLineStates();
    });

    load("kvdSlaveV", [this](std::uint8_t src, int index) {
        // The version is applied only when LoadVersion returns true.
        if (model_.LoadVersion(index, src)) ApplyVersion();
    });

    // The module broadcasts the end of learning: the event learned, or 255. Only a running
    // learning run is completed, and with OK only for the event it learns.
    load("kvdLearnEvent", [this](std::uint8_t src, int) {
        if (TKVData *data = Data("kvdLearnEvent"); data && !data->Received()) return;
        // The result is kept even when no learning run is waiting for it.
        lastResult_ = src;
        // Outside a learning run, or before the dialog exists, the broadcast completes nothing.
        if (learning_ < 0 || !learnWait_) return;
        if (src == LearnCancel)
            learnWait_->Finish(false);
        else if (src == learning_)
            learnWait_->Finish(true);
    });
}

// --- drawing ---

void TSlaveProperties::ApplyVersion()
{
    // Without source support the source column gets width 0. Draw reads that width to decide
    // whether to write the source texts and title.
    const bool supported = model_.ApplySourceRule();
    const int width = supported ? TextColumnWidth() : 0;
    // The command column is refitted only when the source column's width actually changed.
    if (dgSlave_->columnWidth(colSource) != width) {
        dgSlave_->setColumnWidth(colSource, width);
        FitCommandColumn();
    }
    Draw();
}

void TSlaveProperties::Draw()
{
    QTableWidget *g = dgSlave_;
    const bool sourceShown = g->columnWidth(colSource) > 0;
    QTableWidgetItem *title = Cell(g, 0, colSource);
    if (sourceShown) title->setText(U(u"Источник данных"));
    title->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Cell(g, 0, colEvent);
    Cell(g, 0, colCommand);
    Cell(g, 0, colLearn);
    Cell(g, 0, colEnabled);
    for (int line = 0; line < LineCount; ++line) {
        const TLine &l = model_.Lines[std::size_t(line)];
        QTableWidgetItem *item = Cell(g, 0, colFirstLine + line);
        // U+2212 is the minus sign, so it matches the width of "+".
        item->setText(l.Polarity ? QStringLiteral("+") : QStringLiteral("\u2212"));
        if (l.PolaritySelectable)
            item->setBackground(ButtonColor);
        else
            SetDisabled(item);
    }
    // Row 1's line cells are drawn by DrawLineStates. Here only the other cells of that row are
    // blanked.
    for (int c = 0; c < ColumnCount; ++c)
        if (LineOfColumn(c) < 0) Cell(g, 1, c);
    DrawLineStates();
    for (int e = 0; e < EventCount; ++e) {
        const TEvent &ev = model_.Events[std::size_t(e)];
        const int row = FirstEventRow + e;
        QTableWidgetItem *item = Cell(g, row, colEvent);
        item->setText(U(u"Событие %1").arg(e + 1));
        item->setBackground(ButtonColor);
        item = Cell(g, row, colSource);
        if (sourceShown) {
            // Bit e of SeqEvent picks the event's source text. For example, SeqEvent 0b101 gives
            // events 0 and 2 the true text.
            item->setText(SourceText((model_.SeqEvent >> e) & 1));
            item->setBackground(ButtonColor);
        }
        for (int line = 0; line < LineCount; ++line) {
            item = Cell(g, row, colFirstLine + line);
            const std::uint8_t bit = model_.Lines[std::size_t(line)].Bit;
            // The check box reflects the line's own Bit in the mask, which is not necessarily its
            // column position.
            item->setCheckState((ev.Mask >> bit) & 1 ? Qt::Checked : Qt::Unchecked);
        }
        item = Cell(g, row, colCommand);
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        item->setBackground(ButtonColor);
        // An event without a command shows a blank, but still clickable, command cell.
        if (ev.CommandSet) item->setText(CommandCaption(ev.Command) + QStringLiteral("  \u25BE"));
        if (!ev.Enabled) item->setForeground(DisabledText);
        item = Cell(g, row, colLearn);
        item->setText(QStringLiteral("\u25CF"));
        // The learn cell is enabled only when the event has a command.
        if (ev.CommandSet)
            item->setBackground(ButtonColor);
        else
            SetDisabled(item);
        item = Cell(g, row, colEnabled);
        item->setCheckState(ev.Enabled ? Qt::Checked : Qt::Unchecked);
        // The enable cell is disabled only when the event has neither a command nor the enabled
        // flag.
        if (!ev.CommandSet && !ev.Enabled) SetDisabled(item);
    }
    emit ModelChanged();
}

void TSlaveProperties::ModuleAvailability(std::uint8_t address, bool available)
{
    // Only this module becoming unavailable clears the states. Any other address, or regained
    // availability, changes nothing.
    if (available || address != Address) return;
    statesKnown_ = false;
    DrawLineStates();
}

void TSlaveProperties::DrawLineStates()
{
    for (int line = 0; line < LineCount; ++line) {
        QTableWidgetItem *item = Cell(dgSlave_, 1, colFirstLine + line);
        item->setText(QString::number(line + 1));
        item->setData(WireRole, WireOfLine(line));
        // Because Cell cleared the background, a line shows no lamp while its states are unknown
        // or it is inactive.
        if (statesKnown_ && model_.IsActive(line))
            item->setBackground(model_.Lines[std::size_t(line)].Polarity ? ActiveLamp
                                                                         : NegativeLamp);
    }
}

// --- hints and clicks ---

QString TSlaveProperties::SlaveHint(int row, int column) const
{
    static const char16_t *sourceHint =
        u"Запоминание времени срабатывания входов (вкл)/порядка срабатывания (выкл)";
    // Row 0 gives title hints, the event rows give action hints, and row 1 gives none.
    if (row == 0) {
        if (column == colEvent || column == colCommand) return U(u"События");
        if (column == colSource) return U(sourceHint);
        if (const int line = LineOfColumn(column); line >= 0)
            return model_.Lines[std::size_t(line)].PolaritySelectable ? U(u"Изменить полярность")
                                                                      : U(u"Полярность");
        if (column == colLearn) return U(u"Обучение");
        if (column == colEnabled) return U(u"Разрешение обработки событий");
        return {};
    }
    if (EventOfRow(row) < 0) return {};
    if (column == colEvent) return U(u"Показать график");
    if (column == colSource) return U(sourceHint);
    if (LineOfColumn(column) >= 0) return U(u"Маска учета входов при определении события");
    if (column == colLearn) return U(u"Обучить событию");
    if (column == colEnabled) return U(u"Разрешить обработку события");
    return {};
}

void TSlaveProperties::SlaveClick(int row, int column)
{
    // A click on a polarity cell changes it only when the model's TogglePolarity reports a change.
    // Only then is kvdUpDown marked for writing.
    if (row == 0) {
        const int line = LineOfColumn(column);
        if (line >= 0 && model_.TogglePolarity(line)) {
            Modify("kvdUpDown");
            Draw();
        }
        return;
    }
    const int e = EventOfRow(row);
    if (e < 0) return;
    // The current event is set on any event-row click, so a later command-menu choice applies to
    // this row.
    currentEvent_ = e;
    TEvent &ev = model_.Events[std::size_t(e)];
    switch (column) {
    case colEvent:
        // The data page with this event's chart alone expanded, as a history entry.
        emit PageRequested(QStringLiteral("aSlaveData"), e);
        return;
    case colSource:
        // While the source column is hidden, clicks on it are ignored.
        if (dgSlave_->columnWidth(colSource) == 0) return;
        model_.ToggleSource(e);
        Modify("kvdSeqEvent");
        break;
    case colCommand: {
        // The action of the event's current command is ticked. No action is ticked when the event
        // has no command.
        for (QAction *action : pmCmd_->actions())
            action->setChecked(ev.CommandSet && action->data().toInt() == ev.Command);
        const QRect cell = dgSlave_->visualRect(dgSlave_->model()->index(row, column));
        // The menu pops up below the cell without blocking, and the choice reaches ChooseCommand
        // through the action's triggered signal.
        pmCmd_->popup(dgSlave_->viewport()->mapToGlobal(cell.bottomLeft()));
        return;
    }
    case colLearn:
        // Learning is queued to run after the click has been handled. Guarded runs it with the
        // window so that what it raises is reported.
        if (ev.CommandSet) Post([this, e] { Learn(e); });
        return;
    case colEnabled:
        // When the model refuses the toggle, nothing is written and no redraw happens.
        if (!model_.ToggleEnabled(e)) return;
        Modify("kvdLearned");
        break;
    default:
        if (const int line = LineOfColumn(column); line >= 0) {
            model_.ToggleMask(e, line);
            Modify("kvdMask");
        }
        break;
    }
    Draw();
}

void TSlaveProperties::ChooseCommand(std::uint8_t command)
{
    // Uses the event stored by the last event-row click.
    model_.ChooseCommand(currentEvent_, command);
    Modify("kvdCmd");
    Draw();
}

void TSlaveProperties::ToggleMask(int event, int line)
{
    model_.ToggleMask(event, line);
    Modify("kvdMask");
    Draw();
}

void TSlaveProperties::Modify(const char *item)
{
    // Only the bound memory item is flagged. Nothing is sent here, and a missing item or memory is
    // silently skipped.
    TKVData *data = Data(item);
    if (TBaseDeviceMemoryItem *mem = data ? data->GetMem() : nullptr) mem->SetModified(true);
}

// --- learning ---

void TSlaveProperties::Post(std::function<void()> run)
{
    // Runs once control returns to the event loop, wrapped in Guarded for the page's window.
    QMetaObject::invokeMethod(
        this, [this, run = std::move(run)] { Guarded(window(), run); }, Qt::QueuedConnection);
}

bool TSlaveProperties::RunWriteAction()
{
    // Pending changes reach the module before it learns; a write that leaves them pending
    // (the module did not take them) stops the learning.
    auto *action = window()->findChild<QAction *>(QStringLiteral("aWrite4"));
    // A missing or disabled write action counts as nothing pending.
    if (!action || !action->isEnabled()) return true;
    action->trigger();
    TKVData *data = Data("kvdCmd");
    TBaseDeviceMemoryItem *mem = data ? data->GetMem() : nullptr;
    // Success means the command item's memory is no longer modified, or there is no such memory.
    return !mem || !mem->IsModified();
}

bool TSlaveProperties::LearnRequest(std::uint8_t byte)
{
    TAdapter *adapter = Adapter();
    // Without an adapter, or while offline, the request counts as refused.
    if (!adapter || adapter->IsOffline()) return false;
    TAdapter::TAnswer answer{};
    bool answered = false;
    try {
        answered =
            adapter->Request(ProgramAddress, Address, CmdLearn, 1, &byte, answer, LearnTimeoutMs);
    } catch (const std::exception &) {
        answered = false;
    }
    // Only a real answer that echoes the byte counts; a silent module's zeros do not.
    return answered && adapter->LastAnswer().DataLen >= 1 && answer[0] == byte;
}

void TSlaveProperties::Learn(int event)
{
    // No second run starts while one is active, and the index must name an event.
    if (learning_ >= 0 || event < 0 || event >= EventCount) return;
    const TEvent &ev = model_.Events[std::size_t(event)];
    // A byte outside the commands is no command, for learning too.
    if (!ev.CommandSet || ev.Command >= CommandCount) return;
    // The dialog is created once and kept through a QPointer.
    if (!learnWait_) learnWait_ = new TLearnWait(this);
    if (!RunWriteAction()) return;

    const QString text = QLatin1Char('"') + CommandCaption(ev.Command) + QLatin1Char('"');
    learnWait_->SetCaption(U(u"Обучить событию"));
    SetStatus(U(u"Обучение событию %1...").arg(text));
    learnWait_->SetTexts(QString::fromUtf8(TLearnWait::DefaultInstruction), text);
    learnWait_->Finish(false);
    // A refused request raises before learning_ is set, so no state is left behind.
    if (!LearnRequest(std::uint8_t(event))) throw EKorvan(U(u"Команда обучения не принята."));

    TAdapter *adapter = Adapter();
    // learning_ is set before the main unit is told and the dialog runs, so the broadcast handler
    // can finish the dialog. It is reset on every path out, including on exceptions.
    learning_ = event;
    int result = QDialog::Rejected;
    try {
        adapter->Send(ProgramAddress, MainUnitAddress, CmdMainLearn, 0, nullptr, false, false);
        result = learnWait_->exec();
    } catch (...) {
        learning_ = -1;
        throw;
    }
    learning_ = -1;
    if (result == QDialog::Accepted) {
        // On success the learned flags are read back from the module, since learning changed them
        // there.
        Reload("kvdLearned");
        SetStatus(U(u"Обучение закончено"));
        Reload("kvdLearned");
    } else {
        SetStatus(U(u"Обучение отменено"));
        // On cancel the module is sent 255 to stop learning. A failure of that request is ignored.
        TAdapter::TAnswer answer{};
        const std::uint8_t cancel = LearnCancel;
        try {
            adapter->Request(ProgramAddress, Address, CmdLearn, 1, &cancel, answer, LearnTimeoutMs);
        } catch (const std::exception &) {
        }
        Draw();
    }
    // On both outcomes the module is made active again afterwards.
    SendActive(true);
    Draw();
}

void TSlaveProperties::Reload(const char *item)
{
    if (TKVData *data = Data(item)) data->ReloadData();
}

// --- activation ---

void TSlaveProperties::SendActive(bool on)
{
    TAdapter *adapter = Adapter();
    // Without an adapter, or while offline, nothing is sent.
    if (!adapter || adapter->IsOffline()) return;
    const std::uint8_t byte = on ? 1 : 0;
    try {
        adapter->Send(ProgramAddress, Address, CmdActive, 1, &byte, false, false);
    } catch (const std::exception &) {
        // The adapter reports its own failures.
    }
}

void TSlaveProperties::Activate()
{
    // Activating the page makes the module active and refits the command column to the current
    // width.
    TKVFrame::Activate();
    SendActive(true);
    FitCommandColumn();
}

void TSlaveProperties::Deactivate()
{
    // The module is made inactive before the base class deactivates the page.
    SendActive(false);
    TKVFrame::Deactivate();
}

TAdapter *TSlaveProperties::Adapter() const
{
    // The adapter is taken from the first data item, in name order, whose memory belongs to a
    // device that has an owner.
    for (const auto &[name, data] : data_) {
        auto *item = data ? dynamic_cast<TDeviceMemoryItem *>(data->GetMem()) : nullptr;
        if (item && item->Device() && item->Device()->Owner())
            return item->Device()->Owner()->Adapter();
    }
    return nullptr;
}

} // namespace korvan
