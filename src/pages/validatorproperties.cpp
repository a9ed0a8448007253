/*
 * A property page for the validator module that keeps the settings of its wire lines, analog
 * channels, PIN and overload flags in the `inputs_` model and shows them in two grids, three role
 * menus and a few plain controls. Named load, store and default handlers move single bytes between
 * the page's data controls and `inputs_`, and each model change is followed by a redraw of the
 * grids. A set of rules ties CheckBox1, track bar 5 and the line holding the activation role to
 * each other, and these rules run queued so that they come after a read. Learning of a code or of
 * an analog channel sends a request and then shows a modal wait dialog, which the load handlers of
 * the report items end. The page sends an active or inactive command to the module when it is
 * activated or deactivated.
 */
#include "validatorproperties.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvtrackbar.h"
#include "buslink/adapter.h"
#include "buslink/korvanerror.h"
#include "catalogue/iomodel.h"
#include "catalogue/pagetables.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/msgmemoryitem.h"
#include "gridcells.h"
#include "monitor/logger.h"
#include "shell/aux/learnwait.h"
#include "shell/frame/errorreport.h"
#include "shell/frame/kvgrid.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

using namespace validator;

namespace {

// Bus addresses and command bytes for the requests below: ProgramAddress is the sender in every
// Request and Send here, and MainUnitAddress receives CmdMainLearn while a code is being learned.
constexpr std::uint8_t ProgramAddress = 1;
constexpr std::uint8_t MainUnitAddress = 2;
constexpr std::uint8_t CmdActive = 0;
constexpr std::uint8_t CmdMainLearn = 6;
constexpr std::uint8_t CmdLearnCode = 112;
constexpr std::uint8_t CmdLearnChannel = 113;
// LearnCancel is sent with CmdLearnCode when a code run ends without being accepted, and
// LearnTimeoutMs bounds each learn request's wait for an answer.
constexpr std::uint8_t LearnCancel = 255;
constexpr int LearnTimeoutMs = 300;

// dgSlave: columns and the rows of the code controls.
enum { colWire, colPolarity, colInversion, colType, colCode, colRole };
// These are the two rows below the line rows in which only the code column holds a control: a
// learn button in rowLearnCode and a learned box in rowCodeLearned.
constexpr int rowLearnCode = 7;
constexpr int rowCodeLearned = 8;
// dgAnalogDigital rows.
enum { arTitle, arNumber, arMask, arLearned, arLearn };

// ActiveLamp lights an active line of nonzero polarity and a lit, learned analog channel;
// NegativeLamp lights an active line whose polarity is 0; ButtonColor paints cells that act as
// buttons.
const QColor ActiveLamp(0x30, 0xC0, 0x30);
const QColor NegativeLamp(0xE0, 0x40, 0x30);
const QColor ButtonColor(0xE4, 0xE4, 0xE4);

// u"" literals are UTF-16 by the language, so fromUtf16 takes the non-ASCII texts exactly as they
// are written.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QString RefusedText()
{
    return U(u"Команда обучения не принята.");
}

// The grid line of a dgSlave row (rows 1..6), or -1.
int LineOfRow(int row)
{
    return row >= 1 && row <= LineCount ? row - 1 : -1;
}

// A cell item the user cannot edit or tick by himself; the page acts on the clicks.
QTableWidgetItem *Cell(QTableWidget *grid, int row, int column)
{
    // A missing item is created and handed to the grid. Every existing item is then wiped: its
    // flags, check box, colours, custom roles and text. This way each draw starts from a blank
    // cell and nothing from an earlier draw survives, such as a lamp on a line that is no longer
    // active.
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    // With only ItemIsEnabled set, the cell can't be selected, edited or ticked by the user, so a
    // tick changes only when the model changes and the grid is redrawn.
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    // Clearing CheckStateRole removes the check box itself, not just its tick, so only the cells
    // that SetCheck fills show a box.
    item->setData(Qt::CheckStateRole, QVariant());
    item->setData(Qt::BackgroundRole, QVariant());
    item->setData(Qt::ForegroundRole, QVariant());
    for (int role : {WireRole, ImageRole, ImageEnabledRole, ButtonRole, VerticalTextRole})
        item->setData(role, QVariant());
    item->setText(QString());
    return item;
}

// Column 0 of dgAnalogDigital, rows 1..4.
const QStringList &AnalogRowTitles()
{
    // Built once on the first call. The order matches rows arNumber..arLearn, which DrawAnalog
    // indexes as r - 1, and BuildAnalogGrid also measures these titles to size column 0.
    static const QStringList titles = {U(u"Номер аналогового входа"), U(u"Маска входа"),
                                       U(u"Обучен входу"), U(u"Обучить входу")};
    return titles;
}

void SetCheck(QTableWidgetItem *item, bool on)
{
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void SetButton(QTableWidgetItem *item, const QString &text)
{
    item->setText(text);
    item->setBackground(ButtonColor);
}

// A task image in the cell; a button when it can be clicked.
void SetImage(QTableWidgetItem *item, int image, bool enabled, bool button)
{
    item->setData(ImageRole, image);
    item->setData(ImageEnabledRole, enabled);
    item->setData(ButtonRole, button);
}

void SetDisabled(QTableWidgetItem *item)
{
    // With NoItemFlags the cell is drawn disabled, and the grey foreground makes that visible in
    // the text too.
    item->setFlags(Qt::NoItemFlags);
    item->setForeground(QColor(0xA0, 0xA0, 0xA0));
}

} // namespace

// The grids, plain controls and menus are made first, and the handlers are registered into
// handlers_ before the builder is created with handlers_ and builds the controls of the table.
TValidatorProperties::TValidatorProperties(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    BuildSlaveGrid();
    BuildParams();
    BuildAnalogGrid();
    BuildMenus();
    RegisterHandlers();
    TPageBuilder builder(*this, handlers_);
    builder.Build(ValidatorPropertiesTable());
    // Only rows of class ccData go into data_, keyed by name. Data(), Adapter() and Messages() all
    // look up this map, so a data control missing from the table makes those lookups return null.
    for (const TControlRow &row : ValidatorPropertiesTable().Controls)
        if (row.Class == ccData)
            data_[row.Name] = qobject_cast<TKVData *>(builder.Component(row.Name));
    // qobject_cast gives null when a component is missing or has another type, which is why every
    // use of bar5_ and kvCheck1_..3_ checks for null first. AttachControls needs these pointers,
    // so it runs after this lookup.
    bar5_ = qobject_cast<TKVTrackBar *>(builder.Component("KVTrackBar5"));
    kvCheck1_ = qobject_cast<TKVCheckBox *>(builder.Component("KVCheckBox1"));
    kvCheck2_ = qobject_cast<TKVCheckBox *>(builder.Component("KVCheckBox2"));
    kvCheck3_ = qobject_cast<TKVCheckBox *>(builder.Component("KVCheckBox3"));
    AttachControls();
    Redraw();
}

TValidatorProperties::~TValidatorProperties() = default;

// Finds a menu by the object name BuildMenus gave it, such as "pmOut1".
QMenu *TValidatorProperties::Menu(const char *name) const
{
    return findChild<QMenu *>(QLatin1String(name));
}

TKVData *TValidatorProperties::Data(const char *name) const
{
    // Gives null for a name that isn't in data_, and every caller checks for that.
    const auto it = data_.find(name);
    return it == data_.end() ? nullptr : it->second;
}

// --- building ---

void TValidatorProperties::BuildSlaveGrid()
{
    // 9 rows by 6 columns: row 0 holds the column titles, rows 1..6 hold the lines, and rows 7 and
    // 8 hold the code controls. The columns follow the colWire..colRole enum.
    dgSlave_ = new TKVGrid(9, 6, this);
    dgSlave_->setObjectName(QStringLiteral("dgSlave"));
    dgSlave_->StartRowIndex = 2;
    dgSlave_->StartColIndex = 3;
    dgSlave_->horizontalHeader()->hide();
    dgSlave_->verticalHeader()->hide();
    dgSlave_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSlave_->setSelectionMode(QAbstractItemView::NoSelection);
    dgSlave_->setFocusPolicy(Qt::NoFocus);
    dgSlave_->setWordWrap(true);
    // Every column starts at 34 pixels and every row at 26; the lines after this widen or shrink
    // single columns and make the title row taller for its vertical text.
    for (int c = 0; c < dgSlave_->columnCount(); ++c)
        dgSlave_->setColumnWidth(c, 34);
    for (int r = 0; r < dgSlave_->rowCount(); ++r)
        dgSlave_->setRowHeight(r, 26);
    dgSlave_->setColumnWidth(colWire, 32);
    dgSlave_->setColumnWidth(colPolarity, 22);
    dgSlave_->setColumnWidth(colRole, 350);
    dgSlave_->setRowHeight(0, 75);
    dgSlave_->setItemDelegate(new TGridCellDelegate(dgSlave_));
    // The input type is told in words; the column takes the longer one.
    for (const char16_t *type : {u"Аналог.", u"Цифр."})
        dgSlave_->setColumnWidth(colType,
                                 std::max(dgSlave_->columnWidth(colType),
                                          dgSlave_->fontMetrics().horizontalAdvance(U(type)) + 10));
    // The fixed size is the sum of all columns and rows plus the frame on both sides, with scroll
    // bars off, so the whole grid shows without scrolling. Any width or height change has to come
    // before this sum, or it will be clipped.
    int width = 2 * dgSlave_->frameWidth();
    for (int c = 0; c < dgSlave_->columnCount(); ++c)
        width += dgSlave_->columnWidth(c);
    int height = 2 * dgSlave_->frameWidth();
    for (int r = 0; r < dgSlave_->rowCount(); ++r)
        height += dgSlave_->rowHeight(r);
    dgSlave_->setFixedSize(width, height);
    dgSlave_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgSlave_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // A click on a cell goes to SlaveClick, hovering shows that cell's hint, and leaving the grid
    // clears the hint.
    connect(dgSlave_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { SlaveClick(row, column); });
    connect(dgSlave_, &QTableWidget::cellEntered, this,
            [this](int row, int column) { dgSlave_->SetHint(SlaveHint(row, column)); });
    connect(dgSlave_, &TKVGrid::MouseLeave, this, [this] { dgSlave_->SetHint(QString()); });
}

void TValidatorProperties::BuildAnalogGrid()
{
    auto *panel3 = new QWidget(this);
    panel3->setObjectName(QStringLiteral("Panel3"));
    auto *layout = new QVBoxLayout(panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    // 5 rows by 17 columns: column 0 holds the row titles, then come 2 * ChannelCount channel
    // columns, those of input 1 first and then those of input 2.
    dgAnalog_ = new TKVGrid(5, 17, panel3);
    dgAnalog_->setObjectName(QStringLiteral("dgAnalogDigital"));
    dgAnalog_->StartRowIndex = 2;
    dgAnalog_->StartColIndex = 3;
    dgAnalog_->horizontalHeader()->hide();
    dgAnalog_->verticalHeader()->hide();
    dgAnalog_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgAnalog_->setSelectionMode(QAbstractItemView::NoSelection);
    dgAnalog_->setFocusPolicy(Qt::NoFocus);
    for (int c = 0; c < dgAnalog_->columnCount(); ++c)
        dgAnalog_->setColumnWidth(c, 34);
    for (int r = 0; r < dgAnalog_->rowCount(); ++r)
        dgAnalog_->setRowHeight(r, 26);
    // The learned row is taller than the others, which stay at 26 pixels.
    dgAnalog_->setRowHeight(arLearned, 30);
    // The row titles decide column 0, 150 pixels at least.
    int titles = 150;
    for (const QString &title : AnalogRowTitles())
        titles = std::max(titles, dgAnalog_->fontMetrics().horizontalAdvance(title) + 12);
    dgAnalog_->setColumnWidth(0, titles);
    // Each input's title in row arTitle spans its ChannelCount channel columns, starting at column
    // 1 and at column 1 + ChannelCount.
    dgAnalog_->setSpan(arTitle, 1, 1, ChannelCount);
    dgAnalog_->setSpan(arTitle, 1 + ChannelCount, 1, ChannelCount);
    int width = 2 * dgAnalog_->frameWidth();
    for (int c = 0; c < dgAnalog_->columnCount(); ++c)
        width += dgAnalog_->columnWidth(c);
    int height = 2 * dgAnalog_->frameWidth();
    for (int r = 0; r < dgAnalog_->rowCount(); ++r)
        height += dgAnalog_->rowHeight(r);
    dgAnalog_->setFixedSize(width, height);
    dgAnalog_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgAnalog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(dgAnalog_);

    connect(dgAnalog_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { AnalogClick(row, column); });
    connect(dgAnalog_, &QTableWidget::cellEntered, this,
            [this](int row, int column) { dgAnalog_->SetHint(AnalogHint(row, column)); });
    connect(dgAnalog_, &TKVGrid::MouseLeave, this, [this] { dgAnalog_->SetHint(QString()); });
}

void TValidatorProperties::BuildMenus()
{
    // Each entry of a role list becomes a checkable action whose tag is its index, and that index
    // is the role byte stored in a line's Function. SlaveClick compares the action data with
    // Function to tick the current role, and triggering an action passes its menu and tag to
    // ChooseRole.
    const auto make = [this](const char *name, const auto &roles) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        for (std::size_t tag = 0; tag < roles.size(); ++tag) {
            QAction *action = menu->addAction(roles[tag]);
            action->setCheckable(true);
            action->setData(int(tag));
            connect(action, &QAction::triggered, this,
                    [this, menu, tag] { ChooseRole(menu, std::uint8_t(tag)); });
        }
        return menu;
    };
    // pmOut1 serves line Output1, pmOut6 serves line Output6, and pmIn2_5 serves every other line
    // SlaveClick opens a menu for.
    pmOut1_ = make("pmOut1", Output1Roles());
    pmOut6_ = make("pmOut6", Output6Roles());
    pmIn2_5_ = make("pmIn2_5", InputRoles());
}

void TValidatorProperties::BuildParams()
{
    checkBox1_ =
        new QCheckBox(U(u"Заблокировать модуль после активации при не введённом коде"), this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    // A user click re-runs CheckBox1Rule, which ties the box to track bar 5 and to the line
    // holding the activation role.
    connect(checkBox1_, &QCheckBox::clicked, this, [this] { CheckBox1Rule(); });

    auto *pinHost = new QWidget(this);
    pinHost->setObjectName(QStringLiteral("PinHost"));
    auto *pinLayout = new QHBoxLayout(pinHost);
    pinLayout->setContentsMargins(0, 0, 0, 0);
    auto *pinLabel =
        new QLabel(U(u"ПИН для входа в режим автосервис (выход - 4 коротких нажатия)"), pinHost);
    maskEdit_ = new QLineEdit(pinHost);
    maskEdit_->setObjectName(QStringLiteral("MaskEdit1"));
    // The mask "0-0-0;_" allows three optional digits at positions 0, 2 and 4, with dashes between
    // them and '_' shown for a blank. PinEdited reads the digits from exactly these positions.
    maskEdit_->setInputMask(QStringLiteral("0-0-0;_"));
    maskEdit_->setFixedWidth(80);
    pinLabel->setBuddy(maskEdit_);
    pinLayout->addWidget(pinLabel);
    pinLayout->addWidget(maskEdit_);
    pinLayout->addStretch(1);
    // textEdited fires only on user edits, not on setText, and UpdatePinEdit also blocks signals,
    // so redrawing the PIN doesn't loop back here.
    connect(maskEdit_, &QLineEdit::textEdited, this, [this] { PinEdited(); });

    auto *fuseHost = new QWidget(this);
    fuseHost->setObjectName(QStringLiteral("FuseHost"));
    auto *fuseLayout = new QVBoxLayout(fuseHost);
    fuseLayout->setContentsMargins(0, 0, 0, 0);
    auto *fuseLabel = new QLabel(U(u"Наличие перегрузок на выходах"), fuseHost);
    memo_ = new QPlainTextEdit(fuseHost);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setFixedHeight(48);
    fuseLabel->setBuddy(memo_);
    button1_ = new QPushButton(U(u"Сброс информации о перегрузках"), fuseHost);
    button1_->setObjectName(QStringLiteral("Button1"));
    connect(button1_, &QPushButton::clicked, this, [this] {
        // The flag makes the kvFuse_err store handler write 0 until the flags are loaded again;
        // Modify(itFuse) marks the settings modified at once.
        inputs_.FuseResetRequested = true;
        Modify(itFuse);
    });
    fuseLayout->addWidget(fuseLabel);
    fuseLayout->addWidget(memo_);
    fuseLayout->addWidget(button1_, 0, Qt::AlignLeft);
}

void TValidatorProperties::RegisterHandlers()
{
    // These three helpers register a handler under the item name plus "Load", "Store" or
    // "SetDefaultState", and the handler drops the sender and passes on the byte and the item
    // index.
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

    // Each kvd load hands its byte to the model and redraws both grids, so the cells always
    // reflect the last loaded image.
    load("kvdUpDown", [this](std::uint8_t src, int) {
        inputs_.LoadUpDown(src);
        Redraw();
    });
    store("kvdUpDown", [this](std::uint8_t &v, int) { v = inputs_.StoreUpDown(); });
    byDefault("kvdUpDown", [this](std::uint8_t &v, int) {
        v = DefaultUpDown[0];
        inputs_.LoadUpDown(v);
        Redraw();
    });

    load("kvdInv", [this](std::uint8_t src, int) {
        inputs_.LoadInv(src);
        Redraw();
    });
    store("kvdInv", [this](std::uint8_t &v, int) { v = inputs_.StoreInv(); });
    // The default clears the inversion of input lines only, and outputs keep theirs; the byte is
    // left as the caller passed it.
    byDefault("kvdInv", [this](std::uint8_t &, int) {
        for (TLine &l : inputs_.Lines)
            if (IsInputLine(l.Index)) l.Inversion = 0;
        Redraw();
    });

    load("kvdAnalogDigit", [this](std::uint8_t src, int) {
        inputs_.LoadAnalogDigit(src);
        Redraw();
    });
    store("kvdAnalogDigit", [this](std::uint8_t &v, int) { v = inputs_.StoreAnalogDigit(); });
    byDefault("kvdAnalogDigit", [this](std::uint8_t &, int) {
        for (TLine &l : inputs_.Lines)
            if (IsInputLine(l.Index)) l.Analog = 0;
        Redraw();
    });

    load("kvdLearned", [this](std::uint8_t src, int) {
        inputs_.LoadLearned(src);
        Redraw();
    });
    store("kvdLearned", [this](std::uint8_t &v, int) { v = inputs_.StoreLearned(); });
    byDefault("kvdLearned", [this](std::uint8_t &v, int) {
        v = 0;
        inputs_.CodeLearned = false;
        Redraw();
    });

    // Only index 0 of kvdMask carries the code mask, and other indexes are ignored. LoadMask
    // returns the items it had to adjust, and these are marked modified after the read ends (later
    // = true).
    load("kvdMask", [this](std::uint8_t src, int index) {
        if (index != 0) return;
        Modify(inputs_.LoadMask(src), true);
        Redraw();
    });
    store("kvdMask", [this](std::uint8_t &v, int index) {
        if (index == 0) v = inputs_.CodeMask;
    });
    // The mask as the module uses it: the lines holding a role are not in it.
    handlers_.Add<TAsStringEvent>("kvdMaskAsString", [this](QObject *, QString &value) {
        const std::uint8_t mask = inputs_.EffectiveMask();
        // MaskText gets a one-byte span over the local copy of the effective mask.
        value = MaskText(std::span<const std::uint8_t>(&mask, 1));
    });
    // The factory mask as it is: the bits of lines holding a role are not used by the module.
    byDefault("kvdMask", [this](std::uint8_t &v, int index) {
        v = DefaultMask[0];
        if (index == 0) inputs_.CodeMask = v;
        Redraw();
    });

    // Output roles: a byte no menu item stands for is kept and shows as unknown.
    load("kvdTypeBlock", [this](std::uint8_t src, int) {
        inputs_.Lines[Output1].Function = src;
        Redraw();
    });
    store("kvdTypeBlock", [this](std::uint8_t &v, int) { v = inputs_.Lines[Output1].Function; });
    byDefault("kvdTypeBlock", [this](std::uint8_t &v, int) {
        v = DefaultTypeBlock[0];
        inputs_.Lines[Output1].Function = v;
        Redraw();
    });
    load("kvdVix6", [this](std::uint8_t src, int) {
        inputs_.Lines[Output6].Function = src;
        Redraw();
    });
    store("kvdVix6", [this](std::uint8_t &v, int) { v = inputs_.Lines[Output6].Function; });
    byDefault("kvdVix6", [this](std::uint8_t &v, int) {
        v = DefaultVix6[0];
        inputs_.Lines[Output6].Function = v;
        Redraw();
    });

    // Each of these items stores the number of the line that holds the given role, or NoLine when
    // no line holds it. LoadRole assigns the role from the loaded byte and returns the items it
    // changed, which are marked modified once the read is over.
    const struct
    {
        const char *Name;
        std::uint8_t Role;
    } roles[] = {
        {"kvdStatus", ActivationInput},
        {"kvdStatusEn", DelayedActivation},
        {"kvdPIN_copy", PinButtonCopy},
    };
    for (const auto &r : roles) {
        const std::uint8_t role = r.Role;
        load(r.Name, [this, role](std::uint8_t src, int) {
            Modify(inputs_.LoadRole(role, src), true);
            Redraw();
        });
        store(r.Name, [this, role](std::uint8_t &v, int) { v = inputs_.RoleLine(role); });
        byDefault(r.Name, [this, role](std::uint8_t &v, int) {
            // The default leaves no line holding the role, in both the written byte and the model.
            v = NoLine;
            inputs_.LoadRole(role, NoLine);
            Redraw();
        });
    }

    // Nothing shown depends on SeqEvent, so its load doesn't redraw; its default, unlike a load,
    // marks the change modified at once.
    load("kvdSeqEvent", [this](std::uint8_t src, int) { inputs_.SeqEvent = src; });
    store("kvdSeqEvent", [this](std::uint8_t &v, int) { v = inputs_.SeqEvent; });
    byDefault("kvdSeqEvent", [this](std::uint8_t &v, int) {
        v = 0;
        inputs_.SeqEvent = 0;
        Modify(itSeqEvent);
    });

    // A reset request is written as 0 until the flags are read again; the store handler is
    // also asked without writing, so it leaves the request in place.
    load("kvFuse_err", [this](std::uint8_t src, int) {
        inputs_.FuseResetRequested = false;
        // A fresh read of the flags ends any pending reset request, and the memo shows the text
        // for the loaded flags.
        memo_->setPlainText(OverloadText(src));
    });
    store("kvFuse_err", [this](std::uint8_t &v, int) {
        // Without a pending request the byte passes through unchanged.
        if (inputs_.FuseResetRequested) v = 0;
    });
    byDefault("kvFuse_err", [this](std::uint8_t &v, int) {
        v = 0;
        memo_->setPlainText(OverloadText(0));
    });

    load("kvdAnalogMask", [this](std::uint8_t src, int index) {
        // An index outside 0..AnalogInputCount-1 is ignored by the load, store and default
        // handlers.
        if (index >= 0 && index < AnalogInputCount) inputs_.AnalogMask[std::size_t(index)] = src;
        DrawAnalog();
    });
    store("kvdAnalogMask", [this](std::uint8_t &v, int index) {
        if (index >= 0 && index < AnalogInputCount) v = inputs_.AnalogMask[std::size_t(index)];
    });
    byDefault("kvdAnalogMask", [this](std::uint8_t &v, int index) {
        v = 0;
        if (index >= 0 && index < AnalogInputCount) inputs_.AnalogMask[std::size_t(index)] = 0;
        DrawAnalog();
    });

    load("kvdAnalogInpLearn", [this](std::uint8_t src, int index) {
        inputs_.LoadAnalogLearned(index, src);
        DrawAnalog();
    });
    store("kvdAnalogInpLearn",
          [this](std::uint8_t &v, int index) { v = inputs_.StoreAnalogLearned(index); });
    byDefault("kvdAnalogInpLearn", [this](std::uint8_t &v, int index) {
        v = 0;
        inputs_.LoadAnalogLearned(index, 0);
        DrawAnalog();
    });

    load("kvdInputs", [this](std::uint8_t src, int index) {
        // Only states the module has sent since the refresh are lit: the zeroes a refresh puts
        // in, whenever they are loaded, are none.
        if (TKVData *data = Data("kvdInputs"); data && data->Received(index)) statesKnown_ = true;
        // LoadStates returns the live events caused by the changed states. These events are logged
        // only when the adapter's logger is a TLogger, and otherwise they are dropped.
        const std::vector<TLiveEvent> events = inputs_.LoadStates(index, src);
        if (!events.empty()) {
            TAdapter *adapter = Adapter();
            if (auto *logger = adapter ? dynamic_cast<TLogger *>(adapter->Logger()) : nullptr) {
                for (const TLiveEvent &e : events)
                    logger->AddEvent(Address, 3, e.B0, e.B1, e.B2);
            }
        }
        Redraw();
    });

    // The ends of the learning runs. The status answer also writes byte 5 and Refresh zeroes
    // both bytes, so only a report that came during a run of that kind completes it.
    load("kvdLearnEvent", [this](std::uint8_t src, int) {
        TValidatorMMI *mmi = Messages();
        // A report counts only during a code run with an open wait dialog, and only once the code
        // report counter has moved past the value LearnCode recorded. Finish receives whether the
        // loaded byte is nonzero.
        if (run_ != lrCode || !learnWait_ || !mmi || mmi->CodeLearnReports() == reportsAtStart_)
            return;
        learnWait_->Finish(src != 0);
    });
    load("kvdAnalogInputLnd", [this](std::uint8_t src, int) {
        TValidatorMMI *mmi = Messages();
        if (run_ != lrChannel || !learnWait_ || !mmi ||
            mmi->ChannelLearnReports() == reportsAtStart_)
            return;
        learnWait_->Finish(src != 0);
    });
    // The byte of kvdSlaveV is received and deliberately ignored.
    load("kvdSlaveV", [](std::uint8_t, int) {});

    // KVData7 holds one PIN digit per index, and after each digit the edit is rewritten from the
    // whole model PIN.
    load("KVData7", [this](std::uint8_t src, int index) {
        inputs_.LoadPinDigit(index, src);
        UpdatePinEdit();
    });
    store("KVData7", [this](std::uint8_t &v, int index) { v = inputs_.StorePinDigit(index); });
    byDefault("KVData7", [this](std::uint8_t &v, int index) {
        v = TValidatorInputs::DefaultPinDigit(index);
        inputs_.LoadPinDigit(index, v);
        UpdatePinEdit();
    });

    byDefault("KVData1", [](std::uint8_t &v, int) { v = 0; });

    // A slider move queues the code time rules instead of running them inside the change.
    handlers_.Add<TNotifyEvent>("KVTrackBar5Change",
                                [this](QObject *) { ScheduleCodeTimeRules(); });
}

void TValidatorProperties::AttachControls()
{
    // The track bar's load is recorded so the rules run once the read is over.
    if (bar5_) {
        // The loaded value is passed through unchanged, so the slider shows the module's value
        // until the queued rules run.
        bar5_->OnLoad = [this](QObject *, int src, int &value) {
            value = src;
            ScheduleCodeTimeRules();
        };
    }
    if (kvCheck1_) {
        // Without a line holding ActivationInput, KVCheckBox1 is forced off; while CheckBox1 is
        // ticked, it is forced on. KVCheckBox2 below follows only the first of these rules.
        connect(kvCheck1_, &QCheckBox::clicked, this, [this] {
            if (inputs_.HolderOf(ActivationInput) < 0)
                kvCheck1_->setChecked(false);
            else if (checkBox1_->isChecked())
                kvCheck1_->setChecked(true);
        });
    }
    if (kvCheck2_) {
        connect(kvCheck2_, &QCheckBox::clicked, this, [this] {
            if (inputs_.HolderOf(ActivationInput) < 0) kvCheck2_->setChecked(false);
        });
    }
    // KVCheckBox3 and KVCheckBox5 are built from the table but kept hidden.
    if (kvCheck3_) kvCheck3_->hide();
    if (auto *box5 = findChild<TKVCheckBox *>(QStringLiteral("KVCheckBox5"))) box5->hide();
}

// --- the rules ---

void TValidatorProperties::Modify(TItems items, bool later)
{
    // Whichever items are given, only the memory behind kvdUpDown is marked; empty items, or a
    // missing control or memory, do nothing.
    if (!items) return;
    TKVData *data = Data("kvdUpDown");
    TBaseDeviceMemoryItem *mem = data ? data->GetMem() : nullptr;
    if (!mem) return;
    // Outside a read, the mark is set at once.
    if (!later) {
        mem->SetModified(true);
        return;
    }
    // A load runs inside a read, which ends by declaring the fresh image unmodified.
    QPointer<TKVData> guard(data);
    // The queued call runs after the read has finished. The QPointer drops it if the data control
    // is gone by then, and an image that is not valid isn't marked.
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (guard && guard->GetMem() && guard->GetMem()->IsValid())
                guard->GetMem()->SetModified(true);
        },
        Qt::QueuedConnection);
}

void TValidatorProperties::ScheduleCodeTimeRules()
{
    // applyingRules_ stops the rules' own slider moves from queuing them again, and rulesPending_
    // merges several changes in one pass of the event loop into a single run.
    if (applyingRules_ || rulesPending_) return;
    rulesPending_ = true;
    // After a load the rules wait for the end of the read, so the slider shows the module's
    // value until then and a correction marks the settings modified.
    QMetaObject::invokeMethod(
        this, [this] { ApplyCodeTimeRules(); }, Qt::QueuedConnection);
}

void TValidatorProperties::ApplyCodeTimeRules()
{
    rulesPending_ = false;
    // A bar that has no value yet, for example before any load, is left as it is.
    if (!bar5_ || !bar5_->HasValue()) return;
    applyingRules_ = true;
    const int position = bar5_->Position();
    // Position 25 unticks CheckBox1. Position 5 is pulled down to 1 and ticks the box. Positions 0
    // and 1 tick the box and keep their position. CheckBox1Rule then checks the result against the
    // activation line.
    if (position >= 20) {
        checkBox1_->setChecked(false);
    } else if (position >= 2) {
        bar5_->SetPosition(1);
        checkBox1_->setChecked(true);
    } else {
        checkBox1_->setChecked(true);
    }
    CheckBox1Rule();
    applyingRules_ = false;
    // The label is rewritten from the final position, since the rules may have moved the bar.
    if (bar5_->ValueLabel()) bar5_->ValueLabel()->setText(CodeTimeText(bar5_->Position()));
}

void TValidatorProperties::CheckBox1Rule()
{
    // The saved flag is restored at the end, so a call from ApplyCodeTimeRules keeps the flag set
    // until that caller clears it.
    const bool wasApplying = applyingRules_;
    applyingRules_ = true;
    // The box can't stay ticked while no line holds the activation role.
    if (inputs_.HolderOf(ActivationInput) < 0) checkBox1_->setChecked(false);
    if (bar5_) {
        const int position = bar5_->Position();
        // A ticked box limits the bar to 0 or 1. At 0, a line holding DelayedActivation is turned
        // back into an event input and StatusEnLine is cleared, and both are marked modified. An
        // unticked box raises the bar to at least 20, so position 3 becomes 20.
        if (checkBox1_->isChecked()) {
            if (position > 1) bar5_->SetPosition(1);
            const int holder = inputs_.HolderOf(DelayedActivation);
            if (bar5_->Position() == 0 && holder >= 0) {
                inputs_.Lines[std::size_t(holder)].Function = EventInput;
                inputs_.StatusEnLine = NoLine;
                Modify(itStatusEn);
                DrawSlave();
            }
        } else if (position < 20) {
            bar5_->SetPosition(20);
        }
        if (bar5_->ValueLabel()) bar5_->ValueLabel()->setText(CodeTimeText(bar5_->Position()));
    }
    applyingRules_ = wasApplying;
}

void TValidatorProperties::AfterRoleChoice()
{
    // Losing the activation line unticks CheckBox1, which re-runs its rule and so may move the bar
    // to 20, and also unticks KVCheckBox1 and KVCheckBox2.
    const bool noActivation = inputs_.HolderOf(ActivationInput) < 0;
    if (checkBox1_->isChecked() && noActivation) {
        checkBox1_->setChecked(false);
        CheckBox1Rule();
    }
    if (noActivation) {
        if (kvCheck1_ && kvCheck1_->isChecked()) kvCheck1_->setChecked(false);
        if (kvCheck2_ && kvCheck2_->isChecked()) kvCheck2_->setChecked(false);
    }
}

void TValidatorProperties::UpdatePinEdit()
{
    // Digits 1..9 show as themselves and any other value as '_', so the PIN {3, NoDigit, 7} shows
    // as "3-_-7". The signal blocker keeps this setText from firing the edit's signals.
    QString text;
    for (int i = 0; i < PinLength; ++i) {
        if (i) text += QLatin1Char('-');
        const std::uint8_t d = inputs_.Pin[std::size_t(i)];
        text += d >= 1 && d <= 9 ? QString::number(d) : QStringLiteral("_");
    }
    const QSignalBlocker block(maskEdit_);
    maskEdit_->setText(text);
}

void TValidatorProperties::PinEdited()
{
    // displayText keeps the dashes and the '_' blanks, so digit i sits at position 2 * i: "4-_-2"
    // gives {4, NoDigit, 2}.
    const QString text = maskEdit_->displayText();
    for (int i = 0; i < PinLength; ++i) {
        const QChar c = 2 * i < text.size() ? text.at(2 * i) : QChar();
        inputs_.Pin[std::size_t(i)] = c.isDigit() ? std::uint8_t(c.digitValue()) : NoDigit;
    }
    // The PIN marks its own item's memory, not the kvdUpDown one that Modify uses.
    if (TKVData *pin = Data("KVData7"); pin && pin->GetMem()) pin->GetMem()->SetModified(true);
}

// --- drawing ---

void TValidatorProperties::ModuleAvailability(std::uint8_t address, bool available)
{
    // Only the loss of this page's module matters here; its lamps go dark until the module sends
    // states again.
    if (available || address != Address) return;
    statesKnown_ = false;
    Redraw();
}

void TValidatorProperties::Redraw()
{
    DrawSlave();
    DrawAnalog();
}

void TValidatorProperties::DrawSlave()
{
    QTableWidget *g = dgSlave_;
    static const char16_t *titles[] = {u"Провод",    u"Полярность", u"Инверсия",
                                       u"Тип входа", u"Код",        u"Назначение входа(выхода)"};
    // Row 0 holds the column titles, drawn vertically in every column except the wide role column.
    for (int c = 0; c < 6; ++c) {
        QTableWidgetItem *item = Cell(g, 0, c);
        item->setText(U(titles[c]));
        item->setData(VerticalTextRole, c != colRole);
    }
    for (int row = 1; row < g->rowCount(); ++row) {
        const int line = LineOfRow(row);
        for (int c = 0; c < g->columnCount(); ++c) {
            QTableWidgetItem *item = Cell(g, row, c);
            if (line < 0) {
                // Non-line rows get controls only in the code column: the learn button in row 7
                // and the learned box in row 8.
                if (c == colCode && row == rowLearnCode) SetButton(item, QStringLiteral("\u25CF"));
                if (c == colCode && row == rowCodeLearned) SetCheck(item, inputs_.CodeLearned);
                continue;
            }
            const TLine &l = inputs_.Lines[std::size_t(line)];
            switch (c) {
            case colWire:
                item->setText(QString::number(row));
                item->setData(WireRole, row + 15);
                // The lamp needs states received from the module, not just the zeroes of a
                // refresh; its colour follows the line's polarity.
                if (statesKnown_ && inputs_.IsActive(line))
                    item->setBackground(l.Polarity ? ActiveLamp : NegativeLamp);
                break;
            case colPolarity:
                // The outputs' polarity is fixed: the negative picture, disabled.
                if (l.PolaritySelectable)
                    SetImage(item, io::ImagePolarityNegative - l.Polarity, true, true);
                else
                    SetImage(item, io::ImagePolarityNegative, false, false);
                break;
            case colInversion:
                // The switch picture: closed for a plain input, open for an inverted one.
                if (l.Inversion == NoInversion)
                    item->setText(QStringLiteral("\u2014"));
                else
                    SetImage(item, io::ImageTriggerClose + l.Inversion, true, true);
                break;
            case colType:
                // Only the two analog-capable lines get a button that toggles the input type. The
                // other input lines show a disabled digital label, and output lines leave the cell
                // blank.
                if (line == AnalogLine(0) || line == AnalogLine(1)) {
                    SetButton(item, l.Analog ? U(u"Аналог.") : U(u"Цифр."));
                } else if (IsInputLine(line)) {
                    item->setText(U(u"Цифр."));
                    SetDisabled(item);
                }
                break;
            case colCode:
                // A line holding a role is out of the code: no box.
                if (IsInputLine(line) && !l.Analog && l.Function == EventInput)
                    SetCheck(item, (inputs_.EffectiveMask() >> l.Bit) & 1);
                break;
            case colRole:
                item->setText(inputs_.RoleText(line));
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                break;
            default:
                break;
            }
        }
    }
}

void TValidatorProperties::DrawAnalog()
{
    QTableWidget *g = dgAnalog_;
    // The title row and column 0 are redrawn each time, because Cell wipes every item it returns.
    Cell(g, arTitle, 0)->setText(U(u"Номер канала"));
    Cell(g, arTitle, 1)->setText(U(u"Аналоговый вход 1"));
    Cell(g, arTitle, 1 + ChannelCount)->setText(U(u"Аналоговый вход 2"));
    for (int r = arNumber; r <= arLearn; ++r) {
        QTableWidgetItem *item = Cell(g, r, 0);
        item->setText(AnalogRowTitles().at(r - 1));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Column 1 is input 0 channel 0 and column ChannelCount + 1 is input 1 channel 0, from (column
    // - 1) / ChannelCount and its remainder.
    for (int column = 1; column <= 2 * ChannelCount; ++column) {
        const int input = (column - 1) / ChannelCount;
        const int channel = (column - 1) % ChannelCount;
        const TChannel &ch = inputs_.Channels[std::size_t(input)][std::size_t(channel)];
        const bool used = inputs_.AnalogInUse(input);
        for (int r = arNumber; r <= arLearn; ++r) {
            QTableWidgetItem *item = Cell(g, r, column);
            // The columns of an input that is not in analog mode are left blank by Cell.
            if (!used) continue;
            switch (r) {
            case arNumber:
                item->setText(QString::number(channel + 1));
                // The number lights only for a learned channel whose state is on, and only once
                // states from the module are known.
                if (statesKnown_ && ch.ChannelState && ch.ChannelLearned)
                    item->setBackground(ActiveLamp);
                break;
            case arMask:
                SetCheck(item, (inputs_.AnalogMask[std::size_t(input)] >> channel) & 1);
                break;
            case arLearned:
                SetCheck(item, ch.ChannelLearned != 0);
                // An unlearned box is disabled; a learned one can be clicked in AnalogClick to
                // unlearn the channel.
                if (!ch.ChannelLearned) SetDisabled(item);
                break;
            case arLearn:
                SetButton(item, QStringLiteral("\u25CF"));
                break;
            default:
                break;
            }
        }
    }
}

// --- hints and clicks ---

QString TValidatorProperties::SlaveHint(int row, int column) const
{
    // The hint rows are fixed: rows 1..6 are lines and rows 2..5 are the inputs that have
    // inversion, type and mask.
    const bool lineRow = row >= 1 && row <= 6;
    const bool inputRow = row >= 2 && row <= 5;
    switch (column) {
    case colPolarity:
        if (lineRow) return U(u"Полярность");
        break;
    case colInversion:
        if (inputRow) return U(u"Инверсия входа");
        break;
    case colType:
        if (inputRow) return U(u"Цифровой\\Аналоговый");
        break;
    case colCode:
        if (inputRow) return U(u"Маска учета входов при опознании кода");
        if (row == rowLearnCode) return U(u"Обучить коду");
        if (row == rowCodeLearned) return U(u"Разрешить обработку кода");
        break;
    case colRole:
        if (lineRow) return U(u"Режим работы входа/выхода");
        break;
    default:
        break;
    }
    return {};
}

QString TValidatorProperties::AnalogHint(int row, int column) const
{
    if (column < 1 || column > 2 * ChannelCount) return {};
    switch (row) {
    case arMask:
        return U(u"Использовать/не использовать вход");
    case arLearned:
        return U(u"Обучен/ не обучен входу");
    case arLearn:
        return U(u"Кнопка \"Обучить входу\"");
    default:
        return {};
    }
}

void TValidatorProperties::SlaveClick(int row, int column)
{
    // Each toggle returns the items it changed, and these are marked modified at once. Both grids
    // are redrawn after every click, even one that changed nothing.
    const int line = LineOfRow(row);
    TItems changed = 0;
    switch (column) {
    case colPolarity:
        if (line >= 0) changed = inputs_.TogglePolarity(line);
        break;
    case colInversion:
        if (line >= 0) changed = inputs_.ToggleInversion(line);
        break;
    case colType:
        if (line >= 0) {
            changed = inputs_.ToggleAnalog(line);
            // A released line may have carried the activation signal.
            if (changed & itUpDown) AfterRoleChoice();
        }
        break;
    case colCode:
        if (line >= 0) {
            changed = inputs_.ToggleMaskBit(line);
        } else if (row == rowLearnCode) {
            // Learning is queued so that it runs after the click handler returns, inside Guarded
            // with the page's window.
            Post([this] { LearnCode(0); });
        } else if (row == rowCodeLearned && inputs_.CodeLearned) {
            // The code can only be set by learning.
            inputs_.CodeLearned = false;
            changed = itLearned;
        }
        break;
    case colRole: {
        // Analog input lines have no role menu. menuLine_ remembers the line for ChooseRole, the
        // action equal to the line's current Function is ticked, and the menu opens under the
        // cell.
        QMenu *menu = line == Output1 ? pmOut1_ : line == Output6 ? pmOut6_ : pmIn2_5_;
        if (line < 0 || (IsInputLine(line) && inputs_.Lines[std::size_t(line)].Analog)) break;
        menuLine_ = line;
        for (QAction *action : menu->actions())
            action->setChecked(action->data().toInt() == inputs_.Lines[std::size_t(line)].Function);
        const QRect cell = dgSlave_->visualRect(dgSlave_->model()->index(row, column));
        menu->popup(dgSlave_->viewport()->mapToGlobal(cell.bottomLeft()));
        break;
    }
    default:
        break;
    }
    Modify(changed);
    Redraw();
}

void TValidatorProperties::ChooseRole(QMenu *menu, std::uint8_t tag)
{
    // Output menus set the role of their own line directly. The input menu needs menuLine_ to be
    // an input line, passes whether the bar is at position 0 to ChooseInputRole, and then
    // re-checks the activation rules.
    const int line = menuLine_;
    if (line < 0) return;
    if (menu == pmOut1_ || menu == pmOut6_) {
        Modify(inputs_.SetOutputRole(menu == pmOut1_ ? Output1 : Output6, tag));
        DrawSlave();
        return;
    }
    if (menu != pmIn2_5_ || !IsInputLine(line)) return;
    const bool timeZero = bar5_ && bar5_->Position() == 0;
    Modify(inputs_.ChooseInputRole(line, tag, timeZero));
    DrawSlave();
    AfterRoleChoice();
}

void TValidatorProperties::AnalogClick(int row, int column)
{
    // Clicks in column 0 or past the channel columns do nothing.
    if (column < 1 || column > 2 * ChannelCount) return;
    const int input = (column - 1) / ChannelCount;
    const int channel = (column - 1) % ChannelCount;
    // Columns of an input that is not in analog mode are empty and do nothing.
    if (!inputs_.AnalogInUse(input)) return;
    TChannel &ch = inputs_.Channels[std::size_t(input)][std::size_t(channel)];
    switch (row) {
    case arMask:
        // Each input has one mask byte, and bit `channel` stands for that channel: channel 3
        // toggles 0x08.
        inputs_.AnalogMask[std::size_t(input)] ^= std::uint8_t(1u << channel);
        Modify(itAnalogMask);
        break;
    case arLearned:
        // A channel can only be unlearned here; learning happens through the learn row.
        if (ch.ChannelLearned) {
            ch.ChannelLearned = 0;
            Modify(itAnalogInpLearn);
        }
        break;
    case arLearn:
        // The flat channel number column - 1 runs from 0 to 2 * ChannelCount - 1 over both inputs.
        Post([this, n = column - 1] { LearnChannel(n); });
        break;
    default:
        break;
    }
    DrawAnalog();
}

// --- learning ---

void TValidatorProperties::Post(std::function<void()> run)
{
    // The queued call runs after the current event has been handled, inside Guarded with the
    // top-level window.
    QMetaObject::invokeMethod(
        this, [this, run = std::move(run)] { Guarded(window(), run); }, Qt::QueuedConnection);
}

void TValidatorProperties::RunWriteAction()
{
    // Pending changes reach the module before it learns.
    auto *action = window()->findChild<QAction *>(QStringLiteral("aWrite14"));
    // The write action is looked up by object name in the window and triggered only when it is
    // found and enabled.
    if (action && action->isEnabled()) action->trigger();
}

void TValidatorProperties::EnsureLearnWait()
{
    // A single wait dialog is created on first use and reused for every run after that.
    if (!learnWait_) learnWait_ = new TLearnWait(this);
}

bool TValidatorProperties::LearnRequest(std::uint8_t cmd, std::uint8_t byte)
{
    TAdapter *adapter = Adapter();
    // With no adapter, or while offline, the request counts as refused.
    if (!adapter || adapter->IsOffline()) return false;
    TAdapter::TAnswer answer{};
    bool answered = false;
    try {
        answered = adapter->Request(ProgramAddress, Address, cmd, 1, &byte, answer, LearnTimeoutMs);
    } catch (const std::exception &) {
        answered = false;
    }
    // Only a real answer that echoes the byte counts; a silent module's zeros do not.
    return answered && adapter->LastAnswer().DataLen >= 1 && answer[0] == byte;
}

void TValidatorProperties::LearnCode(std::uint8_t slot)
{
    // Only one run at a time is allowed. The dialog is reset with Finish(false) before the
    // request, and a refusal throws EKorvan from inside the posted call.
    if (run_ != lrNone) return;
    EnsureLearnWait();
    RunWriteAction();
    learnWait_->SetCaption(U(u"Обучить событию"));
    SetStatus(U(u"Обучение событию %1...").arg(QString()));
    learnWait_->SetTexts(U(u"Нажмите последовательно кнопки кода для события"), QString());
    learnWait_->Finish(false);
    if (!LearnRequest(CmdLearnCode, slot)) throw EKorvan(RefusedText());

    TValidatorMMI *mmi = Messages();
    // The report counter and run_ are set before exec, so the kvdLearnEvent handler only accepts a
    // report that arrives during this run.
    reportsAtStart_ = mmi ? mmi->CodeLearnReports() : 0;
    run_ = lrCode;
    TAdapter *adapter = Adapter();
    int result = QDialog::Rejected;
    try {
        // On an exception from the send or the dialog, run_ is reset before the exception is
        // rethrown, so later runs are not blocked.
        adapter->Send(ProgramAddress, MainUnitAddress, CmdMainLearn, 0, nullptr, false, false);
        result = learnWait_->exec();
    } catch (...) {
        run_ = lrNone;
        throw;
    }
    run_ = lrNone;
    if (result == QDialog::Accepted) {
        // After an accepted run the learned flag is read twice, once before and once after the
        // status text changes.
        Reload("kvdLearned");
        SetStatus(U(u"Обучение закончено"));
        Reload("kvdLearned");
    } else {
        SetStatus(U(u"Обучение отменено"));
        // After a run that is not accepted, LearnCancel is sent with the learn code command, and
        // its answer and any exception are ignored.
        TAdapter::TAnswer answer{};
        const std::uint8_t cancel = LearnCancel;
        try {
            adapter->Request(ProgramAddress, Address, CmdLearnCode, 1, &cancel, answer,
                             LearnTimeoutMs);
        } catch (const std::exception &) {
        }
        DrawSlave();
    }
    // The module is sent the active command again whatever the result was.
    SendActive(true);
    DrawSlave();
}

void TValidatorProperties::LearnChannel(int channel)
{
    if (run_ != lrNone || channel < 0 || channel >= AnalogInputCount * ChannelCount) return;
    EnsureLearnWait();
    RunWriteAction();
    // Flat numbers 0..7 belong to input 1 as channels 1..8, and higher numbers belong to input 2:
    // flat channel 9 shows as channel 2 of input 2.
    const QString channelText = QString::number(channel <= 7 ? channel + 1 : channel - 7);
    const QString inputText = channel <= 7 ? QStringLiteral("1") : QStringLiteral("2");
    learnWait_->SetCaption(U(u"Обучить входу"));
    SetStatus(U(u"Обучение входу %1... %2 канала").arg(channelText, inputText));
    learnWait_->SetTexts(U(u"Нажмите кнопку и держите"), channelText);
    learnWait_->Finish(false);
    // A refusal redraws the analog grid before it throws.
    if (!LearnRequest(CmdLearnChannel, std::uint8_t(channel))) {
        DrawAnalog();
        throw EKorvan(RefusedText());
    }

    TValidatorMMI *mmi = Messages();
    // The channel report counter is recorded before exec, so kvdAnalogInputLnd only ends this run.
    reportsAtStart_ = mmi ? mmi->ChannelLearnReports() : 0;
    run_ = lrChannel;
    int result = QDialog::Rejected;
    try {
        result = learnWait_->exec();
    } catch (...) {
        run_ = lrNone;
        throw;
    }
    run_ = lrNone;
    if (result == QDialog::Accepted) {
        Reload("kvdAnalogInpLearn");
        SetStatus(U(u"Обучение закончено"));
        Reload("kvdAnalogInpLearn");
    }
    DrawAnalog();
}

void TValidatorProperties::Reload(const char *item)
{
    // An unknown item name does nothing.
    if (TKVData *data = Data(item)) data->ReloadData();
}

// --- activation ---

void TValidatorProperties::SendActive(bool on)
{
    // CmdActive carries 1 or 0; without an adapter, or while offline, nothing is sent.
    TAdapter *adapter = Adapter();
    if (!adapter || adapter->IsOffline()) return;
    const std::uint8_t byte = on ? 1 : 0;
    try {
        adapter->Send(ProgramAddress, Address, CmdActive, 1, &byte, false, false);
    } catch (const std::exception &) {
        // The adapter reports its own failures.
    }
}

void TValidatorProperties::Activate()
{
    // Activating the page tells the module it is active, shows the model PIN, unticks the hidden
    // KVCheckBox3 and then activates the frame.
    SendActive(true);
    UpdatePinEdit();
    if (kvCheck3_ && kvCheck3_->isChecked()) kvCheck3_->setChecked(false);
    TKVFrame::Activate();
}

void TValidatorProperties::Deactivate()
{
    // The module is told first, and then the frame is deactivated.
    SendActive(false);
    TKVFrame::Deactivate();
}

TAdapter *TValidatorProperties::Adapter() const
{
    // The adapter comes from the first data item whose memory is a TDeviceMemoryItem with a device
    // and an owner; when no item has these, the result is null.
    for (const auto &[name, data] : data_) {
        auto *item = data ? dynamic_cast<TDeviceMemoryItem *>(data->GetMem()) : nullptr;
        if (item && item->Device() && item->Device()->Owner())
            return item->Device()->Owner()->Adapter();
    }
    return nullptr;
}

TValidatorMMI *TValidatorProperties::Messages() const
{
    // The memory behind kvdInputs is used only when it is a TValidatorMMI, whose report counters
    // are what the learning runs compare.
    TKVData *data = Data("kvdInputs");
    return data ? dynamic_cast<TValidatorMMI *>(data->GetMem()) : nullptr;
}

} // namespace korvan
