/*
 * Base for the input and output pages: it owns the grid of functions against pins, frames the
 * cells of functions whose assignment byte is changed and not written, finds the page's data items
 * by memory, and writes the main unit's settings memory before restarting it. CreateGrid must run
 * first, because the other methods go through grid_. The grid asks ColumnUnwritten and the
 * subclass's AssignedAt which cells to frame. MarkUnwrittenCells fills the column set those
 * answers come from. WriteAndRestart reaches the bus through Devices, which finds the device
 * collection from any data item of the page.
 */
#include "iopage.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "bound/controls/kvdata.h"
#include "buslink/adapter.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "iogrid.h"
#include "shell/frame/systemrestart.h"

namespace korvan {

namespace {

// Sender and receiver of the restart frame in WriteAndRestart.
constexpr std::uint8_t PcAddress = 1;
constexpr std::uint8_t MainAddress = 2;
// Command and its single data byte of that restart frame.
constexpr std::uint8_t RestartCommand = 0;
constexpr std::uint8_t RestartArgument = 128;

} // namespace

TIoPage::TIoPage(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress) {}

// Static texts; both the question box and the refusal box use the same caption.
QString TIoPage::RestartQuestionText()
{
    return QString::fromUtf16(u"Сдаланные изменения будут работать только после сохранения и "
                              u"перезагрузки системы. Сделать это сейчас?");
}

QString TIoPage::RestartCaptionText()
{
    return QString::fromUtf16(u"Внимание, сохранение данных!!!");
}

QString TIoPage::RestartRefusedText()
{
    return QString::fromUtf16(u"Главный модуль недоступен: изменения не записаны, "
                              u"они будут работать после записи и перезагрузки системы");
}

QString TIoPage::FlashNotWrittenText()
{
    return QString::fromUtf16(u"Изменения памяти настроек Flash главного модуля не записаны: "
                              u"запишите их после повторного входа в программирование");
}

void TIoPage::CreateGrid(int columns, const char *name)
{
    grid_ = new TIoGrid(columns, this);
    grid_->setObjectName(QLatin1String(name));
    // A cell is framed only when its column's byte is unwritten and the cell is either row 0 (the
    // function's picture) or the pin the function is on now. Example: column 4 unwritten and its
    // function on row 3 frames cells (0,4) and (3,4).
    grid_->CellUnwritten = [this](int row, int column) {
        return ColumnUnwritten(column) && (row == 0 || AssignedAt(row, column));
    };
    // Grid hints go straight to the status bar.
    connect(grid_, &TIoGrid::HintChanged, this, &TIoPage::SetStatus);
}

bool TIoPage::MarkUnwrittenCells()
{
    std::set<int> columns;
    TKVData *data = DataOf(AssignmentMemory());
    // Only a device memory item can report unwritten bytes; any other memory, or none, leaves the
    // set empty and so clears every frame.
    const auto *item = data ? dynamic_cast<const TDeviceMemoryItem *>(data->GetMem()) : nullptr;
    if (grid_ && item && item->IsValid()) {
        // Column 0 holds the pins and has no assignment byte, so the scan starts at column 1.
        for (int column = 1; column < grid_->columnCount(); ++column) {
            const int address = AssignmentAddress(column);
            // AssignmentAddress gives -1 for a column without a function; the range test also
            // drops addresses past the item's size.
            if (address >= 0 && address < item->Size() && item->IsUnwritten(address))
                columns.insert(column);
        }
    }
    // The grid is repainted only when the set of framed columns actually changes.
    if (columns != unwrittenColumns_) {
        unwrittenColumns_.swap(columns);
        grid_->UpdateAll();
    }
    return !unwrittenColumns_.empty();
}

QWidget *TIoPage::UnwrittenCellsWidget() const
{
    return grid_;
}

void TIoPage::FillPanelWithGrid()
{
    QWidget *panel = grid_ ? grid_->parentWidget() : nullptr;
    auto *layout = panel ? qobject_cast<QBoxLayout *>(panel->layout()) : nullptr;
    if (!layout) return;
    // Walking back to front keeps the indices of the items not yet visited valid while takeAt
    // removes items. Removing the spacers lets the grid's stretch factor take all the spare
    // height.
    for (int i = layout->count() - 1; i >= 0; --i) {
        if (layout->itemAt(i)->spacerItem()) delete layout->takeAt(i);
    }
    layout->setStretchFactor(grid_, 1);
    // Only the vertical policy changes; the horizontal one is kept.
    panel->setSizePolicy(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

void TIoPage::Activate()
{
    // An enabled grid takes the focus in place of the base activation; a disabled one falls back
    // to TKVFrame::Activate.
    if (grid_ && grid_->isEnabled()) {
        if (QWidget *panel = grid_->parentWidget()) panel->setVisible(true);
        grid_->setFocus(Qt::OtherFocusReason);
        return;
    }
    TKVFrame::Activate();
}

TKVData *TIoPage::DataOf(TMemoryLocation memory) const
{
    // Returns the first data item bound to the grid for that memory that has memory attached, so
    // callers may use GetMem() without a null test; nullptr when none matches.
    for (TKVData *data : findChildren<TKVData *>())
        if (data->Control() == grid_ && data->GetMemID() == memory && data->GetMem()) return data;
    return nullptr;
}

void TIoPage::RelinkAssignments(const io::TIoModel &model)
{
    const TMemoryLocation memory = model.AssignmentMemory();
    for (TKVData *data : findChildren<TKVData *>()) {
        if (data->Control() != grid_ || data->GetMemID() != memory) continue;
        // Only bytes that are assignment bytes of that memory are reloaded, and only from a valid
        // copy.
        if (!io::AssignmentAt(memory, data->GetAddr())) continue;
        if (data->GetMem() && data->GetMem()->IsValid()) data->LoadData();
    }
}

void TIoPage::MarkModified(TMemoryLocation memory)
{
    if (TKVData *data = DataOf(memory)) data->GetMem()->SetModified(true);
}

void TIoPage::KeepGridEnabled(QObject *, bool)
{
    // The requested state is ignored: the grid stays enabled and is repainted, so each column
    // redraws its own availability.
    if (grid_) grid_->setEnabled(true);
    if (grid_) grid_->UpdateAll();
}

TLanDevices *TIoPage::Devices() const
{
    // The first data item whose memory belongs to a device with an owner gives the collection;
    // nullptr makes WriteAndRestart refuse.
    for (TKVData *data : findChildren<TKVData *>()) {
        auto *item = dynamic_cast<TDeviceMemoryItem *>(data->GetMem());
        if (item && item->Device() && item->Device()->Owner()) return item->Device()->Owner();
    }
    return nullptr;
}

bool TIoPage::AskRestart()
{
    QMessageBox box(QMessageBox::Warning, RestartCaptionText(), RestartQuestionText(),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("SaveRestartQuestion"));
    // Anything but OK, including closing the box, counts as declined.
    return box.exec() == QMessageBox::Ok;
}

bool TIoPage::WriteAndRestart()
{
    TLanDevices *devices = Devices();
    TLanDevice *main = devices ? devices->DeviceByAddr(MainAddress) : nullptr;
    TAdapter *adapter = devices ? devices->Adapter() : nullptr;
    // Checked again before each send, since the link can change while a modal box is open; an
    // exception from any check counts as not ready.
    const auto ready = [&] {
        try {
            return main && adapter && !adapter->IsOffline() && main->IsPresent() &&
                   main->HasAccess();
        } catch (const std::exception &) {
            return false;
        }
    };
    // The main unit's write ("Главный модуль"): the settings memory, where the assignments
    // that need the restart are kept (boards B and C).
    bool written = false;
    if (ready()) {
        try {
            // Only the settings memory is written here.
            devices->WriteDevice(main, MemoryBit(mlExt));
            // The write counts only when nothing in that memory is still modified afterwards, so a
            // partial write is treated as a refusal.
            written = !main->AnyModified(MemoryBit(mlExt));
        } catch (const std::exception &) {
        }
    }
    if (!written) {
        // The change stays in memory until the user writes it himself.
        SetStatus(RestartRefusedText());
        QMessageBox box(QMessageBox::Information, RestartCaptionText(), RestartRefusedText(),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("RestartRefused"));
        box.exec();
        return false;
    }
    // Then the restart, asked as the main window asks it. Changes of the flash memory are not
    // part of this write: the question tells the user before the unit leaves programming
    // (they stay marked unwritten).
    const bool flashPending = main->AnyModified(MemoryBit(mlFlash));
    // Declined, the settings stay written and the unit works on until it is restarted.
    if (!AskSystemRestart(this, flashPending ? FlashNotWrittenText() : QString())) return false;
    // The link may have dropped while the restart question was open.
    if (!ready()) return false;
    const std::uint8_t data[1] = {RestartArgument};
    try {
        // A one-byte frame; an exception gives false, and true means only that Send returned.
        adapter->Send(PcAddress, MainAddress, RestartCommand, 1, data, false, false);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace korvan
