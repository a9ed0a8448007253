/*
 * Lets one running copy of the program hold a lock file and a local socket in directory_. A later
 * copy that cannot take the lock sends kRaise over the socket, and its Start returns false. On a
 * connection's first non-empty data, the primary brings window_ to the front and emits
 * activationRequested. The destructor closes the server and releases the lock, so a new run can
 * become primary.
 */
#include "singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

namespace korvan {

namespace {

constexpr int kConnectTimeoutMs = 2000;
const QByteArray kRaise = QByteArrayLiteral("raise\n");

} // namespace

TSingleInstance::TSingleInstance(const QString &directory, const QString &name, QObject *parent)
    : QObject(parent), directory_(directory), name_(name)
{
    // Falls back to the runtime folder, then to the temporary folder, when no directory is given.
    if (directory_.isEmpty())
        directory_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory_.isEmpty()) directory_ = QDir::tempPath();
}

TSingleInstance::~TSingleInstance()
{
    if (server_) server_->close();
    if (lock_) lock_->unlock();
}

QString TSingleInstance::LockPath() const
{
    return QDir(directory_).filePath(name_ + QStringLiteral(".lock"));
}

QString TSingleInstance::ServerPath() const
{
    return QDir(directory_).filePath(name_ + QStringLiteral(".socket"));
}

bool TSingleInstance::Start()
{
    // A second Start on the primary changes nothing.
    if (primary_) return true;
    QDir().mkpath(directory_);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // A lock left by a crashed run is recognised by its dead process and taken over.
    lock_->setStaleLockTime(0);
    // tryLock(0) does not wait: a lock held by a live process fails at once.
    if (!lock_->tryLock(0)) {
        lock_.reset();
        AskPrimary();
        // Returns false whether or not the primary was reached.
        return false;
    }
    primary_ = true;
    server_ = std::make_unique<QLocalServer>();
    // Only the same user may connect to the socket.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &TSingleInstance::OnNewConnection);
    // A socket file left by a crashed run would stop listen().
    QLocalServer::removeServer(ServerPath());
    server_->listen(ServerPath());
    return true;
}

bool TSingleInstance::AskPrimary()
{
    QLocalSocket socket;
    socket.connectToServer(ServerPath());
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kRaise);
    socket.flush();
    // Counts as sent when the write completed or nothing is left to write.
    const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return sent;
}

void TSingleInstance::OnNewConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One request per connection, whatever it says.
            if (socket->readAll().isEmpty() || socket->property("served").toBool()) return;
            // Marking the socket makes any later data on it do nothing.
            socket->setProperty("served", true);
            RaiseWindow(window_);
            emit activationRequested();
        });
    }
}

void TSingleInstance::RaiseWindow(QWidget *window)
{
    if (!window) return;
    // A minimized window is restored and a hidden one shown first, so that raise and
    // activateWindow act on a visible window.
    if (window->isMinimized())
        window->showNormal();
    else if (window->isHidden())
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace korvan
