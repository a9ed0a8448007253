#include "historydialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "devmem/snapshots.h"

namespace korvan {

THistoryDialog::THistoryDialog(const TSnapshots &snapshots, QWidget *parent) : QDialog(parent)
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
    table_ = new QTableWidget(static_cast<int>(list.size()), 3, this);
    table_->setObjectName(QStringLiteral("HistoryTable"));
    table_->setHorizontalHeaderLabels({QString::fromUtf16(u"Время"), QString::fromUtf16(u"Модуль"),
                                       QString::fromUtf16(u"Байт")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    int row = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it, ++row) {
        auto *time = new QTableWidgetItem(it->Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        time->setData(Qt::UserRole, it->Path);
        time->setToolTip(it->Path);
        table_->setItem(row, 0, time);
        table_->setItem(row, 1, new QTableWidgetItem(it->Module));
        table_->setItem(row, 2, new QTableWidgetItem(QString::number(it->Bytes)));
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
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            [this] { restore_->setEnabled(table_->currentRow() >= 0 && !table_->selectedItems().isEmpty()); });
    connect(restore_, &QPushButton::clicked, this, [this] {
        const int current = table_->currentRow();
        if (current < 0) return;
        chosen_ = table_->item(current, 0)->data(Qt::UserRole).toString();
        accept();
    });
    resize(560, 420);
}

} // namespace korvan
