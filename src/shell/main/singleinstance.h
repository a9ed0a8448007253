#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QLockFile;
class QWidget;

namespace korvan {

// One running program per user: the first start holds a lock file and listens on a local
// socket beside it; a later start finds the lock taken, asks the first one to come forward
// and ends without showing a window.
class TSingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *DefaultName = "korvan-3";

    // directory: where the lock and the socket live (default: the user's runtime folder,
    // else the temporary folder).
    explicit TSingleInstance(const QString &directory = {},
                             const QString &name = QLatin1String(DefaultName),
                             QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when this is the first instance (it then serves later starts). Otherwise the
    // first instance has been asked to raise its window and this one should end.
    bool Start();
    bool IsPrimary() const { return primary_; }
    // The window raised when a later start asks.
    void SetWindow(QWidget *window) { window_ = window; }
    QString LockPath() const;
    QString ServerPath() const;

    // Brings a window forward: restores it when minimised, raises and activates it.
    static void RaiseWindow(QWidget *window);

signals:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    void OnNewConnection();
    bool AskPrimary();

    QString directory_;
    QString name_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    QPointer<QWidget> window_;
    bool primary_ = false;
};

} // namespace korvan
