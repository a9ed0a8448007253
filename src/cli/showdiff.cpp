/*
 * Turns configuration files, or memories read from the modules over the bus, into one
 * tab-separated line per setting. Parse resolves --module names or addresses against a locally
 * built device list and checks that the files exist. Show or Diff then fill memory images keyed by
 * bus address and memory: from FileImage on a file that passed CheckConfigFile, or from ReadModule
 * after OpenModules has set up the shared channel (rw_) and device list (devices_). Every
 * catalogue setting whose memory has an image is then evaluated against those images. All output
 * goes through Line, so no field can break the line format.
 */
#include "showdiff.h"

#include <algorithm>
#include <map>

#include <QFileInfo>

#include "buslink/korvanerror.h"
#include "catalogue/catalogue.h"
#include "catalogue/fileimage.h"
#include "catalogue/modulelocks.h"
#include "cliapp.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "filecheck.h"

namespace korvan {

namespace {

// Reads a memory in pieces, so progress can be shown.
constexpr int Piece = 256;
// A memory up to this size is read whole by show.
constexpr int WholeMemory = 4096;

// diff's exit statuses.
constexpr int Same = 0;
constexpr int Different = 1;
// Diff uses Trouble for parse failures, damaged or empty files and bus errors alike, so its caller
// only tells differences (1) from failure (2).
constexpr int Trouble = 2;

// Wraps a UTF-16 literal, which is how the Russian messages are built.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A field as one printable piece: control characters (a user's text may hold line breaks
// or a bell) are written as escapes, so every setting stays one line of tab-separated fields.
QString Printable(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        // The backslash is escaped too, so a literal backslash in the text can never be read back
        // as the start of an escape.
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Escapes each field before joining with tabs, so a tab inside a field becomes \t and cannot split
// it.
QString Line(const QStringList &fields)
{
    QStringList printable;
    for (const QString &f : fields)
        printable << Printable(f);
    return printable.join(QLatin1Char('\t'));
}

// A value in a line: its text, or "-" when its memory is not known.
QString Shown(const TSettingValue &value)
{
    return value.Known ? value.Text : QStringLiteral("-");
}

// A decimal number is taken as a bus address and looked up with DeviceByAddr, giving nullptr when
// no module has it. Any other text is matched against module names regardless of case, and the
// first match wins.
TLanDevice *FindModule(TLanDevices &devices, const QString &text)
{
    bool ok = false;
    const int address = text.toInt(&ok, 10);
    if (ok) return devices.DeviceByAddr(address);
    for (int i = 0; i < devices.Count(); ++i) {
        if (devices.Device(i)->Name().compare(text, Qt::CaseInsensitive) == 0)
            return devices.Device(i);
    }
    return nullptr;
}

using TKey = std::pair<int, int>; // bus address, memory

// Both overloads give the same key for a setting and for the memory item holding it, which is how
// a setting finds its image in the maps.
TKey KeyOf(const TSetting &s)
{
    return {s.LanAddr(), s.Mem()};
}

TKey KeyOf(const TDeviceMemoryItem &item)
{
    return {item.Device()->Addr(), item.MemID()};
}

} // namespace

struct TShowDiff::TArgs
{
    QStringList Files;
    // Bus addresses of the chosen modules, each once, in the order given.
    std::vector<int> Modules;

    // An empty Modules list means no --module was given, so every module is wanted.
    bool Wants(int address) const
    {
        return Modules.empty() ||
               std::find(Modules.begin(), Modules.end(), address) != Modules.end();
    }
};

TShowDiff::TShowDiff(QTextStream &out, QTextStream &err, TOpenAdapter openAdapter)
    : out_(out), err_(err), openAdapter_(std::move(openAdapter))
{
}

// devices_ is released before rw_ because OpenModules handed the device list rw_'s raw pointer.
TShowDiff::~TShowDiff()
{
    devices_.reset();
    rw_.reset();
}

int TShowDiff::UsageError(const QString &message)
{
    // Prints the message and the full usage text, then returns TCliApp's usage-error status for
    // the caller to pass on.
    err_ << "korvan-cli: " << message << "\n" << TCliApp::UsageText() << Qt::flush;
    return TCliApp::UsageError;
}

void TShowDiff::Report(const QString &message)
{
    err_ << "korvan-cli: " << message << Qt::endl;
}

bool TShowDiff::Parse(const QStringList &args, int maxFiles, TArgs &parsed, int &status)
{
    // The usage-error status is set first, so every early return below carries it; only the
    // missing-file check switches it to Failed.
    status = TCliApp::UsageError;
    // A locally built device list resolves --module, so parsing needs no adapter.
    TLanDevices catalogue;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--module")) {
            if (i + 1 >= args.size()) {
                UsageError(QStringLiteral("--module needs a value"));
                return false;
            }
            TLanDevice *device = FindModule(catalogue, args[++i]);
            if (!device) {
                UsageError(U(u"неизвестный модуль: ") + args[i]);
                return false;
            }
            auto &chosen = parsed.Modules;
            // A module named twice, say once by address and once by name, is kept only once.
            if (std::find(chosen.begin(), chosen.end(), device->Addr()) == chosen.end())
                chosen.push_back(device->Addr());
        } else if (a.startsWith(QLatin1String("--"))) {
            UsageError(QStringLiteral("unknown option %1").arg(a));
            return false;
        } else if (parsed.Files.size() < maxFiles) {
            parsed.Files << a;
        } else {
            UsageError(QStringLiteral("too many files"));
            return false;
        }
    }
    // Existence is checked only after every option has parsed, so a usage error is reported before
    // a missing file.
    for (const QString &file : std::as_const(parsed.Files)) {
        if (!QFileInfo::exists(file)) {
            Report(U(u"файл не найден: ") + file);
            status = TCliApp::Failed;
            return false;
        }
    }
    return true;
}

bool TShowDiff::OpenModules()
{
    // openAdapter_ reports its own failure, so nothing more is reported here. The channel is
    // limited to StorableMemories before the device list is attached to it.
    TAdapter *adapter = openAdapter_();
    if (!adapter) return false;
    rw_ = std::make_unique<TLanRW>(adapter);
    rw_->Memories = StorableMemories;
    devices_ = std::make_unique<TLanDevices>();
    devices_->SetRW(rw_.get());
    return true;
}

bool TShowDiff::CheckModule(TLanDevice &device, bool chosen, bool &skip)
{
    skip = false;
    QString problem;
    if (!device.IsPresent())
        problem = QString::fromUtf16(u"модуль \"%1\" (адрес %2) не отвечает")
                      .arg(device.Name())
                      .arg(device.Addr());
    else if (!device.HasAccess())
        problem = QString::fromUtf16(u"\"%1\": отказано в доступе").arg(device.Name());
    if (problem.isEmpty()) return true;
    // A silent or refusing module fails only when it was chosen; otherwise skip is set and true
    // returned, so Show passes over it quietly.
    if (!chosen) {
        skip = true;
        return true;
    }
    Report(problem);
    return false;
}

TMemoryImage TShowDiff::ReadModule(TDeviceMemoryItem &item, int first, int end)
{
    TMemoryImage image;
    // The image always has the item's full size. When only part is read, Held marks that part:
    // size 65536, first 1000 and end 1300 give 300 held bytes. A full read leaves Held empty.
    image.Bytes.resize(static_cast<std::size_t>(item.Size()));
    first = std::clamp(first, 0, item.Size());
    // A negative end means the item's end; otherwise end is kept between first and the size.
    end = end < 0 ? item.Size() : std::clamp(end, first, item.Size());
    if (first > 0 || end < item.Size()) {
        image.Held.assign(image.Bytes.size(), false);
        std::fill(image.Held.begin() + first, image.Held.begin() + end, true);
    }
    // The shared channel is pointed at this item before reading, so OpenModules must have run
    // first.
    rw_->SetDevice(item.Device());
    rw_->SetItem(&item);
    // Reads go in Piece-byte chunks with a shorter last one. Progress counts from first and is
    // redrawn after \r: 300 bytes print 256/300, then 300/300.
    for (int pos = first; pos < end; pos += Piece) {
        const int n = std::min(Piece, end - pos);
        rw_->Read(pos, n, image.Bytes.data() + pos);
        err_ << '\r' << item.FullName() << ": " << pos + n - first << '/' << end - first
             << Qt::flush;
    }
    err_ << Qt::endl;
    return image;
}

int TShowDiff::Show(const QStringList &args)
{
    TArgs parsed;
    int status = TCliApp::Ok;
    // Show accepts at most one file; without one it reads the modules.
    if (!Parse(args, 1, parsed, status)) return status;
    const TCatalogue &catalogue = TCatalogue::Program();
    // names is a local device list for module names and file items, kept separate from the bus's
    // devices_.
    TLanDevices names;
    std::map<TKey, TMemoryImage> images;
    try {
        if (!parsed.Files.isEmpty()) {
            const QString &fileName = parsed.Files.first();
            TFileRW file(fileName, false);
            // A damaged file is refused whole, as write refuses it.
            if (const QStringList problems = CheckConfigFile(file, names); !problems.isEmpty()) {
                Report(U(u"файл повреждён, ничего не показано:\n  ") + fileName +
                       QStringLiteral(": ") +
                       problems.join(QStringLiteral("\n  ") + fileName + QStringLiteral(": ")));
                return Trouble;
            }
            // Only an explicitly chosen module must have a section in the file; otherwise modules
            // missing from the file are simply left out.
            for (int address : parsed.Modules) {
                if (!file.HasSection(names.DeviceByAddr(address)->Name())) {
                    Report(QString::fromUtf16(u"в файле нет данных модуля \"%1\"")
                               .arg(names.DeviceByAddr(address)->Name()));
                    return TCliApp::Failed;
                }
            }
            for (std::uint8_t address : catalogue.Modules()) {
                if (!parsed.Wants(address)) continue;
                for (TMemoryLocation mem : catalogue.MemoriesOf(address)) {
                    TDeviceMemoryItem *item = names.ItemByAddr(address, mem);
                    if (!item) continue;
                    TMemoryImage image = FileImage(file, *item);
                    // A memory the file does not hold gives an empty image and is not stored.
                    if (!image.Bytes.empty()) images[KeyOf(*item)] = std::move(image);
                }
            }
            if (images.empty()) {
                Report(U(u"в файле нет настроек известных модулей: ") + fileName);
                return TCliApp::Failed;
            }
        } else {
            if (!OpenModules()) return TCliApp::Failed;
            for (std::uint8_t address : catalogue.Modules()) {
                if (!parsed.Wants(address)) continue;
                TLanDevice *device = devices_->DeviceByAddr(address);
                bool skip = false;
                // Passing whether any --module was given: with none, silent modules are skipped;
                // with some, every wanted one must answer.
                if (!CheckModule(*device, !parsed.Modules.empty(), skip)) return TCliApp::Failed;
                if (skip) continue;
                for (TMemoryLocation mem : catalogue.MemoriesOf(address)) {
                    TDeviceMemoryItem *item = device->ItemByMemID(mem);
                    if (!item) continue;
                    // A large memory is read only where its settings and their read-only
                    // flags lie (the main unit's flash memory holds a few hundred of 64 KB).
                    int first = 0;
                    int end = item->Size();
                    if (item->Size() > WholeMemory) {
                        const std::vector<std::uint8_t> covered =
                            catalogue.CoveredBits(address, mem, item->Size());
                        // The read spans from the lowest to the highest address used by a setting
                        // or a lock flag. Settings covering 100..400 and a flag at 50 give a read
                        // from 50 up to 401. If nothing is used, the whole memory is read.
                        std::vector<int> used = LockFlagAddresses(catalogue, address, mem);
                        for (int a = 0; a < item->Size(); ++a) {
                            if (covered[std::size_t(a)]) used.push_back(a);
                        }
                        const auto [low, high] = std::minmax_element(used.begin(), used.end());
                        if (low != used.end()) {
                            first = *low;
                            end = *high + 1;
                        }
                    }
                    images[KeyOf(*item)] = ReadModule(*item, first, end);
                }
            }
            if (images.empty()) {
                Report(U(u"ни один модуль с настройками не отвечает"));
                return TCliApp::Failed;
            }
        }
    } catch (const EKorvan &e) {
        Report(e.Text());
        return TCliApp::Failed;
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
        return TCliApp::Failed;
    }

    // Settings print in catalogue order, skipping any whose memory has no image; each setting's
    // value can use the same module's other images.
    for (const TSetting &s : catalogue.Settings()) {
        const auto it = images.find(KeyOf(s));
        if (it == images.end()) continue;
        const TOtherMemory other = OtherMemories(images, s.LanAddr());
        const TSettingValue value = s.Value(it->second, other);
        // Locked wins over default. Default needs both a default value and a value the same as it;
        // anything else is set.
        const char *state = s.IsLocked(it->second) ? "locked"
                            : s.HasDefault() && value.SameAs(s.DefaultValue(it->second, other))
                                ? "default"
                                : "set";
        out_ << Line({names.DeviceByAddr(s.LanAddr())->Name(), s.PageCaption(), s.Category(),
                      s.Caption(), value.Text, QLatin1String(state)})
             << '\n';
    }
    out_.flush();
    return TCliApp::Ok;
}

int TShowDiff::Diff(const QStringList &args)
{
    TArgs parsed;
    int status = TCliApp::Ok;
    // Any parse problem, a missing file included, gives Trouble rather than the status Parse set.
    if (!Parse(args, 2, parsed, status)) return Trouble;
    if (parsed.Files.isEmpty())
        return UsageError(QStringLiteral("diff needs a configuration file"));
    const TCatalogue &catalogue = TCatalogue::Program();
    TLanDevices names;

    // Item comes from the local names list; on the bus path, the matching item in devices_ is
    // found by address and memory.
    struct TPair
    {
        TDeviceMemoryItem *Item;
        TMemoryImage A;
        TMemoryImage B;
    };
    std::vector<TPair> pairs;
    try {
        TFileRW fileA(parsed.Files.first(), false);
        std::unique_ptr<TFileRW> fileB;
        if (parsed.Files.size() > 1) fileB = std::make_unique<TFileRW>(parsed.Files.at(1), false);
        // Damaged data cannot be compared: each file is checked whole before it is read.
        QStringList problems;
        // Problems of both files are gathered before anything is reported, each prefixed with its
        // file name.
        for (const QString &p : CheckConfigFile(fileA, names))
            problems << parsed.Files.first() + QStringLiteral(": ") + p;
        if (fileB) {
            for (const QString &p : CheckConfigFile(*fileB, names))
                problems << parsed.Files.at(1) + QStringLiteral(": ") + p;
        }
        if (!problems.isEmpty()) {
            Report(U(u"файл повреждён, сравнение невозможно:\n  ") +
                   problems.join(QStringLiteral("\n  ")));
            return Trouble;
        }

        // Memories come from every device in names and are limited to StorableMemories. A pair is
        // kept when either file holds the memory.
        for (int i = 0; i < names.Count(); ++i) {
            TLanDevice *device = names.Device(i);
            if (!parsed.Wants(device->Addr())) continue;
            bool any = false;
            for (int j = 0; j < device->Count(); ++j) {
                TDeviceMemoryItem *item = device->Item(j);
                if (!InMemorySet(StorableMemories, item->MemID())) continue;
                TPair pair{item, FileImage(fileA, *item), {}};
                if (fileB) pair.B = FileImage(*fileB, *item);
                if (pair.A.Bytes.empty() && pair.B.Bytes.empty()) continue;
                pairs.push_back(std::move(pair));
                any = true;
            }
            // A chosen module with no memory in either file is an error.
            if (!any && !parsed.Modules.empty()) {
                Report(QString::fromUtf16(u"в файле нет данных модуля \"%1\"").arg(device->Name()));
                return Trouble;
            }
        }
        if (pairs.empty()) {
            Report(U(u"в файлах нет данных модулей"));
            return Trouble;
        }

        // Without B, the memories A holds are read from the modules.
        if (!fileB) {
            if (!OpenModules()) return Trouble;
            for (TPair &pair : pairs) {
                // Only memories that A holds are read. CheckModule is called as if the module were
                // chosen, so one silent module fails the whole diff.
                TLanDevice *device = devices_->DeviceByAddr(pair.Item->Device()->Addr());
                bool skip = false;
                if (!CheckModule(*device, true, skip)) return Trouble;
                // Read whole, with no range.
                pair.B = ReadModule(*device->ItemByMemID(pair.Item->MemID()));
            }
        }
    } catch (const EKorvan &e) {
        Report(e.Text());
        return Trouble;
    } catch (const std::exception &e) {
        Report(QString::fromUtf8(e.what()));
        return Trouble;
    }

    bool differ = false;
    TMemoryImages imagesA;
    TMemoryImages imagesB;
    // The pairs are copied into two maps keyed like the settings, so each value can also use the
    // same module's other images on its own side.
    for (const TPair &pair : pairs) {
        imagesA[KeyOf(*pair.Item)] = pair.A;
        imagesB[KeyOf(*pair.Item)] = pair.B;
    }
    for (const TSetting &s : catalogue.Settings()) {
        const auto a = imagesA.find(KeyOf(s));
        if (a == imagesA.end()) continue;
        // Only settings whose memory is in A are compared; a side whose value is not Known prints
        // as "-".
        const TSettingValue valueA = s.Value(a->second, OtherMemories(imagesA, s.LanAddr()));
        const TSettingValue valueB =
            s.Value(imagesB.at(KeyOf(s)), OtherMemories(imagesB, s.LanAddr()));
        if (valueA.SameAs(valueB)) continue;
        out_ << Line({names.DeviceByAddr(s.LanAddr())->Name(), s.PageCaption(), s.Category(),
                      s.Caption(), Shown(valueA), Shown(valueB)})
             << '\n';
        differ = true;
    }
    // One line per memory: "нет в A" or "нет в B" when a side lacks it, else the count of
    // differing bytes that UncoveredDifferences finds. A count of zero prints nothing.
    for (const TPair &pair : pairs) {
        const int address = pair.Item->Device()->Addr();
        QString count;
        if (pair.A.Bytes.empty()) {
            count = U(u"нет в A");
        } else if (pair.B.Bytes.empty()) {
            count = U(u"нет в B");
        } else {
            const int n = catalogue.UncoveredDifferences(static_cast<std::uint8_t>(address),
                                                         pair.Item->MemID(), pair.A, pair.B);
            if (n == 0) continue;
            count = QString::number(n);
        }
        out_ << Line({pair.Item->Device()->Name(), pair.Item->Name(), count}) << '\n';
        differ = true;
    }
    out_.flush();
    return differ ? Different : Same;
}

} // namespace korvan
