#pragma once

// A module's boot loader at the far end of a pseudo-terminal, for tests of the firmware
// upload. It greets until it gets the CR, answers the CR with 'R', then reads Intel HEX
// records and replies after each complete record (by the length the record declares) with
// one byte. It keeps every byte it receives. Faults: another greeting, bytes before the
// greeting, no reply from a given record on, more than one reply byte per record.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <QByteArray>

namespace korvan::test {

// One Intel HEX record with its checksum, CR LF.
inline QByteArray HexRecord(int type, int address, const QByteArray &data)
{
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    int sum = 0;
    for (const char c : std::as_const(bytes))
        sum += static_cast<std::uint8_t>(c);
    bytes.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

// What the loader does.
struct TBootScript
{
    QByteArray Greeting = QByteArray("S", 1); // written, repeated, until the CR comes
    int GreetEveryMs = 50;
    QByteArray Reply = QByteArray("R", 1);    // written after each complete record
    int SilentFromRecord = 0;                 // 1-based; 0: replies to every record
    int ReplyDelayMs = 0;                     // between a record's end and its reply
};

class TBootPeer
{
public:
    using TScript = TBootScript;

    explicit TBootPeer(TScript script) : script_(std::move(script)) { Open(); }
    ~TBootPeer() { Close(); }

    const std::string &Path() const { return path_; }

    QByteArray Received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Records complete so far (answered or not).
    int Records() const { return records_; }
    bool GotCr() const { return gotCr_; }
    // Data of a record that arrived while the reply to the record before was still due: the
    // program did not wait for that reply.
    int Overruns() const { return overruns_; }

    // Hangs up: the loader's adapter is gone.
    void Close()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (holder_ >= 0) ::close(holder_);
        if (master_ >= 0) ::close(master_);
        holder_ = master_ = -1;
    }

private:
    void Open()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        path_ = ::ptsname(master_);
        termios tio{};
        ::tcgetattr(master_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
        // Held open so that writes before the program opens the device do not fail.
        holder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        thread_ = std::thread([this] { Run(); });
    }

    void Write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done,
                                      static_cast<std::size_t>(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    static int Digit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // One byte of the upload after the handshake.
    void Take(char c)
    {
        if (c == ':') {
            inRecord_ = true;
            digits_.clear();
            return;
        }
        if (!inRecord_ || Digit(c) < 0) return;
        if (replyDue_) ++overruns_;
        digits_.append(c);
        if (digits_.size() < 2) return;
        const int length = Digit(digits_[0]) * 16 + Digit(digits_[1]);
        if (digits_.size() < 2 * (length + 5)) return;
        inRecord_ = false;
        const int record = ++records_;
        if (script_.SilentFromRecord > 0 && record >= script_.SilentFromRecord) return;
        if (script_.ReplyDelayMs <= 0) {
            Write(script_.Reply);
            return;
        }
        replyDue_ = true;
        replyAt_ = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(script_.ReplyDelayMs);
    }

    void Run()
    {
        using Clock = std::chrono::steady_clock;
        auto lastGreeting = Clock::now() - std::chrono::hours(1);
        char buf[256];
        while (!stop_) {
            if (!gotCr_ && !script_.Greeting.isEmpty() &&
                Clock::now() - lastGreeting >= std::chrono::milliseconds(script_.GreetEveryMs)) {
                Write(script_.Greeting);
                lastGreeting = Clock::now();
            }
            if (replyDue_ && Clock::now() >= replyAt_) {
                replyDue_ = false;
                Write(script_.Reply);
            }
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, replyDue_ ? 1 : 5) <= 0 || !(p.revents & POLLIN)) continue;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            for (ssize_t i = 0; i < n; ++i) {
                {
                    std::lock_guard lock(mutex_);
                    received_.append(buf[i]);
                }
                if (!gotCr_) {
                    if (buf[i] == '\r') {
                        gotCr_ = true;
                        Write(QByteArray("R", 1));
                    }
                    continue;
                }
                Take(buf[i]);
            }
        }
        // What the program wrote before the peer was closed may still be on its way through
        // the terminal: it is received all the same, until the line has been quiet a while.
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) break;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            std::lock_guard lock(mutex_);
            received_.append(buf, static_cast<int>(n));
        }
    }

    TScript script_;
    int master_ = -1;
    int holder_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> gotCr_{false};
    std::atomic<int> records_{0};
    std::atomic<int> overruns_{0};
    bool inRecord_ = false;
    bool replyDue_ = false;
    std::chrono::steady_clock::time_point replyAt_;
    QByteArray digits_;
    mutable std::mutex mutex_;
    QByteArray received_;
};

} // namespace korvan::test
