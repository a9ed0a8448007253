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
    Put(Memory(TSimMem::Ram), 0, {digital_, analog1_, analog2_});
}

bool TSimValidator::OnMessage(const TLanMsg &msg)
{
    if (msg.Dst != Address() || (msg.Cmd != CmdLearnCode && msg.Cmd != CmdLearnChannel))
        return false;
    if (!msg.IsRequest || msg.DataLen < 1) return true;
    const std::uint8_t slot = msg.Data[0];
    Answer(msg, {slot});
    ++learnRun_;
    if (slot == LearnCancel) return true;
    const int run = learnRun_;
    if (msg.Cmd == CmdLearnCode) {
        learned_ = 0;
        Later(ctx_.Options().LearnMs, [this, run] {
            if (run != learnRun_) return;
            learned_ = 1;
            Memory(TSimMem::Int)[2] |= 0x01;
            Send(0, CmdLearned, {learned_});
        });
    } else if (slot < 16) {
        Later(ctx_.Options().LearnMs, [this, run, slot] {
            if (run != learnRun_) return;
            Memory(TSimMem::Int)[82 + slot / 8] |= static_cast<std::uint8_t>(1 << (slot % 8));
            Send(0, CmdChannelLearned, {static_cast<std::uint8_t>(slot + 1)});
        });
    }
    return true;
}

void TSimValidator::OnCommand0(const TLanMsg &msg)
{
    if (msg.DataLen >= 1 && (msg.Data[0] == 0 || msg.Data[0] == 1)) active_ = msg.Data[0] == 1;
}

void TSimValidator::LiveStep()
{
    if (!active_) return;
    // The activation input (line bit 3) comes and goes.
    if (++step_ % 2 == 0) {
        digital_ ^= 0x08;
        Put(Memory(TSimMem::Ram), 0, {digital_, analog1_, analog2_});
        Send(0, CmdLines, {digital_, analog1_, analog2_});
    }
}

} // namespace korvan::sim
