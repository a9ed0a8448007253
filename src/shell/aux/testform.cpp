/*
 * A dialog for composing raw bus messages and sending them through the adapter. The source and
 * destination combo boxes carry their addresses as item data. The editable command box is read by
 * its leading hexadecimal token, and the data row holds LanMaxData hexadecimal cells whose count
 * to send is set by the length slider. While the dialog is shown it clears the adapter's message
 * hook, and on hide or destruction it restores the hook given to the constructor. hookTaken_ keeps
 * taking and restoring paired. Send either makes a request and writes the answer into the cells,
 * or sends one way; SendLoop runs an echo test.
 */
#include "testform.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvan {

namespace {

// Name is the text shown in the combo box, and Address is stored as that entry's item data.
struct TAddressName
{
    const char *Name;
    int Address;
};

constexpr TAddressName Sources[] = {
    {"-----", 0},   {"laPC", 1},     {"laSystem", 2}, {"laGSM", 3},     {"laSlave", 4},
    {"laPager", 5}, {"laShock", 20}, {"laRarar", 21}, {"laRarar2", 22},
};

constexpr TAddressName Destinations[] = {
    {"laBroadcast", 0}, {"laPC", 1},     {"laSystem", 2}, {"laGSM", 3},     {"laSlave", 4},
    {"laPager", 5},     {"laShock", 20}, {"laRarar", 21}, {"laRarar2", 22}, {"laTilt", 23},
};

// Only the leading hexadecimal number is read, so the varying spaces before the names make no
// difference.
constexpr const char *Commands[] = {
    "00 lmMessage",      "01 lmList",      "02  lmEvent",
    "03  lmChanged",     "04 lmChangedEx", "05 lmDoControlCmd",
    "06 lmSerialNumber", "07 lmSysMode",   "08 lmSetAccessMode",
};

// Two uppercase digits, for example 10 gives "0A".
QString Hex2(std::uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Data cells accept up to two hexadecimal digits.
class THexCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The pattern allows zero to two digits, so a cell may be emptied; ParseCell then reads it as
    // 0.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), line));
        }
        return editor;
    }
};

} // namespace

TTestForm::TTestForm(TAdapter &adapter, TAdapter::TMessageHook restoreHook, QWidget *parent)
    : QDialog(parent), adapter_(adapter), restoreHook_(std::move(restoreHook)),
      source_(new QComboBox), destination_(new QComboBox),
      remote_(new QCheckBox(QStringLiteral("Remote"))),
      answer_(new QCheckBox(QStringLiteral("Answer"))), length_(new QSlider(Qt::Horizontal)),
      lengthLabel_(new QLabel), command_(new QComboBox), cells_(new QTableWidget(1, LanMaxData)),
      send_(new QPushButton(QStringLiteral("Send"))),
      loop_(new QPushButton(QStringLiteral("Send 1000"))), errors_(new QLabel), status_(new QLabel)
{
    setObjectName(QStringLiteral("TestForm"));
    setWindowTitle(QStringLiteral("Команды"));
    setModal(true);

    source_->setObjectName(QStringLiteral("cbSource"));
    for (const TAddressName &entry : Sources)
        source_->addItem(QLatin1String(entry.Name), entry.Address);
    destination_->setObjectName(QStringLiteral("cbDestination"));
    for (const TAddressName &entry : Destinations)
        destination_->addItem(QLatin1String(entry.Name), entry.Address);
    SetSource(AddrPC);
    SetDestination(AddrMain);

    remote_->setObjectName(QStringLiteral("cbRemote"));
    answer_->setObjectName(QStringLiteral("cbAnswer"));
    length_->setObjectName(QStringLiteral("tbLength"));
    length_->setRange(0, LanMaxData);
    length_->setPageStep(1);
    length_->setTickPosition(QSlider::TicksBelow);
    lengthLabel_->setObjectName(QStringLiteral("lbLength"));
    // Wide enough for two digits, so the label does not shift as the value changes.
    lengthLabel_->setMinimumWidth(
        lengthLabel_->fontMetrics().horizontalAdvance(QStringLiteral("14")) + 4);
    connect(length_, &QSlider::valueChanged, lengthLabel_,
            [this](int value) { lengthLabel_->setNum(value); });
    lengthLabel_->setNum(length_->value());

    command_->setObjectName(QStringLiteral("cbCommand"));
    command_->setEditable(true);
    command_->setInsertPolicy(QComboBox::NoInsert);
    for (const char *text : Commands)
        command_->addItem(QLatin1String(text));
    command_->setCurrentIndex(0);

    cells_->setObjectName(QStringLiteral("sgData"));
    cells_->setItemDelegate(new THexCellDelegate(cells_));
    cells_->verticalHeader()->hide();
    cells_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (int i = 0; i < LanMaxData; ++i) {
        cells_->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::number(i)));
        auto *cell = new QTableWidgetItem(Hex2(0));
        cell->setTextAlignment(Qt::AlignCenter);
        cells_->setItem(0, i, cell);
    }
    // The height is the header plus the single row plus the frame on both sides, so there is no
    // empty space and no vertical scrolling.
    cells_->setFixedHeight(cells_->horizontalHeader()->sizeHint().height() + cells_->rowHeight(0) +
                           2 * cells_->frameWidth());
    cells_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The whole row of bytes is in sight: the window opens wide enough for every column.
    cells_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cells_->resizeColumnsToContents();
    // Each column counts whichever is wider, its contents or its header, so the whole row fits
    // with no horizontal scroll bar.
    int gridWidth = 2 * cells_->frameWidth();
    for (int i = 0; i < LanMaxData; ++i)
        gridWidth +=
            std::max(cells_->columnWidth(i), cells_->horizontalHeader()->sectionSizeHint(i));
    cells_->setMinimumWidth(gridWidth);

    send_->setObjectName(QStringLiteral("btSend"));
    loop_->setObjectName(QStringLiteral("btSend1000"));
    errors_->setObjectName(QStringLiteral("lbErrors"));
    status_->setObjectName(QStringLiteral("lbStatus"));
    connect(send_, &QPushButton::clicked, this, [this] { Send(); });
    connect(loop_, &QPushButton::clicked, this, [this] { SendLoop(); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Src"), source_);
    form->addRow(QStringLiteral("Dst"), destination_);
    auto *flags = new QHBoxLayout;
    flags->addWidget(remote_);
    flags->addWidget(answer_);
    flags->addStretch(1);
    form->addRow(flags);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(length_, 1);
    lengthRow->addWidget(lengthLabel_);
    form->addRow(QStringLiteral("Len"), lengthRow);
    form->addRow(QStringLiteral("Cmd"), command_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(send_);
    buttons->addWidget(loop_);
    buttons->addWidget(errors_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(cells_);
    layout->addLayout(buttons);
    layout->addWidget(status_);
}

// Restores the hook if the dialog is destroyed while it still holds it.
TTestForm::~TTestForm()
{
    RestoreHook();
}

void TTestForm::showEvent(QShowEvent *event)
{
    TakeHook();
    QDialog::showEvent(event);
}

void TTestForm::hideEvent(QHideEvent *event)
{
    RestoreHook();
    QDialog::hideEvent(event);
}

// hookTaken_ makes repeated show events harmless: the hook is cleared only once per showing.
void TTestForm::TakeHook()
{
    if (hookTaken_) return;
    adapter_.SetMessageHook({});
    hookTaken_ = true;
}

// The hook handed back is the one given at construction, not whatever the adapter held when the
// hook was taken.
void TTestForm::RestoreHook()
{
    if (!hookTaken_) return;
    adapter_.SetMessageHook(restoreHook_);
    hookTaken_ = false;
}

// Only the first space-separated token counts, read as hexadecimal. "05 lmDoControlCmd" gives 5,
// "1F" gives 31, while "80" (128) and a non-hex word such as "lmList" are rejected.
bool TTestForm::ParseCommand(const QString &text, std::uint8_t &cmd)
{
    const QString token = text.trimmed().section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const uint value = token.toUInt(&ok, 16);
    if (!ok || value > 0x7F) return false;
    cmd = static_cast<std::uint8_t>(value);
    return true;
}

// Empty, malformed or out-of-range text gives 0, and "ff" gives 255.
std::uint8_t TTestForm::ParseCell(const QString &text)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 16);
    return ok && value <= 0xFF ? static_cast<std::uint8_t>(value) : 0;
}

QString TTestForm::Cell(int index) const
{
    const QTableWidgetItem *cell = cells_->item(0, index);
    return cell ? cell->text() : QString();
}

void TTestForm::SetCell(int index, const QString &text)
{
    if (QTableWidgetItem *cell = cells_->item(0, index)) cell->setText(text);
}

void TTestForm::SetSource(int address)
{
    const int index = source_->findData(address);
    if (index >= 0) source_->setCurrentIndex(index);
}

void TTestForm::SetDestination(int address)
{
    const int index = destination_->findData(address);
    if (index >= 0) destination_->setCurrentIndex(index);
}

int TTestForm::Source() const
{
    return source_->currentData().toInt();
}

int TTestForm::Destination() const
{
    return destination_->currentData().toInt();
}

// Every cell is parsed, whatever the length slider says; the length is passed to the adapter
// separately.
std::array<std::uint8_t, LanMaxData> TTestForm::CellBytes() const
{
    std::array<std::uint8_t, LanMaxData> bytes{};
    for (int i = 0; i < LanMaxData; ++i)
        bytes[static_cast<std::size_t>(i)] = ParseCell(Cell(i));
    return bytes;
}

void TTestForm::SetStatus(const QString &text)
{
    status_->setText(text);
}

// The command is checked before the adapter's state, so a bad code is reported even when offline.
// EKorvan errors from either send path end up in the status line.
bool TTestForm::Send()
{
    std::uint8_t cmd = 0;
    if (!ParseCommand(command_->currentText(), cmd)) {
        // Sending command 0 instead would reach the module as an access query or the end of
        // a write pass.
        SetStatus(QStringLiteral("Неверный код команды: %1").arg(command_->currentText()));
        return false;
    }
    if (adapter_.IsOffline()) {
        SetStatus(QStringLiteral("Адаптер не подключен"));
        return false;
    }
    const auto src = static_cast<std::uint8_t>(Source());
    const auto dst = static_cast<std::uint8_t>(Destination());
    const int length = length_->value();
    const std::array<std::uint8_t, LanMaxData> data = CellBytes();
    try {
        // A request waits up to RequestTimeoutMs for the answer, and the answer overwrites every
        // cell.
        if (remote_->isChecked()) {
            TAdapter::TAnswer answer{};
            if (!adapter_.Request(src, dst, cmd, length, data.data(), answer, RequestTimeoutMs)) {
                // The cells keep what was sent; the adapter has logged why.
                SetStatus(QStringLiteral("Нет ответа"));
                return false;
            }
            for (int i = 0; i < LanMaxData; ++i)
                SetCell(i, Hex2(answer[static_cast<std::size_t>(i)]));
            SetStatus(QStringLiteral("Ответ получен"));
        } else {
            adapter_.Send(src, dst, cmd, length, data.data(), answer_->isChecked(), false);
            SetStatus(QStringLiteral("Отправлено"));
        }
    } catch (const EKorvan &error) {
        SetStatus(error.Text());
        return false;
    }
    return true;
}

// Each pass makes up to three PC-to-PC requests with LoopCommand, whose two data bytes are a
// 16-bit counter, low byte first; for example, 0x0102 is sent as {0x02, 0x01}. The counter
// advances before the second and third requests and again after the pass, so pass 0 sends 0, 1, 2
// and pass 1 sends 3, 4, 5. It wraps from 65535 to 0.
int TTestForm::SendLoop()
{
    int errors = 0;
    std::uint16_t counter = 0;
    // Both send buttons stay disabled for the whole run.
    send_->setEnabled(false);
    loop_->setEnabled(false);
    for (int pass = 0; pass < loopPasses_; ++pass) {
        for (int k = 0; k < 3; ++k) {
            if (k > 0) ++counter;
            const std::uint8_t data[2] = {static_cast<std::uint8_t>(counter & 0xFF),
                                          static_cast<std::uint8_t>(counter >> 8)};
            TAdapter::TAnswer answer{};
            bool answered = false;
            try {
                answered = adapter_.Request(AddrPC, AddrPC, LoopCommand, 2, data, answer,
                                            RequestTimeoutMs);
            } catch (const EKorvan &) {
                answered = false;
            }
            // No answer counts one error and abandons the rest of that pass. A reply that does not
            // echo both bytes counts an error, but the pass goes on.
            if (!answered) {
                ++errors;
                break;
            }
            if (answer[0] != data[0] || answer[1] != data[1]) ++errors;
        }
        ++counter;
        errors_->setText(QStringLiteral("%1 / %2").arg(pass + 1).arg(loopPasses_));
        // Keep the window painted and the received messages flowing; no user input meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The final error count replaces the pass counter, and the same count is returned.
    errors_->setText(QStringLiteral("Ошибок: %1").arg(errors));
    send_->setEnabled(true);
    loop_->setEnabled(true);
    return errors;
}

} // namespace korvan
