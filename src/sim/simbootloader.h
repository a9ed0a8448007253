#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include <QByteArray>

#include "buslink/linkbackend.h"

namespace korvan::sim {

// A module's boot loader on its own adapter, outside the bus. When the host opens its port
// it sends its greeting ('S'); after a CR it answers 'R' and then takes HEX records,
// answering one byte per complete record (':' LL AAAA TT data CC). It keeps every byte it
// received after the 'R'.
class TSimBootLoader
{
public:
    // Greeting sent on open; -1 sends nothing (the module is not in its boot loader).
    void SetGreeting(int byte);
    // Answers the records before this 1-based record and then falls silent; 0 never stalls.
    void SetStallAtRecord(int record);
    // The reply to each record.
    void SetRecordReply(std::uint8_t byte);
    // Drops every reply (the loader went quiet).
    void SetSilent(bool silent);
    // Forgets what was received and returns to the power-on state with default behaviour.
    void Reset();

    QByteArray Received() const;
    int RecordsReceived() const;
    bool IsOpen() const;

    // Sends the greeting now (the module was just put into its boot loader), or as soon as
    // the host opens the port.
    void Greet();

    // The host's end of the loader's adapter; greeting sends the greeting at once.
    bool HostOpen(bool greeting = true);
    void HostClose();
    int HostWrite(const std::uint8_t *data, int length);
    int HostRead(std::uint8_t *buffer, int capacity, int timeoutMs);

private:
    enum class TState { Greeting, Records };
    void Reply(std::uint8_t byte);
    void SendGreeting();
    void TakeRecordByte(std::uint8_t byte);

    mutable std::mutex mutex_;
    std::condition_variable readable_;
    std::deque<std::uint8_t> toHost_;
    QByteArray received_;
    TState state_ = TState::Greeting;
    bool open_ = false;
    bool greeted_ = false; // 'S' went out: the CR is taken
    bool greetPending_ = false;
    int greeting_ = 'S';
    int stallAt_ = 0;
    std::uint8_t recordReply_ = 'R';
    bool silent_ = false;
    int records_ = 0;
    // The record being received: hex digits so far and the digits it needs.
    bool inRecord_ = false;
    int digits_ = 0;
    int digitsNeeded_ = 0;
    int lengthValue_ = 0;
};

// The backend of the boot-link description "simboot": the host end of Bootloader().
class TSimBootBackend : public TLinkBackend
{
public:
    explicit TSimBootBackend(TSimBootLoader &loader) : loader_(loader) {}
    ~TSimBootBackend() override { Close(); }
    bool Open() override;
    void Close() override;
    int Write(const std::uint8_t *data, int length) override;
    int Read(std::uint8_t *buffer, int capacity, int timeoutMs) override;
    bool CheckStatus() override { return open_; }

private:
    TSimBootLoader &loader_;
    bool open_ = false;
};

// The process-wide simulated boot loader behind "simboot".
TSimBootLoader &Bootloader();
// Registers "simboot" with the boot link's backend choice.
void RegisterSimBootBackend();

} // namespace korvan::sim
