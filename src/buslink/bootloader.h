#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

#include "linkbackend.h"

namespace korvan {

// The boot loader's replies: 'S' when it is ready to start, 'R' after the program's CR, and
// one byte per HEX record; BootRecordAck is the reply that accepts a record.
constexpr std::uint8_t BootStart = 'S';
constexpr std::uint8_t BootReady = 'R';
constexpr std::uint8_t BootReadyAnswer = 0x0D;
constexpr std::uint8_t BootRecordAck = 'R';
constexpr int BootBaud = 9600;

// The result of checking a firmware file before anything is sent.
struct THexCheck
{
    bool Ok = false;
    int Records = 0;   // HEX records in the file
    int ErrorLine = 0; // 1-based line of the first fault
    QString Error;     // Russian, with the line number
};

// Checks an Intel HEX text: every non-empty line is ":LLAAAATT<data>CC" with hexadecimal
// digits, the length it declares and a matching checksum, and there is at least one record.
THexCheck CheckHexFile(const QByteArray &bytes);

// The boot loader's link: a device path (a serial device at 9600 baud), a registered prefix
// (the simulated loader) or an FTDI device by its USB description, at 9600 baud.
void RegisterBootLinkBackend(const QString &prefix, TLinkBackendFactory factory);
std::unique_ptr<TLinkBackend> CreateBootLinkBackend(const QString &description);

struct TBootTimeouts
{
    int HandshakeMs = 25000; // for each of 'S' and 'R'
    int RecordMs = 500;      // for each record's reply
};

enum class TBootResult {
    Done,
    NoLink,    // the loader's adapter could not be opened
    NotInBoot, // no 'S' (or something else) in time: the module is not in its boot loader
    NoReady,   // no 'R' after the CR
    NoReply,   // a record was not answered in time
    Rejected,  // a record was answered with something other than the acknowledgement
    LinkLost,  // the adapter went away
    Cancelled,
};

struct TBootReport
{
    TBootResult Result = TBootResult::NoLink;
    int RecordsSent = 0;     // records written in full
    int RecordsAccepted = 0; // records the loader acknowledged
    int Records = 0;
    int Reply = -1; // the unexpected reply, when there was one
};

// The Russian text of a result, with what to do next after an interrupted upload.
QString BootResultText(const TBootReport &report, const QString &linkDescription);

// Streams a checked HEX file to the boot loader: waits for 'S', writes CR, waits for 'R',
// then writes the file byte by byte from its first byte; after each ':' but the first it
// waits for the loader's reply to the previous record, and after the last byte for the reply
// to the last record. Run blocks; Cancel may be called from any thread.
class TBootUpload
{
public:
    enum class TPhase { WaitingStart, WaitingReady, Sending };

    TBootUpload(std::unique_ptr<TLinkBackend> link, QByteArray hex, TBootTimeouts timeouts = {});
    ~TBootUpload();

    std::function<void(TPhase)> OnPhase;
    // Records acknowledged so far and the total.
    std::function<void(int done, int total)> OnProgress;

    TBootReport Run();
    void Cancel() { cancelled_ = true; }

private:
    // A byte from the loader within timeoutMs: 0..255, -1 on time-out, -2 link lost,
    // -3 cancelled.
    int WaitByte(int timeoutMs);
    bool WriteByte(std::uint8_t byte);

    std::unique_ptr<TLinkBackend> link_;
    QByteArray hex_;
    TBootTimeouts timeouts_;
    std::atomic<bool> cancelled_{false};
};

} // namespace korvan
