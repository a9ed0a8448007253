/*
 * Wraps a libftdi context as a link backend. Open tries each listed product id with the vendor id
 * and the description, then configures the line. Read polls until its deadline, and Write passes
 * data straight through. Both return -1 when the device is not open or libftdi fails, and Read
 * returns 0 on time-out. Close frees the context, and both Open and the destructor call it first.
 */
#include "ftdibackend.h"

#include <chrono>
#include <thread>

#include <libftdi1/ftdi.h>

namespace korvan {

namespace {
constexpr int FtdiVendor = 0x0403;
constexpr int FtdiProducts[] = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};
} // namespace

TFtdiBackend::TFtdiBackend(std::string description, int baud)
    : description_(std::move(description)), baud_(baud)
{
}

TFtdiBackend::~TFtdiBackend()
{
    Close();
}

bool TFtdiBackend::Open()
{
    // Calling Close first releases any earlier context, so Open may be called repeatedly.
    Close();
    ftdi_ = ftdi_new();
    if (!ftdi_)
        return false;
    bool opened = false;
    busy_ = false;
    for (int product : FtdiProducts) {
        const int result =
            ftdi_usb_open_desc(ftdi_, FtdiVendor, product, description_.c_str(), nullptr);
        if (result == 0) {
            opened = true;
            break;
        }
        // libftdi claims the USB interface; -5 is a device found whose interface another
        // program has claimed.
        busy_ = busy_ || result == -5;
    }
    if (!opened) {
        ftdi_free(ftdi_);
        ftdi_ = nullptr;
        return false;
    }
    // The event character hands the chip's buffer over as soon as a frame ends.
    const bool configured = ftdi_set_latency_timer(ftdi_, 5) == 0 &&
                            ftdi_read_data_set_chunksize(ftdi_, 640) == 0 &&
                            ftdi_write_data_set_chunksize(ftdi_, 64) == 0 &&
                            ftdi_set_baudrate(ftdi_, baud_) == 0 &&
                            ftdi_set_event_char(ftdi_, 0x0D, 1) == 0 &&
                            ftdi_set_error_char(ftdi_, 0, 0) == 0 &&
                            ftdi_set_line_property(ftdi_, BITS_8, STOP_BIT_2, NONE) == 0 &&
                            ftdi_tciflush(ftdi_) == 0;
    // The && chain stops at the first failing call. Close then releases the device that was opened
    // above.
    if (!configured) {
        Close();
        return false;
    }
    // Set only after successful configuration; this limits how long a USB write waits, in
    // milliseconds.
    ftdi_->usb_write_timeout = 20;
    return true;
}

void TFtdiBackend::Close()
{
    if (ftdi_) {
        ftdi_usb_close(ftdi_);
        ftdi_free(ftdi_);
        ftdi_ = nullptr;
    }
}

int TFtdiBackend::Write(const std::uint8_t *data, int length)
{
    if (!ftdi_)
        return -1;
    const int n = ftdi_write_data(ftdi_, data, length);
    // All negative libftdi codes collapse to -1.
    return n < 0 ? -1 : n;
}

int TFtdiBackend::Read(std::uint8_t *buffer, int capacity, int timeoutMs)
{
    if (!ftdi_)
        return -1;
    // libftdi has no blocking read with a time-out of our choosing: poll in short steps.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A zero result means no data yet, so the loop sleeps 1 ms and retries. A zero timeout
        // still makes one attempt.
        const int n = ftdi_read_data(ftdi_, buffer, capacity);
        if (n != 0)
            return n < 0 ? -1 : n;
        if (std::chrono::steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool TFtdiBackend::CheckStatus()
{
    if (!ftdi_)
        return false;
    unsigned short status = 0;
    // The status bits are discarded; only whether the poll succeeds is returned.
    return ftdi_poll_modem_status(ftdi_, &status) == 0;
}

} // namespace korvan
