// Stress test of the receive core: an adapter thread streams broadcasts while the "UI" thread
// runs requests (their answers go through the same pipe) and drains the ring, as the program
// does. Two phases:
// - flood: broadcasts back to back, faster than the UI thread drains, so the ring overflows;
//   every broadcast is taken in order or counted lost, and at least the ring's worth is taken
//   (the first ones reach an empty ring);
// - paced: broadcasts in bursts the ring holds, each burst sent once the UI thread has taken
//   the one before; none may be lost.
// Throughout, every answer is handed over intact; under ThreadSanitizer the hand-over must be
// free of data races. Ends with the number of checks passed and failed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "buslink/adapterframe.h"
#include "buslink/lanmsg.h"
#include "buslink/linkcore.h"
#include "buslink/receiver.h"

using namespace korvan;
using TClock = std::chrono::steady_clock;

namespace {

constexpr std::uint8_t CmdFlood = 40;
constexpr std::uint8_t CmdPaced = 41;
constexpr std::uint8_t CmdStall = 42;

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

TLanMsg Broadcast(std::uint8_t cmd, int number)
{
    TLanMsg msg;
    msg.Src = 2;
    msg.Dst = 1;
    msg.Cmd = cmd;
    msg.DataLen = 2;
    msg.Data[0] = std::uint8_t(number >> 8);
    msg.Data[1] = std::uint8_t(number);
    return msg;
}

// The checks, each passed when none of its evaluations failed: name -> failures.
std::map<std::string, long> checks = {
    {"answers handed over intact", 0},
    {"answers never in the ring", 0},
    {"flood taken in order", 0},
    {"every flood broadcast taken or counted lost", 0},
    {"at least the ring's worth of the flood taken", 0},
    {"paced stream taken whole, in order", 0},
    {"every paced broadcast taken", 0},
    {"no paced broadcast lost", 0},
    {"every request answered", 0},
    {"one wake-up per queued message", 0},
    {"every loss reported or left for the close", 0},
    {"a stall loses what the ring cannot hold, and it is reported", 0},
};

void Check(bool ok, const char *what)
{
    const auto check = checks.find(what);
    if (check == checks.end()) {
        std::fprintf(stderr, "unknown check: %s\n", what);
        std::abort();
    }
    if (!ok && check->second++ == 0) std::fprintf(stderr, "FAIL: %s\n", what);
}

} // namespace

int main()
{
    constexpr int Requests = 3000;
    constexpr int Flood = 20000;
    constexpr int Paced = 6400;
    constexpr int Burst = 32;
    const auto deadline = TClock::now() + std::chrono::seconds(120);

    TPipeBackend backend;
    TLinkCore core;
    std::atomic<int> wakeups{0};
    TReceiver::Callbacks callbacks;
    callbacks.MessageQueued = [&wakeups] { ++wakeups; };
    std::atomic<unsigned long> reportedLost{0};
    callbacks.Lost = [&reportedLost](unsigned long count) { reportedLost += count; };
    TReceiver receiver(backend, core, callbacks);
    receiver.Start();

    // What the UI thread took, per phase.
    int lastFlood = -1;
    int lastPaced = -1;
    int takenFlood = 0;
    int takenStall = 0;
    std::atomic<int> takenPaced{0};
    auto drain = [&] {
        TLanMsg msg;
        while (core.RxQueue.Take(msg)) {
            const int n = msg.Data[0] << 8 | msg.Data[1];
            if (msg.Cmd == CmdFlood) {
                Check(n > lastFlood, "flood taken in order");
                lastFlood = n;
                ++takenFlood;
            } else if (msg.Cmd == CmdStall) {
                ++takenStall;
            } else if (msg.Cmd == CmdPaced) {
                Check(n == lastPaced + 1, "paced stream taken whole, in order");
                lastPaced = n;
                ++takenPaced;
            } else {
                Check(false, "answers never in the ring");
            }
        }
    };

    int answered = 0;
    int r = 0;
    auto request = [&] {
        core.BeginRequest(1, 3, 87);
        // The request is on the bus before its answer comes back.
        core.MarkSent();
        TLanMsg answer;
        answer.Src = 3;
        answer.Dst = 1;
        answer.Cmd = 87;
        answer.IsAnswer = true;
        answer.DataLen = 8;
        for (int i = 0; i < 8; ++i)
            answer.Data[std::size_t(i)] = std::uint8_t(r + i);
        backend.Push(BusFrameWire(answer));
        if (core.WaitAnswer(std::chrono::milliseconds(5000)) && core.Answered()) {
            const TLanMsg got = core.Pending();
            bool same = got.Src == 3 && got.Dst == 1 && got.Cmd == 87 && got.DataLen == 8;
            for (int i = 0; i < 8; ++i)
                same = same && got.Data[std::size_t(i)] == std::uint8_t(r + i);
            Check(same, "answers handed over intact");
            ++answered;
        }
        core.EndRequest();
        ++r;
    };

    // Flood: the adapter side streams while the UI side runs half the requests.
    std::thread flooder([&] {
        for (int i = 0; i < Flood; ++i) {
            backend.Push(BusFrameWire(Broadcast(CmdFlood, i)));
            if (i % 64 == 0) std::this_thread::yield();
        }
    });
    for (int i = 0; i < Requests / 2; ++i) {
        request();
        drain();
    }
    flooder.join();
    while (takenFlood + int(receiver.Overflows()) < Flood && TClock::now() < deadline) {
        drain();
        std::this_thread::yield();
    }
    drain();
    const unsigned long lostFlood = receiver.Overflows();
    Check(takenFlood + int(lostFlood) == Flood, "every flood broadcast taken or counted lost");
    Check(takenFlood >= TLinkCore::RxCapacity - 1,
          "at least the ring's worth of the flood taken");

    // Stall: the UI side takes nothing while more than the ring holds arrives; the loss is
    // reported once the ring has room again.
    constexpr int Stalled = TLinkCore::RxCapacity + 99;
    // The flood's losses are reported first, the ring having room again.
    while (reportedLost.load() != receiver.Overflows() && TClock::now() < deadline)
        std::this_thread::yield();
    const unsigned long reportedBefore = reportedLost.load();
    for (int i = 0; i < Stalled; ++i)
        backend.Push(BusFrameWire(Broadcast(CmdStall, i)));
    while (receiver.Overflows() - lostFlood < 100 && TClock::now() < deadline)
        std::this_thread::yield();
    drain();
    while (reportedLost.load() - reportedBefore < 100 && TClock::now() < deadline)
        std::this_thread::yield();
    const unsigned long lostStall = receiver.Overflows() - lostFlood;
    Check(takenStall == TLinkCore::RxCapacity - 1 && lostStall == 100 &&
              reportedLost.load() - reportedBefore == 100,
          "a stall loses what the ring cannot hold, and it is reported");

    // Paced: bursts of half the ring, each once the UI side has taken the previous one.
    std::thread pacer([&] {
        for (int i = 0; i < Paced; i += Burst) {
            while (takenPaced.load() < i && TClock::now() < deadline)
                std::this_thread::yield();
            for (int j = i; j < i + Burst && j < Paced; ++j)
                backend.Push(BusFrameWire(Broadcast(CmdPaced, j)));
        }
    });
    while (takenPaced.load() < Paced && TClock::now() < deadline) {
        if (r < Requests)
            request();
        else
            std::this_thread::yield();
        drain();
    }
    pacer.join();
    while (r < Requests) {
        request();
        drain();
    }
    receiver.Stop();
    drain();
    const unsigned long lostPaced = receiver.Overflows() - lostFlood - lostStall;

    Check(takenPaced.load() == Paced, "every paced broadcast taken");
    Check(lostPaced == 0, "no paced broadcast lost");
    Check(reportedLost.load() + receiver.Unreported() == receiver.Overflows(),
          "every loss reported or left for the close");
    Check(answered == Requests, "every request answered");
    Check(wakeups.load() == takenFlood + takenStall + takenPaced.load(),
          "one wake-up per queued message");

    std::printf("requests %d answered %d\n", Requests, answered);
    std::printf("flood %d: taken %d, lost %lu\n", Flood, takenFlood, lostFlood);
    std::printf("paced %d: taken %d, lost %lu\n", Paced, takenPaced.load(), lostPaced);
    int passed = 0;
    int failed = 0;
    for (const auto &[name, failures] : checks) {
        if (failures == 0) {
            ++passed;
        } else {
            ++failed;
            std::printf("FAIL %s (%ld times)\n", name.c_str(), failures);
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
