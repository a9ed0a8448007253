#pragma once

#include "simmodule.h"

namespace korvan::sim {

// A sensor: the shock sensor (20) and the two microwave sensors (21, 22), whose RAM is read
// one byte at a time (85), and the tilt sensor (23), read in blocks, with a settings memory.
// Each has a mode byte (set with command 0, reported in its access answer and its answer to
// the command-0 poll), a state byte (3), version (48) and 49.
class TSimSensor : public TSimModule
{
public:
    TSimSensor(TSimContext &context, std::uint8_t address);

    const char *Key() const override;
    void FactoryReset() override;
    void LiveStep() override;

protected:
    bool OnMessage(const TLanMsg &msg) override;
    void OnCommand0(const TLanMsg &msg) override;
    TBytes PresenceData() const override { return {state_}; }
    std::uint8_t AccessStatus() const override { return mode_; }
    TBytes Version() const override;
    bool SingleByte() const override { return !IsTilt(); }

private:
    bool IsTilt() const { return Address() == AddrTilt; }
    void Report(std::uint8_t state);

    std::uint8_t mode_ = 0x00;
    std::uint8_t state_ = 0x00;
    int step_ = 0;
};

} // namespace korvan::sim
