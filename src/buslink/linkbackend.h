#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvan {

// One way of reaching the bus adapter. Open, Close and Write run on the UI thread; Read runs
// on the receiver thread only, concurrently with Write.
class TLinkBackend
{
public:
    virtual ~TLinkBackend() = default;

    // Opens and configures the device; false when it is not there.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Writes the bytes; returns how many were taken, or -1 when the adapter is gone.
    virtual int Write(const std::uint8_t *data, int length) = 0;
    // Waits up to timeoutMs for input; returns the bytes read (0 on time-out), or -1 when the
    // adapter is gone.
    virtual int Read(std::uint8_t *buffer, int capacity, int timeoutMs) = 0;
    // The receive-queue status query; false when the adapter is gone.
    virtual bool CheckStatus() = 0;
    // After a failed Open: the device is there, but another program holds it.
    virtual bool Busy() const { return false; }
};

using TLinkBackendFactory = std::function<std::unique_ptr<TLinkBackend>(const std::string &)>;

} // namespace korvan
