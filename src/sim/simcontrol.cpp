/*
 * Turns one line of script text into a call on the simulator and a one-line reply. Execute splits
 * the line into words, lowercases the first word and tests it against each command name in turn.
 * The first match parses its own arguments with the helpers in the anonymous namespace, calls the
 * matching TSimulator method and wraps the outcome with Ok or Error. Boot subcommands go to Boot,
 * which works only after SetBootPath has stored a non-empty path. Board and module commands pass
 * their words to ModuleControl and hand its reply back.
 */
#include "simcontrol.h"

#include <algorithm>

#include <QStringList>

#include "simbootloader.h"
#include "simulator.h"

namespace korvan::sim {

namespace {

// Base 0 parses "12" as decimal and "0x1f" as hexadecimal, and a leading 0 follows the C
// convention. The bounds are inclusive, and out is written only on success. For example, "0x20"
// with the range 1..31 gives 32 and fails.
bool Number(const QString &text, int low, int high, int &out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 0);
    if (!ok || v < low || v > high) return false;
    out = v;
    return true;
}

// A missing argument counts as on, so "silent 5" turns silence on. The word is lowercased first,
// so "ON" works too. Any other word fails and leaves out unchanged.
bool Switch(const QStringList &args, int index, bool &out)
{
    if (args.size() <= index) {
        out = true;
        return true;
    }
    const QString v = args[index].toLower();
    if (v == QLatin1String("on") || v == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (v == QLatin1String("off") || v == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

bool Mem(const QString &text, TSimMem &out)
{
    // Each name's index becomes the TSimMem value, so the names must stay in enum order and there
    // must be SimMemCount of them. Matching ignores case.
    static const char *const names[SimMemCount] = {"int", "ext", "ram", "flash"};
    for (int i = 0; i < SimMemCount; ++i)
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            out = static_cast<TSimMem>(i);
            return true;
        }
    return false;
}

bool Hex(const QStringList &args, int from, QByteArray &out)
{
    // The arguments from index from onward are joined with no separator, so "01 02ab" yields the
    // three bytes 01 02 ab. An odd digit count or any non-hex character fails. No arguments at all
    // gives an empty array and success, which is how callers treat the data as optional.
    const QByteArray text = args.mid(from).join(QString()).toLatin1();
    if (text.size() % 2 != 0) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = QByteArray::fromHex(text);
    return true;
}

QString Error(const QString &why)
{
    return QStringLiteral("error ") + why;
}

QString Ok(const QString &value = {})
{
    // An empty value gives a bare "ok", so callers that return a value must never pass an empty
    // one.
    return value.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + value;
}

QString MessageText(const TLanMsg &m)
{
    // The flags are "r" for a request, "a" for an answer, "ra" for both and "-" for neither.
    QString flags;
    if (m.IsRequest) flags += QLatin1Char('r');
    if (m.IsAnswer) flags += QLatin1Char('a');
    if (flags.isEmpty()) flags = QStringLiteral("-");
    // Only the first DataLen bytes of Data are printed. A full line reads, for example, "4 0 3 a
    // 0c01": source, destination and command in decimal, then the flags and the hex data.
    const QByteArray data(reinterpret_cast<const char *>(m.Data.data()), m.DataLen);
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(m.Src)
        .arg(m.Dst)
        .arg(m.Cmd)
        .arg(flags, QString::fromLatin1(data.toHex()));
}

} // namespace

QString TSimControl::Help()
{
    // The summary stays on a single line because every reply is one line. Execute returns it as
    // "ok " followed by this text.
    return QStringLiteral(
        "present ADDR on|off; refuse ADDR [on|off]; silent ADDR [on|off]; "
        "silent-after ADDR N; wrong ADDR none|command|echo|short|long|noflag|late [COUNT [MS "
        "[SKIP]]]; "
        "damage N checksum|cut [every]; noise [STATUS]; quiet; "
        "malformed checksum|length|short-length|overlong|short; raw HEX; flood N; "
        "vanish; return; pace on|off; delay MS; broadcast MS; poll MS; tacho MS; poll-now ADDR; "
        "live; board [HEX] (the main unit's board configuration byte: 04 layout A, 20 layout B, "
        "00 layout C, +02 siren option, +40 output 1 option; a new board starts at its factory "
        "contents); module ADDR COMMAND... (validator 14: learn ok|fail|wrong|silent|hold, "
        "complete 0|1, lines D A1 A2; main unit 2: board [HEX]; GSM 3: measure T V B I S X|auto, "
        "log damaged|header HH, network on|off; slave 4: version HHHH|none, learn "
        "ok|fail|wrong|silent|hold, complete N, record E HEX, sequence E HEX); send SRC DST CMD "
        "[HEX]; mem ADDR MEM OFFSET COUNT; "
        "set ADDR MEM OFFSET HEX; stuck ADDR MEM OFFSET [on|off] (writes acknowledged, the "
        "byte not stored); finish ADDR; polls ADDR; received; count ADDR CMD [HEX]; "
        "last; "
        "save PATH; load PATH; modules; host; boot path|greet|records|received; "
        "boot greeting S|X|none; boot stall N; boot reply HEX; boot silent on|off");
}

QString TSimControl::Execute(const QString &line)
{
    // simplified collapses runs of whitespace, so split yields one entry per word. Only the
    // command word is lowercased. Keywords in later arguments, such as wrong kinds, damage modes
    // and malformed kinds, are compared case-sensitively.
    const QStringList args = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (args.isEmpty()) return Error(QStringLiteral("empty command"));
    const QString cmd = args[0].toLower();
    const auto argc = args.size();
    int address = 0;

    if (cmd == QLatin1String("help")) return Ok(Help());
    // Boot handles all of its own argument checking and replies.
    if (cmd == QLatin1String("boot")) return Boot(args);
    if (cmd == QLatin1String("modules")) {
        QStringList list;
        for (int a : sim_.PresentModules())
            list << QString::number(a);
        return Ok(list.join(QLatin1Char(',')));
    }
    if (cmd == QLatin1String("present") || cmd == QLatin1String("refuse") ||
        cmd == QLatin1String("silent")) {
        // All three commands need an address in 1..31, and a missing on|off means on. present is
        // the only one applied without the IsPresent check. refuse and silent report "no module"
        // for an address with no module.
        bool on = true;
        if (argc < 2 || !Number(args[1], 1, 31, address) || !Switch(args, 2, on))
            return Error(QStringLiteral("usage: %1 ADDR [on|off]").arg(cmd));
        if (cmd == QLatin1String("present"))
            sim_.SetPresent(address, on);
        else if (!sim_.IsPresent(address))
            return Error(QStringLiteral("no module at %1").arg(address));
        else if (cmd == QLatin1String("refuse"))
            sim_.SetAccessDenied(address, on);
        else
            sim_.SetSilent(address, on);
        return Ok();
    }
    if (cmd == QLatin1String("silent-after")) {
        int answers = 0;
        // N may be 0, unlike most counts here, which start at 1.
        if (argc != 3 || !Number(args[1], 1, 31, address) || !Number(args[2], 0, 1000000, answers))
            return Error(QStringLiteral("usage: silent-after ADDR N"));
        if (!sim_.IsPresent(address)) return Error(QStringLiteral("no module at %1").arg(address));
        sim_.SetSilentAfter(address, answers);
        return Ok();
    }
    if (cmd == QLatin1String("wrong")) {
        static const std::pair<const char *, TSimWrongAnswer> kinds[] = {
            {"none", TSimWrongAnswer::None}, {"command", TSimWrongAnswer::Command},
            {"echo", TSimWrongAnswer::Echo}, {"short", TSimWrongAnswer::Short},
            {"long", TSimWrongAnswer::Long}, {"noflag", TSimWrongAnswer::NoFlag},
            {"late", TSimWrongAnswer::Late}, {"repeat", TSimWrongAnswer::Repeat},
            {"double", TSimWrongAnswer::Double}};
        // These are the defaults when the optional arguments are left out: count -1 is passed
        // through as it is, 500 ms of lateness and no skipped answers. Each optional value is
        // parsed only when the line is long enough, so "wrong 5 late 3 200" sets count 3 and 200
        // ms.
        int count = -1;
        int lateMs = 500;
        int skip = 0;
        const bool argsOk = argc >= 3 && argc <= 6 && Number(args[1], 1, 31, address) &&
                            (argc < 4 || Number(args[3], 1, 1000000, count)) &&
                            (argc < 5 || Number(args[4], 1, 60000, lateMs)) &&
                            (argc < 6 || Number(args[5], 0, 1000000, skip));
        // An absent module or an unknown kind name falls through to the same usage error, with
        // nothing changed.
        if (argsOk && sim_.IsPresent(address))
            for (const auto &[name, kind] : kinds)
                if (args[2] == QLatin1String(name)) {
                    sim_.SetWrongAnswers(address, kind, count, lateMs, skip);
                    return Ok();
                }
        return Error(QStringLiteral(
            "usage: wrong ADDR none|command|echo|short|long|noflag|late|repeat|double "
            "[COUNT [MS [SKIP]]]"));
    }
    if (cmd == QLatin1String("damage")) {
        // damage N checksum|cut [every]: the nth bus frame from now, or every nth one.
        int nth = 0;
        // "every" is recognised only as the exact fourth word. Without it, exactly three words are
        // required.
        const bool every = argc == 4 && args[3] == QLatin1String("every");
        if ((argc == 3 || every) && Number(args[1], 1, 1000000, nth)) {
            const auto damage = args[2] == QLatin1String("checksum") ? TSimulator::TSimDamage::Checksum
                                                                     : TSimulator::TSimDamage::Cut;
            // The mode is picked before this check, but the simulator is called only for checksum
            // or cut. Any other word reaches the usage error.
            if (args[2] == QLatin1String("checksum") || args[2] == QLatin1String("cut")) {
                if (every)
                    sim_.DamageEvery(nth, damage);
                else
                    sim_.DamageFrame(nth, damage);
                return Ok();
            }
        }
        return Error(QStringLiteral("usage: damage N checksum|cut [every]"));
    }
    if (cmd == QLatin1String("noise") || cmd == QLatin1String("quiet")) {
        // quiet is noise with status 64 preset. An explicit STATUS replaces it, so "quiet 5" sends
        // 5, and a plain "noise" sends 0.
        int status = cmd == QLatin1String("quiet") ? 64 : 0;
        if (argc > 1 && !Number(args[1], 0, 255, status))
            return Error(QStringLiteral("usage: noise [STATUS]"));
        sim_.SendLineStatus(static_cast<std::uint8_t>(status));
        return Ok();
    }
    if (cmd == QLatin1String("malformed")) {
        static const std::pair<const char *, TSimMalformed> kinds[] = {
            {"checksum", TSimMalformed::BadChecksum},
            {"length", TSimMalformed::BadLength},
            {"short-length", TSimMalformed::ShortLength},
            {"overlong", TSimMalformed::Overlong},
            {"short", TSimMalformed::TooShort}};
        // Exactly one argument is required, and it must match a kind name exactly.
        for (const auto &[name, kind] : kinds)
            if (argc == 2 && args[1] == QLatin1String(name)) {
                sim_.InjectMalformed(kind);
                return Ok();
            }
        return Error(
            QStringLiteral("usage: malformed checksum|length|short-length|overlong|short"));
    }
    if (cmd == QLatin1String("raw")) {
        QByteArray bytes;
        // At least one hex word is required here. Hex alone would accept none.
        if (argc < 2 || !Hex(args, 1, bytes)) return Error(QStringLiteral("usage: raw HEX"));
        sim_.InjectRaw(bytes);
        return Ok();
    }
    if (cmd == QLatin1String("flood")) {
        int count = 0;
        if (argc != 2 || !Number(args[1], 1, 1000000, count))
            return Error(QStringLiteral("usage: flood N"));
        sim_.Flood(count);
        return Ok();
    }
    if (cmd == QLatin1String("vanish")) {
        sim_.Vanish();
        return Ok();
    }
    if (cmd == QLatin1String("return")) {
        sim_.Return();
        return Ok();
    }
    if (cmd == QLatin1String("pace")) {
        bool on = true;
        if (!Switch(args, 1, on)) return Error(QStringLiteral("usage: pace on|off"));
        sim_.SetPacing(on);
        return Ok();
    }
    if (cmd == QLatin1String("delay") || cmd == QLatin1String("broadcast") ||
        cmd == QLatin1String("poll") || cmd == QLatin1String("tacho")) {
        int ms = 0;
        // Every interval lies in 0..3600000 ms. poll is the branch left after delay, broadcast and
        // tacho have been ruled out.
        if (argc != 2 || !Number(args[1], 0, 3600000, ms))
            return Error(QStringLiteral("usage: %1 MS").arg(cmd));
        if (cmd == QLatin1String("delay"))
            sim_.SetBusDelay(ms);
        else if (cmd == QLatin1String("broadcast"))
            sim_.SetBroadcastInterval(ms);
        else if (cmd == QLatin1String("tacho"))
            sim_.SetTachoInterval(ms);
        else
            sim_.SetPollInterval(ms);
        return Ok();
    }
    if (cmd == QLatin1String("poll-now") || cmd == QLatin1String("finish") ||
        cmd == QLatin1String("polls")) {
        if (argc != 2 || !Number(args[1], 1, 31, address))
            return Error(QStringLiteral("usage: %1 ADDR").arg(cmd));
        // All three commands check first that a module is present at the address.
        if (!sim_.IsPresent(address)) return Error(QStringLiteral("no module at %1").arg(address));
        if (cmd == QLatin1String("poll-now")) {
            sim_.Poll(address);
            return Ok();
        }
        if (cmd == QLatin1String("finish")) return Ok(QString::number(sim_.FinishCount(address)));
        // The reply is "ok SENT ANSWERED", for example "ok 12 11".
        return Ok(
            QStringLiteral("%1 %2").arg(sim_.PollsSent(address)).arg(sim_.PollsAnswered(address)));
    }
    if (cmd == QLatin1String("live")) {
        sim_.LiveStep();
        return Ok();
    }
    if (cmd == QLatin1String("board")) {
        // board always goes to the main unit, and the whole word list, including "board" itself,
        // reaches its handler. An empty reply means the arguments were rejected.
        if (!sim_.IsPresent(AddrMain)) return Error(QStringLiteral("no module at 2"));
        const QString reply = sim_.ModuleControl(AddrMain, args);
        if (reply.isEmpty()) return Error(QStringLiteral("usage: board [HEX]"));
        // A bare "ok" from the handler is turned into Ok(), so the reply does not become "ok ok".
        return reply == QLatin1String("ok") ? Ok() : Ok(reply);
    }
    if (cmd == QLatin1String("module")) {
        if (argc < 3 || !Number(args[1], 1, 31, address))
            return Error(QStringLiteral("usage: module ADDR COMMAND..."));
        // The handler gets the words after the address. Its reply is returned unchanged, without
        // the Ok wrapper, so the handler's own "ok" text forms the line.
        const QString reply = sim_.ModuleControl(address, args.mid(2));
        return reply.isEmpty() ? Error(QStringLiteral("unknown module command")) : reply;
    }
    if (cmd == QLatin1String("send")) {
        int src = 0, dst = 0, command = 0;
        QByteArray data;
        // Source and destination may be 0..31 and the command 0..127. The 14-byte limit on the
        // data bounds the copy into msg.Data. IsRequest and IsAnswer are left at the values
        // TLanMsg gives them by default.
        if (argc < 4 || !Number(args[1], 0, 31, src) || !Number(args[2], 0, 31, dst) ||
            !Number(args[3], 0, 127, command) || !Hex(args, 4, data) || data.size() > 14)
            return Error(QStringLiteral("usage: send SRC DST CMD [HEX]"));
        TLanMsg msg;
        msg.Src = static_cast<std::uint8_t>(src);
        msg.Dst = static_cast<std::uint8_t>(dst);
        msg.Cmd = static_cast<std::uint8_t>(command);
        msg.DataLen = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), msg.Data.begin());
        sim_.SendFromModule(msg);
        return Ok();
    }
    if (cmd == QLatin1String("mem") || cmd == QLatin1String("set")) {
        TSimMem mem{};
        int offset = 0;
        // mem and set share this parse. Both need five words, and the offset may be 0..65535.
        if (argc < 5 || !Number(args[1], 1, 31, address) || !Mem(args[2], mem) ||
            !Number(args[3], 0, 65535, offset))
            return Error(
                QStringLiteral("usage: mem ADDR MEM OFFSET COUNT | set ADDR MEM OFFSET HEX"));
        if (cmd == QLatin1String("mem")) {
            int count = 0;
            const QByteArray memory = sim_.Memory(address, mem);
            // The read must end inside the memory. For a 512-byte memory, offset 510 with count 4
            // gives 514 > 512 and fails. An empty memory is rejected as well.
            if (argc != 5 || !Number(args[4], 1, 65536, count) || memory.isEmpty() ||
                offset + count > memory.size())
                return Error(QStringLiteral("no such bytes"));
            return Ok(QString::fromLatin1(memory.mid(offset, count).toHex()));
        }
        QByteArray bytes;
        // Everything after the offset is taken as hex. SetMemory itself decides whether the bytes
        // fit.
        if (!Hex(args, 4, bytes) || bytes.isEmpty()) return Error(QStringLiteral("bad hex bytes"));
        if (!sim_.SetMemory(address, mem, offset, bytes))
            return Error(QStringLiteral("no such bytes"));
        return Ok();
    }
    if (cmd == QLatin1String("stuck")) {
        TSimMem mem{};
        int offset = 0;
        bool on = true;
        // stuck takes four or five words, and a missing on|off means on.
        if (argc < 4 || argc > 5 || !Number(args[1], 1, 31, address) || !Mem(args[2], mem) ||
            !Number(args[3], 0, 65535, offset) || !Switch(args, 4, on))
            return Error(QStringLiteral("usage: stuck ADDR MEM OFFSET [on|off]"));
        if (!sim_.SetStuck(address, mem, offset, on)) return Error(QStringLiteral("no such byte"));
        return Ok();
    }
    if (cmd == QLatin1String("host"))
        return Ok(sim_.HostIsOpen() ? QStringLiteral("open") : QStringLiteral("closed"));
    if (cmd == QLatin1String("received"))
        return Ok(QString::number(sim_.ReceivedMessages().size()));
    if (cmd == QLatin1String("count")) {
        int command = 0;
        QByteArray data;
        // The address here may be 0, unlike the other address checks. An empty HEX matches any
        // data.
        if (argc < 3 || !Number(args[1], 0, 31, address) || !Number(args[2], 0, 127, command) ||
            !Hex(args, 3, data))
            return Error(QStringLiteral("usage: count ADDR CMD [HEX]"));
        int n = 0;
        for (const TLanMsg &m : sim_.ReceivedMessages()) {
            // A message is counted when its destination and command match and its data begins with
            // the given bytes. For example, "count 4 5 01" counts data "01" and "0102", but not
            // "02" or messages with no data.
            if (m.Dst != address || m.Cmd != command || m.DataLen < data.size()) continue;
            if (std::equal(data.begin(), data.end(), m.Data.begin(),
                           [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }))
                ++n;
        }
        return Ok(QString::number(n));
    }
    if (cmd == QLatin1String("last")) {
        // The newest message is the last element of the received list.
        const auto messages = sim_.ReceivedMessages();
        if (messages.empty()) return Error(QStringLiteral("nothing received"));
        return Ok(MessageText(messages.back()));
    }
    if (cmd == QLatin1String("save") || cmd == QLatin1String("load")) {
        if (argc != 2) return Error(QStringLiteral("usage: %1 PATH").arg(cmd));
        QString why;
        // The failing save or load fills why, and that text becomes the error reason.
        const bool ok = cmd == QLatin1String("save") ? sim_.SaveState(args[1], &why)
                                                     : sim_.LoadState(args[1], &why);
        return ok ? Ok() : Error(why);
    }
    // The reply echoes the command word as it was typed, not lowercased.
    return Error(QStringLiteral("unknown command %1").arg(args[0]));
}

QString TSimControl::Boot(const QStringList &args)
{
    // Every boot subcommand, even path, needs the path that SetBootPath stored.
    if (bootPath_.isEmpty()) return Error(QStringLiteral("no boot loader (start with --boot)"));
    TSimBootLoader &loader = Bootloader();
    // The subcommand is lowercased, and a bare "boot" leaves it empty. Subcommands whose arguments
    // do not fit fall through to the final usage error.
    const QString what = args.size() > 1 ? args[1].toLower() : QString();
    int value = 0;
    if (what == QLatin1String("path")) return Ok(bootPath_);
    if (what == QLatin1String("greet")) {
        loader.Greet();
        return Ok();
    }
    if (what == QLatin1String("records")) return Ok(QString::number(loader.RecordsReceived()));
    if (what == QLatin1String("received"))
        return Ok(QString::fromLatin1(loader.Received().toHex()));
    if (what == QLatin1String("greeting") && args.size() == 3) {
        const QString g = args[2];
        // "none" is passed to SetGreeting as -1. Otherwise exactly one character below 128 is
        // accepted.
        if (g.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            loader.SetGreeting(-1);
        else if (g.size() == 1 && g[0].unicode() < 128)
            loader.SetGreeting(g[0].toLatin1());
        else
            return Error(QStringLiteral("greeting is one character or none"));
        return Ok();
    }
    // The record number may be 0..1048576.
    if (what == QLatin1String("stall") && args.size() == 3 && Number(args[2], 0, 1 << 20, value)) {
        loader.SetStallAtRecord(value);
        return Ok();
    }
    QByteArray bytes;
    // Hex joins the words, so both "boot reply 06" and "boot reply 0 6" give the one byte
    // required.
    if (what == QLatin1String("reply") && Hex(args, 2, bytes) && bytes.size() == 1) {
        loader.SetRecordReply(static_cast<std::uint8_t>(bytes[0]));
        return Ok();
    }
    bool on = true;
    // A missing on|off means on, as elsewhere.
    if (what == QLatin1String("silent") && Switch(args, 2, on)) {
        loader.SetSilent(on);
        return Ok();
    }
    return Error(QStringLiteral("usage: boot path|greet|records|received|greeting C|stall N|"
                                "reply HEX|silent on|off"));
}

} // namespace korvan::sim
