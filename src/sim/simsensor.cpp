/*
 * Simulates the shock, microwave and tilt sensors in one class that picks its key, version,
 * memories and live behaviour by bus address. FactoryReset builds the RAM every sensor has, plus a
 * 256-byte settings memory for the tilt sensor only. Report keeps state_, RAM byte 1 and the state
 * message in step. LiveStep calls Report on a cycle of steps that differs by address.
 */
#include "simsensor.h"

namespace korvan::sim {

namespace {
// Command numbers this class answers or sends itself.
enum : std::uint8_t { CmdState = 3, CmdSubVersion = 49, CmdSensitivity = 120 };

// Writes consecutive bytes from index at onward; the caller keeps them inside the memory.
void Put(TBytes &m, int at, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(b);
}
} // namespace

TSimSensor::TSimSensor(TSimContext &context, std::uint8_t address)
    : TSimModule(context, address, address == AddrTilt ? 0x20 : -1)
{
    FactoryReset();
}

const char *TSimSensor::Key() const
{
    switch (Address()) {
    case AddrShock:
        return "shock";
    case AddrMicrowave1:
        return "mw1";
    case AddrMicrowave2:
        return "mw2";
    default:
        // Any address other than the three named ones counts as tilt.
        return "tilt";
    }
}

TBytes TSimSensor::Version() const
{
    switch (Address()) {
    case AddrShock:
        return {1, 4};
    case AddrTilt:
        return {1, 2};
    default:
        return {2, 1};
    }
}

void TSimSensor::FactoryReset()
{
    AddMemory(TSimMem::Ram, 48, 0x00);
    TBytes &ram = Memory(TSimMem::Ram);
    // Mode, state, sensitivity, then the measuring channel: level, noise, thresholds.
    Put(ram, 0, {mode_, state_, 0x58, 0x00, 12, 3, 40, 90, 0x11, 0x22});
    // Bytes 16..47 get 0x80 plus a value from -6 to 6: for i = 16, 112 % 13 = 8, giving 0x82.
    for (int i = 16; i < 48; ++i)
        ram[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x80 + ((i * 7) % 13) - 6);
    if (IsTilt()) {
        AddMemory(TSimMem::Int, 256, 0x00);
        // Noise, crash, tilt, (unused), motion threshold, count, speed sum, duration.
        Put(Memory(TSimMem::Int), 22, {4, 56, 4, 0, 6, 2, 20, 3});
    }
}

void TSimSensor::Report(std::uint8_t state)
{
    state_ = state;
    // Keeps the RAM copy in step, so a memory read sees the same state the message reports.
    Memory(TSimMem::Ram)[1] = state;
    Send(0, CmdState, {state});
}

bool TSimSensor::OnMessage(const TLanMsg &msg)
{
    if (msg.Dst != Address()) return false;
    if (msg.Cmd == CmdSubVersion) {
        // Only a request is answered, with the second version byte (4 for the shock sensor); other
        // command-49 messages are taken silently.
        if (msg.IsRequest) Answer(msg, {Version()[1]});
        return true;
    }
    if (msg.Cmd == CmdSensitivity) {
        // A sensitivity message with no data is still consumed.
        if (msg.DataLen >= 1) Memory(TSimMem::Ram)[2] = msg.Data[0];
        return true;
    }
    return false;
}

void TSimSensor::OnCommand0(const TLanMsg &msg)
{
    // The mode byte, from the program's sensor page or from the main unit.
    if (msg.DataLen >= 1 && !IsTilt()) {
        mode_ = msg.Data[0];
        // RAM byte 0 keeps the byte as received, restart bit included, while mode_ below drops
        // that bit.
        Memory(TSimMem::Ram)[0] = mode_;
        if (mode_ & 0x80) {
            // Restart: the flag clears itself.
            mode_ = static_cast<std::uint8_t>(mode_ & 0x7F);
            Busy(200);
        }
    }
}

void TSimSensor::LiveStep()
{
    ++step_;
    // Shock reports 0xC0 on every sixth step and clears it on the next; tilt does the same with
    // 0x01 on every ninth.
    switch (Address()) {
    case AddrShock:
        // A knock: warning zone, then calm again.
        if (step_ % 6 == 0)
            Report(0xC0);
        else if (step_ % 6 == 1 && state_ != 0)
            Report(0x00);
        break;
    case AddrTilt:
        if (step_ % 9 == 0)
            Report(0x01); // sideways tilt
        else if (step_ % 9 == 1 && state_ != 0)
            Report(0x00);
        break;
    default:
        // mw1 (offset 0) alarms when step_ % 10 is 0 and mw2 (offset 1) when it is 5; on every
        // other step a non-zero state is cleared.
        if (step_ % 10 == static_cast<int>(Address() - AddrMicrowave1) * 5)
            Report(0x80); // alarm zone
        else if (state_ != 0)
            Report(0x00);
        break;
    }
}

} // namespace korvan::sim
