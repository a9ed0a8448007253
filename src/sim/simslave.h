#pragma once

#include "simmodule.h"

namespace korvan::sim {

// The slave module (address 4) or the TS module (address 5): settings, data flash and RAM;
// line states (3), learning of events (112, then broadcast 4), and live line reports while
// the program's page is open (0 with 1, closed with 0). The slave's flash writes are answered
// with the echo (n, address low, address high).
class TSimSlave : public TSimModule
{
public:
    TSimSlave(TSimContext &context, std::uint8_t address);

    const char *Key() const override { return IsSlave() ? "slave" : "ts"; }
    void FactoryReset() override;
    void LiveStep() override;

protected:
    bool OnMessage(const TLanMsg &msg) override;
    void OnCommand0(const TLanMsg &msg) override;
    TBytes PresenceData() const override { return {lines_}; }
    TBytes Version() const override;
    bool EchoesWrites(TSimMem mem) const override { return IsSlave() && mem == TSimMem::Flash; }

private:
    bool IsSlave() const { return Address() == AddrSlave; }
    void FactorySlave();
    void FactoryTs();

    std::uint8_t lines_ = 0x0F; // lines with bits 0..3 idle high, 4 and 5 idle low
    bool active_ = false;
    int learnRun_ = 0;
    int step_ = 0;
};

} // namespace korvan::sim
