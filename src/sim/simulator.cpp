/*
 * Runs a simulated bus with its adapter and modules as a timeline of events on one worker thread,
 * with every public method and that thread sharing one mutex. Bytes from the program go through
 * HostWrite (delayed to their wire time when paced) into the frame assembler. Each assembled send
 * frame is acknowledged, decoded, traced and delivered to the modules and, where the adapter would
 * hear it, back to the host. Module messages come in through Post or SendFromModule and always
 * pass through After, so they are heard in a later event. Everything for the program is queued in
 * toHost_ as chunks stamped with the time they become readable, and HostRead drains them. Ticks
 * and timers capture generation_, so a rebuild silences closures made under the previous build.
 */
#include "simulator.h"

#include <algorithm>
#include <cmath>
#include <sys/prctl.h>

#include <QFile>

#include "simcatalogue.h"

namespace korvan::sim {

namespace {
// TraceLocked drops the oldest entry once trace_ holds more than this, so trace queries cover at
// most the last 100000 messages.
constexpr std::size_t TraceLimit = 100000;
// What the adapter buffers for a program that does not read; the rest is lost.
constexpr std::size_t HostBufferLimit = 1 << 16;
constexpr int BitsPerByte = 11;

// The terminator can never appear inside a frame: FrameEscape becomes FrameEscape, 0x00 and
// FrameEnd becomes FrameEscape, FrameEnd - FrameEscape. A single FrameEnd is appended last.
std::vector<std::uint8_t> Stuffed(const std::vector<std::uint8_t> &logical)
{
    std::vector<std::uint8_t> out;
    for (std::uint8_t b : logical) {
        if (b == FrameEscape) {
            out.push_back(FrameEscape);
            out.push_back(0x00);
        } else if (b == FrameEnd) {
            out.push_back(FrameEscape);
            out.push_back(static_cast<std::uint8_t>(FrameEnd - FrameEscape));
        } else {
            out.push_back(b);
        }
    }
    out.push_back(FrameEnd);
    return out;
}

// Timed waits of this thread end within a microsecond instead of the default 50: paced
// transfers wait three times per request, and the slack would show in every benchmark.
void TightTimers()
{
    // Timer slack is a per-thread attribute, so the flag is thread_local and each calling thread
    // (Run's and each HostRead caller) sets it once.
    thread_local bool done = false;
    if (!done) {
        ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
        done = true;
    }
}

// A frame built by hand, so that its fields can be wrong.
std::vector<std::uint8_t> RawFrame(std::uint8_t type, const std::vector<std::uint8_t> &payload,
                                   std::uint8_t lengthByte, int checksumError)
{
    // The payload goes in reversed, followed by length, type and checksum. The checksum is the
    // negated sum of type, length and payload, so all bytes add to zero modulo 256. For example, a
    // sum of 0x30 gives 0xD0, and with checksumError 1 it becomes 0xD1 and the total is off by
    // one.
    std::vector<std::uint8_t> logical(payload.rbegin(), payload.rend());
    std::uint8_t sum = static_cast<std::uint8_t>(type + lengthByte);
    for (std::uint8_t b : payload)
        sum = static_cast<std::uint8_t>(sum + b);
    // The given lengthByte is used rather than payload.size(), so a frame can claim a length it
    // does not have.
    logical.push_back(lengthByte);
    logical.push_back(type);
    logical.push_back(static_cast<std::uint8_t>(-sum + checksumError));
    return Stuffed(logical);
}

// The bus frame a module puts on the bus. A module's broadcast may carry more than the two
// data bytes the program's encoder allows.
bool EncodeModuleFrame(const TLanMsg &msg, std::vector<std::uint8_t> &out)
{
    // Only module broadcasts longer than two data bytes are built by hand. The first byte is Src
    // shifted left by 3, with bit 2 set for an answer and bit 1 always set; for example Src 4 as
    // an answer gives 0x26. The second byte is the command's low 7 bits with the request flag in
    // bit 7, and the data follows. More than LanMaxData bytes returns false, and callers then send
    // nothing.
    if (msg.Dst == 0 && msg.DataLen > 2) {
        if (msg.DataLen > LanMaxData) return false;
        out = {static_cast<std::uint8_t>((msg.Src << 3) | (msg.IsAnswer ? 0x04 : 0) | 0x02),
               static_cast<std::uint8_t>((msg.Cmd & 0x7F) | (msg.IsRequest ? 0x80 : 0))};
        out.insert(out.end(), msg.Data.begin(), msg.Data.begin() + msg.DataLen);
        return true;
    }
    // Everything else uses the regular encoder, and only the first Length bytes of its buffer are
    // copied.
    TBusFrame frame;
    if (!EncodeBusFrame(msg, frame)) return false;
    out.assign(frame.Bytes.begin(), frame.Bytes.begin() + frame.Length);
    return true;
}
} // namespace

// The system is built before the worker thread starts, so Run never sees a half-built set of
// modules or events.
TSimulator::TSimulator(const TSimOptions &options) : options_(options)
{
    {
        std::lock_guard lock(mutex_);
        BuildLocked();
    }
    thread_ = std::thread([this] { Run(); });
}

// stop_ is set under the lock so Run and any HostRead blocked on outCv_ see it once woken;
// HostRead then returns -1. Memories are saved before the thread is joined.
TSimulator::~TSimulator()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (!options_.StateFile.isEmpty()) SaveLocked(options_.StateFile, nullptr);
    }
    workCv_.notify_all();
    outCv_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// The state file named by the old options is saved before they are replaced, so the rebuild can
// load what was just saved when both name the same file.
void TSimulator::Reset(const TSimOptions &options)
{
    {
        std::lock_guard lock(mutex_);
        if (!options_.StateFile.isEmpty()) SaveLocked(options_.StateFile, nullptr);
        options_ = options;
        BuildLocked();
    }
    workCv_.notify_all();
    outCv_.notify_all();
}

TSimOptions TSimulator::CurrentOptions() const
{
    std::lock_guard lock(mutex_);
    return options_;
}

// Clearing events_ drops every pending timer, and bumping generation_ makes any closure from the
// earlier build a no-op. hostOpen_ is not touched, so an open port stays open across a rebuild
// while its queued output and partial input are discarded.
void TSimulator::BuildLocked()
{
    events_ = {};
    ++generation_;
    damageCountdown_ = 0;
    damageEvery_ = 0;
    modules_.clear();
    retired_.clear();
    toHost_.clear();
    toHostBytes_ = 0;
    hostAssembler_.Reset();
    malformedFromHost_ = 0;
    vanished_ = false;
    trace_.clear();
    pollTurn_ = 0;
    // An empty Modules set means every catalogue address; otherwise only the listed ones.
    // Addresses CreateSimModule cannot build are skipped.
    for (int address : SimCatalogue()) {
        if (!options_.Modules.empty() && !options_.Modules.count(address)) continue;
        auto module = CreateSimModule(address, *this);
        if (!module) continue;
        module->SetAccessDenied(options_.Refused.count(address) != 0);
        module->SetSilent(options_.Silent.count(address) != 0);
        modules_[address] = std::move(module);
    }
    stateError_.clear();
    // A state file that does not exist yet is made when the simulator ends.
    if (!options_.StateFile.isEmpty() && QFile::exists(options_.StateFile))
        LoadLocked(options_.StateFile, &stateError_);
    // Modules are started only after the state file has been loaded into their memories.
    for (auto &[address, module] : modules_)
        module->Start();
    const std::uint64_t generation = generation_;
    if (options_.BroadcastMs > 0)
        ScheduleLocked(Now() + std::chrono::milliseconds(options_.BroadcastMs), [this, generation] {
            if (generation == generation_) LiveTickLocked();
        });
    if (options_.PollMs > 0)
        ScheduleLocked(Now() + std::chrono::milliseconds(options_.PollMs), [this, generation] {
            if (generation == generation_) PollTickLocked();
        });
}

// The chain re-arms itself only while BroadcastMs is above 0. Setting it to 0 ends the chain after
// the tick that is already pending.
void TSimulator::LiveTickLocked()
{
    for (auto &[address, module] : modules_)
        module->LiveStep();
    if (options_.BroadcastMs > 0) {
        const std::uint64_t generation = generation_;
        ScheduleLocked(Now() + std::chrono::milliseconds(options_.BroadcastMs), [this, generation] {
            if (generation == generation_) LiveTickLocked();
        });
    }
}

// Polls rotate over the modules in address order. With modules 3, 4 and 5, turns 0, 1, 2 and 3
// poll 3, 4, 5 and 3 again. If modules are added or removed, the rotation continues from the same
// counter.
void TSimulator::PollTickLocked()
{
    if (!modules_.empty()) {
        // The modules take turns.
        auto it = modules_.begin();
        std::advance(it, pollTurn_++ % static_cast<int>(modules_.size()));
        it->second->Poll();
    }
    if (options_.PollMs > 0) {
        const std::uint64_t generation = generation_;
        ScheduleLocked(Now() + std::chrono::milliseconds(options_.PollMs), [this, generation] {
            if (generation == generation_) PollTickLocked();
        });
    }
}

// After every wake-up the loop re-checks stop_ and the earliest event, because a new earlier
// event, a stop or a spurious wake-up may have ended the wait. Events run with the lock held, and
// eventTime_ makes Now() inside them return the nominal time rather than the clock.
void TSimulator::Run()
{
    TightTimers();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (events_.empty()) {
            workCv_.wait(lock);
            continue;
        }
        const TSimClock::time_point at = events_.top().At;
        if (TSimClock::now() < at) {
            workCv_.wait_until(lock, at);
            continue;
        }
        TEvent event = events_.top();
        events_.pop();
        inEvent_ = true;
        eventTime_ = at;
        event.Fn();
        inEvent_ = false;
    }
}

// Run only needs waking when the new event becomes the earliest one; otherwise its current
// wait_until deadline still holds. Events with equal times run in scheduling order through seq_.
void TSimulator::ScheduleLocked(TSimClock::time_point at, std::function<void()> fn)
{
    const bool first = events_.empty() || at < events_.top().At;
    events_.push(TEvent{at, seq_++, std::move(fn)});
    if (first) workCv_.notify_one();
}

// Negative delays are clamped to 0. The time base is Now(), so inside an event a delay counts from
// that event's nominal time.
void TSimulator::After(int ms, std::function<void()> fn)
{
    const std::uint64_t generation = generation_;
    ScheduleLocked(Now() + std::chrono::milliseconds(std::max(0, ms)),
                   [this, generation, fn = std::move(fn)] {
                       if (generation == generation_) fn();
                   });
}

// At 115200 baud, 10 bytes take 1e9 * 11 * 10 / 115200, about 954861 ns.
std::chrono::nanoseconds TSimulator::WireTime(std::size_t bytes) const
{
    const double ns = 1e9 * BitsPerByte * static_cast<double>(bytes) / options_.Baud;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(ns)));
}

double TSimulator::ByteTimeUs() const
{
    std::lock_guard lock(mutex_);
    return 1e6 * BitsPerByte / options_.Baud;
}

// --- Host port.

bool TSimulator::HostOpen()
{
    // A fresh open discards queued output and any partly assembled input frame.
    std::lock_guard lock(mutex_);
    if (vanished_) return false;
    hostOpen_ = true;
    toHost_.clear();
    toHostBytes_ = 0;
    hostAssembler_.Reset();
    return true;
}

void TSimulator::HostClose()
{
    {
        std::lock_guard lock(mutex_);
        hostOpen_ = false;
        toHost_.clear();
        toHostBytes_ = 0;
    }
    outCv_.notify_all();
}

bool TSimulator::HostIsOpen() const
{
    std::lock_guard lock(mutex_);
    return hostOpen_;
}

bool TSimulator::HostStatus() const
{
    std::lock_guard lock(mutex_);
    return hostOpen_ && !vanished_;
}

// A length of 0 or less returns 0 and schedules nothing. With pacing, rxFree_ chains writes one
// after another. Two 10-byte writes at the same instant at 115200 baud reach the adapter about
// 0.95 ms and 1.91 ms later.
int TSimulator::HostWrite(const std::uint8_t *data, int length)
{
    std::lock_guard lock(mutex_);
    if (vanished_ || !hostOpen_) return -1;
    if (length <= 0) return 0;
    std::vector<std::uint8_t> bytes(data, data + length);
    if (options_.Pacing) {
        // The adapter has the bytes once the last of them has crossed the line.
        rxFree_ = std::max(rxFree_, TSimClock::now()) + WireTime(bytes.size());
        ScheduleLocked(rxFree_, [this, bytes = std::move(bytes)] { HostBytesLocked(bytes); });
    } else {
        HostBytesLocked(bytes);
    }
    return length;
}

// Returns as soon as any chunk is due, copying across as many due chunks as capacity allows; a
// partly read chunk keeps its Offset for the next call. A timeout of 0 or less checks once and
// returns 0 when nothing is due.
int TSimulator::HostRead(std::uint8_t *buffer, int capacity, int timeoutMs)
{
    TightTimers();
    std::unique_lock lock(mutex_);
    const TSimClock::time_point deadline = TSimClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (vanished_ || !hostOpen_ || stop_) return -1;
        const TSimClock::time_point now = TSimClock::now();
        if (!toHost_.empty() && toHost_.front().At <= now) {
            int n = 0;
            while (n < capacity && !toHost_.empty() && toHost_.front().At <= now) {
                TChunk &chunk = toHost_.front();
                const std::size_t take = std::min<std::size_t>(
                    static_cast<std::size_t>(capacity - n), chunk.Bytes.size() - chunk.Offset);
                std::copy_n(chunk.Bytes.begin() + static_cast<std::ptrdiff_t>(chunk.Offset), take,
                            buffer + n);
                n += static_cast<int>(take);
                chunk.Offset += take;
                toHostBytes_ -= take;
                if (chunk.Offset == chunk.Bytes.size()) toHost_.pop_front();
            }
            return n;
        }
        if (now >= deadline) return 0;
        TSimClock::time_point until = deadline;
        // The wait ends at the next chunk's readable time if that comes before the deadline,
        // because no notify marks a chunk becoming due.
        if (!toHost_.empty()) until = std::min(until, toHost_.front().At);
        outCv_.wait_until(lock, until);
    }
}

void TSimulator::HostBytesLocked(const std::vector<std::uint8_t> &bytes)
{
    for (std::uint8_t b : bytes) {
        // Bytes are fed one at a time, so several frames, or a frame split across writes, are
        // handled alike. Frames that fail the checks are only counted.
        switch (hostAssembler_.Feed(b)) {
        case TFrameAssembler::Result::None:
            break;
        case TFrameAssembler::Result::Frame:
            HostFrameLocked(hostAssembler_.Frame());
            break;
        case TFrameAssembler::Result::Malformed:
        case TFrameAssembler::Result::TooLong:
            ++malformedFromHost_;
            break;
        }
    }
}

void TSimulator::HostFrameLocked(const TAdapterFrame &frame)
{
    // The acknowledgement goes out before decoding, so even a bus frame no module understands is
    // acknowledged.
    if (frame.Type != FrameSend) return; // the adapter acts on nothing else
    const std::vector<std::uint8_t> payload(frame.Payload.begin(),
                                            frame.Payload.begin() + frame.Count);
    ToHostFrameLocked(FrameAck23, payload);
    TLanMsg msg;
    if (!msg.DecodeBusFrame(payload.data(), static_cast<int>(payload.size())))
        return; // on the bus, but no module makes sense of it
    TraceLocked(msg, true);
    // With no bus delay the message is delivered within this call, that is within HostWrite itself
    // or within its paced event.
    if (options_.BusDelayMs > 0)
        After(options_.BusDelayMs, [this, msg] { DeliverLocked(msg, true); });
    else
        DeliverLocked(msg, true);
}

// Unlike a message from the host, a module's message always goes through After, even with zero
// delay.
void TSimulator::Post(const TLanMsg &msg)
{
    auto it = modules_.find(msg.Src);
    if (it == modules_.end()) return; // a module taken off the bus says nothing
    TraceLocked(msg, false);
    // A module's message is heard after the bus delay; never within the sender's own turn.
    After(options_.BusDelayMs, [this, msg] { DeliverLocked(msg, false); });
}

void TSimulator::DeliverLocked(const TLanMsg &msg, bool fromHost)
{
    // The adapter passes on what it hears on the bus: the modules' messages, and a message
    // the PC sends to its own address (the commands window's line test), which no module
    // takes and the adapter hears back as it went out.
    if (!fromHost || msg.Dst == AddrPC) {
        std::vector<std::uint8_t> frame;
        if (EncodeModuleFrame(msg, frame)) ToHostFrameLocked(FrameBus, frame);
    }
    // Hearing may change the set of modules (not today, but cheap to be safe).
    std::vector<TSimModule *> listeners;
    for (auto &[address, module] : modules_)
        if (fromHost || address != msg.Src) listeners.push_back(module.get());
    for (TSimModule *module : listeners)
        module->Hear(msg);
}

void TSimulator::ToHostFrameLocked(std::uint8_t type, const std::vector<std::uint8_t> &payload)
{
    // Only bus frames count down. When the count reaches 0 the frame is damaged and the count
    // restarts from damageEvery_, which is 0 after DamageFrame, so the damage happens once. With
    // DamageEvery(3), frames 3, 6, 9 and so on are damaged.
    if (type == FrameBus && damageCountdown_ > 0 && --damageCountdown_ == 0) {
        damageCountdown_ = damageEvery_;
        if (damage_ == TSimDamage::Checksum) {
            ToHostLocked(RawFrame(type, payload, static_cast<std::uint8_t>(payload.size()), 1));
        } else {
            std::vector<std::uint8_t> bytes =
                EncodeAdapterFrame(type, payload.data(), static_cast<int>(payload.size()));
            // Keeping the first half drops the terminator, so the next frame's bytes run on from
            // this one. An odd length rounds down.
            bytes.resize(bytes.size() / 2);
            ToHostLocked(std::move(bytes));
        }
        return;
    }
    ToHostLocked(EncodeAdapterFrame(type, payload.data(), static_cast<int>(payload.size())));
}

void TSimulator::DamageFrame(int nth, TSimDamage damage)
{
    std::lock_guard lock(mutex_);
    // An nth of 0 or less turns the damage off.
    damageCountdown_ = std::max(0, nth);
    damageEvery_ = 0;
    damage_ = damage;
}

void TSimulator::DamageEvery(int nth, TSimDamage damage)
{
    std::lock_guard lock(mutex_);
    damageCountdown_ = damageEvery_ = std::max(0, nth);
    damage_ = damage;
}

void TSimulator::ToHostLocked(std::vector<std::uint8_t> bytes, bool forcePace)
{
    if (!hostOpen_ || vanished_ || bytes.empty()) return;
    // A whole chunk is dropped, never a part of it. With 65530 bytes queued, a 10-byte frame is
    // lost entirely.
    if (toHostBytes_ + bytes.size() > HostBufferLimit) return; // the adapter's buffer overflows
    TSimClock::time_point at = Now();
    // txFree_ chains the output, so each chunk becomes readable its wire time after the previous
    // one ends. forcePace applies this even when pacing is off.
    if (options_.Pacing || forcePace) {
        txFree_ = std::max(txFree_, at) + WireTime(bytes.size());
        at = txFree_;
    }
    toHostBytes_ += bytes.size();
    toHost_.push_back(TChunk{at, std::move(bytes), 0});
    outCv_.notify_all();
}

void TSimulator::TraceLocked(const TLanMsg &msg, bool fromHost)
{
    trace_.push_back(TSimTrace{Now(), fromHost, msg});
    if (trace_.size() > TraceLimit) trace_.pop_front();
}

// --- Modules.

TSimModule *TSimulator::ModuleLocked(int address) const
{
    auto it = modules_.find(address);
    return it == modules_.end() ? nullptr : it->second.get();
}

bool TSimulator::IsPresent(int address) const
{
    std::lock_guard lock(mutex_);
    return ModuleLocked(address) != nullptr;
}

// A module brought back gets factory contents from CreateSimModule. Unlike BuildLocked, the
// options' Refused and Silent sets are not applied, and an already present module is left
// untouched.
void TSimulator::SetPresent(int address, bool present)
{
    std::lock_guard lock(mutex_);
    if (!present) {
        // Its pending timers may still run: keep it, retired, until the next reset.
        auto it = modules_.find(address);
        if (it != modules_.end()) {
            it->second->Retire();
            retired_.push_back(std::move(it->second));
            modules_.erase(it);
        }
        return;
    }
    if (ModuleLocked(address)) return;
    auto module = CreateSimModule(address, *this);
    if (!module) return;
    module->Start();
    modules_[address] = std::move(module);
}

std::vector<int> TSimulator::PresentModules() const
{
    std::lock_guard lock(mutex_);
    std::vector<int> out;
    for (const auto &[address, module] : modules_)
        out.push_back(address);
    return out;
}

void TSimulator::SetAccessDenied(int address, bool denied)
{
    std::lock_guard lock(mutex_);
    if (TSimModule *m = ModuleLocked(address)) m->SetAccessDenied(denied);
}

void TSimulator::SetSilent(int address, bool silent)
{
    std::lock_guard lock(mutex_);
    if (TSimModule *m = ModuleLocked(address)) m->SetSilent(silent);
}

void TSimulator::SetLateAfter(int address, int requests)
{
    std::lock_guard lock(mutex_);
    if (TSimModule *m = ModuleLocked(address)) m->SetLateAfter(std::max(0, requests));
}

void TSimulator::SetSilentAfter(int address, int answers)
{
    std::lock_guard lock(mutex_);
    if (TSimModule *m = ModuleLocked(address)) {
        // An answers value of 0 silences the module at once; any other count is handed to the
        // module unchanged.
        m->SetSilent(answers == 0);
        m->SetSilentAfter(answers);
    }
}

bool TSimulator::SetStuck(int address, TSimMem mem, int offset, bool stuck)
{
    std::lock_guard lock(mutex_);
    TSimModule *m = ModuleLocked(address);
    // The offset must lie inside the memory before the module is asked to mark it.
    if (!m || !m->HasMemory(mem) || offset < 0 ||
        offset >= static_cast<int>(m->Memory(mem).size()))
        return false;
    m->SetStuck(mem, offset, stuck);
    return true;
}

void TSimulator::SetWrongAnswers(int address, TSimWrongAnswer kind, int count, int lateMs, int skip)
{
    std::lock_guard lock(mutex_);
    if (TSimModule *m = ModuleLocked(address)) {
        m->SetWrongAnswers(kind, count, skip);
        m->SetLateMs(lateMs);
    }
}

QByteArray TSimulator::Memory(int address, TSimMem mem) const
{
    std::lock_guard lock(mutex_);
    const TSimModule *m = ModuleLocked(address);
    if (!m || !m->HasMemory(mem)) return {};
    const TBytes &bytes = m->Memory(mem);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

bool TSimulator::SetMemory(int address, TSimMem mem, int offset, const QByteArray &bytes)
{
    std::lock_guard lock(mutex_);
    TSimModule *m = ModuleLocked(address);
    if (!m || !m->HasMemory(mem) || offset < 0) return false;
    TBytes &memory = m->Memory(mem);
    // The check is done in size_t after offset is known to be non-negative, so a write that would
    // overrun is refused whole. For example, 8 bytes at offset 250 of a 256-byte memory give 258 >
    // 256 and nothing is written.
    if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes.size()) > memory.size())
        return false;
    std::copy(bytes.begin(), bytes.end(), memory.begin() + offset);
    return true;
}

int TSimulator::FinishCount(int address) const
{
    std::lock_guard lock(mutex_);
    const TSimModule *m = ModuleLocked(address);
    return m ? m->FinishCount() : 0;
}

int TSimulator::PollsSent(int address) const
{
    std::lock_guard lock(mutex_);
    const TSimModule *m = ModuleLocked(address);
    return m ? m->PollsSent() : 0;
}

int TSimulator::PollsAnswered(int address) const
{
    std::lock_guard lock(mutex_);
    const TSimModule *m = ModuleLocked(address);
    return m ? m->PollsAnswered() : 0;
}

void TSimulator::Poll(int address)
{
    std::lock_guard lock(mutex_);
    if (TSimModule *m = ModuleLocked(address)) m->Poll();
}

void TSimulator::LiveStep()
{
    std::lock_guard lock(mutex_);
    for (auto &[address, module] : modules_)
        module->LiveStep();
}

QString TSimulator::ModuleControl(int address, const QStringList &args)
{
    std::lock_guard lock(mutex_);
    TSimModule *m = ModuleLocked(address);
    return m ? m->Control(args) : QString();
}

// --- Traffic.

void TSimulator::SendFromModule(const TLanMsg &msg)
{
    // Unlike Post, the sender does not have to be a present module.
    std::lock_guard lock(mutex_);
    TraceLocked(msg, false);
    After(options_.BusDelayMs, [this, msg] { DeliverLocked(msg, false); });
}

std::vector<TSimTrace> TSimulator::Trace() const
{
    std::lock_guard lock(mutex_);
    return {trace_.begin(), trace_.end()};
}

std::vector<TLanMsg> TSimulator::ReceivedMessages() const
{
    std::lock_guard lock(mutex_);
    std::vector<TLanMsg> out;
    for (const TSimTrace &t : trace_)
        if (t.FromHost) out.push_back(t.Msg);
    return out;
}

// Only messages the program sent are counted, and only those still in the limited trace since the
// last ClearTrace.
int TSimulator::CountReceived(int address, int cmd) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const TSimTrace &t : trace_)
        n += t.FromHost && t.Msg.Dst == address && t.Msg.Cmd == cmd ? 1 : 0;
    return n;
}

void TSimulator::ClearTrace()
{
    std::lock_guard lock(mutex_);
    trace_.clear();
}

int TSimulator::MalformedFromHost() const
{
    std::lock_guard lock(mutex_);
    return malformedFromHost_;
}

// --- Faults.

void TSimulator::SendLineStatus(std::uint8_t status)
{
    std::lock_guard lock(mutex_);
    ToHostFrameLocked(FrameLineStatus, {status});
}

void TSimulator::InjectMalformed(TSimMalformed kind)
{
    std::lock_guard lock(mutex_);
    // A presence answer of the main unit, spoiled.
    const std::vector<std::uint8_t> bus{0x14, 0x08, 0x03};
    switch (kind) {
    case TSimMalformed::BadChecksum:
        ToHostLocked(RawFrame(FrameBus, bus, 3, 1));
        break;
    // The length byte claims 4 for 3 payload bytes.
    case TSimMalformed::BadLength:
        ToHostLocked(RawFrame(FrameBus, bus, 4, 0));
        break;
    case TSimMalformed::ShortLength:
        ToHostLocked(RawFrame(FrameBus, {0x14}, 1, 0));
        break;
    case TSimMalformed::Overlong: {
        std::vector<std::uint8_t> payload(20, 0x11);
        ToHostLocked(RawFrame(FrameBus, payload, 20, 0));
        break;
    }
    case TSimMalformed::TooShort:
        ToHostLocked({0x19, FrameEnd});
        break;
    }
}

void TSimulator::InjectRaw(const QByteArray &bytes)
{
    std::lock_guard lock(mutex_);
    ToHostLocked(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The default flood is a broadcast (Dst 0) of command 127 from AddrMain.
void TSimulator::Flood(int count)
{
    TLanMsg msg;
    msg.Src = AddrMain;
    msg.Dst = 0;
    msg.Cmd = 127;
    Flood(count, msg);
}

// The frame is encoded once and queued count times back to back. It is not traced and no module
// hears it. Because the lock is held throughout, no reader can drain the queue meanwhile, so
// copies past HostBufferLimit are dropped.
void TSimulator::Flood(int count, const TLanMsg &msg)
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> frame;
    if (!EncodeModuleFrame(msg, frame)) return;
    const std::vector<std::uint8_t> image =
        EncodeAdapterFrame(FrameBus, frame.data(), static_cast<int>(frame.size()));
    for (int i = 0; i < count; ++i)
        ToHostLocked(image, true);
}

// Readers are woken so that a blocked HostRead returns -1 at once.
void TSimulator::Vanish()
{
    {
        std::lock_guard lock(mutex_);
        vanished_ = true;
        hostOpen_ = false;
        toHost_.clear();
        toHostBytes_ = 0;
    }
    outCv_.notify_all();
}

// Only vanished_ is cleared; the port stays closed until HostOpen is called.
void TSimulator::Return()
{
    std::lock_guard lock(mutex_);
    vanished_ = false;
}

bool TSimulator::Vanished() const
{
    std::lock_guard lock(mutex_);
    return vanished_;
}

// --- Timing.

void TSimulator::SetPacing(bool on)
{
    std::lock_guard lock(mutex_);
    options_.Pacing = on;
}

void TSimulator::SetBusDelay(int ms)
{
    std::lock_guard lock(mutex_);
    options_.BusDelayMs = std::max(0, ms);
}

void TSimulator::SetBroadcastInterval(int ms)
{
    std::lock_guard lock(mutex_);
    // A new tick chain starts only when broadcasts were off. A running chain picks up the new
    // interval when it next re-arms.
    const bool wasOff = options_.BroadcastMs <= 0;
    options_.BroadcastMs = std::max(0, ms);
    if (wasOff && options_.BroadcastMs > 0) {
        const std::uint64_t generation = generation_;
        ScheduleLocked(Now() + std::chrono::milliseconds(options_.BroadcastMs), [this, generation] {
            if (generation == generation_) LiveTickLocked();
        });
    }
}

void TSimulator::SetPollInterval(int ms)
{
    std::lock_guard lock(mutex_);
    const bool wasOff = options_.PollMs <= 0;
    options_.PollMs = std::max(0, ms);
    if (wasOff && options_.PollMs > 0) {
        const std::uint64_t generation = generation_;
        ScheduleLocked(Now() + std::chrono::milliseconds(options_.PollMs), [this, generation] {
            if (generation == generation_) PollTickLocked();
        });
    }
}

// The value is only stored here; modules see it through Options().
void TSimulator::SetTachoInterval(int ms)
{
    std::lock_guard lock(mutex_);
    options_.TachoMs = std::max(0, ms);
}

// --- Persistence.

bool TSimulator::SaveState(const QString &path, QString *error) const
{
    std::lock_guard lock(mutex_);
    return SaveLocked(path, error);
}

QString TSimulator::StateError() const
{
    std::lock_guard lock(mutex_);
    return stateError_;
}

// What is valid in the file is taken even when this returns false.
bool TSimulator::LoadState(const QString &path, QString *error)
{
    std::lock_guard lock(mutex_);
    return LoadLocked(path, error);
}

} // namespace korvan::sim
