// The main window's side of the recovery file: the changes an earlier run left unwritten,
// offered back at start, and the changes held while the adapter was gone, brought back
// when the link returns. Nothing here writes to a module.

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "buslink/adapter.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/recovery.h"
#include "devmem/recoverykeeper.h"
#include "mainwindow.h"

namespace korvan {

namespace {

QString Lines(const QStringList &lines)
{
    return QStringLiteral("  ") + lines.join(QStringLiteral("\n  "));
}

} // namespace

void TMainWindow::TakeLeftoverChanges()
{
    const QString path = recovery_->Path();
    if (!QFileInfo::exists(path)) return;
    try {
        // Held at once, so that the file keeps them until the user has answered.
        recovery_->Hold(TRecovery::Load(path, *devices_));
        leftoverUnanswered_ = !recovery_->Held().empty();
    } catch (const EKorvan &e) {
        // A damaged file is never used in part; it is kept aside for whoever wants to look.
        const QString aside = path + QStringLiteral(".damaged");
        QFile::remove(aside);
        const bool kept = QFile::rename(path, aside);
        recoveryDamage_ = e.Text();
        if (kept)
            recoveryDamage_ += QString::fromUtf16(u"\n\nФайл сохранён как \"%1\".").arg(aside);
    }
}

QMessageBox *TMainWindow::NewRecoveryOffer(const QString &objectName, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(objectName);
    box->button(QMessageBox::Yes)->setText(QString::fromUtf16(u"Вернуть"));
    box->button(QMessageBox::No)->setText(QString::fromUtf16(u"Отказаться от них"));
    box->setDefaultButton(QMessageBox::Yes);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    return box;
}

void TMainWindow::OfferRecovery()
{
    if (!recovery_ || shutDown_) return;
    if (!recoveryDamage_.isEmpty()) {
        auto *box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                    recoveryDamage_, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("RecoveryDamaged"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        recoveryDamage_.clear();
    }
    if (recovery_->Held().empty() || recoveryOffer_) return;
    const QStringList memories = TRecovery::Describe(recovery_->Held());
    const QString text =
        QString::fromUtf16(u"При прошлой работе программы остались незаписанные изменения:\n%1\n\n"
                           u"Вернуть их? Они вернутся как незаписанные изменения: в модули "
                           u"ничего не записывается, пока вы не выберете \"Записать\".")
            .arg(Lines(memories));
    // The file keeps the changes until the question is answered.
    QMessageBox *box = NewRecoveryOffer(QStringLiteral("RecoveryOffer"), text);
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (!recovery_ || shutDown_) return;
        leftoverUnanswered_ = false;
        if (result == QMessageBox::Yes)
            ApplyHeldChanges();
        else
            recovery_->DropHeld();
    });
    recoveryOffer_ = box;
    box->show();
}

void TMainWindow::RetryHeldChanges()
{
    // A few tries per link: a module whose memory keeps failing is not read at every scan.
    constexpr int MaxRetries = 5;
    if (!retryHeldAfterScan_ || !recovery_ || shutDown_ || recovery_->Held().empty() ||
        EditedFile())
        return;
    if (heldRetries_ >= MaxRetries || !adapter_ || adapter_->IsOffline()) return;
    const auto present = [](const TSnapshotMemory &m) {
        return m.Item && m.Item->Device() && m.Item->Device()->IsPresent();
    };
    if (std::none_of(recovery_->Held().begin(), recovery_->Held().end(), present)) {
        // Ask the modules again a little later; one such wait at a time.
        if (heldScanQueued_) return;
        heldScanQueued_ = true;
        QTimer::singleShot(HeldRetryMs, this, [this] {
            heldScanQueued_ = false;
            if (retryHeldAfterScan_ && !shutDown_) SetScanPending();
        });
        return;
    }
    retryHeldAfterScan_ = false;
    ++heldRetries_;
    QTimer::singleShot(0, this, [this] { ApplyHeldChanges(true); });
}

void TMainWindow::ApplyHeldChanges(bool quiet)
{
    EnsurePages();
    if (!recovery_ || !devices_ || shutDown_ || recovery_->Held().empty()) return;
    // The memories hold a file being edited: the modules' changes wait until it is closed.
    if (leftoverUnanswered_ || EditedFile()) return;
    // A device operation owns the bus; come back when it has ended.
    if (busyDepth_ > 0) {
        QTimer::singleShot(500, this, [this, quiet] { ApplyHeldChanges(quiet); });
        return;
    }
    const QStringList before = TRecovery::Describe(recovery_->Held());
    QStringList failures;
    Busy(true);
    try {
        failures = recovery_->Apply();
    } catch (...) {
        Busy(false);
        throw;
    }
    Busy(false);
    const QStringList after = TRecovery::Describe(recovery_->Held());
    QStringList back;
    for (const QString &line : before)
        if (!after.contains(line)) back << line;
    // A module that did not answer yet is tried again after a scan finds it present.
    retryHeldAfterScan_ = !failures.isEmpty();
    RecheckWriteActions();
    // The scan enables the write actions of the modules that have changes again.
    SetScanPending();
    // A retry that brought nothing back has nothing new to say.
    if (quiet && back.isEmpty()) return;

    QString text;
    if (linkLost_ && !back.isEmpty()) {
        text = QString::fromUtf16(u"Связь с адаптером восстановлена.\n\n");
        linkLost_ = false;
    }
    if (!back.isEmpty())
        text += QString::fromUtf16(u"Незаписанные изменения возвращены:\n%1\n\nВ модули ничего не "
                                   u"записано. Проверьте их и выберите \"Записать\", когда будете "
                                   u"готовы.")
                    .arg(Lines(back));
    if (!failures.isEmpty()) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += QString::fromUtf16(u"Пока не возвращены (они сохранены и вернутся, когда модуль "
                                   u"ответит):\n%1")
                    .arg(Lines(failures));
    }
    SetStatus(back.isEmpty() ? QString::fromUtf16(u"Незаписанные изменения ждут связи с модулями")
                             : QString::fromUtf16(u"Незаписанные изменения возвращены"));
    auto *box =
        new QMessageBox(failures.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
                        QApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("HeldChanges"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace korvan
