#include "cliapp.h"

#include <atomic>
#include <csignal>
#include <map>
#include <optional>
#include <algorithm>

#include <QFileInfo>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "hexbytes.h"
#include "monitor/decoder.h"
#include "monitor/logger.h"
#include "showdiff.h"
#include "writelocks.h"

namespace korvan {

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int)
{
    g_interrupted = true;
}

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
        if (code != NoticeAdapterFound)
            err_ << "korvan-cli: " << text << Qt::endl;
    }
    void AddMessage(const TLanMsg &) override {}

private:
    QTextStream &err_;
};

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

TCliApp::TCliApp(QTextStream &out, QTextStream &err) : out_(out), err_(err) {}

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
        "                                  present/absent, granted/denied/-, version\n"
        "  read [--module M]... [--memory int|ext|flash]... --out FILE\n"
        "                                  save whole memory images as a configuration file\n"
        "  write FILE [--module M]...      write a configuration file to the modules (what they\n"
        "                                  lock excepted), finish, read back and compare\n"
        "  show [FILE] [--module M]...     every setting of FILE or of the modules: module, page,\n"
        "                                  category, setting, value, default/set/locked\n"
        "  diff A [B] [--module M]...      the settings that differ between files A and B, or A\n"
        "                                  and the modules; exit 0 same, 1 different, 2 trouble\n"
        "  monitor [--seconds N]           print every bus record until N seconds pass or ^C\n"
        "  decode HEX...                   decode bus frames (\"12 07 02\" or \"120702\")\n"
        "  send --dst A --cmd C [--src A] [--data HEX] [--request] [--answer] [--wait MS]\n"
        "                                  send one message; with --wait print the answer\n"
        "\n"
        "M is a bus address or a module name as in the catalogue.\n"
        "Exit status: 0 done, 1 failed, 2 usage error.\n");
}

int TCliApp::Usage(const QString &message)
{
    err_ << "korvan-cli: " << message << "\n" << UsageText() << Qt::flush;
    return UsageError;
}

int TCliApp::Fail(const QString &message)
{
    err_ << "korvan-cli: " << message << Qt::endl;
    return Failed;
}

int TCliApp::Run(const QStringList &arguments)
{
    QStringList args = arguments;
    std::optional<QString> adapter;
    QString command;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (command.isEmpty()) {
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
            if (a.startsWith(QLatin1String("-")))
                return Usage(QStringLiteral("unknown option %1").arg(a));
            command = a;
        } else {
            rest << a;
        }
    }
    if (command.isEmpty())
        return Usage(QStringLiteral("no command given"));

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

    try {
        if (command == QLatin1String("modules"))
            return rest.isEmpty() ? Modules() : Usage(QStringLiteral("modules takes no options"));
        if (command == QLatin1String("read"))
            return Read(rest);
        if (command == QLatin1String("write"))
            return Write(rest);
        if (command == QLatin1String("monitor"))
            return Monitor(rest);
        if (command == QLatin1String("decode"))
            return Decode(rest);
        if (command == QLatin1String("send"))
            return Send(rest);
        if (command == QLatin1String("show") || command == QLatin1String("diff")) {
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

bool TCliApp::OpenAdapter()
{
    adapter_ = std::make_unique<TAdapter>();
    adapter_->SetLogger(std::make_unique<TStderrSink>(err_));
    adapter_->SetDescription(description_);
    if (adapter_->IsOffline()) {
        Fail(U(u"адаптер не найден: ") + description_);
        return false;
    }
    return true;
}

void TCliApp::OpenDevices()
{
    rw_ = std::make_unique<TLanRW>(adapter_.get());
    rw_->Commits = true;
    rw_->Memories = StorableMemories;
    devices_ = std::make_unique<TLanDevices>();
    devices_->SetRW(rw_.get());
}

QString TCliApp::VersionText(int address)
{
    TAdapter::TAnswer answer;
    if (!adapter_->Request(AddrPC, static_cast<std::uint8_t>(address), 48, 0, nullptr, answer,
                           TLanRW::TimeoutMs))
        return QStringLiteral("-");
    const auto hex2 = [](std::uint8_t b) { return QStringLiteral("%1").arg(int(b), 2, 16, QLatin1Char('0')); };
    if (address == AddrMain)
        return QStringLiteral("%1.%2 ").arg(hex2(answer[0]), hex2(answer[1])) + U(u"от") +
               QStringLiteral(" %1.%2.20%3").arg(hex2(answer[2]), hex2(answer[3]), hex2(answer[4]));
    if (address == AddrGSM && answer[0] == 80)
        return QStringLiteral("P.%1").arg(int(answer[1]));
    return QStringLiteral("%1.%2").arg(int(answer[0])).arg(int(answer[1]));
}

int TCliApp::Modules()
{
    if (!OpenAdapter())
        return Failed;
    OpenDevices();
    for (int i = 0; i < devices_->Count(); ++i) {
        TLanDevice *device = devices_->Device(i);
        const bool present = device->IsPresent();
        QString access = QStringLiteral("-");
        QString version = QStringLiteral("-");
        if (present) {
            access = device->HasAccess() ? QStringLiteral("granted") : QStringLiteral("denied");
            version = VersionText(device->Addr());
        }
        out_ << device->Addr() << '\t' << device->Name() << '\t'
             << (present ? "present" : "absent") << '\t' << access << '\t' << version << '\n';
    }
    out_.flush();
    if (adapter_->IsOffline())
        return Fail(U(u"адаптер не найден: ") + description_);
    return Ok;
}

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
    TDecodeState state;
    for (const auto &bytes : frames) {
        TLogData record;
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

int TCliApp::Send(const QStringList &args)
{
    std::optional<int> dst, cmd, wait;
    int src = AddrPC;
    std::vector<std::uint8_t> data;
    bool isRequest = false;
    bool isAnswer = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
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
    if (data.size() > std::size_t(*dst == 0 ? 2 : LanMaxData))
        return Usage(QStringLiteral("too many data bytes for one message"));
    if (wait && *dst == 0)
        return Usage(QStringLiteral("a broadcast gets no answer to wait for"));
    if (!OpenAdapter())
        return Failed;
    const int len = static_cast<int>(data.size());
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
    if (adapter_->IsOffline())
        return Fail(U(u"адаптер не найден: ") + description_);
    return Ok;
}

namespace {

// A byte range of one memory item.
struct TRange
{
    int Address;
    int Count;
};

// The chunk ranges a configuration file holds for an item: key = item name + chunk number,
// value = the chunk's bytes from offset 0.
std::vector<TRange> FileRanges(const TFileRW &file, const TDeviceMemoryItem *item,
                               QStringList &problems)
{
    std::vector<TRange> ranges;
    const QString section = item->Device()->Name();
    const QString &name = item->Name();
    for (const QString &key : file.Ini().Keys(section)) {
        const std::optional<int> parsed = TFileRW::ChunkOfKey(key, name);
        if (!parsed || *parsed < 0)
            continue;
        const int chunk = *parsed;
        const QString value = file.Ini().Value(section, key).value_or(QString());
        const int count = std::min<int>(static_cast<int>(value.size() / 2), TFileRW::ChunkSize);
        const int address = chunk * TFileRW::ChunkSize;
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
    std::sort(ranges.begin(), ranges.end(),
              [](const TRange &a, const TRange &b) { return a.Address < b.Address; });
    return ranges;
}

} // namespace

// Resolves --module arguments: a bus address or a catalogue name.
static TLanDevice *FindModule(TLanDevices &devices, const QString &text)
{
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

int TCliApp::Read(const QStringList &args)
{
    QStringList moduleArgs;
    std::vector<TMemoryLocation> memories;
    QString outFile;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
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

    // Names are checked against the catalogue before the bus is touched.
    TLanDevices catalogue;
    for (const QString &m : moduleArgs) {
        if (!FindModule(catalogue, m))
            return Usage(U(u"неизвестный модуль: ") + m);
    }
    if (!OpenAdapter())
        return Failed;
    OpenDevices();

    std::vector<TLanDevice *> chosen;
    if (!moduleArgs.isEmpty()) {
        for (const QString &m : moduleArgs) {
            TLanDevice *device = FindModule(*devices_, m);
            if (std::find(chosen.begin(), chosen.end(), device) != chosen.end())
                continue;
            if (!device->IsPresent())
                return Fail(QString::fromUtf16(u"модуль \"%1\" (адрес %2) не отвечает")
                                .arg(device->Name())
                                .arg(device->Addr()));
            if (!device->HasAccess())
                return Fail(QString::fromUtf16(u"\"%1\": отказано в доступе").arg(device->Name()));
            chosen.push_back(device);
        }
    } else {
        for (int i = 0; i < devices_->Count(); ++i) {
            TLanDevice *device = devices_->Device(i);
            if (device->IsPresent() && device->HasAccess())
                chosen.push_back(device);
        }
    }

    std::vector<TDeviceMemoryItem *> items;
    for (TLanDevice *device : chosen) {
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
    }
    if (items.empty())
        return Fail(U(u"нет памяти для чтения у выбранных модулей"));

    // Everything is read before the file is touched: a failed read leaves no file behind.
    std::vector<std::vector<std::uint8_t>> images;
    for (TDeviceMemoryItem *item : items) {
        std::vector<std::uint8_t> image(static_cast<std::size_t>(item->Size()));
        rw_->SetDevice(item->Device());
        rw_->SetItem(item);
        for (int pos = 0; pos < item->Size(); pos += Piece) {
            const int n = std::min(Piece, item->Size() - pos);
            rw_->Read(pos, n, image.data() + pos);
            err_ << '\r' << item->FullName() << ": " << pos + n << '/' << item->Size() << Qt::flush;
        }
        err_ << Qt::endl;
        images.push_back(std::move(image));
    }

    TFileRW file(outFile, true);
    file.AcceptAll = true;
    for (std::size_t i = 0; i < items.size(); ++i) {
        file.SetDevice(items[i]->Device());
        file.SetItem(items[i]);
        file.Write(0, items[i]->Size(), images[i].data());
    }
    file.Flush();
    err_ << QString::fromUtf16(u"сохранено в %1: %2 памяти").arg(outFile).arg(items.size()) << Qt::endl;
    return Ok;
}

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
    struct TPlan
    {
        TDeviceMemoryItem *Item;
        std::vector<TRange> Ranges;
        std::vector<std::uint8_t> Image;
    };
    std::vector<TPlan> plans;
    for (int i = 0; i < catalogue.Count(); ++i) {
        TLanDevice *device = catalogue.Device(i);
        if (!file.HasSection(device->Name()))
            continue;
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            if (!InMemorySet(StorableMemories, item->MemID()) || !file.HoldsItem(item))
                continue;
            TPlan plan{item, FileRanges(file, item, problems), {}};
            if (plan.Ranges.empty())
                continue;
            plan.Image.resize(static_cast<std::size_t>(item->Size()));
            file.SetDevice(device);
            file.SetItem(item);
            file.Read(0, item->Size(), plan.Image.data());
            plans.push_back(std::move(plan));
        }
    }
    // Reading the chunks notes what in them is damaged.
    problems = file.Problems() + problems;
    if (!problems.isEmpty())
        return Fail(U(u"файл повреждён, ничего не записано:\n  ") + problems.join(QStringLiteral("\n  ")));
    if (plans.empty())
        return Fail(U(u"в файле нет данных модулей: ") + fileName);

    if (!OpenAdapter())
        return Failed;
    OpenDevices();

    // The modules to write, in catalogue order.
    std::vector<TLanDevice *> chosen;
    const auto inFile = [&](int address) {
        return std::any_of(plans.begin(), plans.end(),
                           [&](const TPlan &p) { return p.Item->Device()->Addr() == address; });
    };
    if (!moduleArgs.isEmpty()) {
        for (const QString &m : moduleArgs) {
            TLanDevice *device = FindModule(*devices_, m);
            if (std::find(chosen.begin(), chosen.end(), device) != chosen.end())
                continue;
            if (!inFile(device->Addr()))
                return Fail(QString::fromUtf16(u"в файле нет данных модуля \"%1\"").arg(device->Name()));
            chosen.push_back(device);
        }
    } else {
        for (int i = 0; i < devices_->Count(); ++i) {
            TLanDevice *device = devices_->Device(i);
            if (!inFile(device->Addr()))
                continue;
            if (!device->IsPresent()) {
                err_ << QString::fromUtf16(u"модуль \"%1\" не отвечает, пропущен").arg(device->Name()) << Qt::endl;
                continue;
            }
            chosen.push_back(device);
        }
    }
    for (TLanDevice *device : chosen) {
        if (!device->IsPresent())
            return Fail(QString::fromUtf16(u"модуль \"%1\" (адрес %2) не отвечает")
                            .arg(device->Name())
                            .arg(device->Addr()));
        if (!device->HasAccess())
            return Fail(QString::fromUtf16(u"\"%1\": отказано в доступе").arg(device->Name()));
    }
    if (chosen.empty())
        return Fail(U(u"ни один модуль из файла не отвечает"));

    // Write every byte the file holds, module by module, each pass ended by its finish command.
    for (TLanDevice *device : chosen) {
        for (TPlan &plan : plans) {
            if (plan.Item->Device()->Addr() != device->Addr())
                continue;
            TDeviceMemoryItem *item = device->ItemByMemID(plan.Item->MemID());
            // Settings the module locks keep the module's values; their bytes are not written.
            KeepModuleLocks(*rw_, *item, plan.Image, plan.Ranges, err_);
            int total = 0;
            for (const TRange &r : plan.Ranges)
                total += r.Count;
            int done = 0;
            rw_->SetDevice(device);
            rw_->SetItem(item);
            try {
                for (const TRange &r : plan.Ranges) {
                    for (int pos = r.Address; pos < r.Address + r.Count; pos += Piece) {
                        const int n = std::min(Piece, r.Address + r.Count - pos);
                        rw_->Write(pos, n, plan.Image.data() + pos);
                        done += n;
                        err_ << '\r' << item->FullName() << ": " << done << '/' << total << Qt::flush;
                    }
                }
            } catch (const EKorvan &e) {
                err_ << Qt::endl;
                return Fail(QString::fromUtf16(u"запись прервана: %1\n  %2: записано %3 байт из %4")
                                .arg(e.Text(), item->FullName())
                                .arg(done)
                                .arg(total));
            }
            err_ << Qt::endl;
        }
        rw_->SetDevice(device);
        rw_->Finish();
    }

    // Read back what was written and compare.
    for (TLanDevice *device : chosen) {
        for (const TPlan &plan : plans) {
            if (plan.Item->Device()->Addr() != device->Addr())
                continue;
            TDeviceMemoryItem *item = device->ItemByMemID(plan.Item->MemID());
            rw_->SetDevice(device);
            rw_->SetItem(item);
            for (const TRange &r : plan.Ranges) {
                std::vector<std::uint8_t> back(static_cast<std::size_t>(r.Count));
                for (int pos = 0; pos < r.Count; pos += Piece)
                    rw_->Read(r.Address + pos, std::min(Piece, r.Count - pos), back.data() + pos);
                for (int k = 0; k < r.Count; ++k) {
                    const std::uint8_t want = plan.Image[std::size_t(r.Address + k)];
                    if (back[std::size_t(k)] != want)
                        return Fail(QString::fromUtf16(
                                        u"%1: по адресу 0x%2 записано %3, прочитано %4")
                                        .arg(item->FullName())
                                        .arg(r.Address + k, 4, 16, QLatin1Char('0'))
                                        .arg(int(want), 2, 16, QLatin1Char('0'))
                                        .arg(int(back[std::size_t(k)]), 2, 16, QLatin1Char('0')));
                }
            }
        }
        err_ << QString::fromUtf16(u"%1: записано и проверено").arg(device->Name()) << Qt::endl;
    }
    return Ok;
}

int TCliApp::Monitor(const QStringList &args)
{
    std::optional<int> seconds;
    for (int i = 0; i < args.size(); ++i) {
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
    devices_->InstallMessageHook(*adapter_);
    TLogger &logger = InstallLogger(*adapter_);
    std::uint32_t lastPrinted = 0;
    bool anyPrinted = false;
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
        if (adapter_->IsOffline()) {
            lost = true;
            loop.quit();
            return;
        }
        adapter_->SendNextQueued();
        if (g_interrupted || (seconds && clock.elapsed() >= qint64(*seconds) * 1000))
            loop.quit();
    });
    tick.start(50);
    loop.exec();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Deliver what already arrived.
    QCoreApplication::processEvents();
    logger.OnAdd = nullptr;
    if (lost)
        return Fail(U(u"адаптер не найден: ") + description_);
    return Ok;
}

} // namespace korvan
