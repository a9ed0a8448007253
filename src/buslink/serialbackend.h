#pragma once

#include <string>

#include "linkbackend.h"

namespace korvan {

// A serial device by path: an FTDI adapter through the kernel driver (/dev/ttyUSB0) or a
// pseudo-terminal. 115200 baud (9600 for the boot loader), 8 data bits, 2 stop bits, no parity.
// The device is held exclusively while open: an flock on the descriptor keeps out every
// other Korvan (window, korvan-cli, the upload), and TIOCEXCL other programs of an ordinary
// user. Open fails with Busy() when either is already held.
class TSerialBackend : public TLinkBackend
{
public:
    explicit TSerialBackend(std::string path, int baud = 115200);
    ~TSerialBackend() override;

    bool Open() override;
    void Close() override;
    int Write(const std::uint8_t *data, int length) override;
    int Read(std::uint8_t *buffer, int capacity, int timeoutMs) override;
    bool CheckStatus() override;
    bool Busy() const override { return busy_; }
    // The driver took the low-latency request (false on pseudo-terminals).
    bool LowLatency() const { return lowLatency_; }

private:
    std::string path_;
    int baud_;
    int fd_ = -1;
    bool lowLatency_ = false;
    bool exclusive_ = false; // TIOCEXCL is ours to clear
    bool busy_ = false;
};

// Asks a serial driver for low latency (the FTDI driver's 1 ms latency timer); false when
// the tty refuses.
bool RequestLowLatency(int fd);

} // namespace korvan
