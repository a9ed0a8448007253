#pragma once

#include "simmodule.h"

namespace korvan::sim {

// The validator (address 14): settings, data flash and RAM; its line states (3, up to four
// bytes), code learning (112, then broadcast 4), analog channel learning (113, then broadcast
// 114) and live reports while the program's page is open (0 with 1, closed with 0).
//
// Its control commands ("module 14 ..."): "learn ok|fail|wrong|silent|hold" chooses how the
// next learning runs go (end with success, end with 0, answer with another byte and learn
// nothing, answer nothing, or wait for "complete"); "complete 0|1" ends a run now with that
// result; "lines D A1 A2" (hex bytes) sets the line states and reports them at once.
class TSimValidator : public TSimModule
{
public:
    enum class TLearnMode { Ok, Fail, Wrong, Silent, Hold };

    explicit TSimValidator(TSimContext &context);

    const char *Key() const override { return "validator"; }
    void FactoryReset() override;
    void LiveStep() override;
    QString Control(const QStringList &args) override;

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
    void Complete(bool success);
    void ReportLines();

    bool active_ = false;
    int learnRun_ = 0;
    int step_ = 0;
    TLearnMode mode_ = TLearnMode::Ok;
    // The run waiting for its end: 112 or 113 and the byte it was asked with; 0 for none.
    std::uint8_t pendingCmd_ = 0;
    std::uint8_t pendingByte_ = 0;
};

} // namespace korvan::sim
