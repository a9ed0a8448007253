#pragma once

#include <array>

#include "simmodule.h"

namespace korvan::sim {

// The GSM module (address 3): message EEPROM (28 event records), settings and RAM; its status
// (3), measurements (40), 43, clock (44), engine-start timers (64..67), caller
// identification (46), forced charging (69) and restarts (0 with 0x40 or 0x80).
//
// Its settings hold a wrapped event log of 31 entries (header 0x85) with every entry type, and
// a 13-digit second telephone number (digit count 13). Measurements answer the request with
// data byte 1 with the signal level (0..31, 99 without network); a request with 0 measures
// everything but the signal, whose byte is then 255. Control commands (korvan-sim "module 3
// ..."): "measure T V B I S X" fixes the six answer bytes (hexadecimal; S is still 255 for a
// request with 0), "measure auto" returns to the live values; "log damaged" sets a header
// whose index is above 30, "log header HH" any header byte; "network on|off".
class TSimGsm : public TSimModule
{
public:
    TSimGsm(TSimContext &context, bool pager);

    const char *Key() const override { return "gsm"; }
    void FactoryReset() override;
    void LiveStep() override;

protected:
    bool OnMessage(const TLanMsg &msg) override;
    void OnCommand0(const TLanMsg &msg) override;
    QString Control(const QStringList &args) override;
    TBytes PresenceData() const override { return {status_, inputs_}; }
    TBytes Version() const override;

private:
    TBytes ClockBytes() const;
    void Timer(const TLanMsg &msg);
    void ReportState(std::uint8_t state);

    bool pager_;
    std::uint8_t status_ = 0xB4; // ready, network found, modem on, mains power
    std::uint8_t inputs_ = 0x00;
    bool charging_ = false;
    bool clip_ = true;
    qint64 clockOffsetSecs_ = 0;
    // Timers 64, 65: state, hour, minute, days; 66: state and next start; 67: interval.
    std::array<TBytes, 4> timers_;
    int step_ = 0;
    // Fixed measurement bytes, or empty for the live ones.
    TBytes measured_;
    bool network_ = true;
};

} // namespace korvan::sim
