#include "simslave.h"

namespace korvan::sim {

namespace {
enum : std::uint8_t { CmdLines = 3, CmdLearned = 4, CmdVersion = 48, CmdLearn = 112 };
constexpr std::uint8_t LearnCancel = 255;

void Put(TBytes &m, int at, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(b);
}
} // namespace

TSimSlave::TSimSlave(TSimContext &context, std::uint8_t address)
    : TSimModule(context, address, 0x21)
{
    FactoryReset();
}

TBytes TSimSlave::Version() const
{
    if (IsSlave())
        return {static_cast<std::uint8_t>(version_ >> 8),
                static_cast<std::uint8_t>(version_ & 0xFF)};
    return {0x01, 0x03};
}

void TSimSlave::FactoryReset()
{
    if (IsSlave())
        FactorySlave();
    else
        FactoryTs();
}

void TSimSlave::FactorySlave()
{
    AddMemory(TSimMem::Int, 256, 0x00);
    AddMemory(TSimMem::Flash, 8192, 0xFF);
    AddMemory(TSimMem::Ram, 16, 0x00);
    TBytes &s = Memory(TSimMem::Int);
    // Polarities (all four selectable lines negative), events 1 and 2 learned and enabled,
    // accuracy, recording length 1.5 s, line masks, commands "arm" and "disarm".
    Put(s, 1, {0xFF, 0x03, 0x00, 208, 150});
    Put(s, 6, {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F});
    Put(s, 14, {96, 98, 0, 0, 0, 0, 0, 0});
    // Where the eight recordings lie in the flash (0x1A00 + 128 each), little-endian.
    for (int n = 0; n < 8; ++n) {
        const int at = 0x1A00 + 128 * n;
        Put(s, 22 + 2 * n, {at & 0xFF, at >> 8});
    }
    Put(s, 42, {0x00, 2000 / 15, 0x00, 0x18});
    Put(s, 46, {4, 3, 0, 0, 0, 0, 0, 0}); // sequence lengths

    // Recordings: 15 groups of 8 samples per line bit; bits 0..3 idle high, 4 and 5 low.
    TBytes &flash = Memory(TSimMem::Flash);
    for (int n = 0; n < 8; ++n)
        for (int i = 0; i < 90; ++i)
            flash[static_cast<std::size_t>(0x1A00 + 128 * n + i)] = (i % 6) < 4 ? 0xFF : 0x00;
    // Event 1: line bit 3 pulled low for a while; event 2: line bit 2 pulses.
    for (int g = 2; g <= 5; ++g)
        flash[static_cast<std::size_t>(0x1A00 + g * 6 + 3)] = 0x00;
    for (int g = 3; g <= 7; ++g)
        flash[static_cast<std::size_t>(0x1A80 + g * 6 + 2)] = 0xAA;
    // Sequences (0x1800 + 64 each): step bytes with the level of each line bit.
    Put(flash, 0x1800, {0x0F, 0x07, 0x0F, 0x07});
    Put(flash, 0x1840, {0x0F, 0x0B, 0x0F});
    Put(Memory(TSimMem::Ram), 0, {lines_, 0, 0, 0});
}

void TSimSlave::FactoryTs()
{
    AddMemory(TSimMem::Int, 256, 0x00);
    AddMemory(TSimMem::Flash, 8192, 0xFF);
    AddMemory(TSimMem::Ram, 256, 0x00);
    TBytes &s = Memory(TSimMem::Int);
    // The radio chip's registers at their own numbers (0x00..0x2E), a working setup.
    Put(s, 0x00, {0x29, 0x2E, 0x3F, 0x07, 0xD3, 0x91, 0x3D, 0x04, 0x45, 0x00, 0x00, 0x0F,
                  0x00, 0x1E, 0xC4, 0xEC, 0x8C, 0x22, 0x02, 0x22, 0xF8, 0x47, 0x07, 0x30,
                  0x04, 0x36, 0x6C, 0x03, 0x40, 0x91, 0x87, 0x6B, 0xF8, 0x56, 0x10, 0xA9,
                  0x0A, 0x20, 0x0D, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x88, 0x31, 0x0B});
    // Display: on; switched off after 200 x 50 ms.
    Put(s, 100, {0x00});
    Put(s, 110, {200, 0});
}

bool TSimSlave::OnMessage(const TLanMsg &msg)
{
    if (msg.Dst != Address() || !IsSlave()) return false;
    if (msg.Cmd == CmdVersion && !versionKnown_) return true;
    if (msg.Cmd != CmdLearn) return false;
    if (!msg.IsRequest || msg.DataLen < 1) return true;
    if (mode_ == TLearnMode::Silent) return true;
    const std::uint8_t event = msg.Data[0];
    if (mode_ == TLearnMode::Wrong) {
        // Not taken: another byte comes back and nothing is learned.
        Answer(msg, {static_cast<std::uint8_t>(event ^ 0x5A)});
        return true;
    }
    Answer(msg, {event});
    ++learnRun_;
    pending_ = -1;
    if (event == LearnCancel || event > 7) return true;
    pending_ = event;
    if (mode_ == TLearnMode::Hold) return true;
    // The user presses the car's key fob; the module reports the learned event (or 255 when
    // it could not recognise a pattern).
    const int run = learnRun_;
    const std::uint8_t result = mode_ == TLearnMode::Ok ? event : LearnCancel;
    Later(ctx_.Options().LearnMs, [this, run, result] {
        if (run == learnRun_) Complete(result);
    });
    return true;
}

void TSimSlave::Complete(std::uint8_t result)
{
    ++learnRun_;
    pending_ = -1;
    if (result < 8) Memory(TSimMem::Int)[2] |= static_cast<std::uint8_t>(1 << result);
    Send(0, CmdLearned, {result});
}

QString TSimSlave::WriteRecord(const QStringList &args, int pointerAt, int step, int size)
{
    bool ok = false;
    const int event = args.value(1).toInt(&ok);
    if (!ok || event < 1 || event > 8) return {};
    const QByteArray bytes = QByteArray::fromHex(args.value(2).toLatin1());
    if (bytes.isEmpty() || bytes.size() > size) return {};
    const TBytes &s = Memory(TSimMem::Int);
    // The recordings have a pointer each; the sequences one base for all.
    int at = 0;
    if (step == 0)
        at = s[std::size_t(pointerAt + 2 * (event - 1))] |
             (s[std::size_t(pointerAt + 2 * (event - 1) + 1)] << 8);
    else
        at =
            (s[std::size_t(pointerAt)] | (s[std::size_t(pointerAt + 1)] << 8)) + step * (event - 1);
    TBytes &flash = Memory(TSimMem::Flash);
    if (at < 0 || at + bytes.size() > int(flash.size()))
        return QStringLiteral("error outside the data memory");
    for (int i = 0; i < bytes.size(); ++i)
        flash[std::size_t(at + i)] = static_cast<std::uint8_t>(bytes[i]);
    return QStringLiteral("ok");
}

QString TSimSlave::Control(const QStringList &args)
{
    if (!IsSlave()) return {};
    const QString cmd = args.value(0).toLower();
    if (cmd == QLatin1String("version") && args.size() == 2) {
        if (args[1].compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
            versionKnown_ = false;
            return QStringLiteral("ok");
        }
        bool ok = false;
        const int v = args[1].toInt(&ok, 16);
        if (!ok || v < 0 || v > 0xFFFF) return {};
        version_ = static_cast<std::uint16_t>(v);
        versionKnown_ = true;
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("learn") && args.size() == 2) {
        static const std::pair<const char *, TLearnMode> modes[] = {
            {"ok", TLearnMode::Ok},       {"fail", TLearnMode::Fail},
            {"wrong", TLearnMode::Wrong}, {"silent", TLearnMode::Silent},
            {"hold", TLearnMode::Hold},
        };
        for (const auto &[name, mode] : modes) {
            if (args[1].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                mode_ = mode;
                return QStringLiteral("ok");
            }
        }
        return {};
    }
    if (cmd == QLatin1String("complete") && args.size() == 2) {
        bool ok = false;
        const int v = args[1].toInt(&ok);
        if (!ok || v < 0 || v > 255) return {};
        Complete(static_cast<std::uint8_t>(v));
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("record") && args.size() == 3) return WriteRecord(args, 22, 0, 90);
    if (cmd == QLatin1String("sequence") && args.size() == 3) return WriteRecord(args, 44, 64, 16);
    return {};
}

void TSimSlave::OnCommand0(const TLanMsg &msg)
{
    if (msg.DataLen >= 1 && (msg.Data[0] == 0 || msg.Data[0] == 1)) active_ = msg.Data[0] == 1;
}

void TSimSlave::LiveStep()
{
    if (!active_) return;
    // A door switch on line bit 1 opens and closes.
    if (++step_ % 2 == 0) {
        lines_ ^= 0x02;
        Memory(TSimMem::Ram)[0] = lines_;
        Send(0, CmdLines, {lines_});
    }
}

} // namespace korvan::sim
