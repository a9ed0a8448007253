#pragma once

// The far end of a pseudo-terminal playing the bus adapter for tests: it takes the adapter
// frames Korvan writes, acknowledges them and answers as the test scripts it.

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "buslink/adapterframe.h"
#include "buslink/lanmsg.h"

namespace korvan::test {

class TPtyPeer
{
public:
    // Called on the peer's thread for each bus frame Korvan sent (type 22); the peer has
    // already acknowledged it unless Acknowledge is off.
    using Handler = std::function<void(TPtyPeer &, const TLanMsg &)>;

    TPtyPeer() { Open(); }
    ~TPtyPeer() { Close(); }

    // A new pseudo-terminal; the previous one, if any, is closed first.
    bool Open()
    {
        Close();
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return false;
        slavePath_ = ::ptsname(master_);
        termios tio{};
        ::tcgetattr(master_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
        // Keep a slave descriptor open until Korvan opens its own, so early writes do not
        // fail with EIO.
        holder_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    // Hangs up: the adapter vanishes.
    void Close()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (holder_ >= 0)
            ::close(holder_);
        if (master_ >= 0)
            ::close(master_);
        holder_ = master_ = -1;
    }

    const std::string &SlavePath() const { return slavePath_; }

    void SetHandler(Handler handler)
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    void SetAcknowledge(bool on) { acknowledge_ = on; }

    // Writes raw bytes to Korvan.
    void WriteRaw(const std::vector<std::uint8_t> &bytes)
    {
        std::lock_guard lock(writeMutex_);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }
    void WriteFrame(std::uint8_t type, const std::vector<std::uint8_t> &payload)
    {
        WriteRaw(EncodeAdapterFrame(type, payload.data(), static_cast<int>(payload.size())));
    }
    // Sends a bus message to Korvan as a type-25 frame.
    void SendMessage(const TLanMsg &msg)
    {
        TBusFrame frame;
        if (EncodeBusFrame(msg, frame))
            WriteFrame(FrameBus, std::vector<std::uint8_t>(frame.Bytes.begin(),
                                                           frame.Bytes.begin() + frame.Length));
    }
    void SendMessage(std::uint8_t src, std::uint8_t dst, std::uint8_t cmd,
                     std::vector<std::uint8_t> data = {}, bool isAnswer = false,
                     bool isRequest = false)
    {
        TLanMsg msg;
        msg.Src = src;
        msg.Dst = dst;
        msg.Cmd = cmd;
        msg.IsAnswer = isAnswer;
        msg.IsRequest = isRequest;
        msg.DataLen = static_cast<std::uint8_t>(data.size());
        for (std::size_t i = 0; i < data.size() && i < msg.Data.size(); ++i)
            msg.Data[i] = data[i];
        SendMessage(msg);
    }
    // A broadcast may carry more data than Korvan's encoder allows, so build it by hand.
    void SendShortFrame(std::uint8_t src, std::uint8_t cmd, const std::vector<std::uint8_t> &data)
    {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>((src << 3) | 0x02), cmd};
        bytes.insert(bytes.end(), data.begin(), data.end());
        WriteFrame(FrameBus, bytes);
    }

    // What Korvan sent: raw wire bytes and the decoded bus messages.
    std::vector<std::uint8_t> RawReceived() const
    {
        std::lock_guard lock(mutex_);
        return raw_;
    }
    std::vector<std::vector<std::uint8_t>> BusFrames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    int FrameCount() const
    {
        std::lock_guard lock(mutex_);
        return static_cast<int>(frames_.size());
    }
    void ClearReceived()
    {
        std::lock_guard lock(mutex_);
        raw_.clear();
        frames_.clear();
    }

private:
    void Run()
    {
        TFrameAssembler assembler;
        std::uint8_t buf[256];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
                continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                continue;
            for (ssize_t i = 0; i < n; ++i) {
                {
                    std::lock_guard lock(mutex_);
                    raw_.push_back(buf[i]);
                }
                if (assembler.Feed(buf[i]) != TFrameAssembler::Result::Frame)
                    continue;
                const TAdapterFrame frame = assembler.Frame();
                if (frame.Type != FrameSend)
                    continue;
                std::vector<std::uint8_t> bytes(frame.Payload.begin(),
                                                frame.Payload.begin() + frame.Count);
                Handler handler;
                {
                    std::lock_guard lock(mutex_);
                    frames_.push_back(bytes);
                    handler = handler_;
                }
                if (acknowledge_)
                    WriteFrame(FrameAck23, bytes);
                TLanMsg msg;
                if (handler && msg.DecodeBusFrame(bytes.data(), static_cast<int>(bytes.size())))
                    handler(*this, msg);
            }
        }
    }

    int master_ = -1;
    int holder_ = -1;
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> acknowledge_{true};
    mutable std::mutex mutex_;
    std::mutex writeMutex_;
    Handler handler_;
    std::vector<std::uint8_t> raw_;
    std::vector<std::vector<std::uint8_t>> frames_;
};

} // namespace korvan::test
