#pragma once

#include <array>

#include "simmodule.h"

namespace korvan::sim {

// The main unit (address 2): settings EEPROM, 64 KiB flash and RAM; a board of layout A, B
// or C (the configuration byte) with its functions assigned in the EEPROM, or on board A in
// the flash, and function-present flags that follow the board; announces its 128 state
// flags one at a time (broadcast 3) and its mode (broadcast 7); clock (116), restart (0 with
// 128), tachometer stream (4), measuring and learning (114), status polls (117, 53), the
// broadcasts 55 and 56, and the mode commands to the sensors.
class TSimMainUnit : public TSimModule
{
public:
    TSimMainUnit(TSimContext &context, int variant);

    const char *Key() const override { return "main"; }
    void FactoryReset() override;
    void LiveStep() override;

    // The board configuration byte of a variant (byte 0 of the settings memory).
    static std::uint8_t ConfigByte(int variant) { return variant == 3 ? 0x04 : 0x20; }
    // "board" answers the configuration byte (hex); "board HEX" puts in a board of that
    // configuration: a main unit at its factory contents whose generation follows the board.
    QString Control(const QStringList &args) override;
    void SetBoard(std::uint8_t board);

protected:
    bool OnMessage(const TLanMsg &msg) override;
    void OnCommand0(const TLanMsg &msg) override;
    TBytes Version() const override;

private:
    void FillAssignments();
    void SetFlag(int flag, bool on);
    void SetMode(std::uint8_t mode);
    void SensorModes(std::uint8_t mode);
    TBytes ClockBytes() const;
    void SetClock(const TLanMsg &msg);
    void Measure(int what);
    void Restart();
    void StreamTacho();
    void SendTachoSample();

    int variant_;
    std::uint8_t board_ = 0x04;
    std::array<bool, 128> flags_{};
    std::uint8_t mode_ = 0x80; // disarmed, tag recognised
    int step_ = 0;
    qint64 clockOffsetSecs_ = 0;
    bool tacho_ = false;
    int tachoPhase_ = 0;
    int tachoRun_ = 0;
    double tachoCredit_ = 0;
};

} // namespace korvan::sim
