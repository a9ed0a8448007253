/*
 * Fills a check list from the live devices or from a file channel, and maps the checked lines back
 * to memory items. Each line's text is "device -> item", and that text is the only link between a
 * line and its memory item: CollectSelected splits it at the separator and looks both names up
 * again. AddLine inserts with the list's signals blocked, so each fill calls UpdateOk itself.
 * After that, every itemChanged keeps OK enabled only while some line is checked.
 */
#include "selectdevice.h"

#include <algorithm>
#include <vector>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

namespace korvan {

namespace {

// A function-local static shared by the constructor and by Clear, which restores the heading after
// an empty file has replaced it.
const QString &HeadingText()
{
    static const QString text = QStringLiteral("Доступные элементы:");
    return text;
}

// Returns the first device with a matching name. File sections match case-insensitively, while
// CollectSelected matches exactly, because a line holds the device's own name.
TLanDevice *DeviceByName(const TLanDevices &devices, const QString &name,
                         Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.Device(i)->Name().compare(name, cs) == 0) return devices.Device(i);
    return nullptr;
}

// Returns the first item whose name matches exactly, or nullptr.
TDeviceMemoryItem *ItemByName(const TLanDevice &device, const QString &name)
{
    for (int i = 0; i < device.Count(); ++i)
        if (device.Item(i)->Name() == name) return device.Item(i);
    return nullptr;
}

bool Storable(const TDeviceMemoryItem &item)
{
    return InMemorySet(StorableMemories, item.MemID());
}

} // namespace

TSelectDevice::TSelectDevice(QWidget *parent)
    : QDialog(parent), heading_(new QLabel(HeadingText(), this)), list_(new QListWidget(this)),
      note_(new QLabel(this)), ok_(new QPushButton(QStringLiteral("ОК"), this)),
      cancel_(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("SelectDevice"));
    setWindowTitle(QStringLiteral("Выбор элементов"));
    setModal(true);
    heading_->setObjectName(QStringLiteral("lbHeading"));
    heading_->setWordWrap(true);
    list_->setObjectName(QStringLiteral("clbItems"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    note_->setObjectName(QStringLiteral("lbNote"));
    note_->setWordWrap(true);
    note_->setText(QStringLiteral(
        "Примечание: серый цвет элемента означает, что чтение или запись данных для данного "
        "модуля сейчас запрещены. Для разрешения переведите систему Brenmar в режим "
        "программирования."));
    note_->setVisible(false);
    ok_->setObjectName(QStringLiteral("btOk"));
    ok_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("btCancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Every click on a check box changes the item; OK follows the checked count.
    connect(list_, &QListWidget::itemChanged, this, [this] { UpdateOk(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(list_, 1);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    resize(480, 320);
    UpdateOk();
}

// The list's minimum width is the larger of 320 and the widest line plus the check indicator and
// margins. The margins are the frame on both sides, four item spacings, 16 px and a scroll bar's
// width.
void TSelectDevice::FitLines()
{
    // Every line in full, so that "Главный модуль -> Память настроек" and its neighbours can
    // be told apart.
    QStyleOptionButton box;
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, list_) +
                          style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &box, list_);
    int widest = 0;
    for (int i = 0; i < list_->count(); ++i)
        widest = std::max(widest, list_->fontMetrics().horizontalAdvance(list_->item(i)->text()));
    const int margins = 2 * list_->frameWidth() + 4 * list_->spacing() + 16 +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    list_->setMinimumWidth(std::max(MinimumListWidth, widest + indicator + margins));
}

// Undoes the message mode that FillFromFile sets for an empty file, so the dialog can be filled
// again.
void TSelectDevice::Clear()
{
    list_->clear();
    heading_->setText(HeadingText());
    list_->setVisible(true);
    note_->setVisible(false);
    ok_->setVisible(true);
    cancel_->setText(QStringLiteral("Отмена"));
    UpdateOk();
}

// A disabled line lacks ItemIsEnabled and starts unchecked, so the user can neither check it nor
// see it checked.
void TSelectDevice::AddLine(const TLanDevice &device, const QString &itemName, bool enabled)
{
    auto *line = new QListWidgetItem(device.Name() + QLatin1String(Separator) + itemName);
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (enabled) flags |= Qt::ItemIsEnabled;
    line->setFlags(flags);
    line->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    const QSignalBlocker blocker(list_);
    list_->addItem(line);
}

// Only memory ids from mlInt to mlMsg inclusive are considered. A line needs a present device with
// access, a storable id, memory that is completely valid and an item of non-zero size. Every line
// added here starts checked.
void TSelectDevice::FillFromDevices(TLanDevices &devices)
{
    Clear();
    for (int d = 0; d < devices.Count(); ++d) {
        TLanDevice &device = *devices.Device(d);
        if (!device.IsPresent() || !device.HasAccess()) continue;
        for (int id = mlInt; id <= mlMsg; ++id) {
            const TDeviceMemoryItem *item = device.ItemByMemID(id);
            if (item && InMemorySet(StorableMemories, id) &&
                device.AllValid(MemoryBit(static_cast<TMemoryLocation>(id))) && item->Size() != 0)
                AddLine(device, item->Name(), true);
        }
    }
    UpdateOk();
    FitLines();
    adjustSize();
}

// listed stops a device from being offered twice when the file names it in two sections, for
// example in different letter case. Availability is asked once per device, and only when the file
// actually holds one of its items.
void TSelectDevice::FillFromFile(const TFileRW &file, TLanDevices &devices)
{
    Clear();
    bool anyLocked = false;
    std::vector<const TLanDevice *> listed;
    for (const QString &section : file.Sections()) {
        // Section names compare without regard to case, as everywhere in the file.
        TLanDevice *device = DeviceByName(devices, section, Qt::CaseInsensitive);
        if (!device || std::find(listed.begin(), listed.end(), device) != listed.end()) continue;
        listed.push_back(device);
        bool available = false;
        bool asked = false;
        for (int i = 0; i < device->Count(); ++i) {
            const TDeviceMemoryItem *item = device->Item(i);
            // Only the item's own chunk keys count: a key of "Память настроек Flash" must not
            // offer "Память настроек", whose bytes the file does not hold.
            if (!Storable(*item) || item->Size() == 0 || !file.HoldsItem(item)) continue;
            if (!asked) {
                available = device->IsPresent() && device->HasAccess();
                asked = true;
            }
            AddLine(*device, item->Name(), available);
            anyLocked = anyLocked || !available;
        }
    }
    // With nothing to offer, the dialog becomes a message: no list, no OK, and Cancel renamed to
    // close.
    if (list_->count() == 0) {
        heading_->setText(QStringLiteral("Файл \"%1\" не содержит корректных данных.")
                              .arg(QFileInfo(file.FileName()).fileName()));
        list_->setVisible(false);
        ok_->setVisible(false);
        cancel_->setText(QStringLiteral("Закрыть"));
    } else {
        note_->setVisible(anyLocked);
    }
    UpdateOk();
    FitLines();
    adjustSize();
}

// Example: "Главный модуль -> Память настроек" splits at index 14, giving the device "Главный
// модуль" and the item starting at index 18. Lines whose device or item can no longer be found are
// skipped.
TMemList TSelectDevice::CollectSelected(const TLanDevices &devices) const
{
    TMemList result;
    const QString separator = QLatin1String(Separator);
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem *line = list_->item(i);
        if (line->checkState() != Qt::Checked) continue;
        const QString text = line->text();
        const qsizetype at = text.indexOf(separator);
        if (at < 0) continue;
        const TLanDevice *device = DeviceByName(devices, text.left(at));
        if (!device) continue;
        if (TDeviceMemoryItem *item = ItemByName(*device, text.mid(at + separator.size())))
            result.push_back(item);
    }
    return result;
}

int TSelectDevice::LineCount() const
{
    return list_->count();
}

int TSelectDevice::CheckedCount() const
{
    int checked = 0;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked) ++checked;
    return checked;
}

// Called after every fill and after every item change, so OK always reflects the current checked
// count.
void TSelectDevice::UpdateOk()
{
    ok_->setEnabled(CheckedCount() > 0);
}

} // namespace korvan
