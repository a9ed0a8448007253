#pragma once

#include <memory>
#include <thread>

#include <QDialog>

#include "buslink/bootloader.h"

class QLabel;
class QProgressBar;

namespace korvan {

class TAdapter;

// The firmware upload window: runs the upload on a thread of its own, tells the user to put
// the module into its boot loader while the loader is awaited, shows the records
// acknowledged and can be cancelled. A disconnect of the bus adapter cancels it too.
class TUploadForm : public QDialog
{
    Q_OBJECT

public:
    TUploadForm(const QString &bootLink, const QByteArray &hex, TBootTimeouts timeouts,
                TAdapter *adapter, QWidget *parent = nullptr);
    ~TUploadForm() override;

    const TBootReport &Report() const { return report_; }
    bool Finished() const { return finished_; }
    // Cancelled because the adapter was disconnected.
    bool CancelledByDisconnect() const { return byDisconnect_; }
    // The Russian result text for the user.
    QString ResultText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void Start();
    void Cancel();
    void SetPhase(TBootUpload::TPhase phase);
    void SetProgress(int done, int total);
    void Done(const TBootReport &report);

    QString bootLink_;
    std::unique_ptr<TBootUpload> upload_;
    std::thread worker_;
    QLabel *text_ = nullptr;
    QProgressBar *bar_ = nullptr;
    TBootReport report_;
    bool started_ = false;
    bool finished_ = false;
    bool byDisconnect_ = false;
};

} // namespace korvan
