/*
 * Draws the slave module's recorded events as one fixed-size TKVGrid per event, whose chart cells
 * TChartDelegate paints through PaintSamples() and ImageAt(). Load handlers shared by all events'
 * data items fill the timelines, sequences, sequence lengths, pointers and version, and tell the
 * events apart by the trailing number of the sender's name. Pointers are checked against the data
 * memory's size and moved onto the record data items, which then read from the new place. Line
 * bits, polarities, masks and data sources come from the sibling TSlaveProperties page, found
 * lazily and cached; its ModelChanged signal redraws every grid. Clicks on the mask column toggle
 * the mask there, and other clicks ask for the properties page.
 */
#include "slavedata.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "bound/controls/kvdata.h"
#include "catalogue/pagetables.h"
#include "devmem/devicememoryitem.h"
#include "shell/frame/kvgrid.h"
#include "shell/frame/pagebuilder.h"
#include "slaveproperties.h"

namespace korvan {

using namespace slave;

namespace {

// One title row above the lines, and column 0 for the line number, chart columns, then the mask
// column.
constexpr int GridRows = 7;
constexpr int GridColumns = 17;
// Eight pictures of this width fill a 32-pixel chart column, one per sample bit.
constexpr int ImageWidth = 4;
constexpr int ImageHeight = 6;

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The event of a data item by its name's number ("kvdA3", "kvdM3", "kvdMS3": event 2).
int EventOf(QObject *sender)
{
    const QString name = sender ? sender->objectName() : QString();
    // Scans back over the trailing digits: "kvdMS12" leaves i before "12"; a name without digits
    // yields an empty string, toInt gives 0, and the result is -1.
    int i = name.size();
    while (i > 0 && name.at(i - 1).isDigit())
        --i;
    const int n = name.mid(i).toInt();
    // Numbers outside 1..EventCount give -1, which every handler treats as not its own.
    return n >= 1 && n <= EventCount ? n - 1 : -1;
}

// The sample pictures, 4 x 6 pixels each.
void DrawImage(QPainter &painter, int x, int y, TSlaveData::TSampleImage image)
{
    // Inactive is a 2-pixel bar at the bottom, active and active step fill the whole picture in
    // two colours, and beyond is a thinner bar through the middle, one pixel short of the full
    // width.
    switch (image) {
    case TSlaveData::siInactive:
        painter.fillRect(x, y + ImageHeight - 2, ImageWidth, 2, QColor(0x70, 0x70, 0x70));
        break;
    case TSlaveData::siActive:
        painter.fillRect(x, y, ImageWidth, ImageHeight, QColor(0x20, 0xA0, 0x20));
        break;
    case TSlaveData::siBeyond:
        painter.fillRect(x, y + ImageHeight / 2 - 1, ImageWidth - 1, 2, QColor(0xC8, 0xC8, 0xC8));
        break;
    case TSlaveData::siActiveStep:
        painter.fillRect(x, y, ImageWidth, ImageHeight, QColor(0x20, 0x50, 0xD0));
        break;
    }
}

// Draws the chart cells of one grid from the page's samples; the other cells as items.
class TChartDelegate : public QStyledItemDelegate
{
public:
    // Holds the page by reference; the delegate is owned by its grid, which BuildGrids() makes a
    // child of the page.
    TChartDelegate(const TSlaveData &page, int event, QObject *parent)
        : QStyledItemDelegate(parent), page_(page), event_(event)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int row = index.row();
        const int column = index.column();
        // Only the chart area is drawn by the page; the title, line numbers and mask cells go
        // through the default item painting.
        if (row >= 1 && row <= LineCount && column >= 1 && column <= SampleGroups) {
            page_.PaintSamples(event_, *painter, option.rect, row, column);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    const TSlaveData &page_;
    int event_;
};

} // namespace

TSlaveData::TSlaveData(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress)
{
    for (int e = 0; e < EventCount; ++e) {
        // Pointers start as fitting, so charts draw before any pointer has been checked.
        recordAddress_[std::size_t(e)] = 0;
        recordOk_[std::size_t(e)] = true;
        sequenceOk_[std::size_t(e)] = true;
    }
    // The grids must exist before Build() and before Redraw(), which skips any event whose grid is
    // still null.
    BuildGrids();
    RegisterHandlers();
    TPageBuilder builder(*this, handlers_);
    builder.Build(SlaveDataTable());
    Redraw();
}

void TSlaveData::AfterCreate()
{
    // Looks up the properties page and connects its ModelChanged before redrawing with its model.
    Properties();
    Redraw();
}

void TSlaveData::Activate()
{
    TKVFrame::Activate();
    Redraw();
}

TSlaveProperties *TSlaveData::Properties() const
{
    // The QPointer becomes null if the page is destroyed, so the search runs again; while a page
    // is cached, no second connection is made.
    if (!properties_ && parentWidget()) {
        for (QObject *sibling : parentWidget()->children()) {
            if (auto *page = qobject_cast<TSlaveProperties *>(sibling)) {
                properties_ = page;
                // The masks, polarities and data sources are the properties page's.
                connect(page, &TSlaveProperties::ModelChanged, this,
                        [self = const_cast<TSlaveData *>(this)] { self->Redraw(); });
                break;
            }
        }
    }
    return properties_;
}

TKVData *TSlaveData::Data(const QString &name) const
{
    return findChild<TKVData *>(name);
}

// --- building ---

void TSlaveData::BuildGrids()
{
    for (int e = 0; e < EventCount; ++e) {
        auto *grid = new TKVGrid(GridRows, GridColumns, this);
        // Named dg1, dg2, … by event number from 1.
        grid->setObjectName(QStringLiteral("dg%1").arg(e + 1));
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::NoSelection);
        grid->setFocusPolicy(Qt::NoFocus);
        // The delegate gets the event index so it draws that event's samples.
        grid->setItemDelegate(new TChartDelegate(*this, e, grid));
        for (int c = 0; c < GridColumns; ++c)
            grid->setColumnWidth(c, 32);
        for (int r = 0; r < GridRows; ++r)
            grid->setRowHeight(r, 16);
        grid->setColumnWidth(0, 44);
        // Wide enough for the mask caption plus a check box sized like a default row.
        grid->setColumnWidth(MaskColumn, grid->verticalHeader()->defaultSectionSize() +
                                             grid->fontMetrics().horizontalAdvance(U(u"Вкл.")));
        // The title cell in row 0 spans every column before the mask column.
        grid->setSpan(0, 0, 1, MaskColumn);
        // The fixed size is the sum of all columns and rows plus the frame on both sides, so no
        // scroll bar is needed.
        int width = 2 * grid->frameWidth();
        for (int c = 0; c < GridColumns; ++c)
            width += grid->columnWidth(c);
        int height = 2 * grid->frameWidth();
        for (int r = 0; r < GridRows; ++r)
            height += grid->rowHeight(r);
        grid->setFixedSize(width, height);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(grid, &QTableWidget::cellClicked, this,
                [this, e](int row, int column) { ChartClick(e, row, column); });
        connect(grid, &QTableWidget::cellEntered, this, [grid](int row, int column) {
            // Only the mask cells below the caption row show the hint; any other cell clears it.
            grid->SetHint(column == MaskColumn && row >= 1
                              ? U(u"Маска учета входов при определении события")
                              : QString());
        });
        connect(grid, &TKVGrid::MouseLeave, this, [grid] { grid->SetHint(QString()); });
        grids_[std::size_t(e)] = grid;
    }
}

void TSlaveData::RegisterHandlers()
{
    handlers_.Add<TLoadDataEvent>("kvdSlaveVLoad", [this](QObject *, std::uint8_t src, int index) {
        // The version arrives high byte first; a zero version leaves the grids as they are.
        if (index == 0) version_ = src << 8;
        if (index == 1) {
            version_ += src;
            if (version_ != 0) Redraw();
        }
    });

    // Recording pointers, little-endian; applied once the pointer is whole.
    handlers_.Add<TLoadDataEvent>("kvdA1Load",
                                  [this](QObject *sender, std::uint8_t src, int index) {
                                      // One handler serves every event's pointer item, told apart
                                      // by EventOf(); the low byte waits in recordAddress_ until
                                      // the high byte completes it.
                                      const int e = EventOf(sender);
                                      if (e < 0) return;
                                      int &address = recordAddress_[std::size_t(e)];
                                      if (index == 0) address = src;
                                      if (index == 1)
                                          SetRecordAddress(e, src * 256 + (address & 0xFF));
                                  });
    handlers_.Add<TSetDefaultEvent>(
        "kvdA1SetDefaultState", [this](QObject *sender, std::uint8_t &value, int index) {
            const int e = EventOf(sender);
            if (e < 0) return;
            // The default pointer is written out low byte first, and applied once its high byte is
            // filled in.
            const int address = DefaultRecordAddress(e);
            value = std::uint8_t(index == 0 ? address & 0xFF : address >> 8);
            if (index == 1) SetRecordAddress(e, address);
        });

    handlers_.Add<TLoadDataEvent>("kvdSA1Load", [this](QObject *, std::uint8_t src, int index) {
        if (index == 0) sequenceBase_ = src;
        if (index != 1) return;
        // The bytes come in low then high; once whole, each event's sequence sits SequenceStep
        // further than the one before.
        sequenceBase_ = src * 256 + (sequenceBase_ & 0xFF);
        for (int e = 0; e < EventCount; ++e)
            SetSequenceAddress(e, sequenceBase_ + SequenceStep * e);
    });
    handlers_.Add<TSetDefaultEvent>("kvdSA1SetDefaultState",
                                    [this](QObject *, std::uint8_t &value, int index) {
                                        // The low default byte is written as 0, the high one as
                                        // SequenceBase's high byte.
                                        value = index == 0 ? 0 : SequenceBase >> 8;
                                        if (index != 1) return;
                                        sequenceBase_ = SequenceBase;
                                        for (int e = 0; e < EventCount; ++e)
                                            SetSequenceAddress(e, DefaultSequenceAddress(e));
                                    });

    handlers_.Add<TLoadDataEvent>("kvdM1Load", [this](QObject *sender, std::uint8_t src,
                                                      int index) {
        const int e = EventOf(sender);
        if (e < 0 || index < 0 || index >= RecordSize) return;
        // Bytes interleave the lines: byte i belongs to line bit i % LineCount, sample group i /
        // LineCount; with six lines, byte 13 is bit 1 of group 2.
        timelines_[std::size_t(e)][std::size_t(index % LineCount)][std::size_t(index / LineCount)] =
            src;
        // The grid is redrawn once, when the last byte of the record arrives.
        if (index == RecordSize - 1) DrawGrid(e);
    });
    // The recordings are the module's; nothing of them is changed here.
    handlers_.Add<TStoreDataEvent>("kvdM1Store", [](QObject *, std::uint8_t &, int) {});
    handlers_.Add<TSetDefaultEvent>("kvdM1SetDefaultState", [this](QObject *sender,
                                                                   std::uint8_t &value, int index) {
        // value is zeroed even for an unknown sender or an index out of range.
        const int e = EventOf(sender);
        value = 0;
        if (e < 0 || index < 0 || index >= RecordSize) return;
        timelines_[std::size_t(e)][std::size_t(index % LineCount)][std::size_t(index / LineCount)] =
            0;
        if (index == RecordSize - 1) DrawGrid(e);
    });

    handlers_.Add<TLoadDataEvent>("kvdMS1Load",
                                  [this](QObject *sender, std::uint8_t src, int index) {
                                      const int e = EventOf(sender);
                                      if (e < 0 || index < 0 || index >= StepCount) return;
                                      sequences_[std::size_t(e)][std::size_t(index)] = src;
                                      if (index == StepCount - 1) DrawGrid(e);
                                  });
    handlers_.Add<TSetDefaultEvent>("kvdMS1SetDefaultState",
                                    [this](QObject *sender, std::uint8_t &value, int index) {
                                        const int e = EventOf(sender);
                                        value = 0;
                                        if (e < 0 || index < 0 || index >= StepCount) return;
                                        sequences_[std::size_t(e)][std::size_t(index)] = 0;
                                        if (index == StepCount - 1) DrawGrid(e);
                                    });

    handlers_.Add<TLoadDataEvent>("kvdSeqLensLoad", [this](QObject *, std::uint8_t src, int index) {
        if (index < 0 || index >= EventCount) return;
        // Here the index is the event, not a byte of a record, so each length redraws its own
        // grid.
        seqLens_[std::size_t(index)] = src;
        DrawGrid(index);
    });
    handlers_.Add<TSetDefaultEvent>("kvdSeqLensSetDefaultState",
                                    [this](QObject *, std::uint8_t &value, int index) {
                                        value = 0;
                                        if (index < 0 || index >= EventCount) return;
                                        seqLens_[std::size_t(index)] = 0;
                                        DrawGrid(index);
                                    });
}

int TSlaveData::DataMemorySize() const
{
    // The size of kvdM1's device memory item stands for the data memory of every event; 0 without
    // one.
    TKVData *data = Data(QStringLiteral("kvdM1"));
    auto *item = data ? dynamic_cast<TDeviceMemoryItem *>(data->GetMem()) : nullptr;
    return item ? item->Size() : 0;
}

// A pointer is taken only when the whole record lies inside the data memory; the next read
// of the data memory then covers the new place.
void TSlaveData::SetRecordAddress(int event, int address)
{
    // Stored even when it does not fit; only a fitting pointer moves the data item.
    recordAddress_[std::size_t(event)] = address;
    const int size = DataMemorySize();
    // A failed fit makes ImageAt() draw every sample inactive and Title() report the recording as
    // unavailable.
    const bool ok = size > 0 && RecordFits(address, RecordSize, size);
    recordOk_[std::size_t(event)] = ok;
    TKVData *data = Data(QStringLiteral("kvdM%1").arg(event + 1));
    if (ok && data && data->GetAddr() != address) {
        data->SetAddr(address);
        if (data->GetMem()) data->GetMem()->ResetReadPlan();
    }
    DrawGrid(event);
}

void TSlaveData::SetSequenceAddress(int event, int address)
{
    const int size = DataMemorySize();
    // Unlike the record pointer, the sequence address is not stored.
    const bool ok = size > 0 && RecordFits(address, SequenceSize, size);
    sequenceOk_[std::size_t(event)] = ok;
    TKVData *data = Data(QStringLiteral("kvdMS%1").arg(event + 1));
    if (ok && data && data->GetAddr() != address) {
        data->SetAddr(address);
        if (data->GetMem()) data->GetMem()->ResetReadPlan();
    }
    DrawGrid(event);
}

// --- drawing ---

bool TSlaveData::SequenceMode(int event) const
{
    const TSlaveProperties *props = Properties();
    // Without a properties page no event is in sequence mode.
    return props && slave::SequenceMode(version_, props->Model().SeqEvent, event);
}

TSlaveData::TSampleImage TSlaveData::ImageAt(int event, int row, int column, int sample) const
{
    const TSlaveProperties *props = Properties();
    // Anything outside the chart area, or with no properties page, draws as inactive.
    if (!props || event < 0 || event >= EventCount || row < 1 || row > LineCount || column < 1 ||
        column > SampleGroups || sample < 0 || sample > 7)
        return siInactive;
    // The grid row picks the line from the model; the line's Bit then chooses which stored data to
    // read.
    const TLine &line = props->Model().Lines[std::size_t(row - 1)];
    if (SequenceMode(event)) {
        if (!sequenceOk_[std::size_t(event)]) return siInactive;
        // Steps past the event's sequence length draw as beyond, e.g. with a length of 3, columns
        // 4 onward.
        if (column - 1 >= seqLens_[std::size_t(event)]) return siBeyond;
        const std::uint8_t step = sequences_[std::size_t(event)][std::size_t(column - 1)];
        // A step is active when its line bit equals the line's polarity; every picture of the cell
        // gets the same result.
        return ((step >> line.Bit) & 1) == line.Polarity ? siActiveStep : siInactive;
    }
    if (!recordOk_[std::size_t(event)]) return siInactive;
    const std::uint8_t b =
        timelines_[std::size_t(event)][std::size_t(line.Bit)][std::size_t(column - 1)];
    // In recording mode each picture shows one sample bit of the group, compared with the line's
    // polarity.
    return ((b >> sample) & 1) == line.Polarity ? siActive : siInactive;
}

QString TSlaveData::Title(int event) const
{
    const bool sequence = SequenceMode(event);
    // The availability checked follows the chart's mode, sequence or recording.
    if (sequence ? !sequenceOk_[std::size_t(event)] : !recordOk_[std::size_t(event)])
        return U(u"Запись события недоступна");
    const TSlaveProperties *props = Properties();
    // Below SequenceVersion, or without a properties page, the title stays empty unless the data
    // is unavailable.
    if (version_ < SequenceVersion || !props) return {};
    return U(u"Источник данных: ") + SourceText((props->Model().SeqEvent >> event) & 1);
}

void TSlaveData::PaintSamples(int event, QPainter &painter, const QRect &cell, int row,
                              int column) const
{
    painter.fillRect(cell, grids_[std::size_t(event)]->palette().base());
    // Centres the pictures vertically: a 16-pixel row leaves 5 pixels above them.
    const int y = cell.top() + (cell.height() - ImageHeight) / 2;
    for (int i = 0; i < 8; ++i)
        DrawImage(painter, cell.left() + ImageWidth * i, y, ImageAt(event, row, column, i));
}

void TSlaveData::Redraw()
{
    for (int e = 0; e < EventCount; ++e)
        DrawGrid(e);
}

void TSlaveData::DrawGrid(int event)
{
    TKVGrid *grid = grids_[std::size_t(event)];
    if (!grid) return;
    // Items are created on first use with only ItemIsEnabled, so the user can neither select, edit
    // nor tick them; mask toggling goes through ChartClick().
    const auto cell = [grid](int row, int column) {
        QTableWidgetItem *item = grid->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            grid->setItem(row, column, item);
        }
        return item;
    };
    QTableWidgetItem *title = cell(0, 0);
    title->setText(Title(event));
    title->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell(0, MaskColumn)->setText(U(u"Вкл."));
    const TSlaveProperties *props = Properties();
    for (int row = 1; row <= LineCount; ++row) {
        QTableWidgetItem *number = cell(row, 0);
        number->setText(QString::number(row));
        number->setTextAlignment(Qt::AlignCenter);
        // Without a properties page the mask cells keep whatever check state they had.
        if (props) {
            const TLine &line = props->Model().Lines[std::size_t(row - 1)];
            const bool on = (props->Model().Events[std::size_t(event)].Mask >> line.Bit) & 1;
            cell(row, MaskColumn)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Chart cells come from the delegate, not from items, so the viewport is repainted explicitly.
    grid->viewport()->update();
}

// --- clicks ---

void TSlaveData::ChartClick(int event, int row, int column)
{
    if (event < 0 || event >= EventCount) return;
    // A click on the mask caption in row 0 does nothing.
    if (column == MaskColumn) {
        TSlaveProperties *props = Properties();
        if (row >= 1 && row <= LineCount && props) {
            props->ToggleMask(event, row - 1);
            DrawGrid(event);
        }
        return;
    }
    // Anywhere else: back to the event table.
    emit PageRequested(QStringLiteral("aSlaveProperties"), -1);
}

} // namespace korvan
