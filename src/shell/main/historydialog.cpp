/*
 * Builds the dialog of write snapshots: one row per snapshot, newest first, with time, module,
 * byte count and a summary of what the write changed. Each snapshot file is loaded for that
 * summary. ChangedIn lists setting changes when the written bytes were kept, and otherwise falls
 * back to SettingsIn's setting names. Pressing the restore button with a row selected stores that
 * snapshot's path in chosen_ and accepts; Close rejects and leaves chosen_ empty.
 */
#include "historydialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "catalogue/catalogue.h"
#include "catalogue/setting.h"
#include "catalogue/settingchanges.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/landevice.h"
#include "devmem/snapshots.h"

namespace korvan {

// A setting counts when any of its bit addresses falls in a range [from, from+count): for the
// range (100, 4), address 103 is held and 104 is not. Memories without an item or device are
// skipped. seen spans all memories, so a setting is named once across the whole snapshot.
QStringList THistoryDialog::SettingsIn(const std::vector<TSnapshotMemory> &memories)
{
    QStringList names;
    std::vector<const TSetting *> seen;
    for (const TSnapshotMemory &m : memories) {
        if (!m.Item || !m.Item->Device()) continue;
        for (const TSetting *setting :
             TCatalogue::Program().SettingsOf(m.Item->Device()->Addr(), m.Item->MemID())) {
            bool held = false;
            for (const auto &[address, mask] : setting->Bits())
                for (const auto &[from, count] : m.Ranges)
                    held = held || (address >= from && address < from + count);
            if (!held) continue;
            // A setting shown on two pages is one setting.
            if (std::any_of(seen.begin(), seen.end(),
                            [&](const TSetting *s) { return s->SamePlace(*setting); }))
                continue;
            seen.push_back(setting);
            names << SettingListName(*setting);
        }
    }
    return names;
}

QStringList THistoryDialog::ChangedIn(const std::vector<TSnapshotMemory> &memories)
{
    QStringList lines;
    // Change lines are given only when every memory has an item, a device and written bytes. An
    // empty list, or one memory missing any of these, switches the whole snapshot to SettingsIn.
    bool described = !memories.empty();
    for (const TSnapshotMemory &m : memories)
        described = described && m.Item && m.Item->Device() && !m.Written.empty();
    // A snapshot from before the written bytes were kept names what it holds.
    if (!described) return SettingsIn(memories);
    for (const TSnapshotMemory &m : memories)
        for (const TSettingChange &change : WriteChanges(*m.Item, m.Ranges, m.Bytes, m.Written))
            lines << ChangeText(change);
    return lines;
}

THistoryDialog::THistoryDialog(const TSnapshots &snapshots, const TLanDevices &catalogue,
                               QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QString::fromUtf16(u"История записей"));
    auto *layout = new QVBoxLayout(this);
    auto *folder = new QLabel(
        QString::fromUtf16(u"Снимки перед записью хранятся в папке %1").arg(snapshots.Folder()),
        this);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setWordWrap(true);
    layout->addWidget(folder);

    const std::vector<TSnapshotInfo> list = snapshots.List();
    table_ = new QTableWidget(static_cast<int>(list.size()), 4, this);
    table_->setObjectName(QStringLiteral("HistoryTable"));
    table_->setHorizontalHeaderLabels({QString::fromUtf16(u"Время"), QString::fromUtf16(u"Модуль"),
                                       QString::fromUtf16(u"Байт"),
                                       QString::fromUtf16(u"Что изменила запись")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    int row = 0;
    // The list is walked from its end, so its last entry becomes row 0.
    for (auto it = list.rbegin(); it != list.rend(); ++it, ++row) {
        auto *time = new QTableWidgetItem(it->Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        // The snapshot's path is kept in the time cell, and the restore button reads it from
        // column 0.
        time->setData(Qt::UserRole, it->Path);
        time->setToolTip(it->Path);
        table_->setItem(row, 0, time);
        table_->setItem(row, 1, new QTableWidgetItem(it->Module));
        table_->setItem(row, 2, new QTableWidgetItem(QString::number(it->Bytes)));
        QString settings;
        QString tip;
        try {
            const QStringList names = ChangedIn(TSnapshots::Load(it->Path, catalogue));
            // At most three names fit in the cell: five names show the first three and "и ещё 2",
            // while the tooltip lists all five.
            constexpr int Shown = 3;
            settings = names.mid(0, Shown).join(QStringLiteral("; "));
            if (names.size() > Shown)
                settings += QString::fromUtf16(u" и ещё %1").arg(names.size() - Shown);
            if (names.isEmpty()) settings = QString::fromUtf16(u"—");
            tip = names.join(QLatin1Char('\n'));
        } catch (const EKorvan &e) {
            settings = QString::fromUtf16(u"файл повреждён");
            tip = e.Text();
        }
        auto *item = new QTableWidgetItem(settings);
        item->setToolTip(tip);
        table_->setItem(row, 3, item);
    }
    table_->resizeColumnsToContents();
    layout->addWidget(table_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    restore_ = buttons->addButton(QString::fromUtf16(u"Записать в модуль"),
                                  QDialogButtonBox::ActionRole);
    restore_->setObjectName(QStringLiteral("RestoreButton"));
    restore_->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Restoring needs a selected row.
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            [this] { restore_->setEnabled(table_->currentRow() >= 0 && !table_->selectedItems().isEmpty()); });
    connect(restore_, &QPushButton::clicked, this, [this] {
        const int current = table_->currentRow();
        if (current < 0) return;
        chosen_ = table_->item(current, 0)->data(Qt::UserRole).toString();
        accept();
    });
    resize(760, 420);
}

} // namespace korvan
