/*
 * Serves what every simulated module answers: the access query, polls, presence, version, single
 * RAM byte reads and block reads and writes of its memories. Hear routes each heard message: poll
 * answers from the PC are counted, a broadcast poll from the main unit is answered, messages for
 * other addresses go only to OnMessage, and messages for this module go first to OnMessage and
 * then to the common commands. Every answer passes through Answer, which can hold, alter, repeat
 * or double it as set by SetWrongAnswers and SetLateAfter, and can silence the module after a
 * count. Write shares the wrong-answer counters with Answer to fake the Echo fault.
 */
#include "simmodule.h"

#include <algorithm>

namespace korvan::sim {

namespace {
enum : std::uint8_t {
    CmdAccess = 0,
    CmdPoll = 1,
    CmdPresence = 3,
    CmdVersion = 48,
    CmdWriteFirst = 80,
    CmdWriteLast = 83,
    CmdReadSingle = 85,
    CmdReadFirst = 87,
    CmdReadLast = 90,
};
constexpr std::uint8_t AccessDeniedBit = 0x10;
} // namespace

TSimModule::TSimModule(TSimContext &context, std::uint8_t address, int finishArg)
    : ctx_(context), address_(address), finishArg_(finishArg)
{
}

void TSimModule::AddMemory(TSimMem mem, int size, std::uint8_t fill)
{
    // HasMemory treats an empty vector as no memory, so a size of 0 removes the memory.
    memories_[Index(mem)].assign(static_cast<std::size_t>(size), fill);
}

void TSimModule::SetSilent(bool silent)
{
    silent_ = silent;
    // Clearing the limit keeps a used-up SetSilentAfter count from silencing the module again.
    if (!silent) answersLeft_ = -1;
}

void TSimModule::Busy(int ms)
{
    busyUntil_ = ctx_.Now() + std::chrono::milliseconds(ms);
}

bool TSimModule::IsBusy() const
{
    return ctx_.Now() < busyUntil_;
}

void TSimModule::Later(int ms, std::function<void()> fn)
{
    ctx_.After(ms, [this, fn = std::move(fn)] {
        // The timer still fires after Retire but then does nothing; this is what stops every
        // module timer.
        if (!retired_) fn();
    });
}

void TSimModule::Answer(const TLanMsg &request, const TBytes &data)
{
    // While silent or busy nothing is consumed: held answers, the skip count and the answer limit
    // all stay as they are.
    if (retired_ || silent_ || IsBusy()) return;
    // Each held answer counts later requests of its command. With SetLateAfter(2) the second such
    // request brings it to 0, and it is posted just before that request's own answer.
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->Answer.Cmd == request.Cmd && --it->RequestsLeft == 0) {
            ctx_.Post(it->Answer);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    TLanMsg answer;
    answer.Src = address_;
    answer.Dst = request.Src;
    answer.Cmd = request.Cmd;
    answer.IsAnswer = true;
    answer.DataLen = static_cast<std::uint8_t>(std::min<std::size_t>(data.size(), LanMaxData));
    std::copy_n(data.begin(), answer.DataLen, answer.Data.begin());
    bool late = false;
    bool repeat = false;
    bool twice = false;
    // The skip is spent on any answer, write echoes included, and so also for the Echo kind.
    if (wrongSkip_ > 0 && wrong_ != TSimWrongAnswer::None) {
        --wrongSkip_;
    } else if (wrong_ != TSimWrongAnswer::None && wrong_ != TSimWrongAnswer::Echo) {
        switch (wrong_) {
        case TSimWrongAnswer::Command:
            // The mask keeps the command in seven bits: request 127 gets answer command 0.
            answer.Cmd = static_cast<std::uint8_t>((request.Cmd + 1) & 0x7F);
            break;
        case TSimWrongAnswer::Short:
            if (answer.DataLen > 0) answer.Data[--answer.DataLen] = 0;
            break;
        case TSimWrongAnswer::Long:
            if (answer.DataLen < LanMaxData) answer.Data[answer.DataLen++] = 0xEE;
            break;
        case TSimWrongAnswer::NoFlag:
            answer.IsAnswer = false;
            break;
        case TSimWrongAnswer::Late:
            late = true;
            break;
        case TSimWrongAnswer::Repeat:
            repeat = haveLastAnswer_;
            break;
        case TSimWrongAnswer::Double:
            twice = true;
            break;
        default:
            break;
        }
        // With wrongLeft_ at -1 the count never reaches zero, so the fault never ends.
        if (wrongLeft_ > 0 && --wrongLeft_ == 0) wrong_ = TSimWrongAnswer::None;
    }
    if (repeat) ctx_.Post(lastAnswer_);
    // A late answer is held for a later request when SetLateAfter is above 0; otherwise it goes
    // out after lateMs_ through Later and is lost if the module is retired first.
    if (late && lateAfter_ > 0)
        held_.push_back({answer, lateAfter_});
    else if (late)
        Later(lateMs_, [this, answer] { ctx_.Post(answer); });
    else
        ctx_.Post(answer);
    if (twice) ctx_.Post(answer);
    // Holds the answer as sent, faults included, for a later Repeat.
    lastAnswer_ = answer;
    haveLastAnswer_ = true;
    // Only a positive limit counts down. A limit of 2 gives two more answers and then silence.
    if (answersLeft_ > 0 && --answersLeft_ == 0) silent_ = true;
}

void TSimModule::Send(std::uint8_t dst, std::uint8_t cmd, const TBytes &data, bool isRequest,
                      bool isAnswer)
{
    // Silence does not stop spontaneous messages.
    if (retired_) return;
    TLanMsg msg;
    msg.Src = address_;
    msg.Dst = dst;
    msg.Cmd = cmd;
    msg.IsRequest = isRequest;
    msg.IsAnswer = isAnswer;
    msg.DataLen = static_cast<std::uint8_t>(std::min<std::size_t>(data.size(), LanMaxData));
    std::copy_n(data.begin(), msg.DataLen, msg.Data.begin());
    ctx_.Post(msg);
}

void TSimModule::Poll()
{
    ++pollsSent_;
    Send(0, CmdPoll, {}, true);
}

void TSimModule::Hear(const TLanMsg &msg)
{
    if (silent_ || retired_) return;
    // The program's answer to this module's poll.
    if (msg.Cmd == CmdPoll && msg.IsAnswer && msg.Dst == address_ && msg.Src == AddrPC) {
        ++pollsAnswered_;
        return;
    }
    // Here the OnMessage result is ignored, so a module must check Dst itself, as the main unit
    // does.
    if (msg.Dst != address_) {
        // The main unit asks who is on the bus; everybody answers it.
        if (msg.Dst == 0 && msg.Cmd == CmdPoll && msg.IsRequest && msg.Src == AddrMain &&
            !IsBusy()) {
            Answer(msg, {});
            return;
        }
        OnMessage(msg);
        return;
    }
    // A busy module drops every message addressed to it.
    if (IsBusy()) return;
    if (OnMessage(msg)) return;
    switch (msg.Cmd) {
    case CmdAccess:
        if (msg.IsRequest) {
            // The refusal bit comes from accessDenied_ alone, whatever AccessStatus sets.
            const std::uint8_t status = static_cast<std::uint8_t>(
                (AccessStatus() & ~AccessDeniedBit) | (accessDenied_ ? AccessDeniedBit : 0));
            Answer(msg, {status});
        } else if (finishArg_ >= 0 && msg.DataLen >= 1 && msg.Data[0] == finishArg_) {
            ++finishCount_;
            OnFinish();
        } else {
            OnCommand0(msg);
        }
        return;
    case CmdPoll:
        if (msg.IsRequest) Answer(msg, {});
        return;
    case CmdPresence:
        if (msg.IsRequest) Answer(msg, PresenceData());
        return;
    case CmdVersion:
        if (msg.IsRequest) Answer(msg, Version());
        return;
    case CmdReadSingle:
        ReadSingle(msg);
        return;
    default:
        break;
    }
    // Reads 87..90 and writes 80..83 map to memories 0..3 by their offset from the first command.
    if (msg.Cmd >= CmdReadFirst && msg.Cmd <= CmdReadLast)
        Read(msg);
    else if (msg.Cmd >= CmdWriteFirst && msg.Cmd <= CmdWriteLast)
        Write(msg);
}

void TSimModule::ReadSingle(const TLanMsg &msg)
{
    // Single-byte modules serve only command 85; Read and Write refuse them.
    if (!SingleByte() || !msg.IsRequest || msg.DataLen < 1) return;
    const TBytes &ram = Memory(TSimMem::Ram);
    // The address is one byte, so only RAM bytes 0..255 can be read; past the RAM's end the answer
    // is 0xFF.
    const std::size_t at = msg.Data[0];
    Answer(msg, {at < ram.size() ? ram[at] : std::uint8_t(0xFF)});
}

void TSimModule::Read(const TLanMsg &msg)
{
    if (SingleByte() || !msg.IsRequest || msg.DataLen < 3) return;
    const auto mem = static_cast<TSimMem>(msg.Cmd - CmdReadFirst);
    const int count = msg.Data[0];
    if (!HasMemory(mem) || count < 1 || count > LanMaxData) return;
    // Little-endian: data bytes 0x10, 0x02 give address 0x0210 (528).
    const std::size_t address = msg.Data[1] | (msg.Data[2] << 8);
    const TBytes &memory = Memory(mem);
    TBytes data(static_cast<std::size_t>(count), 0xFF); // beyond the end reads as erased
    for (std::size_t i = 0; i < data.size() && address + i < memory.size(); ++i)
        data[i] = memory[address + i];
    Answer(msg, data);
}

void TSimModule::SetStuck(TSimMem mem, int offset, bool stuck)
{
    const std::pair<TSimMem, int> at{mem, offset};
    // Removing first keeps the list free of duplicates, so a second stuck call for the same byte
    // changes nothing.
    stuck_.erase(std::remove(stuck_.begin(), stuck_.end(), at), stuck_.end());
    if (stuck) stuck_.push_back(at);
}

void TSimModule::Write(const TLanMsg &msg)
{
    if (SingleByte() || !msg.IsRequest || msg.DataLen < 2) return;
    const auto mem = static_cast<TSimMem>(msg.Cmd - CmdWriteFirst);
    if (!HasMemory(mem)) return;
    // A write of only the two address bytes stores nothing but is still answered.
    const int count = msg.DataLen - 2;
    const std::size_t address = msg.Data[0] | (msg.Data[1] << 8);
    TBytes &memory = Memory(mem);
    // Bytes past the memory's end are dropped, but the echo still reports the full count.
    for (int i = 0; i < count && address + i < memory.size(); ++i) {
        const std::pair<TSimMem, int> at{mem, static_cast<int>(address) + i};
        if (std::find(stuck_.begin(), stuck_.end(), at) != stuck_.end()) continue;
        memory[address + i] = msg.Data[static_cast<std::size_t>(2 + i)];
    }
    if (EchoesWrites(mem)) {
        // The Echo fault counts down here, because Answer skips Echo.
        const bool wrongEcho = wrong_ == TSimWrongAnswer::Echo && wrongSkip_ == 0;
        if (wrongEcho && wrongLeft_ > 0 && --wrongLeft_ == 0) wrong_ = TSimWrongAnswer::None;
        const int echoed = wrongEcho ? count + 1 : count;
        Answer(msg, {static_cast<std::uint8_t>(echoed), msg.Data[0], msg.Data[1]});
    } else
        Answer(msg, {});
}

} // namespace korvan::sim
