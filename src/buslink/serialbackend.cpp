#include "serialbackend.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace korvan {

namespace {
constexpr int WriteTimeoutMs = 20;

speed_t SpeedFor(int baud)
{
    switch (baud) {
    case 9600:
        return B9600;
    case 57600:
        return B57600;
    default:
        return B115200;
    }
}
} // namespace

bool RequestLowLatency(int fd)
{
    // The kernel's FTDI driver keeps the chip's latency timer at 16 ms unless low latency is
    // asked for; then it sets 1 ms. No privilege is needed. Pseudo-terminals and other ttys
    // refuse the request, which is fine: they have no such timer.
    serial_struct ss{};
    if (::ioctl(fd, TIOCGSERIAL, &ss) != 0) return false;
    if (ss.flags & ASYNC_LOW_LATENCY) return true;
    ss.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &ss) == 0;
}

TSerialBackend::TSerialBackend(std::string path, int baud) : path_(std::move(path)), baud_(baud) {}

TSerialBackend::~TSerialBackend()
{
    Close();
}

bool TSerialBackend::Open()
{
    Close();
    busy_ = false;
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        busy_ = errno == EBUSY; // another program set TIOCEXCL
        return false;
    }
    // One user of the adapter at a time: a second one would take the first one's answers
    // and mix its frames with them. The lock goes with the descriptor, also when the
    // program dies.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        busy_ = errno == EWOULDBLOCK;
        Close();
        return false;
    }
    exclusive_ = ::ioctl(fd_, TIOCEXCL) == 0;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        Close();
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD | CSTOPB;
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, SpeedFor(baud_));
    ::cfsetospeed(&tio, SpeedFor(baud_));
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        Close();
        return false;
    }
    ::tcflush(fd_, TCIFLUSH);
    lowLatency_ = RequestLowLatency(fd_);
    return true;
}

void TSerialBackend::Close()
{
    if (fd_ >= 0) {
        // The flag belongs to the tty, which outlives this descriptor when another one is
        // still open (the far end of a pseudo-terminal).
        if (exclusive_)
            ::ioctl(fd_, TIOCNXCL);
        exclusive_ = false;
        ::close(fd_);
        fd_ = -1;
    }
}

int TSerialBackend::Write(const std::uint8_t *data, int length)
{
    if (fd_ < 0)
        return -1;
    int done = 0;
    int waited = 0;
    while (done < length) {
        const ssize_t n = ::write(fd_, data + done, static_cast<size_t>(length - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1; // EIO: the device (or the other end of a pseudo-terminal) is gone
        if (waited >= WriteTimeoutMs)
            break;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 5);
        waited += 5;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            return -1;
    }
    return done;
}

int TSerialBackend::Read(std::uint8_t *buffer, int capacity, int timeoutMs)
{
    if (fd_ < 0)
        return -1;
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    if (r == 0)
        return 0;
    if (p.revents & POLLIN) {
        const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(capacity));
        if (n > 0)
            return static_cast<int>(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return 0;
        return -1;
    }
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return -1;
    return 0;
}

bool TSerialBackend::CheckStatus()
{
    if (fd_ < 0)
        return false;
    pollfd p{fd_, 0, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return false;
    termios tio{};
    return ::tcgetattr(fd_, &tio) == 0;
}

} // namespace korvan
