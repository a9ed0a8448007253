/*
 * A simulated validator that answers code learning (112) and channel learning (113) requests,
 * broadcasts their results (4 and 114), and reports its three line bytes (3). A request starts a
 * run by filling pendingCmd_ and pendingByte_. Complete() then ends the run, either from a timer
 * set in OnMessage or from the "complete" control command. learnRun_ is a run token bumped on
 * every start and end, so a timer left from an older run finds a different value and does nothing.
 * LiveStep changes the lines only after OnCommand0 has switched reports on.
 */
#include "simvalidator.h"

namespace korvan::sim {

namespace {
enum : std::uint8_t {
    CmdLines = 3,
    CmdLearned = 4,
    CmdLearnCode = 112,
    CmdLearnChannel = 113,
    CmdChannelLearned = 114,
};
constexpr std::uint8_t LearnCancel = 255;

// Writes the listed bytes one after another from index at, e.g. Put(s, 54, {3, 5, 7}) sets s[54],
// s[55] and s[56]; callers keep the offsets inside the memory's size.
void Put(TBytes &m, int at, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(b);
}
} // namespace

TSimValidator::TSimValidator(TSimContext &context) : TSimModule(context, AddrValidator, 0x21)
{
    FactoryReset();
}

void TSimValidator::FactoryReset()
{
    // Sizes and fill values here decide what SaveLocked writes and what size LoadLocked accepts
    // for each memory.
    AddMemory(TSimMem::Int, 256, 0x00);
    AddMemory(TSimMem::Flash, 8192, 0xFF);
    AddMemory(TSimMem::Ram, 16, 0x00);
    TBytes &s = Memory(TSimMem::Int);
    // Polarities, code learned, code mask.
    Put(s, 1, {0xFF, 0x01});
    Put(s, 6, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F});
    Put(s, 42, {0x00, 150});
    Put(s, 54, {3, 5, 7});                // service PIN 3-5-7
    Put(s, 57, {4, 0, 0xF0, 0, 3, 0x00}); // PIN copy none, output roles, inversions, activation
    Put(s, 64, {5, 3, 20});               // siren time, ignore activation loss, code time
    Put(s, 69, {4});
    Put(s, 76, {0x00, 0x00, 0xF0, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00});
    // RAM bytes 0 to 2 mirror the current line bytes, the same layout ReportLines keeps up to
    // date.
    Put(Memory(TSimMem::Ram), 0, {digital_, analog1_, analog2_});
}

bool TSimValidator::OnMessage(const TLanMsg &msg)
{
    // Returns false only for messages to another address or with another command; every 112 or 113
    // message to this address counts as handled, including replies and requests with no data.
    if (msg.Dst != Address() || (msg.Cmd != CmdLearnCode && msg.Cmd != CmdLearnChannel))
        return false;
    if (!msg.IsRequest || msg.DataLen < 1) return true;
    if (mode_ == TLearnMode::Silent) return true;
    const std::uint8_t byte = msg.Data[0];
    // Wrong mode changes no state: learnRun_, the pending run and learned_ are untouched, and the
    // answer is the byte XOR 0x5A, e.g. 0x03 comes back as 0x59.
    if (mode_ == TLearnMode::Wrong) {
        // Not taken: another byte comes back and nothing is learned.
        Answer(msg, {static_cast<std::uint8_t>(byte ^ 0x5A)});
        return true;
    }
    Answer(msg, {byte});
    // Bumping the token and clearing the pending run drops any earlier run, so its timer finds a
    // different token and its result is never sent.
    ++learnRun_;
    pendingCmd_ = 0;
    // 255 only cancels: the earlier run is dropped and no new one starts.
    if (byte == LearnCancel) return true;
    // Channels are stored as bits in Int bytes 82 and 83, so only 0 to 15 start a run.
    if (msg.Cmd == CmdLearnChannel && byte >= 16) return true;
    pendingCmd_ = msg.Cmd;
    pendingByte_ = byte;
    // learned_ reads 0 in the presence data while a code learning run is pending.
    if (msg.Cmd == CmdLearnCode) learned_ = 0;
    // Hold sets no timer; the run waits for "complete" or for the next request.
    if (mode_ == TLearnMode::Hold) return true;
    const int run = learnRun_;
    const bool success = mode_ == TLearnMode::Ok;
    Later(ctx_.Options().LearnMs, [this, run, success] {
        if (run == learnRun_) Complete(success);
    });
    return true;
}

// Does nothing without a pending run, so a late timer or a second "complete" cannot send a result
// twice; the pending run is cleared and the token bumped before anything is sent.
void TSimValidator::Complete(bool success)
{
    if (!pendingCmd_) return;
    const std::uint8_t cmd = pendingCmd_;
    const std::uint8_t byte = pendingByte_;
    pendingCmd_ = 0;
    ++learnRun_;
    if (cmd == CmdLearnCode) {
        learned_ = success ? 1 : 0;
        // Success also sets bit 0 of settings byte 2, which FactoryReset sets to 0x01.
        if (success) Memory(TSimMem::Int)[2] |= 0x01;
        Send(0, CmdLearned, {learned_});
    } else {
        if (success)
            Memory(TSimMem::Int)[82 + byte / 8] |= static_cast<std::uint8_t>(1 << (byte % 8));
        // The broadcast carries the channel plus one, so channel 0 learned sends 1 and stays
        // distinct from the 0 sent on failure.
        Send(0, CmdChannelLearned, {static_cast<std::uint8_t>(success ? byte + 1 : 0)});
    }
}

QString TSimValidator::Control(const QStringList &args)
{
    const QString cmd = args.value(0).toLower();
    if (cmd == QLatin1String("learn") && args.size() == 2) {
        static const std::pair<const char *, TLearnMode> modes[] = {
            {"ok", TLearnMode::Ok},       {"fail", TLearnMode::Fail},
            {"wrong", TLearnMode::Wrong}, {"silent", TLearnMode::Silent},
            {"hold", TLearnMode::Hold},
        };
        for (const auto &[name, mode] : modes) {
            if (args[1].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                mode_ = mode;
                return QStringLiteral("ok");
            }
        }
        // An empty string tells the caller the command was not understood; the same happens for an
        // unknown mode name.
        return {};
    }
    if (cmd == QLatin1String("complete") && args.size() == 2) {
        if (!pendingCmd_) return QStringLiteral("error no learning run");
        // Any argument other than "0" counts as success.
        Complete(args[1] != QLatin1String("0"));
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("lines") && args.size() == 4) {
        std::uint8_t bytes[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const int v = args[i + 1].toInt(&ok, 16);
            if (!ok || v < 0 || v > 255) return {};
            bytes[i] = static_cast<std::uint8_t>(v);
        }
        digital_ = bytes[0];
        analog1_ = bytes[1];
        analog2_ = bytes[2];
        ReportLines();
        return QStringLiteral("ok");
    }
    return {};
}

void TSimValidator::OnCommand0(const TLanMsg &msg)
{
    // Only a first byte of 0 or 1 changes the reporting state; any other value is ignored.
    if (msg.DataLen >= 1 && (msg.Data[0] == 0 || msg.Data[0] == 1)) active_ = msg.Data[0] == 1;
}

void TSimValidator::ReportLines()
{
    Put(Memory(TSimMem::Ram), 0, {digital_, analog1_, analog2_});
    Send(0, CmdLines, {digital_, analog1_, analog2_});
}

void TSimValidator::LiveStep()
{
    if (!active_) return;
    // Now and then a line changes: the activation input (bit 3) comes and goes, an input
    // (bit 0) is pressed, the outputs (bits 4 and 5) switch, and the analog channels move.
    ++step_;
    bool changed = false;
    if (step_ % 2 == 0) {
        digital_ ^= 0x08;
        changed = true;
    }
    if (step_ % 3 == 0) {
        digital_ ^= 0x10;
        // Shifts a single bit upward: 0 becomes 0x01, then 0x02 and so on to 0x80; 0x80 shifted is
        // cut to 0, and the next shift starts again at 0x01.
        analog1_ = static_cast<std::uint8_t>(analog1_ ? analog1_ << 1 : 0x01);
        changed = true;
    }
    if (step_ % 5 == 0) {
        digital_ ^= 0x21;
        analog2_ ^= 0x81;
        changed = true;
    }
    // Steps 1, 7, 11 and 13 change nothing and send nothing; step 30 makes all three changes in
    // one report.
    if (changed) ReportLines();
}

} // namespace korvan::sim
