/*
 * Implements the korvan-cli command line. Run reads the global options, takes the adapter
 * description from --adapter or the saved settings, and hands the remaining words to one method
 * per command; exceptions escaping a command become a failure line. Bus commands call OpenAdapter
 * first and, when they need modules, OpenDevices, which builds the reader/writer and the device
 * list on top of that adapter; the destructor releases them in reverse order. Read and Write check
 * names, files and modules before anything goes onto the bus, and each reports one line per module
 * through PrintResults. SIGINT and SIGTERM only set g_interrupted, which the write loop and the
 * monitor's timer poll.
 */
#include "cliapp.h"

#include <atomic>
#include <csignal>
#include <optional>
#include <algorithm>

#include <QFileInfo>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "catalogue/versiontexts.h"
#include "common/safefile.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "filecheck.h"
#include "hexbytes.h"
#include "devmem/writejob.h"
#include "catalogue/modulelocks.h"
#include "devmem/snapshots.h"
#include "common/plural.h"
#include "monitor/decoder.h"
#include "monitor/logger.h"
#include "setnew.h"
#include "showdiff.h"

namespace korvan {

namespace {

// An atomic flag, so the signal handler may store to it. WritePlans and Monitor clear it before
// installing the handler and poll it afterwards.
std::atomic<bool> g_interrupted{false};

// Does nothing but set the flag; stopping is left to the loops that poll it.
extern "C" void OnInterrupt(int)
{
    g_interrupted = true;
}

// Builds a QString from a UTF-16 literal, for the Cyrillic messages.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Prints the link's notices on stderr while a command runs.
class TStderrSink : public TLogSink
{
public:
    explicit TStderrSink(QTextStream &err) : err_(err) {}
    void AddNotice(int code, const QString &text) override
    {
        // A busy port ends the command with its own message.
        if (code != NoticeAdapterFound && code != NoticePortBusy)
            err_ << "korvan-cli: " << text << Qt::endl;
    }
    // Bus messages are dropped; only notices reach stderr.
    void AddMessage(const TLanMsg &) override {}

private:
    QTextStream &err_;
};

// Decimal, or hexadecimal after a 0x/0X prefix; nothing when the text does not parse or lies
// outside min..max. For example, with max 31, "0x1F" gives 31 and "0x20" gives nothing.
std::optional<int> ParseNumber(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toInt(&ok, 16)
                          : text.toInt(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// The comparison is case-sensitive, so "INT" or any other word gives nothing.
std::optional<TMemoryLocation> MemoryByName(const QString &name)
{
    if (name == QLatin1String("int"))
        return mlInt;
    if (name == QLatin1String("ext"))
        return mlExt;
    if (name == QLatin1String("flash"))
        return mlFlash;
    return std::nullopt;
}

// Reads or writes an item in pieces, so progress can be shown.
constexpr int Piece = 256;

} // namespace

// errIsTerminal_ is true only when err writes to a device rather than a string and stderr is a
// terminal; ShowProgress uses it to choose between rewriting a line and printing whole lines.
TCliApp::TCliApp(QTextStream &out, QTextStream &err)
    : out_(out), err_(err), errIsTerminal_(err.string() == nullptr && ::isatty(STDERR_FILENO) == 1)
{
}

// The device list and reader/writer were built on the adapter (OpenDevices passes adapter_.get()
// and rw_.get()), so they are released before it, whatever order the members are declared in.
TCliApp::~TCliApp()
{
    devices_.reset();
    rw_.reset();
    adapter_.reset();
}

QString TCliApp::UsageText()
{
    return QStringLiteral(
        "Usage: korvan-cli [--adapter DESC] COMMAND [OPTIONS]\n"
        "\n"
        "DESC: a serial device path (/dev/ttyUSB0), \"sim\" or \"sim:OPTIONS\" for the simulated\n"
        "system, or the USB description of an FTDI adapter. Default: the saved PortName.\n"
        "\n"
        "Commands:\n"
        "  modules                         list every catalogue module: address, name,\n"
        "                                  present/absent, granted/denied/no-answer/-,\n"
        "                                  version, no-answer or -; exit 1 when a present\n"
        "                                  module left its access or version query unanswered\n"
        "  read [--module M]... [--memory int|ext|flash]... --out FILE\n"
        "                                  save whole memory images as a configuration file\n"
        "  write FILE [--module M]... [--allow-model-change]\n"
        "                                  write a configuration file to the modules (what they\n"
        "                                  lock excepted), finish, read back and compare;\n"
        "                                  prints the snapshot taken of the bytes it changed;\n"
        "                                  a file of another main-unit model is refused unless\n"
        "                                  --allow-model-change is given\n"
        "  show [FILE] [--module M]...     every setting of FILE or of the modules: module, page,\n"
        "                                  category, setting, value, default/set/locked\n"
        "  diff A [B] [--module M]...      the settings that differ between files A and B, or A\n"
        "                                  and the modules; exit 0 same, 1 different, 2 trouble\n"
        "  set FILE SETTING...             change settings of FILE by name; SETTING is a line of\n"
        "                                  show as printed, or \"Модуль/Страница/[Категория/]\n"
        "                                  Настройка=значение\" with the value text show prints;\n"
        "                                  an unknown name, a value the setting cannot take or a\n"
        "                                  locked setting refuses all of them: nothing written,\n"
        "                                  exit 2\n"
        "  new --module M... [--board A|B|C|BYTE] --out FILE\n"
        "                                  a file of the modules' factory defaults; the board\n"
        "                                  (default A) sets the main unit's layout\n"
        "  restore [SNAPSHOT] [--allow-model-change]\n"
        "                                  write a snapshot back (default: the newest)\n"
        "  snapshots                       list the snapshots, oldest first: time, module,\n"
        "                                  bytes, file\n"
        "  monitor [--seconds N]           print every bus record until N seconds pass or ^C;\n"
        "                                  messages lost to a busy reader are printed as\n"
        "                                  records of their own, exit 1\n"
        "  decode HEX...                   decode bus frames (\"12 07 02\" or \"120702\")\n"
        "  send --dst A --cmd C [--src A] [--data HEX] [--request] [--answer] [--wait MS]\n"
        "                                  send one message; with --wait print the answer\n"
        "  upload FILE [--boot DESC] [--wait SECONDS]\n"
        "                                  write firmware (Intel HEX) through the module's boot\n"
        "                                  loader on DESC (default: the saved BootPortName),\n"
        "                                  waiting SECONDS (25) for it; one line per record\n"
        "                                  answered; exit 0 every record answered, 1 stopped,\n"
        "                                  2 file refused\n"
        "\n"
        "M is a bus address or a module name as in the catalogue.\n"
        "Exit status: 0 done, 1 failed, 2 usage error; write and restore stopped by ^C or\n"
        "SIGTERM: 130 (the block in flight is finished, the module's pass ended, every\n"
        "module's line printed).\n");
}

// Prints the message and the whole usage text on stderr and returns the usage-error status.
int TCliApp::Usage(const QString &message)
{
    err_ << "korvan-cli: " << message << "\n" << UsageText() << Qt::flush;
    return UsageError;
}

// Prints one error line and returns Failed, so callers can write return Fail(...).
int TCliApp::Fail(const QString &message)
{
    err_ << "korvan-cli: " << message << Qt::endl;
    return Failed;
}

// Options before the command are global. The first word not starting with '-' is the command, and
// every word after it, options included, goes to that command's own parser.
int TCliApp::Run(const QStringList &arguments)
{
    QStringList args = arguments;
    std::optional<QString> adapter;
    QString command;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (command.isEmpty()) {
            // --help and --version end the run at once, whatever words follow them.
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                out_ << UsageText() << Qt::flush;
                return Ok;
            }
            if (a == QLatin1String("--version")) {
                out_ << "korvan-cli " << QLatin1String(KORVAN_VERSION_STRING) << Qt::endl;
                return Ok;
            }
            if (a == QLatin1String("--adapter")) {
                if (i + 1 >= args.size())
                    return Usage(QStringLiteral("--adapter needs a description"));
                adapter = args[++i];
                continue;
            }
            if (a.startsWith(QLatin1String("--adapter="))) {
                adapter = a.mid(10);
                continue;
            }
            // Any other dash word before the command is refused, so a command option such as --out
            // given first is a usage error.
            if (a.startsWith(QLatin1String("-")))
                return Usage(QStringLiteral("unknown option %1").arg(a));
            command = a;
        } else {
            rest << a;
        }
    }
    if (command.isEmpty())
        return Usage(QStringLiteral("no command given"));

    // A given --adapter wins over the settings, even when empty, and an empty one is refused
    // below. Without it, the saved PortName is used, falling back to the adapter's built-in
    // default when that is empty.
    if (adapter) {
        description_ = *adapter;
    } else {
        QSettings settings(QStringLiteral("Oskora"), QStringLiteral("Korvan"));
        settings.beginGroup(QStringLiteral("3"));
        description_ = settings.value(QStringLiteral("PortName")).toString();
        if (description_.isEmpty())
            description_ = QString::fromLatin1(TAdapter::DefaultDescription);
    }
    if (description_.isEmpty())
        return Usage(QStringLiteral("empty adapter description"));

    // EKorvan and std::exception thrown by a command become one error line with exit Failed. The
    // unknown-command usage error comes only after no name matched.
    try {
        if (command == QLatin1String("modules"))
            return rest.isEmpty() ? Modules() : Usage(QStringLiteral("modules takes no options"));
        if (command == QLatin1String("read"))
            return Read(rest);
        if (command == QLatin1String("write"))
            return Write(rest);
        if (command == QLatin1String("restore"))
            return Restore(rest);
        if (command == QLatin1String("snapshots"))
            return Snapshots(rest);
        if (command == QLatin1String("monitor"))
            return Monitor(rest);
        if (command == QLatin1String("decode"))
            return Decode(rest);
        if (command == QLatin1String("send"))
            return Send(rest);
        if (command == QLatin1String("upload"))
            return Upload(rest);
        // set and new work on files and are given the streams directly.
        if (command == QLatin1String("set"))
            return RunSet(rest, out_, err_);
        if (command == QLatin1String("new"))
            return RunNew(rest, out_, err_);
        if (command == QLatin1String("show") || command == QLatin1String("diff")) {
            // The adapter is opened only when the callback is called, so show and diff on files
            // never touch the bus. The callback gives nullptr after Fail has printed why opening
            // failed.
            TShowDiff settings(out_, err_,
                               [this] { return OpenAdapter() ? adapter_.get() : nullptr; });
            return command == QLatin1String("show") ? settings.Show(rest) : settings.Diff(rest);
        }
    } catch (const EKorvan &e) {
        return Fail(e.Text());
    } catch (const std::exception &e) {
        return Fail(QString::fromUtf8(e.what()));
    }
    return Usage(QStringLiteral("unknown command %1").arg(command));
}

// Each call builds a fresh adapter whose notices go to stderr. On failure it prints either the
// busy-port text or the not-found message and returns false, so callers just return Failed.
bool TCliApp::OpenAdapter()
{
    adapter_ = std::make_unique<TAdapter>();
    adapter_->SetLogger(std::make_unique<TStderrSink>(err_));
    adapter_->SetDescription(description_);
    if (adapter_->IsOffline()) {
        Fail(adapter_->PortBusy() ? adapter_->PortBusyText()
                                  : U(u"адаптер не найден: ") + description_);
        return false;
    }
    return true;
}

// Must follow a successful OpenAdapter: the reader/writer wraps adapter_, and the device list
// reads through rw_ under the program's catalogue rules, limited to the storable memories.
void TCliApp::OpenDevices()
{
    rw_ = std::make_unique<TLanRW>(adapter_.get());
    rw_->Commits = true;
    rw_->Memories = StorableMemories;
    devices_ = std::make_unique<TLanDevices>();
    devices_->SetRW(rw_.get());
    devices_->SetRules(&TCatalogueRules::Program());
}

std::optional<QString> TCliApp::VersionText(int address)
{
    TAdapter::TAnswer answer;
    // Tried as often as a block, with the block's pause, so that a damaged frame or a late
    // answer does not cost the version; the main unit's record has five bytes.
    const TRequestRule rule{TAnswerShape::AtLeast(address == AddrMain ? 5 : 2), TLanRW::Tries,
                            TLanRW::TimeoutMs};
    // Nothing when every try goes unanswered; Modules then prints "no-answer".
    if (!adapter_->Request(AddrPC, static_cast<std::uint8_t>(address), 48, 0, nullptr, answer,
                           TLanRW::TimeoutMs, rule))
        return std::nullopt;
    // Two lowercase hex digits per byte, so a BCD byte 0x09 prints as "09".
    const auto hex2 = [](std::uint8_t b) { return QStringLiteral("%1").arg(int(b), 2, 16, QLatin1Char('0')); };
    // The main unit's five bytes: for example, 02 05 15 03 09 give "02.05 от 15.03.2009".
    if (address == AddrMain)
        return QStringLiteral("%1.%2 ").arg(hex2(answer[0]), hex2(answer[1])) + U(u"от") +
               QStringLiteral(" %1.%2.20%3").arg(hex2(answer[2]), hex2(answer[3]), hex2(answer[4]));
    // The GSM module's pager form prints only the second byte after "P.".
    if (address == AddrGSM && answer[0] == 80)
        return QStringLiteral("P.%1").arg(int(answer[1]));
    // Every other module prints both bytes in decimal: for example, 2 and 7 give "2.7".
    return QStringLiteral("%1.%2").arg(int(answer[0])).arg(int(answer[1]));
}

// Prints one tab-separated line per catalogue module. Access and version are asked only of present
// modules. A present module that leaves either query unanswered is collected, and once every line
// has been printed it makes the command fail.
int TCliApp::Modules()
{
    if (!OpenAdapter())
        return Failed;
    OpenDevices();
    QStringList unanswered;
    for (int i = 0; i < devices_->Count(); ++i) {
        TLanDevice *device = devices_->Device(i);
        const bool present = device->IsPresent();
        QString access = QStringLiteral("-");
        QString version = QStringLiteral("-");
        if (present) {
            const bool granted = device->HasAccess();
            // "denied" needs an actual refusal (AccessAnswered); an unanswered access query shows
            // "no-answer".
            access = granted                    ? QStringLiteral("granted")
                     : device->AccessAnswered ? QStringLiteral("denied")
                                              : QStringLiteral("no-answer");
            if (!device->AccessAnswered) unanswered << device->Name() + U(u": доступ");
            if (const auto text = VersionText(device->Addr())) {
                version = *text;
            } else {
                version = QStringLiteral("no-answer");
                unanswered << device->Name() + U(u": версия");
            }
        }
        out_ << device->Addr() << '\t' << device->Name() << '\t'
             << (present ? "present" : "absent") << '\t' << access << '\t' << version << '\n';
    }
    out_.flush();
    // Checked after the listing. A link lost during the queries fails the command, and this takes
    // precedence over the unanswered list.
    if (adapter_->IsOffline())
        return Fail(U(u"адаптер не найден: ") + description_);
    if (!unanswered.isEmpty())
        return Fail(U(u"ответили на запрос присутствия, но не на запрос: ") +
                    unanswered.join(QStringLiteral(", ")));
    return Ok;
}

// Every argument is parsed before anything is printed, so one bad hex word refuses the whole
// command. Frames are then decoded in the order given.
int TCliApp::Decode(const QStringList &args)
{
    if (args.isEmpty())
        return Usage(QStringLiteral("decode needs at least one frame"));
    std::vector<std::vector<std::uint8_t>> frames;
    for (const QString &a : args) {
        const auto bytes = ParseHexBytes(a);
        if (!bytes)
            return Usage(U(u"неверная шестнадцатеричная запись: ") + a);
        frames.push_back(*bytes);
    }
    // One decode state is shared by all frames, so DecodeNext sees them in sequence.
    TDecodeState state;
    for (const auto &bytes : frames) {
        TLogData record;
        // A frame that is valid hex but shorter than 2 bytes, longer than BusFrameMax or refused
        // by DecodeBusFrame prints the format line, and the next frame is still decoded.
        if (bytes.size() < 2 || bytes.size() > std::size_t(BusFrameMax) ||
            !record.DecodeBusFrame(bytes.data(), static_cast<int>(bytes.size()))) {
            out_ << U(u"неверный формат сообщения") << '\n';
            continue;
        }
        out_ << DecodeNext(record, state) << '\n';
    }
    out_.flush();
    return Ok;
}

// Parses the options and checks the limits. With --wait it sends and prints the answer's data
// bytes in hex; without it, it fires the message and returns.
int TCliApp::Send(const QStringList &args)
{
    std::optional<int> dst, cmd, wait;
    int src = AddrPC;
    std::vector<std::uint8_t> data;
    bool isRequest = false;
    bool isAnswer = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the option's value and advances i past it; nothing when the option is the last
        // word.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == QLatin1String("--request")) {
            isRequest = true;
        } else if (a == QLatin1String("--answer")) {
            isAnswer = true;
        } else if (a == QLatin1String("--dst") || a == QLatin1String("--src") ||
                   a == QLatin1String("--cmd") || a == QLatin1String("--wait")) {
            const auto v = value();
            if (!v)
                return Usage(QStringLiteral("%1 needs a value").arg(a));
            // --cmd takes 0..127, --wait 1..600000 milliseconds, and --dst and --src 0..31.
            const int max = a == QLatin1String("--cmd") ? 127 : a == QLatin1String("--wait") ? 600000 : 31;
            const auto n = ParseNumber(*v, a == QLatin1String("--wait") ? 1 : 0, max);
            if (!n)
                return Usage(QStringLiteral("%1: %2 is not a number from %3 to %4")
                                 .arg(a, *v)
                                 .arg(a == QLatin1String("--wait") ? 1 : 0)
                                 .arg(max));
            if (a == QLatin1String("--dst"))
                dst = n;
            else if (a == QLatin1String("--src"))
                src = *n;
            else if (a == QLatin1String("--cmd"))
                cmd = n;
            else
                wait = n;
        } else if (a == QLatin1String("--data")) {
            const auto v = value();
            const auto bytes = v ? ParseHexBytes(*v) : std::nullopt;
            if (!bytes)
                return Usage(U(u"неверная шестнадцатеричная запись: ") + v.value_or(QString()));
            data = *bytes;
        } else {
            return Usage(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (!dst || !cmd)
        return Usage(QStringLiteral("send needs --dst and --cmd"));
    // Destination 0 is the broadcast: it carries at most 2 data bytes; any other destination
    // carries up to LanMaxData.
    if (data.size() > std::size_t(*dst == 0 ? 2 : LanMaxData))
        return Usage(QStringLiteral("too many data bytes for one message"));
    if (wait && *dst == 0)
        return Usage(QStringLiteral("a broadcast gets no answer to wait for"));
    if (!OpenAdapter())
        return Failed;
    const int len = static_cast<int>(data.size());
    // On this path --request and --answer play no part: Request sends and waits up to wait
    // milliseconds.
    if (wait) {
        TAdapter::TAnswer answer;
        if (!adapter_->Request(static_cast<std::uint8_t>(src), static_cast<std::uint8_t>(*dst),
                               static_cast<std::uint8_t>(*cmd), len, data.data(), answer, *wait))
            return Failed; // the notice on stderr names the silent module
        const TLanMsg &reply = adapter_->LastAnswer();
        out_ << HexBytesText(reply.Data.data(), reply.DataLen) << Qt::endl;
        return Ok;
    }
    adapter_->Send(static_cast<std::uint8_t>(src), static_cast<std::uint8_t>(*dst),
                   static_cast<std::uint8_t>(*cmd), len, data.data(), isRequest, isAnswer);
    // A lost link shows up through IsOffline after the send.
    if (adapter_->IsOffline())
        return Fail(U(u"адаптер не найден: ") + description_);
    return Ok;
}

namespace {

// The chunk ranges a configuration file holds for an item: key = item name + chunk number,
// value = the chunk's bytes from offset 0.
std::vector<TRange> FileRanges(const TFileRW &file, const TDeviceMemoryItem *item,
                               QStringList &problems)
{
    // Each key of the module's section that names a chunk of this item becomes a range. Chunk n
    // starts at n*ChunkSize and holds half the value's hex-digit count in bytes, capped at
    // ChunkSize. For example, chunk 3 with 2*ChunkSize digits covers ChunkSize bytes from
    // 3*ChunkSize.
    std::vector<TRange> ranges;
    const QString section = item->Device()->Name();
    const QString &name = item->Name();
    for (const QString &key : file.Ini().Keys(section)) {
        const std::optional<int> parsed = TFileRW::ChunkOfKey(key, name);
        // Keys of other items, and negative chunk numbers, are skipped.
        if (!parsed || *parsed < 0)
            continue;
        const int chunk = *parsed;
        const QString value = file.Ini().Value(section, key).value_or(QString());
        const int count = std::min<int>(static_cast<int>(value.size() / 2), TFileRW::ChunkSize);
        const int address = chunk * TFileRW::ChunkSize;
        // An empty value gives no range. A chunk that runs past the item's size becomes a problem
        // line instead of a range.
        if (count == 0)
            continue;
        if (address + count > item->Size()) {
            problems << QString::fromUtf16(u"[%1] %2: данные за пределами памяти (%3 байт)")
                            .arg(section, key)
                            .arg(item->Size());
            continue;
        }
        ranges.push_back({address, count});
    }
    // Sorted so the ranges are in memory order, whatever order the keys came in.
    std::sort(ranges.begin(), ranges.end(),
              [](const TRange &a, const TRange &b) { return a.Address < b.Address; });
    return ranges;
}

} // namespace

// Resolves --module arguments: a bus address or a catalogue name.
TLanDevice *TCliApp::FindModule(TLanDevices &devices, const QString &text)
{
    // Text that parses as a decimal number is looked up only as a bus address. Otherwise the first
    // catalogue module whose name matches, ignoring case, is returned; nullptr when none does.
    bool ok = false;
    const int address = text.toInt(&ok, 10);
    if (ok)
        return devices.DeviceByAddr(address);
    for (int i = 0; i < devices.Count(); ++i) {
        if (devices.Device(i)->Name().compare(text, Qt::CaseInsensitive) == 0)
            return devices.Device(i);
    }
    return nullptr;
}

namespace {

// What became of one module in a read or a write.
struct TModuleResult
{
    enum class TState { Done, Absent, Refused, Failed };
    TLanDevice *Device = nullptr;
    TState State = TState::Done;
    // Printed as the last column of the module's line.
    QString Detail;
    // The module was asked for, is held by the file, or answered the presence query: anything
    // short of Done makes the command fail.
    bool Required = false;
    // The state's word when it is none of the usual ones.
    const char *Word = nullptr;
};

// "Память настроек: нет ответа по адресу 0x0078, прочитано 120 из 1024 байт"
QString TransferFailure(const TDeviceMemoryItem &item, const std::exception &e,
                        const char16_t *verb, int done, int total)
{
    // An ENoAnswer gives the unanswered address as four hex digits; any other exception gives
    // ErrorText's wording.
    QString what;
    if (const auto *n = dynamic_cast<const ENoAnswer *>(&e))
        what = QString::fromUtf16(u"нет ответа по адресу 0x%1")
                   .arg(n->Address, 4, 16, QLatin1Char('0'));
    else
        what = ErrorText(e);
    return QString::fromUtf16(u"%1: %2, %3 %4 из %5 байт")
        .arg(item.Name(), what, QString::fromUtf16(verb))
        .arg(done)
        .arg(total);
}

// One line per module on stdout: address, name, state, detail. True when any failed.
bool PrintResults(QTextStream &out, const std::vector<TModuleResult> &results, const char *doneWord)
{
    // The state word is doneWord for Done and the state's own word otherwise, and a non-null Word
    // overrides both. Only a Required result short of Done counts as a failure, so an unnamed
    // absent module prints "absent" without failing.
    bool failed = false;
    for (const TModuleResult &r : results) {
        const char *state = doneWord;
        switch (r.State) {
        case TModuleResult::TState::Done:
            break;
        case TModuleResult::TState::Absent:
            state = "absent";
            break;
        case TModuleResult::TState::Refused:
            state = "refused";
            break;
        case TModuleResult::TState::Failed:
            state = "failed";
            break;
        }
        if (r.Word) state = r.Word;
        out << r.Device->Addr() << '\t' << r.Device->Name() << '\t' << state << '\t' << r.Detail
            << '\n';
        failed = failed || (r.Required && r.State != TModuleResult::TState::Done);
    }
    out.flush();
    return failed;
}

// Checks presence and access; false (with the result filled in) when the module cannot be used.
bool CheckModule(TLanDevice *device, TModuleResult &result)
{
    // An absent module leaves Required as the caller set it. A module that answers presence
    // becomes required below, so an access problem fails the command.
    if (!device->IsPresent()) {
        result.State = TModuleResult::TState::Absent;
        result.Detail = QString::fromUtf16(u"не отвечает");
        return false;
    }
    result.Required = true;
    if (!device->HasAccess()) {
        // AccessAnswered tells a refusal (Refused) from a silent access query (Failed).
        if (device->AccessAnswered) {
            result.State = TModuleResult::TState::Refused;
            result.Detail = QString::fromUtf16(u"отказано в доступе");
        } else {
            result.State = TModuleResult::TState::Failed;
            result.Detail = QString::fromUtf16(u"нет ответа на запрос доступа");
        }
        return false;
    }
    return true;
}

} // namespace

void TCliApp::ShowProgress(const QString &name, int done, int total)
{
    // On a terminal the line is rewritten in place; into a file or a pipe only whole lines go.
    if (errIsTerminal_) {
        err_ << '\r' << name << ": " << done << '/' << total << Qt::flush;
        // Ends the in-place line once the item is complete, so the next output starts on a new
        // line.
        if (done >= total) err_ << Qt::endl;
    } else if (done >= total) {
        err_ << name << ": " << done << '/' << total << Qt::endl;
    }
}

// Used when a transfer fails part-way. On a terminal it ends the unfinished progress line so the
// error does not run onto it; elsewhere nothing was printed for that item.
void TCliApp::BreakProgressLine()
{
    if (errIsTerminal_) err_ << Qt::endl;
}

int TCliApp::Read(const QStringList &args)
{
    QStringList moduleArgs;
    std::vector<TMemoryLocation> memories;
    QString outFile;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Every option here takes a value, so a last word with nothing after it is refused before
        // its name is looked at.
        if (i + 1 >= args.size())
            return Usage(QStringLiteral("%1 needs a value").arg(a));
        if (a == QLatin1String("--module")) {
            moduleArgs << args[++i];
        } else if (a == QLatin1String("--memory")) {
            const auto m = MemoryByName(args[++i]);
            if (!m)
                return Usage(QStringLiteral("--memory takes int, ext or flash"));
            memories.push_back(*m);
        } else if (a == QLatin1String("--out")) {
            outFile = args[++i];
        } else {
            return Usage(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (outFile.isEmpty())
        return Usage(QStringLiteral("read needs --out FILE"));
    // Refused before the bus is touched: a FIFO would hang the save, a device node be replaced.
    if (const QString why = CheckOutputPath(outFile); !why.isEmpty())
        return Fail(QString::fromUtf16(u"нельзя записать в \"%1\": %2").arg(outFile, why));

    // Names are checked against the catalogue before the bus is touched.
    TLanDevices catalogue;
    // This device list has no reader/writer set and is used only to look names up.
    for (const QString &m : moduleArgs) {
        if (!FindModule(catalogue, m))
            return Usage(U(u"неизвестный модуль: ") + m);
    }
    if (!OpenAdapter())
        return Failed;
    OpenDevices();

    // Without --memory only the item named "Память настроек" is wanted. With it, each storable
    // item whose memory was named is wanted.
    const auto wantedItems = [&](TLanDevice *device) {
        std::vector<TDeviceMemoryItem *> items;
        for (int i = 0; i < device->Count(); ++i) {
            TDeviceMemoryItem *item = device->Item(i);
            const bool wanted =
                memories.empty()
                    ? item->Name() == U(u"Память настроек")
                    : InMemorySet(StorableMemories, item->MemID()) &&
                          std::find(memories.begin(), memories.end(), item->MemID()) != memories.end();
            if (wanted)
                items.push_back(item);
        }
        return items;
    };

    // The modules to read: those asked for, or every catalogue module with such a memory.
    std::vector<TLanDevice *> candidates;
    // Repeated --module names are kept once, in the order first given.
    for (const QString &m : moduleArgs) {
        TLanDevice *device = FindModule(*devices_, m);
        if (std::find(candidates.begin(), candidates.end(), device) == candidates.end())
            candidates.push_back(device);
    }
    if (moduleArgs.isEmpty()) {
        for (int i = 0; i < devices_->Count(); ++i)
            if (!wantedItems(devices_->Device(i)).empty())
                candidates.push_back(devices_->Device(i));
    }
    // A module that has none of the wanted memories fails the whole read before any transfer.
    for (TLanDevice *device : candidates)
        if (wantedItems(device).empty())
            return Fail(
                QString::fromUtf16(u"у модуля \"%1\" нет такой памяти").arg(device->Name()));

    std::vector<TModuleResult> results;
    std::vector<TDeviceMemoryItem *> items;
    std::vector<std::vector<std::uint8_t>> images;
    for (TLanDevice *device : candidates) {
        // Required starts true only when modules were named; CheckModule makes every present
        // module required.
        TModuleResult result{device, TModuleResult::TState::Done, {}, !moduleArgs.isEmpty()};
        if (CheckModule(device, result)) {
            int bytes = 0;
            for (TDeviceMemoryItem *item : wantedItems(device)) {
                std::vector<std::uint8_t> image(static_cast<std::size_t>(item->Size()));
                rw_->SetDevice(device);
                rw_->SetItem(item);
                // pos lives outside the try, so the failure detail can say how far the read got.
                int pos = 0;
                try {
                    for (; pos < item->Size(); pos += Piece) {
                        const int n = std::min(Piece, item->Size() - pos);
                        // Cleared before each piece. On failure, pos plus Confirmed gives the
                        // bytes read so far.
                        rw_->Confirmed = 0;
                        rw_->Read(pos, n, image.data() + pos);
                        ShowProgress(item->FullName(), pos + n, item->Size());
                    }
                } catch (const std::exception &e) {
                    BreakProgressLine();
                    result.State = TModuleResult::TState::Failed;
                    result.Detail =
                        TransferFailure(*item, e, u"прочитано", pos + rw_->Confirmed, item->Size());
                    // The first failing item ends this module's reads. Since the module is present
                    // and therefore required, the failure also stops the file from being written
                    // below.
                    break;
                }
                bytes += item->Size();
                items.push_back(item);
                images.push_back(std::move(image));
            }
            // For example, two items of 1024 and 256 bytes give "прочитано 1280 байт".
            if (result.State == TModuleResult::TState::Done)
                result.Detail = QString::fromUtf16(u"прочитано %1 байт").arg(bytes);
        }
        results.push_back(result);
    }

    const bool failed = PrintResults(out_, results, "saved");
    // A backup is written whole or not at all: a failed module leaves FILE as it was.
    if (failed)
        return Fail(
            QString::fromUtf16(u"не все модули прочитаны, файл %1 не записан").arg(outFile));
    // Reached when no candidate module was present; nothing was read, so nothing is saved.
    if (items.empty()) return Fail(U(u"ни один модуль не ответил, файл не записан"));

    TFileRW file(outFile, true);
    file.AcceptAll = true;
    // Each image is written from offset 0 after its device and item are selected; Flush then saves
    // the file.
    for (std::size_t i = 0; i < items.size(); ++i) {
        file.SetDevice(items[i]->Device());
        file.SetItem(items[i]);
        file.Write(0, items[i]->Size(), images[i].data());
    }
    file.Flush();
    err_ << QString::fromUtf16(u"сохранено в %1: %2 памяти").arg(outFile).arg(items.size()) << Qt::endl;
    return Ok;
}

// Checks arguments, names and the whole file before WritePlans opens the adapter. A damaged chunk,
// data past an item's end, a partial image, or a named module with no data in the file each refuse
// the write with nothing sent.
int TCliApp::Write(const QStringList &args)
{
    QString fileName;
    QStringList moduleArgs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--module")) {
            if (i + 1 >= args.size())
                return Usage(QStringLiteral("--module needs a value"));
            moduleArgs << args[++i];
        } else if (a == QLatin1String("--allow-model-change")) {
            // Kept in a member, which WritePlans passes to the write job.
            allowModelChange_ = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("unknown option %1").arg(a));
        } else if (fileName.isEmpty()) {
            fileName = a;
        } else {
            return Usage(QStringLiteral("write takes one file"));
        }
    }
    if (fileName.isEmpty())
        return Usage(QStringLiteral("write needs a configuration file"));
    TLanDevices catalogue;
    for (const QString &m : moduleArgs) {
        if (!FindModule(catalogue, m))
            return Usage(U(u"неизвестный модуль: ") + m);
    }
    if (!QFileInfo::exists(fileName))
        return Fail(U(u"файл не найден: ") + fileName);

    // The whole file is checked before anything is written.
    TFileRW file(fileName, false);
    QStringList problems;
    std::vector<TWritePlan> plans;
    for (int i = 0; i < catalogue.Count(); ++i) {
        TLanDevice *device = catalogue.Device(i);
        if (!file.HasSection(device->Name()))
            continue;
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            if (!InMemorySet(StorableMemories, item->MemID()) || !file.HoldsItem(item))
                continue;
            // An item with no usable chunk in the file gets no plan. Otherwise Total sums the
            // ranges' byte counts, and the whole item is read from the file into Image.
            TWritePlan plan{item, FileRanges(file, item, problems), {}, 0};
            if (plan.Ranges.empty())
                continue;
            for (const TRange &r : plan.Ranges)
                plan.Total += r.Count;
            plan.Image.resize(static_cast<std::size_t>(item->Size()));
            file.SetDevice(device);
            file.SetItem(item);
            file.Read(0, item->Size(), plan.Image.data());
            plans.push_back(std::move(plan));
        }
    }
    // Reading the chunks notes what in them is damaged; the check lists everything else the
    // file holds that is not a sound chunk of a known memory.
    problems = CheckConfigFile(file, catalogue) + problems;
    // The same fault can be reported by both the chunk reads and the check, so duplicates are
    // dropped before listing.
    problems.removeDuplicates();
    if (!problems.isEmpty())
        return Fail(U(u"файл повреждён, ничего не записано:\n  ") + problems.join(QStringLiteral("\n  ")));
    if (plans.empty())
        return Fail(U(u"в файле нет данных модулей: ") + fileName);
    // Only whole images are restored here: a partial one holds 00 for the bytes the pages do
    // not show, which must never reach a module.
    for (const TWritePlan &plan : plans) {
        if (!file.HoldsWholeImage(plan.Item))
            return Fail(QString::fromUtf16(u"файл содержит неполный образ памяти \"%1\", его может "
                                           u"загрузить только окно программы; ничего не записано")
                            .arg(plan.Item->FullName()));
    }

    // A named module must be one the file holds data for; the catalogue check above already proved
    // its name exists.
    const auto inFile = [&](int address) {
        return std::any_of(plans.begin(), plans.end(),
                           [&](const TWritePlan &p) { return p.Item->Device()->Addr() == address; });
    };
    for (const QString &m : moduleArgs) {
        TLanDevice *device = FindModule(catalogue, m);
        if (!inFile(device->Addr()))
            return Fail(
                QString::fromUtf16(u"в файле нет данных модуля \"%1\"").arg(device->Name()));
    }
    return WritePlans(plans, moduleArgs);
}

int TCliApp::WritePlans(std::vector<TWritePlan> &plans, const QStringList &moduleArgs)
{
    // A module is written when any plan's item belongs to its address.
    const auto inFile = [&](int address) {
        return std::any_of(plans.begin(), plans.end(),
                           [&](const TWritePlan &p) { return p.Item->Device()->Addr() == address; });
    };
    // The modules to write, in catalogue order (or as named): every one the plans hold.
    std::vector<TLanDevice *> chosen;
    if (!OpenAdapter()) return Failed;
    OpenDevices();
    if (!moduleArgs.isEmpty()) {
        for (const QString &m : moduleArgs) {
            TLanDevice *device = FindModule(*devices_, m);
            if (std::find(chosen.begin(), chosen.end(), device) == chosen.end())
                chosen.push_back(device);
        }
    } else {
        for (int i = 0; i < devices_->Count(); ++i)
            if (inFile(devices_->Device(i)->Addr())) chosen.push_back(devices_->Device(i));
    }

    // The job records the snapshots of the bytes it changes in this store, so the store must
    // outlive the write loop.
    TSnapshots snapshots;
    TWriteJob job(*devices_);
    job.AllowModelChange = allowModelChange_;
    job.Snapshots = &snapshots;
    job.CheckAccess = true;
    // Polled by the job between blocks. The flag is cleared just before the handlers are
    // installed.
    job.Cancelled = [] { return g_interrupted.load(); };
    job.Progress = [this](const QString &name, int done, int total) {
        ShowProgress(name, done, total);
    };
    // Ends an in-place progress line when a write fails, so the failure text starts on its own
    // line.
    job.OnFailure = [this] { BreakProgressLine(); };

    // The main unit is checked and its model read before anything is written: its model
    // decides how much of its memories exists, and a plan that would change it is refused
    // whole.
    std::vector<TWriteReport> reports;
    std::optional<TWriteReport> mainUnusable;
    const auto mainIt = std::find_if(chosen.begin(), chosen.end(),
                                     [](TLanDevice *d) { return d->Addr() == AddrMain; });
    if (mainIt != chosen.end()) {
        TWriteReport report;
        // A failed check with ModelChange set refuses the whole command before any module is
        // written. Any other failed check only marks the main unit unusable: its report is printed
        // in turn, and the other modules are still written.
        if (!job.Check(*mainIt, plans, report)) {
            if (report.ModelChange)
                return Fail(QString::fromUtf16(u"модель в файле: %1, у главного модуля: %2; файл "
                                               u"другой модели не записан, ничего не записано "
                                               u"(сменить модель модуля: --allow-model-change)")
                                .arg(TCatalogueRules::Program().ModelName(report.ModelPlanned),
                                     TCatalogueRules::Program().ModelName(report.ModelHeld)));
            mainUnusable = report;
        }
    }

    // Every module in turn; a signal stops the write between blocks, and what was done is
    // still reported.
    g_interrupted = false;
    // The handlers are installed only around the write loop and reset to the defaults right after
    // it, so ^C outside the loop ends the program as usual.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    for (TLanDevice *device : chosen) {
        if (device->Addr() == AddrMain && mainUnusable) {
            reports.push_back(*mainUnusable);
            continue;
        }
        // Once interrupted, each remaining module gets a not-tried report instead of a write, so
        // every module still has its line.
        if (g_interrupted) {
            reports.push_back(job.NotTried(device));
            continue;
        }
        TWriteReport report = job.Write(device, plans);
        // Lock lines go to stderr, keeping stdout to one result line per module.
        for (const QString &line : report.LockLines)
            err_ << line << Qt::endl;
        reports.push_back(std::move(report));
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    std::vector<TModuleResult> results;
    for (const TWriteReport &r : reports) {
        // Failed is the default. Interrupted keeps that state and adds the word "interrupted", and
        // any state not listed also prints as failed.
        TModuleResult result{r.Device, TModuleResult::TState::Failed, r.Detail, r.Required};
        switch (r.State) {
        case TWriteReport::TState::Done:
            result.State = TModuleResult::TState::Done;
            break;
        case TWriteReport::TState::Absent:
            result.State = TModuleResult::TState::Absent;
            break;
        case TWriteReport::TState::Refused:
            result.State = TModuleResult::TState::Refused;
            break;
        case TWriteReport::TState::Interrupted:
            result.Word = "interrupted";
            break;
        default:
            break;
        }
        results.push_back(result);
    }
    const bool failed = PrintResults(out_, results, "verified");
    // An interrupt takes precedence over failures: after every line is printed, the exit status is
    // Interrupted even when other modules failed.
    if (g_interrupted) {
        err_ << "korvan-cli: " << U(u"запись прервана, см. строки модулей выше") << Qt::endl;
        return Interrupted;
    }
    if (failed) return Fail(U(u"записано не всё, см. строки модулей выше"));
    return Ok;
}

int TCliApp::Monitor(const QStringList &args)
{
    std::optional<int> seconds;
    for (int i = 0; i < args.size(); ++i) {
        // Only --seconds is accepted, from 0 up to a year. A --seconds with no value falls through
        // to the unknown-option error.
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = ParseNumber(args[++i], 0, 365 * 24 * 3600);
            if (!seconds)
                return Usage(QStringLiteral("--seconds takes a whole number of seconds"));
        } else {
            return Usage(QStringLiteral("unknown option %1").arg(args[i]));
        }
    }
    if (!OpenAdapter())
        return Failed;
    OpenDevices();
    // Both hooks go onto the adapter before the loop runs, so records arriving from the first tick
    // on reach OnAdd.
    devices_->InstallMessageHook(*adapter_);
    TLogger &logger = InstallLogger(*adapter_);
    std::uint32_t lastPrinted = 0;
    bool anyPrinted = false;
    // Called after each addition to the log. It prints the newest record: its number in three
    // digits, its time right-aligned in eight columns, then its decoded text.
    logger.OnAdd = [&](TLogger &log) {
        if (log.Records().empty())
            return;
        const TLogData &record = log.Records().back();
        if (anyPrinted && record.Number == lastPrinted)
            return; // a repeated notice only refreshed its time
        anyPrinted = true;
        lastPrinted = record.Number;
        out_ << QString::asprintf("%3.3u ", record.Number)
             << QStringLiteral("%1 ").arg(log.TimeText(&record), 8) << log.DecodeRecord(record)
             << Qt::endl;
    };

    g_interrupted = false;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool lost = false;
    QTimer tick;
    // The paced send queue and the link check, as the program's memory-update timer does.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // A lost link ends the loop; it is reported as a failure after the cleanup below.
        if (adapter_->IsOffline()) {
            lost = true;
            loop.quit();
            return;
        }
        adapter_->SendNextQueued();
        // The stop checks come after the send, so every tick still serves the queue. Signals and
        // the time limit are seen within one 50 ms tick, and --seconds 0 stops at the first tick.
        if (g_interrupted || (seconds && clock.elapsed() >= qint64(*seconds) * 1000))
            loop.quit();
    });
    tick.start(50);
    loop.exec();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Deliver what already arrived; closing the link notes a loss not yet reported.
    QCoreApplication::processEvents();
    adapter_->Disconnect();
    QCoreApplication::processEvents();
    // OnAdd captures this method's locals by reference, so it is cleared before they go out of
    // scope.
    logger.OnAdd = nullptr;
    if (lost)
        return Fail(U(u"адаптер не найден: ") + description_);
    // Messages the reader dropped make the run fail with a count, such as "пропущено 3 сообщения".
    if (const unsigned long missed = adapter_->LostMessages())
        return Fail(U(u"пропущено ") +
                    CountText(static_cast<long long>(missed), u"сообщение", u"сообщения",
                              u"сообщений"));
    return Ok;
}

} // namespace korvan
