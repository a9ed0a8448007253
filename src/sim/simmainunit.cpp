#include "simmainunit.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QStringEncoder>

namespace korvan::sim {

namespace {

enum : std::uint8_t {
    CmdEvent = 0,
    CmdState = 3,
    CmdTacho = 4,
    CmdLearnHint = 6,
    CmdMode = 7,
    CmdStatus53 = 53,
    CmdSupply = 55,
    CmdTemperature = 56,
    CmdDirect = 114,
    CmdClock = 116,
    CmdStatus117 = 117,
    CmdSensitivity = 120,
};

// Flags: inputs 0..10, algorithm outputs 64 + n.
enum {
    FlagDoor = 0,
    FlagIgnition = 3,
    FlagCharge = 7,
    FlagLeftSide = 65,
    FlagRightSide = 66,
    FlagLock = 67,
    FlagUnlock = 68,
    FlagSiren = 69,
};

enum : std::uint8_t { ModeDisarmed = 0, ModeArmed = 2, ModeLearning = 4 };
constexpr std::uint8_t TagRecognised = 0x80;
constexpr std::uint8_t ImmobiliserOn = 0x40;

constexpr int FlashOutputs = 62463; // + task id 1..25
constexpr int FlashInputs = 62719;  // + task id 1..13
constexpr int ExtOutputs = 143;
constexpr int ExtInputs = 239;
constexpr int RestartMs = 500;
// Bytes of one tachometer sample on the adapter link: a five-byte bus frame in an adapter
// frame (length, type, checksum, terminator).
constexpr int TachoFrameBytes = 9;
constexpr int BitsPerByte = 11;

void Put(TBytes &m, int at, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(b);
}

void PutText(TBytes &m, int at, int size, const QString &text)
{
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    for (int i = 0; i < size; ++i)
        m[static_cast<std::size_t>(at + i)] =
            i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

} // namespace

TSimMainUnit::TSimMainUnit(TSimContext &context, int variant)
    : TSimModule(context, AddrMain, 0x20), variant_(variant == 2 ? 2 : 3)
{
    FactoryReset();
}

TBytes TSimMainUnit::Version() const
{
    // Major, minor, day, month, year, each two decimal digits.
    if (variant_ == 3) return {0x03, 0x01, 0x28, 0x02, 0x09};
    return {0x02, 0x05, 0x15, 0x03, 0x09};
}

void TSimMainUnit::FactoryReset()
{
    AddMemory(TSimMem::Ext, 1024, 0x00);
    AddMemory(TSimMem::Flash, 65536, 0xFF);
    AddMemory(TSimMem::Ram, 32, 0x00);
    TBytes &ext = Memory(TSimMem::Ext);
    TBytes &flash = Memory(TSimMem::Flash);
    TBytes &ram = Memory(TSimMem::Ram);

    ext[0] = ConfigByte(variant_);

    // Output functions (task id -> output code), layout B in the EEPROM.
    const std::pair<int, int> outsB[] = {{1, 0x2A},  {2, 0x4A},  {4, 0xAA},  {5, 0x6A},  {6, 0x0E},
                                         {8, 0x6F},  {9, 0x0F},  {10, 0x18}, {11, 0x38}, {12, 0x58},
                                         {15, 0x98}, {16, 0x9C}, {17, 0x1C}};
    for (auto [task, code] : outsB)
        ext[static_cast<std::size_t>(ExtOutputs + task)] = static_cast<std::uint8_t>(code);
    // Layout A keeps them in the flash.
    for (int task = 1; task <= 25; ++task)
        flash[static_cast<std::size_t>(FlashOutputs + task)] = 0x00;
    const std::pair<int, int> outsA[] = {
        {1, 0xCC}, {2, 0x8C},  {3, 0xA9},  {4, 0x8B},  {5, 0xAC},  {6, 0xE9},  {7, 0x2C}, {8, 0x4D},
        {9, 0x2D}, {10, 0x18}, {11, 0xAB}, {12, 0x58}, {15, 0x98}, {16, 0x9C}, {17, 0x1C}};
    for (auto [task, code] : outsA)
        flash[static_cast<std::size_t>(FlashOutputs + task)] = static_cast<std::uint8_t>(code);

    // Input functions (task id -> input code), 0xFF unassigned.
    for (int task = 1; task <= 13; ++task) {
        ext[static_cast<std::size_t>(ExtInputs + task)] = 0xFF;
        flash[static_cast<std::size_t>(FlashInputs + task)] = 0xFF;
    }
    const std::pair<int, int> insB[] = {{1, 0x24}, {2, 0x44}, {3, 0x04}, {4, 0x3C}, {5, 0xA4}};
    for (auto [task, code] : insB)
        ext[static_cast<std::size_t>(ExtInputs + task)] = static_cast<std::uint8_t>(code);
    const std::pair<int, int> insA[] = {{1, 0x32}, {2, 0x6A}, {3, 0x5A},
                                        {4, 0x7C}, {5, 0x22}, {9, 0x39}};
    for (auto [task, code] : insA)
        flash[static_cast<std::size_t>(FlashInputs + task)] = static_cast<std::uint8_t>(code);

    // Stored records: alarms, overloads, disabled sensors, start and turbo timer.
    Put(ext, 176, {11, 15, 13, 0, 41, 0, 0, 0, 65, 0, 0, 0, 30, 33, 0, 0});
    // Option bits.
    Put(ext, 192, {0x00, 0x80, 0x44, 0x43, 0x05, 0x04});
    // Sensitivities of the shock and first microwave sensor (warning low, alarm high).
    Put(ext, 198, {0x58, 0x47});
    // Pulse lengths, engine run and turbo times, siren, immobiliser and self-arm times,
    // engine-block delays, charge-lamp tolerance.
    Put(ext, 200, {0x10, 0x32, 0x12, 0x00, 0x23, 0x16, 0x55, 3});
    ext[208] = 0x47; // second microwave sensor
    ext[209] = 0x00;
    ext[210] = 177;              // light path 7.5 s (two-range time code)
    Put(ext, 212, {0x21, 0x21}); // PIN 1-2-1-2
    // Tachometer period (15 bits, big-endian), speed coefficients, turbo thresholds, level.
    Put(ext, 224, {0x01, 0xD5, 0x40, 0x08, 0x1A, 0x28, 0x20, 50});
    Put(ext, 232, {0x03, 0x20});       // speedometer period
    Put(ext, 234, {150, 153, 151, 4}); // special key fob buttons, daily timer validity
    // Function-present flags: everything but programs 6 to 8.
    for (int a = 256; a <= 270; ++a)
        ext[static_cast<std::size_t>(a)] = 0xFF;
    ext[268] = 0x8F;
    // User programs: program 1 by mode "Охрана" with 1 s pulses, program 2 on disarming.
    Put(ext, 336 + 8 * 2, {0x02, 0x00, 0, 20, 0, 20, 20, 20});
    Put(ext, 336 + 8 * 3, {0x00, 0x00, 199 + 12, 60, 1, 40, 20, 20});
    PutText(ext, 432, 64, QString::fromUtf16(u"Демонстрационная система"));
    Put(ext, 504, {4, 0x62, 14, 0x64}); // produced 05.03.2009, installed 15.05.2009

    // RAM: mode, packed inputs and outputs, supply voltage (x 11.09), temperature.
    Put(ram, 0, {mode_, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 140, 21});
    flags_.fill(false);
    flags_[FlagCharge] = true;
}

void TSimMainUnit::SetFlag(int flag, bool on)
{
    flags_[static_cast<std::size_t>(flag)] = on;
    Memory(TSimMem::Ram)[1] =
        static_cast<std::uint8_t>((flags_[FlagDoor] ? 1 : 0) | (flags_[FlagIgnition] ? 8 : 0) |
                                  (flags_[FlagCharge] ? 0x80 : 0));
    Send(0, CmdState, {static_cast<std::uint8_t>(flag | (on ? 0x80 : 0))});
}

void TSimMainUnit::SetMode(std::uint8_t mode)
{
    mode_ = mode;
    Memory(TSimMem::Ram)[0] = mode;
    Send(0, CmdMode, {mode});
}

void TSimMainUnit::SensorModes(std::uint8_t mode)
{
    for (std::uint8_t sensor : {AddrShock, AddrMicrowave1, AddrMicrowave2})
        Send(sensor, CmdEvent, {mode});
    Send(AddrShock, CmdSensitivity, {Memory(TSimMem::Ext)[198]});
}

void TSimMainUnit::LiveStep()
{
    // A small day in the life of the car, one step per interval.
    switch (step_++ % 12) {
    case 0:
        SetMode(ModeArmed | TagRecognised | ImmobiliserOn);
        SetFlag(FlagLock, true);
        SetFlag(FlagLeftSide, true);
        SetFlag(FlagRightSide, true);
        break;
    case 1:
        SetFlag(FlagLock, false);
        SetFlag(FlagLeftSide, false);
        SetFlag(FlagRightSide, false);
        SensorModes(0x00);
        break;
    case 2:
        Send(0, CmdSupply, {140});
        Send(0, CmdTemperature, {21});
        break;
    case 3:
        SetMode(ModeDisarmed | TagRecognised);
        SetFlag(FlagUnlock, true);
        SetFlag(FlagLeftSide, true);
        break;
    case 4:
        SetFlag(FlagUnlock, false);
        SetFlag(FlagLeftSide, false);
        SensorModes(0x02);
        break;
    case 5:
        SetFlag(FlagDoor, true);
        break;
    case 6:
        SetFlag(FlagDoor, false);
        break;
    case 7:
        SetFlag(FlagIgnition, true);
        break;
    case 8:
        SetFlag(FlagCharge, true);
        Send(0, CmdEvent, {30}); // engine running
        Send(AddrGSM, CmdStatus53, {mode_, 140, 21, 0, 1});
        break;
    case 9:
        SetFlag(FlagIgnition, false);
        break;
    case 10:
        SetFlag(FlagCharge, false);
        break;
    default:
        Send(0, CmdSupply, {138});
        break;
    }
}

TBytes TSimMainUnit::ClockBytes() const
{
    const QDateTime t = QDateTime::currentDateTime().addSecs(clockOffsetSecs_);
    const QDate d = t.date();
    // The year lives in four bits from 2003 on.
    const int yearMonth = ((d.year() - 2003) * 16 + (d.month() - 1)) & 0xFF;
    return {static_cast<std::uint8_t>(t.time().minute()),
            static_cast<std::uint8_t>(t.time().hour()), static_cast<std::uint8_t>(d.day() - 1),
            static_cast<std::uint8_t>(yearMonth)};
}

void TSimMainUnit::SetClock(const TLanMsg &msg)
{
    const int minute = msg.Data[0];
    const int hour = msg.Data[1];
    const int day = msg.Data[2] + 1;
    const int year = 2003 + (msg.Data[3] >> 4);
    const int month = (msg.Data[3] & 0x0F) + 1;
    const QDateTime wanted(QDate(year, month, day), QTime(hour, minute));
    if (!wanted.isValid()) return; // the module keeps its time
    clockOffsetSecs_ = QDateTime::currentDateTime().secsTo(wanted);
}

void TSimMainUnit::Measure(int what)
{
    if (what == 0) {
        // Idle speed of about 800 per minute: period 469 x 0.08 ms; bit 7 of 224 is kept.
        Later(2000, [this] {
            TBytes &e = Memory(TSimMem::Ext);
            e[224] = static_cast<std::uint8_t>((e[224] & 0x80) | 0x01);
            e[225] = 0xD5;
        });
    } else if (what == 1) {
        Later(2000, [this] {
            TBytes &e = Memory(TSimMem::Ext);
            e[232] = 0x03;
            e[233] = 0x1B;
        });
    } else if (what == 2) {
        const std::uint8_t previous = mode_;
        SetMode(ModeLearning | (previous & 0xC0));
        Later(ctx_.Options().LearnMs, [this, previous] { SetMode(previous); });
    }
}

void TSimMainUnit::Restart()
{
    tacho_ = false;
    Busy(RestartMs);
    Later(RestartMs, [this] {
        Send(AddrPC, CmdEvent, {0x1F}); // cause of the restart
        Send(0, CmdEvent, {77});
        SetMode(mode_);
    });
}

void TSimMainUnit::SendTachoSample()
{
    // An idle engine: the period wavers around 460.
    const double phase = tachoPhase_++ * 0.3;
    const int value = 460 + static_cast<int>(std::lround(25 * std::sin(phase)));
    Send(AddrPC, CmdTacho,
         {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)});
}

void TSimMainUnit::StreamTacho()
{
    if (!tacho_) return;
    const int interval = ctx_.Options().TachoMs;
    if (interval > 0) {
        SendTachoSample();
    } else {
        // As fast as the line carries them: each millisecond the samples its wire time allows.
        const double perMs =
            ctx_.Options().Baud / 1000.0 / (BitsPerByte * static_cast<double>(TachoFrameBytes));
        tachoCredit_ += perMs;
        for (; tachoCredit_ >= 1.0; tachoCredit_ -= 1.0)
            SendTachoSample();
    }
    const int run = tachoRun_;
    Later(std::max(1, interval), [this, run] {
        if (run == tachoRun_) StreamTacho();
    });
}

bool TSimMainUnit::OnMessage(const TLanMsg &msg)
{
    if (msg.Dst != Address()) return false;
    switch (msg.Cmd) {
    case CmdTacho:
        if (msg.IsRequest) return false;
        tacho_ = msg.DataLen >= 1 && msg.Data[0] != 0;
        ++tachoRun_;
        if (tacho_) StreamTacho();
        return true;
    case CmdLearnHint:
        return true; // the main unit lets the car's own key fob through for learning
    case CmdDirect:
        if (msg.DataLen >= 1) Measure(msg.Data[0]);
        return true;
    case CmdClock:
        if (msg.IsRequest && msg.DataLen == 0)
            Answer(msg, ClockBytes());
        else if (msg.DataLen >= 4)
            SetClock(msg);
        return true;
    case CmdStatus117:
        if (msg.IsRequest) Answer(msg, {mode_, 140, 21, 0, 12, 0, 1});
        return true;
    case CmdStatus53:
        if (msg.IsRequest) Answer(msg, {mode_, 140, 21, 0, 1});
        return true;
    default:
        return false;
    }
}

void TSimMainUnit::OnCommand0(const TLanMsg &msg)
{
    if (msg.DataLen >= 1 && msg.Data[0] == 0x80) Restart();
}

} // namespace korvan::sim
