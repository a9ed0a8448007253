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
// one byte per HEX record, whatever its value.
constexpr std::uint8_t BootStart = 'S';
constexpr std::uint8_t BootReady = 'R';
constexpr std::uint8_t BootReadyAnswer = 0x0D;
constexpr int BootBaud = 9600;
constexpr const char *BootDefaultDescription = "Korvan Boot Loader";

// The result of checking a firmware file before anything is sent.
struct THexCheck
{
    bool Ok = false;
    int Records = 0;   // HEX records in the file
    int ErrorLine = 0; // 1-based line of the first fault
    QString Error;     // Russian, with the line number
};

// Checks an Intel HEX text: every non-empty line is ":LLAAAATT<data>CC" with hexadecimal
// digits, the length it declares and a matching checksum, and the last record, and only it,
// is the end-of-file record (type 01): a file cut short or with records after its end is
// refused.
THexCheck CheckHexFile(const QByteArray &bytes);

// The boot loader's link: a device path (a serial device at 9600 baud), a registered prefix
// (the simulated loader) or an FTDI device by its USB description, at 9600 baud.
void RegisterBootLinkBackend(const QString &prefix, TLinkBackendFactory factory);
std::unique_ptr<TLinkBackend> CreateBootLinkBackend(const QString &description);

struct TBootTimeouts
{
    int HandshakeMs = 25000; // for each of 'S' and 'R'
    int RecordMs = 500;      // for each record's reply
    // After a record's reply, bytes that follow within this quiet time belong to the same
    // reply and are dropped before the next record goes out.
    int SettleMs = 10;
};

enum class TBootResult {
    Done,
    NoLink,    // the loader's adapter could not be opened
    NotInBoot, // no 'S' (or something else) in time: the module is not in its boot loader
    NoReady,   // no 'R' after the CR
    NoReply,   // a record was not answered in time
    LinkLost,  // the adapter went away
    Cancelled,
};

struct TBootReport
{
    TBootResult Result = TBootResult::NoLink;
    int RecordsSent = 0;     // records written in full
    int RecordsAccepted = 0; // records the loader replied to
    int Records = 0;
    int Reply = -1; // the last wrong byte of a handshake that failed, when there was one
    bool LinkBusy = false; // NoLink: another program holds the loader's port
    // Every byte the loader sent after its 'R', in order (the first 4096), so that the
    // replies of a real loader can be learned.
    QByteArray Replies;
};

// The Russian text of a result, with what to do next after an interrupted upload.
QString BootResultText(const TBootReport &report, const QString &linkDescription);
// The loader's replies counted by value ("Ответы загрузчика: 0x52 — 42 раза."), or an empty
// string when it sent none.
QString BootRepliesText(const TBootReport &report);

// Streams a checked HEX file to the boot loader: waits for 'S', writes CR, waits for 'R'
// (other bytes within each wait are passed over), then writes the file byte by byte from its
// first byte. Each record goes out with the next record's ':' (the last with the file's end)
// and then waits for its own reply, one byte of any value; bytes left over from an earlier
// reply are dropped before a record is sent. Done only when every record got its reply.
// Run blocks; Cancel may be called from any thread.
class TBootUpload
{
public:
    enum class TPhase { WaitingStart, WaitingReady, Sending };

    TBootUpload(std::unique_ptr<TLinkBackend> link, QByteArray hex, TBootTimeouts timeouts = {});
    ~TBootUpload();

    std::function<void(TPhase)> OnPhase;
    // Records answered so far and the total.
    std::function<void(int done, int total)> OnProgress;

    TBootReport Run();
    void Cancel() { cancelled_ = true; }

private:
    // A byte from the loader within timeoutMs: 0..255, -1 on time-out, -2 link lost,
    // -3 cancelled.
    int WaitByte(int timeoutMs);
    // Waits up to timeoutMs for `expected`, passing over other bytes: `expected`, or on
    // time-out the last other byte seen or -1 when none came; -2 link lost, -3 cancelled.
    int WaitFor(std::uint8_t expected, int timeoutMs);
    // Reads and drops what the loader sends until it has been quiet for quietMs (at most for
    // a record's reply wait): 0, or -2/-3.
    int Drain(int quietMs, TBootReport &report);
    bool WriteByte(std::uint8_t byte);
    static void NoteReply(TBootReport &report, std::uint8_t byte);

    std::unique_ptr<TLinkBackend> link_;
    QByteArray hex_;
    TBootTimeouts timeouts_;
    std::atomic<bool> cancelled_{false};
};

} // namespace korvan
