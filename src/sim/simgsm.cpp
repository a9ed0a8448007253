/*
 * Plays the bus module at AddrGSM, in a normal variant or a pager variant. FactoryReset fills its
 * external, internal and RAM memories and its timers with fixed contents. OnMessage answers the
 * commands addressed to it, OnCommand0 acts on restart codes with delayed state reports, Control
 * changes its behaviour from script text, and LiveStep changes its status over time. The status,
 * inputs, network, charging and clip flags, measurement override, clock offset and timers are
 * members that all these paths read or change. Notices it sends on its own go to AddrPC, and the
 * periodic status goes to address 0.
 */
#include "simgsm.h"

#include <QDateTime>
#include <QStringEncoder>

namespace korvan::sim {

namespace {

// OnMessage handles only these commands and returns false for any other. The timer commands must
// stay consecutive at 64..67, because Timer indexes timers_ by Cmd - CmdTimer1.
enum : std::uint8_t {
    CmdRestart = 0,
    CmdStatus = 3,
    CmdGsmState = 39,
    CmdMeasure = 40,
    Cmd43 = 43,
    CmdClock = 44,
    CmdClip = 46,
    CmdTimer1 = 64,
    CmdTimer2 = 65,
    CmdWarmUp = 66,
    CmdWarmUpInterval = 67,
    CmdCharge = 69,
};

// FactoryReset packs the five flags into the first byte of each event record.
struct TEventRecord
{
    const char16_t *Russian;
    const char *English;
    bool Sms, Call, ScreenOnly, All, ShortCall;
};

// Factory texts and options of the 28 event messages.
const TEventRecord Events[28] = {
    {u"<<ТРЕВОГА>> двери", "<<ALARM>> doors", true, true, false, true, false},
    {u"<<ТРЕВОГА>> багажник", "<<ALARM>> trunk", true, true, false, true, false},
    {u"<<ТРЕВОГА>> капот", "<<ALARM>> hood", true, true, false, true, false},
    {u"<<ТРЕВОГА>> датчик объема", "<<ALARM>> MW sensor", true, true, false, false, false},
    {u"<<ТРЕВОГА>> датчик удара", "<<ALARM>> shock sensor", true, true, false, false, false},
    {u"<<ТРЕВОГА>> зажигание", "<<ALARM>> ignition", true, true, false, true, false},
    {u"<<ТРЕВОГА>> пропадало питание системы", "<<ALARM>> power supply reset", true, true, false,
     true, false},
    {u"Опасно: низкое напряжение бортовой сети", "DANGER: low main power supply", true, true, true,
     false, false},
    {u"<<ТРЕВОГА>> повышены обороты двигателя", "<<ALARM>> high idle stroke", true, true, false,
     false, false},
    {u"<<ТРЕВОГА>> отказ ручного тормоза", "<<ALARM>> PARK sensor fault", true, true, false, false,
     false},
    {u"<<ТРЕВОГА>> движение автомобиля", "<<ALARM>> moving car", true, true, false, false, false},
    {u"<<ЗАЩИТА ОТ ЗАХВАТА>>", "<<ANTIHIJACK>>", true, true, false, true, false},
    {u"ОПАСНО: нет связи с системой", "DANGER: mainboard disconnected", true, true, false, false,
     false},
    {u"-- СНЯТО С ОХРАНЫ --", "-- DISARMED --", false, true, false, false, true},
    {u"-- ОХРАНА --", "-- ARMED --", false, false, false, false, false},
    {u"-- АВТОСЕРВИС --", "-- SERVICE MODE --", true, true, true, false, false},
    {u"Автопостановка невозможна", "Self-arming unavailable", false, true, false, false, true},
    {u"Ввод ПИН заблокирован", "PIN locked", true, true, true, false, false},
    {u"Двигатель заведен", "Engine is running", false, true, false, false, true},
    {u"Не удалось завести двигатель", "Remote start fault", false, true, false, false, false},
    {u"Внимание: не закрыта дверь", "Warning: door is not closed", false, true, false, false, true},
    {u"Внимание: не закрыт багажник", "Warning: trunk is not closed", false, true, false, false,
     true},
    {u"Внимание: не закрыт капот", "Warning: hood is not closed", false, true, false, false, true},
    {u"Авария: боковой удар", "Crash: side impact", true, true, false, true, false},
    {u"Авария: продольный удар", "Crash: front/rear impact", true, true, false, true, false},
    {u"<<ТРЕВОГА>> наклон автомобиля", "<<ALARM>> tilt sensor", true, true, false, false, false},
    {u"Сервисное устройство включено", "A service device started", false, true, false, false, true},
    {u"Не удалось включить сервисное устройство", "Unable to start a service device", false, true,
     false, false, false},
};

// The 28 records of 80 bytes each run from 1792 to 4032 in external memory. Each holds a flag
// byte, the English text at +1 and the Russian text at +41, each text in 39 bytes. Record 2, for
// example, starts at 1952.
constexpr int RecordBase = 1792;
constexpr int RecordSize = 80;
constexpr int TextSize = 39;

void PutBytes(TBytes &m, int at, int size, const QByteArray &bytes)
{
    // Exactly size bytes are written. Longer text is cut and shorter text is padded with zeros, so
    // a 39-byte field holds at most 39 characters and may have no terminator. The caller must keep
    // at + size inside m.
    for (int i = 0; i < size; ++i)
        m[static_cast<std::size_t>(at + i)] =
            i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

void Put(TBytes &m, int at, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        m[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(b);
}

} // namespace

TSimGsm::TSimGsm(TSimContext &context, bool pager)
    : TSimModule(context, AddrGSM, 0x20), pager_(pager)
{
    FactoryReset();
}

TBytes TSimGsm::Version() const
{
    // The first version byte is 'P' for the pager variant and 2 otherwise. The second byte is 7 in
    // both.
    return {pager_ ? std::uint8_t('P') : std::uint8_t(2), 7};
}

void TSimGsm::FactoryReset()
{
    // External memory starts with every byte at 0xFF. Internal memory and RAM start with every
    // byte at zero.
    AddMemory(TSimMem::Ext, 32768, 0xFF);
    AddMemory(TSimMem::Int, 512, 0x00);
    AddMemory(TSimMem::Ram, 64, 0x00);
    TBytes &ext = Memory(TSimMem::Ext);
    TBytes &settings = Memory(TSimMem::Int);

    // Windows-1251 stores each Cyrillic letter in one byte, so the 39-byte limit applies to the
    // encoded bytes.
    QStringEncoder cp1251("windows-1251");
    for (int n = 0; n < 28; ++n) {
        const TEventRecord &e = Events[n];
        const int base = RecordBase + RecordSize * n;
        // The doors event, with Sms, Call and All set, gives 0x80 | 0x40 | 0x10 = 0xD0.
        ext[static_cast<std::size_t>(base)] = static_cast<std::uint8_t>(
            (e.ShortCall ? 0x02 : 0) | (e.All ? 0x10 : 0) | (e.ScreenOnly ? 0x20 : 0) |
            (e.Call ? 0x40 : 0) | (e.Sms ? 0x80 : 0));
        PutBytes(ext, base + 1, TextSize, QByteArray(e.English));
        PutBytes(ext, base + 41, TextSize, cp1251.encode(QString::fromUtf16(e.Russian)));
    }

    // Options: Russian SMS, pager signal without network; thresholds and temperatures.
    Put(settings, 0, {0x82, 124, 149, 0xEE, 0xF0});
    Put(settings, 7, {1, 0, 156, 0x01, 0x01, 0x00, 0x00});
    PutBytes(settings, 14, 4, QByteArray("9437"));
    Put(settings, 34, {5, 1, 0, 20, 0x01, 0x00, 8, 30});
    PutBytes(settings, 149, 11, QByteArray("79168999100")); // SMS centre
    PutBytes(settings, 160, 11, QByteArray("79161234567")); // owner
    // Phone 2 has 13 digits: 11 in its main bytes, 2 in its continuation; digit count 13.
    PutBytes(settings, 171, 11, QByteArray("38044123456"));
    PutBytes(settings, 208, 3, QByteArray("78"));
    settings[204] = 2;
    // Event log: 31 entries (hour, minute, year, month, day, type, value, extra), written
    // round once: the next entry to write is 5, so entries 5..30 are older than 0..4.
    static const std::uint8_t Log[31][3] = {
        {1, 2, 0},   {1, 0, 0},  {2, 1, 0},  {2, 3, 0},  {3, 5, 0}, {4, 6, 0},    {5, 1, 0},
        {6, 0, 0},   {7, 1, 0},  {8, 12, 0}, {8, 40, 0}, {8, 2, 1}, {8, 0x47, 2}, {8, 8, 3},
        {8, 101, 3}, {8, 99, 0}, {8, 1, 4},  {9, 0, 0},  {9, 1, 0}, {9, 3, 1},    {9, 3, 0},
        {9, 4, 0},   {9, 5, 0},  {9, 5, 1},  {9, 7, 0},  {1, 9, 4}, {2, 4, 0},    {4, 2, 0},
        {12, 0, 0},  {8, 57, 3}, {8, 62, 0},
    };
    Put(settings, 256, {0x85});
    // Each entry takes 8 bytes after the header byte at 256, so the 31 entries fill 257..504.
    for (int i = 0; i < 31; ++i) {
        // Entry 5 is the oldest: one a day from March 1st, 2009, at 08:00 + i minutes.
        const int age = (i + 31 - 5) % 31;
        Put(settings, 257 + 8 * i, {8, age, 9, 3, 1 + age % 28, Log[i][0], Log[i][1], Log[i][2]});
    }

    // RAM bytes 0 and 1 copy the status and inputs. The next three match the first three bytes of
    // the default measurement answer.
    Put(Memory(TSimMem::Ram), 0, {status_, inputs_, 23, 140, 87, 0, 18, 0});
    // There is one timer per timer command, at index Cmd - 64. Bytes 1 and 2 of the last one hold
    // the warm-up interval in hours and minutes.
    timers_ = {TBytes{0, 7, 30, 0x1F}, TBytes{0, 18, 0, 0x60}, TBytes{0, 0, 0, 0},
               TBytes{0, 4, 0, 0}};
}

TBytes TSimGsm::ClockBytes() const
{
    // The offset set by CmdClock is added to the host clock, so the simulated clock keeps running.
    // The year is sent as year - 2000 in one byte, and Qt's day of the week runs from 1 (Monday)
    // to 7.
    const QDateTime t = QDateTime::currentDateTime().addSecs(clockOffsetSecs_);
    return {static_cast<std::uint8_t>(t.time().hour()),
            static_cast<std::uint8_t>(t.time().minute()),
            static_cast<std::uint8_t>(t.time().second()),
            static_cast<std::uint8_t>((t.date().year() - 2000) & 0xFF),
            static_cast<std::uint8_t>(t.date().month()),
            static_cast<std::uint8_t>(t.date().day()),
            static_cast<std::uint8_t>(t.date().dayOfWeek())};
}

void TSimGsm::Timer(const TLanMsg &msg)
{
    const std::size_t i = static_cast<std::size_t>(msg.Cmd - CmdTimer1);
    TBytes &timer = timers_[i];
    if (msg.DataLen >= 1) {
        if (msg.Cmd == CmdWarmUp) {
            // Set: 1, interval hours and minutes; the next start follows from now.
            if (msg.Data[0] == 1 && msg.DataLen >= 3) {
                timers_[3] = {0, msg.Data[1], msg.Data[2], 0};
                const QTime next =
                    QTime::currentTime().addSecs(msg.Data[1] * 3600 + msg.Data[2] * 60);
                timer = {1, static_cast<std::uint8_t>(next.hour()),
                         static_cast<std::uint8_t>(next.minute()), 0};
            } else {
                // Any other data clears only the enable byte and keeps the stored time.
                timer[0] = 0;
            }
        } else if (msg.Cmd != CmdWarmUpInterval) {
            if (msg.Data[0] == 1 && msg.DataLen >= 4)
                timer = {1, msg.Data[1], msg.Data[2], msg.Data[3]};
            else
                timer[0] = 0;
        }
    }
    // A message with no data changes nothing, so a request with no data is a pure query for the
    // timer.
    if (msg.IsRequest) Answer(msg, timer);
}

void TSimGsm::ReportState(std::uint8_t state)
{
    Send(AddrPC, CmdGsmState, {state});
}

bool TSimGsm::OnMessage(const TLanMsg &msg)
{
    // The function returns true once the command is recognised, even when nothing is sent back.
    if (msg.Dst != Address()) return false;
    switch (msg.Cmd) {
    case CmdStatus:
        if (msg.IsRequest) Answer(msg, {status_, inputs_});
        return true;
    case CmdMeasure: {
        if (!msg.IsRequest) return true;
        // Temperature, +12 V (x 11.09), battery (x 21.16), charge current, signal level (0..31,
        // 99 without network), one more byte. The signal is measured only when asked (data
        // byte 1); otherwise its byte is 255.
        const bool signalAsked = msg.DataLen >= 1 && msg.Data[0] == 1;
        // With the network on, the signal cycles through 14..18 as LiveStep advances.
        std::uint8_t signal = static_cast<std::uint8_t>(14 + (step_ % 5));
        if (!network_) signal = 99;
        TBytes answer = {23,
                         140,
                         pager_ ? std::uint8_t(0) : std::uint8_t(87),
                         charging_ ? std::uint8_t(40) : std::uint8_t(0),
                         signal,
                         0};
        // An override from "measure" replaces all six bytes. Control always stores exactly six, so
        // index 4 exists.
        if (!measured_.empty()) answer = measured_;
        // The 255 is applied even over an override, so an override's signal byte shows only when
        // asked for.
        if (!signalAsked) answer[4] = 255;
        Answer(msg, answer);
        return true;
    }
    case Cmd43:
        if (msg.IsRequest) Answer(msg, {'M', 'T', 'S', ' ', 'R', 'U', 'S'});
        return true;
    case CmdClock:
        if (msg.DataLen >= 6) {
            // The data holds hour, minute, second, year - 2000, month and day. An invalid date or
            // time leaves the offset as it was. Any message with six data bytes sets the clock,
            // but only a request gets an answer.
            const QDateTime wanted(QDate(2000 + msg.Data[3], msg.Data[4], msg.Data[5]),
                                   QTime(msg.Data[0], msg.Data[1], msg.Data[2]));
            if (wanted.isValid()) clockOffsetSecs_ = QDateTime::currentDateTime().secsTo(wanted);
        }
        if (msg.IsRequest) Answer(msg, ClockBytes());
        return true;
    case CmdTimer1:
    case CmdTimer2:
    case CmdWarmUp:
    case CmdWarmUpInterval:
        Timer(msg);
        return true;
    case CmdClip:
        // Data '1' turns clip on and any other byte turns it off. The current state goes to AddrPC
        // whether or not the message carried data.
        if (msg.DataLen >= 1) clip_ = msg.Data[0] == '1';
        Send(AddrPC, CmdClip, {clip_ ? std::uint8_t('1') : std::uint8_t('0'), '1'});
        return true;
    case CmdCharge:
        // The pager variant ignores this command. Otherwise every message toggles charging,
        // whatever its data, and status bit 0x08 follows it.
        if (pager_) return true;
        charging_ = !charging_;
        status_ = static_cast<std::uint8_t>(charging_ ? status_ | 0x08 : status_ & ~0x08);
        Send(AddrPC, CmdCharge, {charging_ ? std::uint8_t(1) : std::uint8_t(0)});
        return true;
    default:
        return false;
    }
}

void TSimGsm::OnCommand0(const TLanMsg &msg)
{
    // Data byte 0x40 reports state 3 at once and state 11 after 1500 ms. 0x80 marks the module
    // busy for 1000 ms and then sends the restart reply and state 11. Any other value does
    // nothing.
    if (msg.DataLen < 1) return;
    if (msg.Data[0] == 0x40) {
        // The modem restarts: booting, then ready.
        ReportState(3);
        Later(1500, [this] { ReportState(11); });
    } else if (msg.Data[0] == 0x80) {
        Busy(1000);
        Later(1000, [this] {
            Send(AddrPC, CmdRestart, {0x80});
            ReportState(11);
        });
    }
}

QString TSimGsm::Control(const QStringList &args)
{
    // An empty return means the words were rejected, and Execute turns that into an error.
    const QString cmd = args.value(0).toLower();
    if (cmd == QLatin1String("measure")) {
        if (args.size() == 2 && args[1].compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
            measured_.clear();
            return QStringLiteral("ok");
        }
        if (args.size() != 7) return {};
        TBytes bytes;
        for (int i = 1; i <= 6; ++i) {
            bool ok = false;
            // The six measurement bytes are hexadecimal, one per word, for example "measure 17 8c
            // 57 0 e 0". "measure auto" goes back to the computed answer.
            const int v = args[i].toInt(&ok, 16);
            if (!ok || v < 0 || v > 255) return {};
            bytes.push_back(static_cast<std::uint8_t>(v));
        }
        measured_ = bytes;
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("log") && args.size() >= 2) {
        TBytes &settings = Memory(TSimMem::Int);
        // "damaged" must be lowercase and stand alone. "header HH" stores any byte from 00 to ff
        // in the log header.
        if (args[1] == QLatin1String("damaged") && args.size() == 2) {
            settings[256] = 0xA5; // wrapped, index 37
            return QStringLiteral("ok");
        }
        bool ok = false;
        const int v = args.value(2).toInt(&ok, 16);
        if (args[1] == QLatin1String("header") && args.size() == 3 && ok && v >= 0 && v <= 255) {
            settings[256] = static_cast<std::uint8_t>(v);
            return QStringLiteral("ok");
        }
        return {};
    }
    if (cmd == QLatin1String("network") && args.size() == 2) {
        // Any word other than "off" turns the network on, so "network no" enables it. Status bit
        // 0x20 follows the flag, and without a network the measured signal is 99.
        network_ = args[1] != QLatin1String("off");
        status_ = static_cast<std::uint8_t>(network_ ? status_ | 0x20 : status_ & ~0x20);
        return QStringLiteral("ok");
    }
    return {};
}

void TSimGsm::LiveStep()
{
    // Now and then the module dozes off and wakes up again.
    if (++step_ % 8 == 0) status_ = static_cast<std::uint8_t>(status_ ^ 0xC0);
    // Every 4th step copies the status into RAM byte 0 and sends the status and inputs to address
    // 0.
    if (step_ % 4 == 0) {
        Memory(TSimMem::Ram)[0] = status_;
        Send(0, CmdStatus, {status_, inputs_});
    }
}

} // namespace korvan::sim
