#pragma once

// What the simulator tests share: an adapter on the in-process simulator, and exchanges that
// go through Korvan's own bus link.

#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

#include "buslink/adapter.h"
#include "buslink/noticelist.h"
#include "common/timescale.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

namespace korvan::test {

using TBytes = std::vector<std::uint8_t>;

// Options for tests: no live traffic unless a test asks for it, quick learning.
inline sim::TSimOptions QuietOptions()
{
    sim::TSimOptions o;
    o.BroadcastMs = 0;
    o.PollMs = 0;
    o.LearnMs = 100;
    return o;
}

inline TBytes DataOf(const TLanMsg &m)
{
    return TBytes(m.Data.begin(), m.Data.begin() + m.DataLen);
}

inline QByteArray Bytes(const TBytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// A TAdapter whose received messages are collected through its message hook.
class TLinkUnderTest
{
public:
    explicit TLinkUnderTest(const QString &description)
    {
        // Our own notice list, whatever log the adapter comes with.
        auto notices = std::make_unique<TNoticeList>();
        log_ = notices.get();
        adapter.SetLogger(std::move(notices));
        adapter.SetMessageHook(
            [this](TAdapter &, const TLanMsg &m, bool &) { hooked.push_back(m); });
        adapter.SetDescription(description);
    }

    TNoticeList &Log() { return *log_; }

    // A blocking request as the device layer makes it; nullopt when it went unanswered.
    std::optional<TAdapter::TAnswer> Ask(std::uint8_t dst, std::uint8_t cmd,
                                         const TBytes &data = {}, int timeoutMs = 250)
    {
        TAdapter::TAnswer answer{};
        const bool before = adapter.RaiseOnTimeout();
        adapter.SetRaiseOnTimeout(true);
        try {
            adapter.Request(AddrPC, dst, cmd, int(data.size()), data.data(), answer, timeoutMs);
        } catch (const EAdapter &) {
            adapter.SetRaiseOnTimeout(before);
            return std::nullopt;
        }
        adapter.SetRaiseOnTimeout(before);
        return answer;
    }

    // Sends a request without waiting in the adapter and returns the whole answer as the
    // receive path delivers it (so its data length is seen), or nullopt after the time-out
    // (stretched by the test scale).
    std::optional<TLanMsg> Exchange(std::uint8_t dst, std::uint8_t cmd, const TBytes &data = {},
                                    int timeoutMs = 1000)
    {
        hooked.clear();
        adapter.Send(AddrPC, dst, cmd, int(data.size()), data.data(), true, false);
        return WaitFor(
            [&](const TLanMsg &m) {
                return m.Src == dst && m.Dst == AddrPC && m.Cmd == cmd && m.IsAnswer;
            },
            timeoutMs);
    }

    // The first message since the last Exchange that satisfies pred, waited for (running
    // the event loop) up to the time-out stretched by the test scale.
    template <typename Pred> std::optional<TLanMsg> WaitFor(Pred pred, int timeoutMs = 2000)
    {
        std::optional<TLanMsg> found;
        std::size_t seen = 0;
        const bool arrived = QTest::qWaitFor(
            [&] {
                for (; seen < hooked.size(); ++seen) {
                    if (pred(hooked[seen])) {
                        found = hooked[seen];
                        return true;
                    }
                }
                return false;
            },
            Scaled(timeoutMs));
        return arrived ? found : std::nullopt;
    }

    void SendPlain(std::uint8_t dst, std::uint8_t cmd, const TBytes &data = {})
    {
        adapter.Send(AddrPC, dst, cmd, int(data.size()), data.data(), false, false);
    }

    TAdapter adapter;
    std::vector<TLanMsg> hooked;

private:
    TNoticeList *log_ = nullptr;
};

} // namespace korvan::test
