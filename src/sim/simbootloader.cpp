/*
 * Simulates a module's boot loader serial protocol in memory, as the host sees it through the
 * Host* methods. A test side configures it (greeting, record reply, stall, silence), while the
 * host opens, writes and reads. Every method takes the one mutex, and HostRead waits on readable_
 * until a reply is queued or the port closes. TSimBootBackend maps link-backend calls onto the
 * process-wide Bootloader(), which is registered under "simboot".
 */
#include "simbootloader.h"

#include <chrono>

#include <QString>

#include "buslink/bootloader.h"

namespace korvan::sim {

namespace {
int HexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

void TSimBootLoader::SetGreeting(int byte)
{
    std::lock_guard lock(mutex_);
    greeting_ = byte;
}

void TSimBootLoader::SetStallAtRecord(int record)
{
    std::lock_guard lock(mutex_);
    stallAt_ = record;
}

void TSimBootLoader::SetRecordReply(std::uint8_t byte)
{
    std::lock_guard lock(mutex_);
    recordReply_ = byte;
}

void TSimBootLoader::SetSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void TSimBootLoader::Reset()
{
    std::lock_guard lock(mutex_);
    toHost_.clear();
    received_.clear();
    state_ = TState::Greeting;
    greeting_ = 'S';
    stallAt_ = 0;
    recordReply_ = 'R';
    silent_ = false;
    records_ = 0;
    inRecord_ = false;
    greetPending_ = false;
}

QByteArray TSimBootLoader::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

int TSimBootLoader::RecordsReceived() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

bool TSimBootLoader::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

void TSimBootLoader::Greet()
{
    std::lock_guard lock(mutex_);
    // Before the program holds the device the greeting waits for it.
    if (!open_)
        greetPending_ = true;
    else if (greeting_ >= 0)
        SendGreeting();
}

void TSimBootLoader::SendGreeting()
{
    // Any greeting other than 'S' still goes out, but leaves greeted_ false, so the loader then
    // ignores the CR.
    greeted_ = greeting_ == 'S';
    Reply(static_cast<std::uint8_t>(greeting_));
}

bool TSimBootLoader::HostOpen(bool greeting)
{
    std::lock_guard lock(mutex_);
    // A second host cannot open the port while it is held.
    if (open_) return false;
    open_ = true;
    toHost_.clear();
    received_.clear();
    records_ = 0;
    inRecord_ = false;
    state_ = TState::Greeting;
    greeted_ = false;
    // Passing greeting false still sends a greeting that Greet left pending, and the pending flag
    // is cleared either way.
    if ((greeting || greetPending_) && greeting_ >= 0) SendGreeting();
    greetPending_ = false;
    return true;
}

void TSimBootLoader::HostClose()
{
    std::lock_guard lock(mutex_);
    open_ = false;
    readable_.notify_all();
}

void TSimBootLoader::Reply(std::uint8_t byte)
{
    // When silent, replies are dropped, not queued, so they do not come later.
    if (silent_) return;
    toHost_.push_back(byte);
    readable_.notify_all();
}

int TSimBootLoader::HostWrite(const std::uint8_t *data, int length)
{
    std::lock_guard lock(mutex_);
    if (!open_) return -1;
    // Bytes before the CR is taken are neither stored nor answered. From then on every byte, the
    // ':' included, goes into received_.
    for (int i = 0; i < length; ++i) {
        const std::uint8_t byte = data[i];
        switch (state_) {
        case TState::Greeting:
            // Only a loader that announced itself with 'S' takes the CR.
            if (byte == 0x0D && greeted_) {
                state_ = TState::Records;
                Reply('R');
            }
            break;
        case TState::Records:
            received_.append(static_cast<char>(byte));
            TakeRecordByte(byte);
            break;
        }
    }
    return length;
}

void TSimBootLoader::TakeRecordByte(std::uint8_t byte)
{
    if (byte == ':') {
        inRecord_ = true;
        digits_ = 0;
        // The 10 only has to exceed 2 until the length digits are read. It is then replaced, so a
        // record with length 00 needs exactly 10 digits.
        digitsNeeded_ = 10;
        lengthValue_ = 0;
        return;
    }
    if (!inRecord_) return;
    const int value = HexValue(byte);
    // Any non-hex byte inside a record drops it uncounted, and parsing waits for the next ':'.
    if (value < 0) {
        inRecord_ = false;
        return;
    }
    if (digits_ < 2) lengthValue_ = lengthValue_ * 16 + value;
    ++digits_;
    // The digits are LL, AAAA, TT, 2*LL of data and CC, which gives 2*(LL+5). For example, LL =
    // 0x10 (16) needs 42 digits.
    if (digits_ == 2) digitsNeeded_ = 2 * (lengthValue_ + 5);
    if (digits_ < digitsNeeded_) return;
    inRecord_ = false;
    ++records_;
    // With stallAt_ 3, records 1 and 2 are answered, and record 3 and later are counted but not
    // answered.
    if (stallAt_ > 0 && records_ >= stallAt_) return;
    Reply(recordReply_);
}

int TSimBootLoader::HostRead(std::uint8_t *buffer, int capacity, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    // A timeout of 0 does not wait. Running out of time returns 0 bytes.
    readable_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [this] { return !open_ || !toHost_.empty(); });
    // A closed port returns -1 even when replies are still queued.
    if (!open_) return -1;
    int count = 0;
    while (count < capacity && !toHost_.empty()) {
        buffer[count++] = toHost_.front();
        toHost_.pop_front();
    }
    return count;
}

bool TSimBootBackend::Open()
{
    open_ = loader_.HostOpen();
    return open_;
}

void TSimBootBackend::Close()
{
    if (open_) loader_.HostClose();
    open_ = false;
}

int TSimBootBackend::Write(const std::uint8_t *data, int length)
{
    return open_ ? loader_.HostWrite(data, length) : -1;
}

int TSimBootBackend::Read(std::uint8_t *buffer, int capacity, int timeoutMs)
{
    return open_ ? loader_.HostRead(buffer, capacity, timeoutMs) : -1;
}

TSimBootLoader &Bootloader()
{
    static TSimBootLoader loader;
    return loader;
}

void RegisterSimBootBackend()
{
    RegisterBootLinkBackend(QStringLiteral("simboot"),
                            [](const std::string &) -> std::unique_ptr<TLinkBackend> {
                                return std::make_unique<TSimBootBackend>(Bootloader());
                            });
}

} // namespace korvan::sim
