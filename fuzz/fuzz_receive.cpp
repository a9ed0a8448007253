// Feeds arbitrary bytes from the adapter through the receiver's frame handling: no input may
// crash, hang or leak, and the receive ring never holds more than it can.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "buslink/lanmsg.h"
#include "buslink/linkcore.h"
#include "buslink/receiver.h"

namespace {
class TNullBackend : public korvan::TLinkBackend
{
public:
    bool Open() override { return true; }
    void Close() override {}
    int Write(const std::uint8_t *, int length) override { return length; }
    int Read(std::uint8_t *, int, int) override { return 0; }
    bool CheckStatus() override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TNullBackend backend;
    korvan::TLinkCore core;
    int queued = 0;
    korvan::TReceiver::Callbacks callbacks;
    callbacks.MessageQueued = [&queued] { ++queued; };
    callbacks.Notice = [](int code) {
        if (code != 3 && code != 6 && code != 8)
            std::abort();
    };
    korvan::TReceiver receiver(backend, core, callbacks);
    // Half of the inputs run with a request pending, so the answer hand-over is exercised.
    if (size > 0 && (data[0] & 1))
        core.BeginRequest(1, 2, 87);
    receiver.FeedBytes(data, static_cast<int>(size));
    if (queued > core.RxQueue.Capacity() - 1 || core.RxQueue.Count() != queued)
        std::abort();

    // The bus-frame decoder on its own, for every prefix length up to 20 bytes.
    korvan::TLanMsg msg;
    for (std::size_t n = 0; n <= size && n <= 20; ++n) {
        if (msg.DecodeBusFrame(data, static_cast<int>(n)) && msg.DataLen > korvan::LanMaxData)
            std::abort();
    }
    return 0;
}
