#include "simmainunit.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QStringEncoder>

#include "simoptions.h"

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

// Bits of the board configuration byte.
constexpr std::uint8_t BoardSiren = 0x02;
constexpr std::uint8_t BoardLayoutA = 0x04;
constexpr std::uint8_t BoardLayoutB = 0x20;
constexpr std::uint8_t BoardOut1 = 0x40;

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
    const int board = context.Options().Board;
    board_ = board >= 0 ? static_cast<std::uint8_t>(board) : ConfigByte(variant_);
    if (board >= 0) variant_ = SimVariantOfBoard(board);
    FactoryReset();
}

void TSimMainUnit::SetBoard(std::uint8_t board)
{
    board_ = board;
    variant_ = SimVariantOfBoard(board);
    FactoryReset();
}

QString TSimMainUnit::Control(const QStringList &args)
{
    const QString cmd = args.value(0).toLower();
    if (cmd == QLatin1String("board") && args.size() == 1)
        return QStringLiteral("%1").arg(board_, 2, 16, QLatin1Char('0'));
    if (cmd == QLatin1String("board") && args.size() == 2) {
        bool ok = false;
        const int v = args[1].toInt(&ok, 16);
        if (!ok || v < 0 || v > 255) return {};
        SetBoard(static_cast<std::uint8_t>(v));
        return QStringLiteral("ok");
    }
    return {};
}

void TSimMainUnit::FillAssignments()
{
    // Every function unassigned in both sets (outputs 0, inputs 0xFF); the set of the board's
    // memory then gets an installation: the EEPROM's on boards B and C, the flash's on board
    // A, where the EEPROM keeps the bytes of an earlier board B.
    TBytes &ext = Memory(TSimMem::Ext);
    TBytes &flash = Memory(TSimMem::Flash);
    for (int task = 1; task <= 25; ++task) {
        ext[static_cast<std::size_t>(ExtOutputs + task)] = 0x00;
        flash[static_cast<std::size_t>(FlashOutputs + task)] = 0x00;
    }
    for (int task = 1; task <= 13; ++task) {
        ext[static_cast<std::size_t>(ExtInputs + task)] = 0xFF;
        flash[static_cast<std::size_t>(FlashInputs + task)] = 0xFF;
    }
    const bool siren = (board_ & BoardSiren) != 0;
    const bool layoutA = (board_ & BoardLayoutA) != 0;
    const bool layoutB = !layoutA && (board_ & BoardLayoutB) != 0;
    const bool out1 = (board_ & BoardOut1) != 0;
    auto put = [](TBytes &m, int base, std::initializer_list<std::pair<int, int>> list) {
        for (auto [task, code] : list)
            m[static_cast<std::size_t>(base + task)] = static_cast<std::uint8_t>(code);
    };
    // Output codes (task id -> output code) and input codes (task id -> input code with its
    // polarity and trigger bits).
    if (layoutA || layoutB) {
        // Board B (also the EEPROM's leftovers on board A).
        const int pin1 = out1 && layoutB ? 0xCF : 0x0E;
        put(ext, ExtOutputs,
            {{1, 0x2A},
             {2, 0x4A},
             {4, 0xAA},
             {5, 0x6A},
             {8, 0x6F},
             {9, 0x0F},
             {10, 0x18},
             {11, 0x38},
             {12, 0x58},
             {17, 0x1C}});
        if (siren && layoutB)
            put(ext, ExtOutputs, {{7, pin1}, {15, 0xF8}, {16, 0xFC}});
        else
            put(ext, ExtOutputs, {{6, pin1}, {15, 0x98}, {16, 0x9C}});
        put(ext, ExtInputs, {{1, 0x24}, {2, 0x44}, {4, 0x3C}, {5, 0xA4}});
        if (siren && layoutB)
            put(ext, ExtInputs, {{3, 0xA1}, {9, 0x14}});
        else
            put(ext, ExtInputs, {{3, 0x04}});
    }
    if (layoutA) {
        // Locks on the "+" drives of pins 1 and 9, windows on pin 7, trunk on pin 11.
        put(flash, FlashOutputs,
            {{1, 0xCC},
             {2, 0x8C},
             {3, 0xA9},
             {4, 0x8B},
             {5, 0xAC},
             {6, 0xE9},
             {7, 0x2C},
             {8, 0x4D},
             {9, 0x2D},
             {10, 0x18},
             {11, 0xAB},
             {12, 0x58},
             {17, 0x1C}});
        if (siren)
            put(flash, FlashOutputs, {{15, 0xF8}, {16, 0xFC}});
        else
            put(flash, FlashOutputs, {{15, 0x98}, {16, 0x9C}});
        // The trunk switch closes to plus; the tachometer wire carries the vehicle speed.
        put(flash, FlashInputs, {{1, 0x32}, {2, 0x6A}, {3, 0x5A}, {4, 0x7C}, {5, 0x22}, {9, 0x39}});
    } else if (!layoutB) {
        // Board C: program 1 on the trunk relay SRT.
        put(ext, ExtOutputs,
            {{1, 0xA9},
             {2, 0x2A},
             {3, 0xCB},
             {4, 0x8B},
             {5, 0xAB},
             {7, 0x8E},
             {9, 0x0F},
             {10, 0x18},
             {12, 0xAE},
             {13, 0x2F},
             {17, 0x1C},
             {18, 0x3C}});
        if (siren)
            put(ext, ExtOutputs, {{8, 0x4E}, {11, 0x6F}, {15, 0xF8}, {16, 0xFC}});
        else
            put(ext, ExtOutputs, {{6, 0x4E}, {8, 0x6F}, {11, 0x38}, {15, 0x98}, {16, 0x9C}});
        // The door switches open to earth (trigger bit set).
        put(ext, ExtInputs, {{1, 0x06}, {2, 0x24}, {4, 0x1C}, {5, 0x08}, {7, 0x20}, {10, 0x3C}});
        put(ext, ExtInputs, {{3, siren ? 0xA1 : 0x00}});
    }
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
    TBytes &ram = Memory(TSimMem::Ram);

    ext[0] = board_;
    FillAssignments();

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
    // Function-present flags: everything but programs 6 to 8, and what the board lacks.
    for (int a = 256; a <= 270; ++a)
        ext[static_cast<std::size_t>(a)] = 0xFF;
    ext[268] = 0x8F;
    const bool layoutA = (board_ & BoardLayoutA) != 0;
    const bool layoutB = !layoutA && (board_ & BoardLayoutB) != 0;
    if (layoutA) {
        ext[268] &= ~0x08; // no hijack-protection input
    } else if (layoutB) {
        ext[263] &= ~0x40; // no engine-speed input
        ext[264] &= ~0x02; // one output for both sides
        ext[265] &= ~0x08; // no starter relay
    } else {
        ext[265] &= ~0x10; // the reserved function
    }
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
