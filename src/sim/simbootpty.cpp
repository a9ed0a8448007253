/*
 * Serves a TSimBootLoader on a pseudo-terminal, so the program can open the slave path like a
 * serial device. Start creates the master and sets the line to raw mode, then runs Loop on a
 * thread until Stop. The loop treats the slave as held while the master shows no hang-up, and
 * opens or closes the loader's host end to match. It passes bytes read from the master to the
 * loader and writes the loader's queued replies back.
 */
#include "simbootpty.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "simbootloader.h"

namespace korvan::sim {

TSimBootPty::~TSimBootPty()
{
    Stop();
}

bool TSimBootPty::Start(QString *error)
{
    // The master is non-blocking, so neither the read nor the write in Loop can stall the thread.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        if (master >= 0) ::close(master);
        if (error) *error = QStringLiteral("cannot open a pseudo-terminal");
        return false;
    }
    // The slave path must be known before the slave can be opened once to switch it to raw mode.
    slavePath_ = ::ptsname(master);
    // Raw mode before anything is written, set through the slave once.
    const int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        termios tio{};
        if (::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
        ::close(fd);
    }
    master_ = master;
    stop_ = false;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void TSimBootPty::Stop()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // The thread is joined before the descriptor is closed, so Loop never uses a closed master.
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    loader_.HostClose();
}

void TSimBootPty::Loop()
{
    bool hostOpen = false;
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        ::poll(&p, 1, 10);
        // The master hangs up while no one holds the slave device.
        const bool held = !(p.revents & POLLHUP);
        if (held && !hostOpen) {
            // HostOpen(false) sends no greeting at once. If another host holds the loader,
            // hostOpen stays false and the open is tried again on the next pass.
            hostOpen = loader_.HostOpen(false);
        } else if (!held && hostOpen) {
            loader_.HostClose();
            hostOpen = false;
        }
        if (!held) {
            // Nothing to read until the program opens the device again.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (p.revents & POLLIN) {
            std::uint8_t buffer[256];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) loader_.HostWrite(buffer, static_cast<int>(got));
        }
        std::uint8_t out[256];
        // Taking replies with timeout 0 never blocks the loop.
        const int count = loader_.HostRead(out, sizeof out, 0);
        for (int done = 0; done < count;) {
            const ssize_t put = ::write(master_, out + done, static_cast<size_t>(count - done));
            // The pass stops at the first write that takes nothing, and what is left in out is not
            // kept for later.
            if (put <= 0) break;
            done += static_cast<int>(put);
        }
    }
    // The loader's host end is closed here only if this loop opened it.
    if (hostOpen) loader_.HostClose();
}

} // namespace korvan::sim
