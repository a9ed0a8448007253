#pragma once

#include <string>

#include "linkbackend.h"

namespace korvan {

// A serial device by path: an FTDI adapter through the kernel driver (/dev/ttyUSB0) or a
// pseudo-terminal. 115200 baud (9600 for the boot loader), 8 data bits, 2 stop bits, no parity.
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

private:
    std::string path_;
    int baud_;
    int fd_ = -1;
};

} // namespace korvan
