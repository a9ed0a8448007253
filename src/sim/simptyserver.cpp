/*
 * Bridges a TSimulator's host side to a pseudo-terminal with two threads. ReadLoop polls the
 * master and forwards the program's bytes through HostWrite. It also turns the slave being opened
 * or hung up into HostOpen and HostClose. WriteLoop takes HostRead output and writes it to the
 * master. mutex_ guards master_, slavePath_ and onReopened_, since ReadLoop closes and reopens the
 * terminal while WriteLoop writes to it; Start opens the terminal before either thread exists, and
 * Stop joins both before closing anything.
 */
#include "simptyserver.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "simulator.h"

namespace korvan::sim {

namespace {
// Poll time-out and idle pause of both loops; it bounds how long ReadLoop takes to notice stop_.
constexpr int PollMs = 10;
// Counted in 1 ms pauses: a write blocked this many times gives up the rest of its buffer.
constexpr int WriteWaitMs = 200;

void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

TSimPtyServer::TSimPtyServer(TSimulator &simulator, QString linkPath)
    : sim_(simulator), linkPath_(std::move(linkPath))
{
}

TSimPtyServer::~TSimPtyServer()
{
    Stop();
}

QString TSimPtyServer::SlavePath() const
{
    std::lock_guard lock(mutex_);
    return QString::fromStdString(slavePath_);
}

QString TSimPtyServer::DevicePath() const
{
    return linkPath_.isEmpty() ? SlavePath() : linkPath_;
}

void TSimPtyServer::SetOnReopened(std::function<void(const QString &)> callback)
{
    std::lock_guard lock(mutex_);
    onReopened_ = std::move(callback);
}

bool TSimPtyServer::OpenPty(QString *error)
{
    // Non-blocking, so a full master makes write return EAGAIN in WriteLoop instead of stalling
    // that thread while it holds the lock.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) ::close(master);
        if (error) *error = QStringLiteral("cannot open a pseudo-terminal");
        return false;
    }
    const std::string slave = ::ptsname(master);
    // Raw mode before anything is written (an echo would come back as input), set through
    // the slave once; closing it again leaves the master reporting a hang-up until the
    // program opens the device.
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        termios tio{};
        if (::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
        ::close(fd);
    }
    if (!linkPath_.isEmpty()) {
        // Only a link of ours is ever replaced, never a file or device of someone else.
        const QFileInfo existing(linkPath_);
        if (existing.exists() && !existing.isSymLink()) {
            ::close(master);
            if (error) *error = QStringLiteral("%1 exists and is not a symlink").arg(linkPath_);
            return false;
        }
        // Move the symlink atomically: a new link beside it, renamed over the old one.
        const QString temp = linkPath_ + QStringLiteral(".new");
        // A leftover ".new" from an earlier run would make symlink fail, so it is removed first.
        QFile::remove(temp);
        if (::symlink(slave.c_str(), QFile::encodeName(temp).constData()) != 0 ||
            ::rename(QFile::encodeName(temp).constData(),
                     QFile::encodeName(linkPath_).constData()) != 0) {
            ::close(master);
            if (error) *error = QStringLiteral("cannot create the link %1").arg(linkPath_);
            return false;
        }
    }
    std::lock_guard lock(mutex_);
    master_ = master;
    slavePath_ = slave;
    return true;
}

void TSimPtyServer::ClosePty()
{
    std::lock_guard lock(mutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool TSimPtyServer::Start(QString *error)
{
    if (!OpenPty(error)) return false;
    stop_ = false;
    // stop_ is cleared before the threads start, so a restart after Stop does not exit at once.
    reader_ = std::thread([this] { ReadLoop(); });
    writer_ = std::thread([this] { WriteLoop(); });
    return true;
}

void TSimPtyServer::Stop()
{
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (writer_.joinable()) writer_.join();
    // Only after the joins, so no loop can call HostWrite or write to the master once the host is
    // closed.
    sim_.HostClose();
    ClosePty();
    // Removed only while it is still a symlink, matching OpenPty's rule of never touching a file
    // it did not make.
    if (!linkPath_.isEmpty() && QFileInfo(linkPath_).isSymLink()) QFile::remove(linkPath_);
}

void TSimPtyServer::ReadLoop()
{
    std::uint8_t buffer[512];
    bool hostOpen = false;
    while (!stop_) {
        int master;
        {
            std::lock_guard lock(mutex_);
            // A copy taken under the lock; during serving only this loop closes or reopens the
            // terminal, so the copy stays valid for this pass.
            master = master_;
        }
        if (sim_.Vanished()) {
            // The adapter is unplugged: the program's device hangs up.
            if (master >= 0) {
                sim_.HostClose();
                hostOpen = false;
                ClosePty();
            }
            Pause(PollMs);
            continue;
        }
        if (master < 0) {
            // Plugged in again: a new device.
            if (!OpenPty(nullptr)) {
                Pause(100);
                continue;
            }
            // Copied under the lock and called without it, so the callback can call DevicePath or
            // SlavePath, which take the non-recursive mutex_ themselves.
            std::function<void(const QString &)> callback;
            {
                std::lock_guard lock(mutex_);
                callback = onReopened_;
            }
            if (callback) callback(DevicePath());
            continue;
        }
        pollfd p{master, POLLIN, 0};
        const int r = ::poll(&p, 1, PollMs);
        // On EINTR or a time-out, revents stays 0 and the pass ends at the POLLIN check; other
        // errors also pause so a failing poll does not spin.
        if (r < 0 && errno != EINTR) Pause(PollMs);
        if (p.revents & POLLHUP) {
            // Nobody has the device open.
            if (hostOpen) {
                sim_.HostClose();
                hostOpen = false;
            }
            Pause(PollMs);
            continue;
        }
        // A false HostOpen is retried on every pass while the device stays open.
        if (!hostOpen) hostOpen = sim_.HostOpen();
        if (!(p.revents & POLLIN)) continue;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        // Bytes that arrive while the host is not open are still read, and so dropped.
        if (n > 0 && hostOpen) sim_.HostWrite(buffer, static_cast<int>(n));
    }
}

void TSimPtyServer::WriteLoop()
{
    std::uint8_t buffer[512];
    while (!stop_) {
        // A negative count means nothing to send; the pause keeps the loop from spinning.
        const int n = sim_.HostRead(buffer, sizeof buffer, 20);
        if (n < 0) {
            Pause(PollMs);
            continue;
        }
        int done = 0;
        int waited = 0;
        while (done < n && waited < WriteWaitMs && !stop_) {
            // Holding the lock across the write keeps ClosePty from closing the descriptor
            // mid-write; it is released before pausing so ReadLoop can close or reopen meanwhile.
            std::unique_lock lock(mutex_);
            // A closed terminal drops the rest of this buffer.
            if (master_ < 0) break;
            const ssize_t w = ::write(master_, buffer + done, static_cast<size_t>(n - done));
            lock.unlock();
            if (w > 0) {
                done += static_cast<int>(w);
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                break; // the bytes are lost, as on a line nobody listens to
            } else {
                // Example: with 512 bytes and a master that takes 300 and then stays full, 200
                // one-millisecond pauses pass before the remaining 212 bytes are dropped.
                Pause(1);
                ++waited;
            }
        }
    }
}

} // namespace korvan::sim
