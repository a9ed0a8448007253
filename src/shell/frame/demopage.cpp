/*
 * Builds the demonstration page from two tables, panels and controls bound to settings memory,
 * plus named handlers that the rows refer to. The constructor first creates the widgets the table
 * lists as ccWidget (the header label and the record grid) and registers the handlers. Only then
 * does TPageBuilder build every row, since the builder looks both up by name. The 16 record bytes
 * sit in a 2×8 grid: the data item's load, store, default and text handlers move bytes between
 * memory and cells, and a user's edit marks the memory modified.
 */
#include "demopage.h"

#include <QHeaderView>
#include <QLabel>

#include "bound/controls/kvdata.h"
#include "bound/controls/kvtrackbar.h"
#include "devmem/basedevicememoryitem.h"
#include "kvgrid.h"
#include "pagebuilder.h"
#include "pageregistry.h"

namespace korvan {

namespace {

// Sixteen bytes shown eight per row: the grid has 16 / 8 = 2 rows, and byte i sits in row i / 8,
// column i % 8 (byte 11 in row 1, column 3).
constexpr int RecordCount = 16;
constexpr int RecordColumns = 8;

// pnlHeader is docked above the category list (alTop); the captioned panels without a side become
// categories when the page is finished, and Collapsed makes pnlRecords start closed.
const TPanelRow Panels[] = {
    {.Name = "pnlHeader", .Caption = u"Демонстрация", .Align = alTop},
    {.Name = "pnlGuard", .Caption = u"Охрана"},
    {.Name = "pnlTimes", .Caption = u"Времена"},
    {.Name = "pnlTexts", .Caption = u"Тексты"},
    {.Name = "pnlRecords", .Caption = u"Записи", .Collapsed = true},
    {.Name = "pnlState", .Caption = u"Состояние"},
};

// The ccWidget rows must match widgets the constructor names before Build; dRecords draws in
// gridRecords through Control; ReadOnlyAddr and ReadOnlyBit are copied into the binding as given;
// mOwner is bound at bus address 3 rather than the page's own.
const TControlRow Controls[] = {
    {.Name = "lblHeader", .Class = ccWidget, .Panel = "pnlHeader"},
    {.Name = "cbConfirm",
     .Class = ccCheckBox,
     .Panel = "pnlGuard",
     .Caption = u"Звуковое подтверждение",
     .Hint = u"Сигнал сирены при постановке и снятии",
     .Mem = mlExt,
     .Addr = 193,
     .Type = stBit,
     .Bit = sb7,
     .ReadOnlyAddr = 256,
     .ReadOnlyBit = sb0,
     .Default = 0},
    {.Name = "rgMode",
     .Class = ccRadioGroup,
     .Panel = "pnlGuard",
     .Caption = u"Режим",
     .Mem = mlExt,
     .Addr = 194,
     .Type = stBits,
     .Bit = sb2,
     .Items = u"Выключен\nРежим 1\nРежим 2",
     .Columns = 3,
     .ReadOnlyAddr = 256,
     .ReadOnlyBit = sb1,
     .Default = 0},
    {.Name = "rgLevel",
     .Class = ccRadioGroup,
     .Panel = "pnlGuard",
     .Caption = u"Уровень",
     .Mem = mlExt,
     .Addr = 195,
     .Type = stByteLo,
     .Items = u"0\n1\n2\n3\n4\n5\n6\n7",
     .Columns = 4,
     .Default = 3},
    {.Name = "tbSiren",
     .Class = ccTrackBar,
     .Panel = "pnlTimes",
     .Caption = u"Сирена",
     .Hint = u"Длительность тревоги",
     .Mem = mlExt,
     .Addr = 204,
     .Type = stByte,
     .Min = 0,
     .Max = 60,
     .Default = 30,
     .OnChange = "SirenText"},
    {.Name = "tbPeriod",
     .Class = ccTrackBar,
     .Panel = "pnlTimes",
     .Caption = u"Период",
     .Mem = mlExt,
     .Addr = 224,
     .Type = stHL,
     .Min = 0,
     .Max = 2000,
     .Default = 500},
    {.Name = "mName",
     .Class = ccLabeledMemo,
     .Panel = "pnlTexts",
     .Caption = u"Название системы",
     .Mem = mlExt,
     .Addr = 432,
     .Type = stString,
     .MaxVal = 32,
     .DefaultText = u"Демонстрационная система"},
    {.Name = "mOwner",
     .Class = ccLabeledMemo,
     .Panel = "pnlTexts",
     .Caption = u"Телефон владельца",
     .LanAddr = 3,
     .Mem = mlInt,
     .Addr = 160,
     .Type = stString,
     .MaxVal = 11},
    {.Name = "gridRecords", .Class = ccWidget, .Panel = "pnlRecords"},
    {.Name = "dRecords",
     .Class = ccData,
     .Panel = "pnlRecords",
     .Mem = mlExt,
     .Addr = 176,
     .Type = stArray,
     .MaxVal = RecordCount,
     .OnLoad = "RecordLoad",
     .OnStore = "RecordStore",
     .OnSetDefault = "RecordDefault",
     .OnAsString = "RecordText",
     .Control = "gridRecords"},
    {.Name = "lbDoor",
     .Class = ccLabel,
     .Panel = "pnlState",
     .Caption = u"Дверь",
     .Mem = mlMsg,
     .Addr = 0,
     .Type = stBit,
     .Bit = sb0},
    {.Name = "lbCharge",
     .Class = ccLabel,
     .Panel = "pnlState",
     .Caption = u"Зарядка",
     .Mem = mlMsg,
     .Addr = 7,
     .Type = stBit,
     .Bit = sb0},
};

} // namespace

TDemoPage::TDemoPage(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress),
      records_(new TKVGrid(RecordCount / RecordColumns, RecordColumns, this))
{
    // Created before Build and named lblHeader so that the ccWidget row finds it; otherwise the
    // builder throws.
    auto *header = new QLabel(QString::fromUtf16(u"Настройки главного модуля для примера"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    records_->setObjectName(QStringLiteral("gridRecords"));
    records_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Exactly the header, the two rows and the frame above and below, so the grid shows both rows
    // without scrolling.
    records_->setFixedHeight(records_->horizontalHeader()->height() + 2 * records_->rowHeight(0) +
                             2 * records_->frameWidth());
    // Every cell gets an item before any handler can run, since LoadRecord, StoreRecord and
    // RecordText use item() without checking it; this happens before itemChanged is connected.
    for (int i = 0; i < RecordCount; ++i)
        records_->setItem(i / RecordColumns, i % RecordColumns, new QTableWidgetItem);
    connect(records_, &QTableWidget::itemChanged, this, &TDemoPage::RecordEdited);
    connect(records_, &QTableWidget::cellEntered, this, [this](int row, int column) {
        // Records are numbered from 1: the mouse over row 1, column 3 shows "Запись 12".
        records_->SetHint(QString::fromUtf16(u"Запись %1").arg(row * RecordColumns + column + 1));
    });

    // The builder's own OnChange first writes the plain position into the value label, then calls
    // this, so position 30 ends as "30 с".
    handlers_.Add<TNotifyEvent>("SirenText", [](QObject *sender) {
        auto *bar = static_cast<TKVTrackBar *>(sender);
        bar->ValueLabel()->setText(QString::fromUtf16(u"%1 с").arg(bar->Position()));
    });
    // Registered before Build, because the builder fetches each row's handlers by name while it
    // places the row.
    handlers_.Add<TLoadDataEvent>("RecordLoad", [this](QObject *, std::uint8_t value, int index) {
        LoadRecord(value, index);
    });
    handlers_.Add<TStoreDataEvent>("RecordStore", [this](QObject *, std::uint8_t &value,
                                                         int index) { StoreRecord(value, index); });
    // The grid is the page's copy of the bytes: a default goes into both.
    handlers_.Add<TSetDefaultEvent>("RecordDefault",
                                    [this](QObject *, std::uint8_t &value, int index) {
                                        value = 0;
                                        // Through LoadRecord, so filling the cell does not mark
                                        // the memory modified.
                                        LoadRecord(value, index);
                                    });
    handlers_.Add<TAsStringEvent>("RecordText", [this](QObject *, QString &value) {
        // The whole item as text: the sixteen cell texts in byte order, space separated, as they
        // stand in the cells.
        QStringList cells;
        for (int i = 0; i < RecordCount; ++i)
            cells << records_->item(i / RecordColumns, i % RecordColumns)->text();
        value = cells.join(QLatin1Char(' '));
    });

    TPageBuilder builder(*this, handlers_);
    builder.Build(Panels, Controls);
    // Kept so cell edits can reach the data item's memory; until this line it is null, and
    // RecordEdited ignores edits.
    recordsData_ = static_cast<TKVData *>(builder.Component("dRecords"));
}

void TDemoPage::AfterCreate()
{
    TKVFrame::AfterCreate();
}

void TDemoPage::LoadRecord(std::uint8_t value, int index)
{
    // setText raises itemChanged; the flag keeps RecordEdited from taking a load for a user's
    // edit.
    loading_ = true;
    records_->item(index / RecordColumns, index % RecordColumns)->setText(QString::number(value));
    loading_ = false;
}

void TDemoPage::StoreRecord(std::uint8_t &value, int index)
{
    bool ok = false;
    // For example, "300" parses but is above 255, and "x" does not parse; both leave value as it
    // came in.
    const int v = records_->item(index / RecordColumns, index % RecordColumns)->text().toInt(&ok);
    // A cell that holds no byte keeps the byte the module has.
    if (ok && v >= 0 && v <= 255) value = static_cast<std::uint8_t>(v);
}

void TDemoPage::RecordEdited()
{
    if (loading_ || !recordsData_) return;
    // Only marks the memory modified, when the data item has one; nothing is written here.
    if (TBaseDeviceMemoryItem *mem = recordsData_->GetMem()) mem->SetModified(true);
}

void RegisterDemoPage(TPageRegistry &registry)
{
    // A factory under the name DemoPage at bus address 2; each call makes a new page for the owner
    // and address it is given.
    registry.Register(
        QLatin1String(TDemoPage::ComponentName), TDemoPage::Address,
        [](QWidget *owner, std::uint8_t address) { return new TDemoPage(owner, address); });
}

} // namespace korvan
