// Stress test of the receive core: an adapter thread streams broadcasts and answers while the
// "UI" thread runs requests and drains the ring, as the program does. Checks that every
// answer is handed over intact, that ring messages arrive in order with losses only counted
// as overflows, and (under ThreadSanitizer) that the hand-over is free of data races.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "buslink/adapterframe.h"
#include "buslink/lanmsg.h"
#include "buslink/linkcore.h"
#include "buslink/receiver.h"

using namespace korvan;

namespace {

// Bytes from the simulated adapter to the receiver.
class TPipeBackend : public TLinkBackend
{
public:
    bool Open() override { return true; }
    void Close() override {}
    int Write(const std::uint8_t *, int length) override { return length; }
    int Read(std::uint8_t *buffer, int capacity, int timeoutMs) override
    {
        std::unique_lock lock(mutex_);
        cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !bytes_.empty(); });
        int n = 0;
        while (n < capacity && !bytes_.empty()) {
            buffer[n++] = bytes_.front();
            bytes_.pop_front();
        }
        return n;
    }
    bool CheckStatus() override { return true; }
    void Push(const std::vector<std::uint8_t> &bytes)
    {
        {
            std::lock_guard lock(mutex_);
            bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        }
        cond_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> BusFrameWire(const TLanMsg &msg)
{
    TBusFrame frame;
    EncodeBusFrame(msg, frame);
    return EncodeAdapterFrame(FrameBus, frame.Bytes.data(), frame.Length);
}

int failures = 0;
void Check(bool ok, const char *what)
{
    if (!ok) {
        ++failures;
        std::fprintf(stderr, "FAIL: %s\n", what);
    }
}

} // namespace

int main()
{
    constexpr int Requests = 3000;
    constexpr int Broadcasts = 20000;

    TPipeBackend backend;
    TLinkCore core;
    std::atomic<int> wakeups{0};
    TReceiver::Callbacks callbacks;
    callbacks.MessageQueued = [&wakeups] { ++wakeups; };
    TReceiver receiver(backend, core, callbacks);
    receiver.Start();

    // The adapter side: a steady stream of broadcasts numbered in two data bytes.
    std::thread broadcaster([&] {
        for (int i = 0; i < Broadcasts; ++i) {
            TLanMsg msg;
            msg.Src = 2;
            msg.Dst = 1;
            msg.Cmd = 40;
            msg.DataLen = 2;
            msg.Data[0] = std::uint8_t(i >> 8);
            msg.Data[1] = std::uint8_t(i);
            backend.Push(BusFrameWire(msg));
            if (i % 64 == 0)
                std::this_thread::yield();
        }
    });

    // The UI side: requests answered by the adapter thread, and draining in between.
    int lastSeen = -1;
    int taken = 0;
    int answered = 0;
    auto drain = [&] {
        TLanMsg msg;
        while (core.RxQueue.Take(msg)) {
            const int n = msg.Data[0] << 8 | msg.Data[1];
            Check(n > lastSeen, "ring order");
            lastSeen = n;
            ++taken;
        }
    };
    for (int r = 0; r < Requests; ++r) {
        core.BeginRequest(1, 3, 87);
        TLanMsg answer;
        answer.Src = 3;
        answer.Dst = 1;
        answer.Cmd = 87;
        answer.IsAnswer = true;
        answer.DataLen = 8;
        for (int i = 0; i < 8; ++i)
            answer.Data[std::size_t(i)] = std::uint8_t(r + i);
        backend.Push(BusFrameWire(answer));
        if (core.WaitAnswer(std::chrono::milliseconds(2000)) && core.Answered()) {
            const TLanMsg got = core.Pending();
            bool same = got.DataLen == 8;
            for (int i = 0; i < 8; ++i)
                same = same && got.Data[std::size_t(i)] == std::uint8_t(r + i);
            Check(same, "answer data");
            ++answered;
        }
        core.EndRequest();
        drain();
    }
    broadcaster.join();
    // Let the receiver finish the stream.
    for (int spin = 0; spin < 2000 && taken + int(receiver.Overflows()) < Broadcasts; ++spin) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    drain();
    receiver.Stop();

    Check(answered == Requests, "every request answered");
    Check(taken + int(receiver.Overflows()) == Broadcasts, "every broadcast taken or counted lost");
    Check(wakeups.load() == taken, "one wake-up per queued message");
    std::printf("requests %d answered %d; broadcasts %d taken %d lost %lu\n", Requests, answered,
                Broadcasts, taken, receiver.Overflows());
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
