#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>

#include "buslink/adapterframe.h"
#include "buslink/lanmsg.h"
#include "simmodule.h"
#include "simoptions.h"

namespace korvan::sim {

// Malformed adapter frames the adapter can be made to send.
enum class TSimMalformed {
    BadChecksum, // bytes do not sum to zero
    BadLength,   // length byte differs from the payload count
    ShortLength, // length byte 1 on a bus frame
    Overlong,    // more than 17 payload bytes
    TooShort,    // fewer than three bytes before the terminator
};

// One bus message as the simulated bus carried it.
struct TSimTrace
{
    TSimClock::time_point Time;
    bool FromHost = false; // sent by the program through the adapter
    TLanMsg Msg;
};

// The simulated alarm system: the bus adapter and the modules of the catalogue on one bus.
//
// The program's side is the host port (HostOpen, HostWrite, HostRead, HostClose), which the
// in-process "sim" link backend and korvan-sim's pseudo-terminal both use. The adapter
// acknowledges each type-22 frame with a type-23 frame echoing the bus frame, puts the bus
// frame on the bus, and returns every message a module sends as a type-25 frame.
//
// All of the simulator's own work runs on one thread; every public method is thread-safe.
// Memories live as long as the simulator: Reset restores factory contents; with a state file
// in the options they are loaded from it and saved back when the simulator ends or resets.
//
// With pacing, bytes from the program reach the adapter once they have crossed the line and
// the adapter's frames become readable one after another at their wire times; the bus delay
// is added to every message on the bus. Events run on their nominal times, so a late wake-up
// of the simulator's thread does not stretch the timeline.
class TSimulator : private TSimContext
{
public:
    explicit TSimulator(const TSimOptions &options = {});
    ~TSimulator() override;
    TSimulator(const TSimulator &) = delete;
    TSimulator &operator=(const TSimulator &) = delete;

    // Builds the system afresh with these options: factory memories (or the state file),
    // faults cleared, host output dropped.
    void Reset(const TSimOptions &options);
    TSimOptions CurrentOptions() const;

    // --- The host port (the program's end of the adapter link).
    // False while the adapter has vanished.
    bool HostOpen();
    void HostClose();
    bool HostIsOpen() const;
    // Bytes from the program; returns the count, or -1 while the adapter is gone.
    int HostWrite(const std::uint8_t *data, int length);
    // Bytes for the program; waits up to timeoutMs; 0 on time-out, -1 while the adapter is
    // gone or the port is closed.
    int HostRead(std::uint8_t *buffer, int capacity, int timeoutMs);
    bool HostStatus() const;

    // --- Modules.
    bool IsPresent(int address) const;
    // Puts a catalogue module on the bus (factory contents) or takes it off.
    void SetPresent(int address, bool present);
    std::vector<int> PresentModules() const;
    void SetAccessDenied(int address, bool denied);
    void SetSilent(int address, bool silent);
    // The module answers that many more requests, then falls silent.
    void SetSilentAfter(int address, int answers);
    // The module answers wrongly (or right again with None): after skip right answers, its
    // next count answers, or all of them with -1. Late answers go out lateMs after the request.
    void SetWrongAnswers(int address, TSimWrongAnswer kind, int count = -1, int lateMs = 500,
                         int skip = 0);
    // Late answers of the module go out as it answers the requests-th later request of the
    // same command (0: lateMs after the request again); see TSimModule::SetLateAfter.
    void SetLateAfter(int address, int requests);
    // A copy of one memory; empty when the module or memory does not exist.
    QByteArray Memory(int address, TSimMem mem) const;
    // Overwrites bytes of a memory from offset on; false when it does not exist or the bytes
    // do not fit.
    bool SetMemory(int address, TSimMem mem, int offset, const QByteArray &bytes);
    // A byte the module acknowledges writes to but does not store; false when the module or
    // the byte does not exist.
    bool SetStuck(int address, TSimMem mem, int offset, bool stuck = true);
    int FinishCount(int address) const;
    // Polls (command 1 with the request flag) the module sent and the program answered.
    int PollsSent(int address) const;
    int PollsAnswered(int address) const;
    // Makes a module send a poll now.
    void Poll(int address);
    // Runs one step of live behaviour of every module now.
    void LiveStep();
    // A module's own control command; the reply, or an empty text when the module is absent or
    // does not know the command.
    QString ModuleControl(int address, const QStringList &args);

    // --- Traffic.
    // Puts a message on the bus as if a module had sent it (it reaches the program and the
    // other modules). Broadcasts may carry up to 14 data bytes.
    void SendFromModule(const TLanMsg &msg);
    // Every bus message seen, oldest first (at most the last 100000).
    std::vector<TSimTrace> Trace() const;
    // Bus messages the program sent.
    std::vector<TLanMsg> ReceivedMessages() const;
    // How many of them went to that address with that command.
    int CountReceived(int address, int cmd) const;
    void ClearTrace();
    // Adapter frames from the program that failed the frame checks.
    int MalformedFromHost() const;

    // --- Faults.
    void SendLineStatus(std::uint8_t status);
    // A noisy line-status frame.
    void InjectNoise() { SendLineStatus(0x00); }
    // The nth bus frame (type 25) the adapter sends from now on goes out damaged: with a bad
    // checksum, or cut in half (its first half runs into the next frame).
    enum class TSimDamage { Checksum, Cut };
    void DamageFrame(int nth, TSimDamage damage);
    // Every nth bus frame from now on goes out damaged (0: none), until Reset.
    void DamageEvery(int nth, TSimDamage damage);
    void InjectMalformed(TSimMalformed kind);
    // Raw bytes on the link, as they are.
    void InjectRaw(const QByteArray &bytes);
    // count messages back to back at line rate (always paced, whatever the pacing option);
    // by default broadcast command 127 of the main unit.
    void Flood(int count);
    void Flood(int count, const TLanMsg &msg);
    // The adapter is unplugged: reads and writes fail, opening fails, until Return.
    void Vanish();
    void Return();
    bool Vanished() const;

    // --- Timing.
    void SetPacing(bool on);
    void SetBusDelay(int ms);
    void SetBroadcastInterval(int ms);
    void SetPollInterval(int ms);
    // Interval of the main unit's tachometer samples; 0: line rate.
    void SetTachoInterval(int ms);
    // Wire time of one byte in microseconds at the configured rate (11 bits a byte).
    double ByteTimeUs() const;

    // --- Persistence of the memories.
    bool SaveState(const QString &path, QString *error = nullptr) const;
    // Takes every memory of the file whose module and size match; false with the reason
    // when the file cannot be read or something was skipped. Never fails halfway: what
    // is valid is loaded.
    bool LoadState(const QString &path, QString *error = nullptr);
    // Why the state file of the options could not be loaded when the system was built
    // (empty when it was, or when it did not exist yet).
    QString StateError() const;

private:
    struct TEvent
    {
        TSimClock::time_point At;
        std::uint64_t Seq;
        std::function<void()> Fn;
        bool operator>(const TEvent &o) const { return At != o.At ? At > o.At : Seq > o.Seq; }
    };
    struct TChunk
    {
        TSimClock::time_point At;
        std::vector<std::uint8_t> Bytes;
        std::size_t Offset = 0;
    };

    // TSimContext, called with the lock held.
    void Post(const TLanMsg &msg) override;
    void After(int ms, std::function<void()> fn) override;
    const TSimOptions &Options() const override { return options_; }
    // The nominal time of the event being run (late wake-ups of the simulator's thread do
    // not shift the paced timeline), else the clock.
    TSimClock::time_point Now() const override { return inEvent_ ? eventTime_ : TSimClock::now(); }

    void Run();
    void BuildLocked();
    void ScheduleLocked(TSimClock::time_point at, std::function<void()> fn);
    void HostBytesLocked(const std::vector<std::uint8_t> &bytes);
    void HostFrameLocked(const TAdapterFrame &frame);
    void DeliverLocked(const TLanMsg &msg, bool fromHost);
    void ToHostLocked(std::vector<std::uint8_t> bytes, bool forcePace = false);
    void ToHostFrameLocked(std::uint8_t type, const std::vector<std::uint8_t> &payload);
    void TraceLocked(const TLanMsg &msg, bool fromHost);
    void LiveTickLocked();
    void PollTickLocked();
    TSimModule *ModuleLocked(int address) const;
    std::chrono::nanoseconds WireTime(std::size_t bytes) const;
    bool SaveLocked(const QString &path, QString *error) const;
    bool LoadLocked(const QString &path, QString *error);

    mutable std::mutex mutex_;
    std::condition_variable workCv_;
    std::condition_variable outCv_;
    std::thread thread_;
    bool stop_ = false;

    TSimOptions options_;
    std::map<int, std::unique_ptr<TSimModule>> modules_;
    std::vector<std::unique_ptr<TSimModule>> retired_;
    std::priority_queue<TEvent, std::vector<TEvent>, std::greater<TEvent>> events_;
    std::uint64_t seq_ = 0;
    std::uint64_t generation_ = 0;
    bool inEvent_ = false;
    TSimClock::time_point eventTime_{};

    bool hostOpen_ = false;
    bool vanished_ = false;
    TFrameAssembler hostAssembler_;
    int malformedFromHost_ = 0;
    int damageCountdown_ = 0;
    int damageEvery_ = 0;
    TSimDamage damage_ = TSimDamage::Checksum;
    std::deque<TChunk> toHost_;
    std::size_t toHostBytes_ = 0;
    TSimClock::time_point rxFree_{};
    TSimClock::time_point txFree_{};

    std::deque<TSimTrace> trace_;
    QString stateError_;
    int pollTurn_ = 0;
};

} // namespace korvan::sim
