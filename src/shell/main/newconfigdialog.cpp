/*
 * Builds the new-configuration dialog: a checkable list of the offered modules, each row carrying
 * its bus address, and a combo box whose items carry the board byte. A lambda keeps OK and the
 * board box enabled to match the checked rows; it runs once at construction and again on every
 * item change. Modules and Board read the choice back from those widgets once the dialog has
 * closed.
 */
#include "newconfigdialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "buslink/lanmsg.h"

namespace korvan {

TNewConfigDialog::TNewConfigDialog(const std::vector<std::pair<std::uint8_t, QString>> &modules,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewConfigForm"));
    setWindowTitle(QString::fromUtf16(u"Новая конфигурация"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf16(u"Модули:"), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Modules"));
    for (const auto &[address, name] : modules) {
        auto *row = new QListWidgetItem(name, list_);
        // The address is kept in the row's UserRole data; Modules reads it back with toInt and
        // narrows it to a byte.
        row->setData(Qt::UserRole, address);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Checked);
    }
    layout->addWidget(list_);
    auto *form = new QFormLayout;
    board_ = new QComboBox(this);
    board_->setObjectName(QStringLiteral("Board"));
    board_->addItem(QString::fromUtf16(u"A (третье поколение)"), 0x04);
    board_->addItem(QString::fromUtf16(u"B"), 0x20);
    board_->addItem(QString::fromUtf16(u"C"), 0x00);
    form->addRow(QString::fromUtf16(u"Плата главного модуля:"), board_);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf16(u"Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Without modules there is nothing to make; the board matters only with the main unit.
    const auto update = [this, buttons] {
        const std::vector<std::uint8_t> chosen = Modules();
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!chosen.empty());
        // Example: with the main unit at AddrMain and one other module offered, unchecking the
        // main unit disables the board box, and unchecking both disables OK as well.
        board_->setEnabled(std::find(chosen.begin(), chosen.end(), AddrMain) != chosen.end());
    };
    connect(list_, &QListWidget::itemChanged, this, update);
    // Run once so that the buttons match the initial all-checked state before any item changes.
    update();
}

std::vector<std::uint8_t> TNewConfigDialog::Modules() const
{
    std::vector<std::uint8_t> modules;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            modules.push_back(
                static_cast<std::uint8_t>(list_->item(i)->data(Qt::UserRole).toInt()));
    return modules;
}

std::uint8_t TNewConfigDialog::Board() const
{
    return static_cast<std::uint8_t>(board_->currentData().toInt());
}

} // namespace korvan
