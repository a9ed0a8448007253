#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include <QStringList>

#include "buslink/lanmsg.h"
#include "simoptions.h"

namespace korvan::sim {

// A module's physical memories, numbered as the bus commands number them (read 87 + n,
// write 80 + n).
enum class TSimMem : std::uint8_t { Int = 0, Ext = 1, Ram = 2, Flash = 3 };
constexpr int SimMemCount = 4;

using TSimClock = std::chrono::steady_clock;

// Wrong answers a module can be made to give.
enum class TSimWrongAnswer {
    None,
    Command, // every answer carries the request's command + 1, so it answers nothing
    Echo,    // the flash write echo carries count + 1 (the write itself is stored)
    Short,   // an answer that carries data lacks its last byte
    Long,    // an answer carries one data byte more (0xEE) than it should
    NoFlag,  // the answer goes out without the answer flag, like a report of the module's own
    Late,    // the answer goes out LateMs after the request instead of at once
    Repeat,  // the module's previous answer goes out once more just before the real one
    Double,  // the answer goes out twice, back to back
};
using TBytes = std::vector<std::uint8_t>;

// What a module may do on the simulated bus. The simulator implements it; every call happens
// on the simulator's thread with its lock held.
class TSimContext
{
public:
    virtual ~TSimContext() = default;
    // Puts a message from a module on the bus.
    virtual void Post(const TLanMsg &msg) = 0;
    // Runs fn after ms milliseconds; dropped when the system is reset.
    virtual void After(int ms, std::function<void()> fn) = 0;
    virtual const TSimOptions &Options() const = 0;
    virtual TSimClock::time_point Now() const = 0;
};

// One module on the simulated bus: its memories and the requests every module serves
// (presence 3, access 0, version 48, block reads and writes, finish). Modules add their own
// commands and live behaviour.
class TSimModule
{
public:
    // finishArg: data byte of the finish command (0 with it), or -1 for none.
    TSimModule(TSimContext &context, std::uint8_t address, int finishArg);
    virtual ~TSimModule() = default;
    TSimModule(const TSimModule &) = delete;
    TSimModule &operator=(const TSimModule &) = delete;

    std::uint8_t Address() const { return address_; }
    // Short name used in state files and control commands ("main", "gsm", ...).
    virtual const char *Key() const = 0;

    bool HasMemory(TSimMem mem) const { return !memories_[Index(mem)].empty(); }
    TBytes &Memory(TSimMem mem) { return memories_[Index(mem)]; }
    const TBytes &Memory(TSimMem mem) const { return memories_[Index(mem)]; }
    // Restores the factory contents of every memory.
    virtual void FactoryReset() = 0;
    // A control command of the module's own (korvan-sim "module ADDR ..."); returns the reply
    // ("ok ...") or an empty text for a command it does not know.
    virtual QString Control(const QStringList &) { return {}; }

    void SetAccessDenied(bool denied) { accessDenied_ = denied; }
    bool AccessDenied() const { return accessDenied_; }
    // A silent module hears nothing and answers nothing; its spontaneous messages go on.
    void SetSilent(bool silent);
    bool Silent() const { return silent_; }
    // Answers that many more requests, then falls silent (-1: no limit).
    void SetSilentAfter(int answers) { answersLeft_ = answers; }
    // After skip right answers, the next count answers (every one with -1) are wrong in
    // that way.
    void SetWrongAnswers(TSimWrongAnswer kind, int count = -1, int skip = 0)
    {
        wrong_ = kind;
        wrongLeft_ = count;
        wrongSkip_ = skip;
    }
    void SetLateMs(int ms) { lateMs_ = ms; }
    // With requests > 0 a late answer goes out instead as the module answers the requests-th
    // later request of the same command, just before that answer: the program is waiting
    // for another answer of the same kind then. 0: lateMs after the request.
    void SetLateAfter(int requests) { lateAfter_ = requests; }
    // A byte of a memory that keeps its value: a write block over it is acknowledged as usual
    // but that byte is not stored (a worn cell).
    void SetStuck(TSimMem mem, int offset, bool stuck);

    int FinishCount() const { return finishCount_; }
    int PollsSent() const { return pollsSent_; }
    int PollsAnswered() const { return pollsAnswered_; }

    // Every bus message the module hears (its own excepted).
    void Hear(const TLanMsg &msg);
    // Starts the live behaviour (called once the module is on the bus).
    virtual void Start() {}
    // One step of live behaviour, every broadcast interval.
    virtual void LiveStep() {}
    // Asks the bus who is there: command 1 with the request flag.
    virtual void Poll();
    // Taken off the bus: says nothing more and its timers end.
    void Retire() { retired_ = true; }

protected:
    // Module commands; true when the message was taken.
    virtual bool OnMessage(const TLanMsg &) { return false; }
    // Command 0 without the request flag that is not the finish command.
    virtual void OnCommand0(const TLanMsg &) {}
    virtual void OnFinish() {}
    // Data of the answer to the presence query.
    virtual TBytes PresenceData() const { return {}; }
    // First byte of the access answer before the refusal bit is added.
    virtual std::uint8_t AccessStatus() const { return 0; }
    // Answer to the version query 48.
    virtual TBytes Version() const = 0;
    // The write answer echoes (n, address low, address high) for this memory.
    virtual bool EchoesWrites(TSimMem) const { return false; }
    // Only single-byte reads (command 85) of the RAM.
    virtual bool SingleByte() const { return false; }

    // Answers a request (the answer flag set); nothing while silent or restarting.
    void Answer(const TLanMsg &request, const TBytes &data);
    // A spontaneous message; dst 0 is a broadcast, which may carry up to 14 data bytes.
    void Send(std::uint8_t dst, std::uint8_t cmd, const TBytes &data, bool isRequest = false,
              bool isAnswer = false);
    // Runs fn after ms milliseconds unless the module has been taken off the bus.
    void Later(int ms, std::function<void()> fn);
    bool Retired() const { return retired_; }
    // Does not answer for ms milliseconds (a restart).
    void Busy(int ms);
    bool IsBusy() const;

    void AddMemory(TSimMem mem, int size, std::uint8_t fill);
    static std::size_t Index(TSimMem mem) { return static_cast<std::size_t>(mem); }
    static TBytes DataOf(const TLanMsg &msg)
    {
        return TBytes(msg.Data.begin(), msg.Data.begin() + std::min<int>(msg.DataLen, 14));
    }

    TSimContext &ctx_;

private:
    void Read(const TLanMsg &msg);
    void ReadSingle(const TLanMsg &msg);
    void Write(const TLanMsg &msg);

    std::uint8_t address_;
    int finishArg_;
    std::array<TBytes, SimMemCount> memories_;
    bool accessDenied_ = false;
    bool silent_ = false;
    int answersLeft_ = -1;
    std::vector<std::pair<TSimMem, int>> stuck_;
    int finishCount_ = 0;
    int pollsSent_ = 0;
    int pollsAnswered_ = 0;
    TSimClock::time_point busyUntil_{};
    bool retired_ = false;
    TSimWrongAnswer wrong_ = TSimWrongAnswer::None;
    int wrongLeft_ = -1;
    int wrongSkip_ = 0;
    int lateMs_ = 500;
    int lateAfter_ = 0;
    struct THeldAnswer
    {
        TLanMsg Answer;
        int RequestsLeft;
    };
    std::vector<THeldAnswer> held_;
    TLanMsg lastAnswer_;
    bool haveLastAnswer_ = false;
};

} // namespace korvan::sim
