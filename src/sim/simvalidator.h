#pragma once

#include "simmodule.h"

namespace korvan::sim {

// The validator (address 14): settings, data flash and RAM; its line states (3, up to four
// bytes), code learning (112, then broadcast 4), analog channel learning (113, then broadcast
// 114) and live reports while the program's page is open (0 with 1, closed with 0).
class TSimValidator : public TSimModule
{
public:
    explicit TSimValidator(TSimContext &context);

    const char *Key() const override { return "validator"; }
    void FactoryReset() override;
    void LiveStep() override;

protected:
    bool OnMessage(const TLanMsg &msg) override;
    void OnCommand0(const TLanMsg &msg) override;
    TBytes PresenceData() const override { return {digital_, analog1_, analog2_, learned_}; }
    TBytes Version() const override { return {0x01, 0x02}; }

private:
    std::uint8_t digital_ = 0x0F;
    std::uint8_t analog1_ = 0x00;
    std::uint8_t analog2_ = 0x00;
    std::uint8_t learned_ = 0x00; // result of the last learning run
    bool active_ = false;
    int learnRun_ = 0;
    int step_ = 0;
};

} // namespace korvan::sim
