#pragma once

#include <string>

#include "linkbackend.h"

struct ftdi_context;

namespace korvan {

// An FTDI adapter opened by its USB description through libftdi1. Opening claims the USB
// interface, which keeps out every other libusb user of the adapter (Busy()); libftdi first
// detaches the kernel's ftdi_sio driver, so /dev/ttyUSBn of that adapter goes away meanwhile.
class TFtdiBackend : public TLinkBackend
{
public:
    explicit TFtdiBackend(std::string description, int baud = 115200);
    ~TFtdiBackend() override;

    bool Open() override;
    void Close() override;
    int Write(const std::uint8_t *data, int length) override;
    int Read(std::uint8_t *buffer, int capacity, int timeoutMs) override;
    bool CheckStatus() override;
    bool Busy() const override { return busy_; }

private:
    std::string description_;
    int baud_;
    ftdi_context *ftdi_ = nullptr;
    bool busy_ = false;
};

} // namespace korvan
