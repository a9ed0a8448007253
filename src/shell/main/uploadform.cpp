/*
 * Runs a firmware upload on a worker thread behind a modal dialog. The constructor builds the
 * label, a progress bar sized to the hex file's record count, and the TBootUpload. The upload's
 * callbacks run on the worker and are queued back to this window. showEvent posts Start, which
 * launches the thread. Its report returns through Done, which closes the dialog as accepted only
 * on success. Cancel, triggered by the button, a close or an adapter disconnect, stops the upload.
 * It closes the dialog at once only when no thread was started.
 */
#include "uploadform.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "buslink/adapter.h"
#include "common/plural.h"

namespace korvan {

namespace {
QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}
} // namespace

TUploadForm::TUploadForm(const QString &bootLink, const QByteArray &hex, TBootTimeouts timeouts,
                         TAdapter *adapter, QWidget *parent)
    : QDialog(parent), bootLink_(bootLink)
{
    setObjectName(QStringLiteral("UploadForm"));
    setWindowTitle(Text(u"Запись ПО"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setObjectName(QStringLiteral("UploadText"));
    layout->addWidget(text_);
    bar_ = new QProgressBar(this);
    // This starting maximum comes from the file. SetProgress later replaces it with the total the
    // upload reports.
    bar_->setRange(0, CheckHexFile(hex).Records);
    bar_->setValue(0);
    layout->addWidget(bar_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(u"Отмена"));
    connect(buttons, &QDialogButtonBox::rejected, this, &TUploadForm::reject);
    layout->addWidget(buttons);
    SetPhase(TBootUpload::TPhase::WaitingStart);

    upload_ = std::make_unique<TBootUpload>(CreateBootLinkBackend(bootLink), hex, timeouts);
    // The callbacks run on the upload thread; they only post to this window.
    upload_->OnPhase = [this](TBootUpload::TPhase phase) {
        QMetaObject::invokeMethod(
            this, [this, phase] { SetPhase(phase); }, Qt::QueuedConnection);
    };
    upload_->OnProgress = [this](int done, int total) {
        QMetaObject::invokeMethod(
            this, [this, done, total] { SetProgress(done, total); }, Qt::QueuedConnection);
    };
    if (adapter) {
        // Only a disconnect before the upload finishes cancels it. byDisconnect_ lets ResultText
        // say why.
        connect(adapter, &TAdapter::connectedChanged, this, [this](bool connected) {
            if (connected || finished_) return;
            byDisconnect_ = true;
            Cancel();
        });
    }
}

TUploadForm::~TUploadForm()
{
    // Cancelling before the join keeps the destructor from waiting out a whole upload.
    if (upload_) upload_->Cancel();
    if (worker_.joinable()) worker_.join();
}

void TUploadForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, &TUploadForm::Start);
    }
}

void TUploadForm::Start()
{
    // Cancelled before it began: nothing is opened.
    if (finished_) return;
    // Run blocks on the worker. Its report is queued, so Done runs on the window's thread.
    worker_ = std::thread([this] {
        const TBootReport report = upload_->Run();
        QMetaObject::invokeMethod(
            this, [this, report] { Done(report); }, Qt::QueuedConnection);
    });
}

void TUploadForm::Cancel()
{
    // After the dialog has finished, further cancels, such as a second click, do nothing.
    if (finished_) return;
    text_->setText(Text(u"Отмена записи ПО..."));
    upload_->Cancel();
    // Without a running upload there is nothing to wait for.
    if (!worker_.joinable()) {
        report_.Result = TBootResult::Cancelled;
        report_.Records = bar_->maximum();
        finished_ = true;
        // QDialog::reject is called directly because this class's reject calls Cancel, which would
        // loop.
        QDialog::reject();
    }
}

void TUploadForm::reject()
{
    // The window closes when the upload thread has stopped.
    Cancel();
}

void TUploadForm::SetPhase(TBootUpload::TPhase phase)
{
    switch (phase) {
    case TBootUpload::TPhase::WaitingStart:
        text_->setText(Text(u"Переведите модуль в режим загрузчика.\nОжидание загрузчика на "
                            u"адаптере «%1»...")
                           .arg(bootLink_));
        break;
    case TBootUpload::TPhase::WaitingReady:
        text_->setText(Text(u"Загрузчик обнаружен. Ожидание готовности..."));
        break;
    case TBootUpload::TPhase::Sending:
        text_->setText(Text(u"Запись ПО..."));
        break;
    }
}

void TUploadForm::SetProgress(int done, int total)
{
    bar_->setMaximum(total);
    bar_->setValue(done);
    text_->setText(Text(u"Запись ПО: загрузчик ответил на %1 из %2")
                       .arg(done)
                       .arg(CountText(total, u"записи", u"записей", u"записей")));
}

void TUploadForm::Done(const TBootReport &report)
{
    // The worker has already posted its report, so the join returns quickly. It also leaves
    // nothing for the destructor to join.
    if (worker_.joinable()) worker_.join();
    report_ = report;
    finished_ = true;
    if (report.Result == TBootResult::Done)
        accept();
    else
        QDialog::reject();
}

QString TUploadForm::ResultText() const
{
    const QString text = BootResultText(report_, bootLink_);
    // The prefix is added only when the disconnect led to a Cancelled result. An upload that ended
    // otherwise keeps its plain text.
    if (byDisconnect_ && report_.Result == TBootResult::Cancelled)
        return Text(u"Адаптер отключён. ") + text;
    return text;
}

} // namespace korvan
