/*
 * A dialog of checkable lines "device -> memory item" from which the user picks memories.
 * FillFromDevices lists the storable memories of present, accessible devices whose data are all
 * valid. FillFromFile lists those a file holds and greys out modules that are not available now,
 * with a note explaining why. CollectSelected turns the checked lines back into memory items by
 * splitting each text at the separator and matching names. OK is enabled only while at least one
 * line is checked.
 */
#include "itemchooser.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

namespace korvan {

namespace {

// Joins the device and item names in a line's text; CollectSelected splits the text at the first
// occurrence.
const QString kSeparator = QStringLiteral(" -> ");

} // namespace

TItemChooser::TItemChooser(QWidget *parent)
    : QDialog(parent), heading_(new QLabel(QString::fromUtf16(u"Доступные элементы:"), this)),
      list_(new QListWidget(this)),
      note_(new QLabel(
          QString::fromUtf16(u"Примечание: серый цвет элемента означает, что чтение или запись "
                             u"данных для данного модуля сейчас запрещены. Для разрешения "
                             u"переведите систему Рило 2.5 в режим программирования."),
          this)),
      ok_(new QPushButton(QString::fromUtf16(u"ОК"), this)),
      cancel_(new QPushButton(QString::fromUtf16(u"Отмена"), this))
{
    setObjectName(QStringLiteral("SelectDevice"));
    setWindowTitle(QString::fromUtf16(u"Выбор элементов"));
    note_->setWordWrap(true);
    note_->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(list_);
    layout->addWidget(note_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemChanged, this, [this] { UpdateOk(); });
    UpdateOk();
}

void TItemChooser::AddLine(const QString &device, const QString &item, bool enabled)
{
    auto *line = new QListWidgetItem(device + kSeparator + item);
    // A line that is not enabled cannot be checked by the user and starts unchecked, so
    // CollectSelected never returns it.
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
    if (enabled) flags |= Qt::ItemIsEnabled;
    line->setFlags(flags);
    line->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
    list_->addItem(line);
}

void TItemChooser::FillFromDevices(TLanDevices &devices)
{
    list_->clear();
    for (int d = 0; d < devices.Count(); ++d) {
        TLanDevice *device = devices.Device(d);
        if (!device->IsPresent() || !device->HasAccess()) continue;
        // Memory IDs from mlInt to mlMsg are tried in order. An ID is skipped if it is not
        // storable, the device lacks it, its data are not all valid, or it is empty.
        for (int id = mlInt; id <= mlMsg; ++id) {
            TDeviceMemoryItem *item = device->ItemByMemID(id);
            if (!item || !InMemorySet(StorableMemories, id)) continue;
            if (!device->AllValid(MemoryBit(static_cast<TMemoryLocation>(id))) || item->Size() == 0)
                continue;
            AddLine(device->Name(), item->Name(), true);
        }
    }
    UpdateOk();
}

bool TItemChooser::FillFromFile(const TFileRW &file, TLanDevices &devices)
{
    list_->clear();
    bool anyLocked = false;
    for (const QString &section : file.Sections()) {
        TLanDevice *device = nullptr;
        // A section names a device regardless of case, and the first match wins; sections naming
        // no known device are skipped.
        for (int d = 0; d < devices.Count() && !device; ++d) {
            if (devices.Device(d)->Name().compare(section, Qt::CaseInsensitive) == 0)
                device = devices.Device(d);
        }
        if (!device) continue;
        const bool available = device->IsPresent() && device->HasAccess();
        for (int i = 0; i < device->Count(); ++i) {
            TDeviceMemoryItem *item = device->Item(i);
            if (!InMemorySet(StorableMemories, item->MemID()) || !file.HasItem(item)) continue;
            AddLine(device->Name(), item->Name(), available);
            anyLocked = anyLocked || !available;
        }
    }
    note_->setVisible(anyLocked);
    // With nothing usable, the dialog becomes a message with only a Close button, and the result
    // is false.
    if (list_->count() == 0) {
        heading_->setText(QString::fromUtf16(u"Файл \"%1\" не содержит корректных данных.")
                              .arg(QFileInfo(file.FileName()).fileName()));
        list_->hide();
        note_->hide();
        ok_->hide();
        cancel_->setText(QString::fromUtf16(u"Закрыть"));
        return false;
    }
    UpdateOk();
    return true;
}

TMemList TItemChooser::CollectSelected(const TLanDevices &devices) const
{
    TMemList result;
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem *line = list_->item(i);
        if (line->checkState() != Qt::Checked) continue;
        const QString text = line->text();
        const qsizetype split = text.indexOf(kSeparator);
        // Each device with that exact name, and each of its items with that exact name, is
        // collected. Lines always carry device->Name(), so the case-insensitive match in
        // FillFromFile does not matter here.
        if (split < 0) continue;
        const QString deviceName = text.left(split);
        const QString itemName = text.mid(split + kSeparator.size());
        for (int d = 0; d < devices.Count(); ++d) {
            TLanDevice *device = devices.Device(d);
            if (device->Name() != deviceName) continue;
            for (int k = 0; k < device->Count(); ++k) {
                if (device->Item(k)->Name() == itemName) result.push_back(device->Item(k));
            }
        }
    }
    return result;
}

void TItemChooser::UpdateOk()
{
    bool any = false;
    for (int i = 0; i < list_->count() && !any; ++i)
        any = list_->item(i)->checkState() == Qt::Checked;
    // The constructor calls this while the list is empty, so OK starts disabled.
    ok_->setEnabled(any);
}

} // namespace korvan
