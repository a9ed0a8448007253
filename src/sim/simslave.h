#pragma once

#include "simmodule.h"

namespace korvan::sim {

// The slave module (address 4) or the TS module (address 5): settings, data flash and RAM;
// line states (3), learning of events (112, then broadcast 4), and live line reports while
// the program's page is open (0 with 1, closed with 0). The slave's flash writes are answered
// with the echo (n, address low, address high).
//
// The slave's control commands ("module 4 ..."): "version HHHH|none" sets the version it
// reports (four hex digits) or makes it leave the version query unanswered; "learn
// ok|fail|wrong|silent|hold" chooses how the next learning runs go (the event learned and
// reported, 255 reported, another byte echoed and nothing learned, no answer, or waiting for
// "complete"); "complete N" broadcasts N (decimal) as the end of learning now, learning event
// N when it is 0..7; "record E HEX" writes bytes of event E's (1..8) recording at the address
// the settings hold for it; "sequence E HEX" the same for its sequence.
class TSimSlave : public TSimModule
{
public:
    enum class TLearnMode { Ok, Fail, Wrong, Silent, Hold };

    TSimSlave(TSimContext &context, std::uint8_t address);
    QString Control(const QStringList &args) override;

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
    void Complete(std::uint8_t result);
    QString WriteRecord(const QStringList &args, int pointerAt, int step, int size);
    void FactorySlave();
    void FactoryTs();

    std::uint8_t lines_ = 0x0F; // lines with bits 0..3 idle high, 4 and 5 idle low
    bool active_ = false;
    int learnRun_ = 0;
    int step_ = 0;
    TLearnMode mode_ = TLearnMode::Ok;
    // The event being learned, or -1.
    int pending_ = -1;
    bool versionKnown_ = true;
    std::uint16_t version_ = 0x0510;
};

} // namespace korvan::sim
