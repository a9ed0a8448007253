#include "simslave.h"

namespace korvan::sim {

namespace {
enum : std::uint8_t { CmdLines = 3, CmdLearned = 4, CmdLearn = 112 };
constexpr std::uint8_t LearnCancel = 255;

void Put(TBytes &m, int at, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(b);
}
} // namespace

TSimSlave::TSimSlave(TSimContext &context, std::uint8_t address)
    : TSimModule(context, address, 0x21)
{
    FactoryReset();
}

TBytes TSimSlave::Version() const
{
    if (IsSlave()) return {0x05, 0x10};
    return {0x01, 0x03};
}

void TSimSlave::FactoryReset()
{
    if (IsSlave())
        FactorySlave();
    else
        FactoryTs();
}

void TSimSlave::FactorySlave()
{
    AddMemory(TSimMem::Int, 256, 0x00);
    AddMemory(TSimMem::Flash, 8192, 0xFF);
    AddMemory(TSimMem::Ram, 16, 0x00);
    TBytes &s = Memory(TSimMem::Int);
    // Polarities (all four selectable lines negative), events 1 and 2 learned and enabled,
    // accuracy, recording length 1.5 s, line masks, commands "arm" and "disarm".
    Put(s, 1, {0xFF, 0x03, 0x00, 208, 150});
    Put(s, 6, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F});
    Put(s, 14, {96, 98, 0, 0, 0, 0, 0, 0});
    // Where the eight recordings lie in the flash (0x1A00 + 128 each), little-endian.
    for (int n = 0; n < 8; ++n) {
        const int at = 0x1A00 + 128 * n;
        Put(s, 22 + 2 * n, {at & 0xFF, at >> 8});
    }
    Put(s, 42, {0x00, 2000 / 15, 0x00, 0x18});
    Put(s, 46, {4, 3, 0, 0, 0, 0, 0, 0}); // sequence lengths

    // Recordings: 15 groups of 8 samples per line bit; bits 0..3 idle high, 4 and 5 low.
    TBytes &flash = Memory(TSimMem::Flash);
    for (int n = 0; n < 8; ++n)
        for (int i = 0; i < 90; ++i)
            flash[static_cast<std::size_t>(0x1A00 + 128 * n + i)] = (i % 6) < 4 ? 0xFF : 0x00;
    // Event 1: line bit 3 pulled low for a while; event 2: line bit 2 pulses.
    for (int g = 2; g <= 5; ++g)
        flash[static_cast<std::size_t>(0x1A00 + g * 6 + 3)] = 0x00;
    for (int g = 3; g <= 7; ++g)
        flash[static_cast<std::size_t>(0x1A80 + g * 6 + 2)] = 0xAA;
    // Sequences (0x1800 + 64 each): step bytes with the level of each line bit.
    Put(flash, 0x1800, {0x0F, 0x07, 0x0F, 0x07});
    Put(flash, 0x1840, {0x0F, 0x0B, 0x0F});
    Put(Memory(TSimMem::Ram), 0, {lines_, 0, 0, 0});
}

void TSimSlave::FactoryTs()
{
    AddMemory(TSimMem::Int, 256, 0x00);
    AddMemory(TSimMem::Flash, 8192, 0xFF);
    AddMemory(TSimMem::Ram, 256, 0x00);
    TBytes &s = Memory(TSimMem::Int);
    // The radio chip's registers at their own numbers (0x00..0x2E), a working setup.
    Put(s, 0x00, {0x29, 0x2E, 0x3F, 0x07, 0xD3, 0x91, 0x3D, 0x04, 0x45, 0x00, 0x00, 0x0F,
                  0x00, 0x1E, 0xC4, 0xEC, 0x8C, 0x22, 0x02, 0x22, 0xF8, 0x47, 0x07, 0x30,
                  0x04, 0x36, 0x6C, 0x03, 0x40, 0x91, 0x87, 0x6B, 0xF8, 0x56, 0x10, 0xA9,
                  0x0A, 0x20, 0x0D, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x88, 0x31, 0x0B});
    // Display: on; switched off after 200 x 50 ms.
    Put(s, 100, {0x00});
    Put(s, 110, {200, 0});
}

bool TSimSlave::OnMessage(const TLanMsg &msg)
{
    if (msg.Dst != Address() || !IsSlave() || msg.Cmd != CmdLearn) return false;
    if (!msg.IsRequest || msg.DataLen < 1) return true;
    const std::uint8_t event = msg.Data[0];
    Answer(msg, {event});
    ++learnRun_;
    if (event == LearnCancel || event > 7) return true;
    // The user presses the car's key fob; the module reports the learned event.
    const int run = learnRun_;
    Later(ctx_.Options().LearnMs, [this, run, event] {
        if (run != learnRun_) return;
        Memory(TSimMem::Int)[2] |= static_cast<std::uint8_t>(1 << event);
        Send(0, CmdLearned, {event});
    });
    return true;
}

void TSimSlave::OnCommand0(const TLanMsg &msg)
{
    if (msg.DataLen >= 1 && (msg.Data[0] == 0 || msg.Data[0] == 1)) active_ = msg.Data[0] == 1;
}

void TSimSlave::LiveStep()
{
    if (!active_) return;
    // A door switch on line bit 1 opens and closes.
    if (++step_ % 2 == 0) {
        lines_ ^= 0x02;
        Memory(TSimMem::Ram)[0] = lines_;
        Send(0, CmdLines, {lines_});
    }
}

} // namespace korvan::sim
