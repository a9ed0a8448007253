/*
 * Builds the modal learning dialog and passes a finish result to exec even when it arrives early.
 * Finish ends a running exec through done. If the dialog is not visible, Finish instead keeps a
 * success in pendingSuccess_, and the next exec uses it once without showing the dialog. The OK
 * button is created hidden, so only Cancel is visible unless a caller shows OK through OkButton.
 */
#include "learnwait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvan {

TLearnWait::TLearnWait(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      instruction_(new QLabel(this)), item_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("LearnWait"));
    setWindowTitle(QStringLiteral("Обучение событию"));
    setModal(true);
    instruction_->setObjectName(QStringLiteral("lbInstruction"));
    instruction_->setText(QString::fromUtf8(DefaultInstruction));
    instruction_->setAlignment(Qt::AlignCenter);
    instruction_->setWordWrap(true);
    item_->setObjectName(QStringLiteral("lbItem"));
    item_->setAlignment(Qt::AlignCenter);
    QFont bold = item_->font();
    bold.setBold(true);
    item_->setFont(bold);
    ok_->setObjectName(QStringLiteral("btOk"));
    ok_->setVisible(false);
    cancel_->setObjectName(QStringLiteral("btCancel"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(instruction_);
    layout->addWidget(item_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void TLearnWait::SetTexts(const QString &instruction, const QString &item)
{
    instruction_->setText(instruction);
    item_->setText(item);
}

QString TLearnWait::Instruction() const
{
    return instruction_->text();
}

QString TLearnWait::ItemText() const
{
    return item_->text();
}

// On a visible dialog, done ends the exec loop with the result, and clearing the pending flag
// stops a stale success from skipping a later run. On a hidden dialog, Finish(false) wipes any
// stored success.
void TLearnWait::Finish(bool success)
{
    if (isVisible()) {
        pendingSuccess_ = false;
        done(success ? Accepted : Rejected);
        return;
    }
    pendingSuccess_ = success;
    setResult(success ? Accepted : Rejected);
}

// A stored success is used up here: the call returns Accepted at once and the flag is cleared, so
// the following exec runs normally.
int TLearnWait::exec()
{
    if (pendingSuccess_) {
        pendingSuccess_ = false;
        setResult(Accepted);
        return Accepted;
    }
    return QDialog::exec();
}

} // namespace korvan
