/*
 * Runs the set and new commands on configuration files without the bus. set reads a file and
 * refuses it when CheckConfigFile finds problems. It then loads each catalogue memory the file
 * holds into an image, resolves every assignment to exactly one setting, and stores the values
 * into the images, retrying refused ones while others still go in. Only when all succeed does it
 * rewrite the changed chunk lines and hand the text to WriteFileAtomically. new builds factory
 * images for the chosen modules and writes them to a fresh file. UnescapeField undoes the escapes
 * of show's fields for Resolve.
 */
#include "setnew.h"

#include <algorithm>
#include <map>
#include <set>

#include <QFile>
#include <QFileInfo>

#include "buslink/korvanerror.h"
#include "catalogue/catalogue.h"
#include "catalogue/fileimage.h"
#include "catalogue/settingstore.h"
#include "cliapp.h"
#include "common/safefile.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "filecheck.h"

namespace korvan {

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Bus address of the main unit; --board is accepted only when this module is among the --module
// options.
constexpr int MainUnit = 2;
// Near names listed for a name that is not found.
constexpr int NearNames = 5;

// Prints the prefixed message on stderr and returns the given status unchanged.
int Refuse(QTextStream &err, const QString &message, int status)
{
    err << "korvan-cli: " << message << Qt::endl;
    return status;
}

// Like Refuse, but it appends the usage text and always returns UsageError (2).
int UsageError(QTextStream &err, const QString &message)
{
    err << "korvan-cli: " << message << "\n" << TCliApp::UsageText() << Qt::flush;
    return TCliApp::UsageError;
}

using TKey = std::pair<int, int>; // bus address, memory

// A setting's names as an assignment may give them: with and without its category.
struct TNames
{
    QString Full;  // Модуль/Страница/Категория/Настройка
    QString Short; // Модуль/Страница/Настройка
};

// DeviceByAddr's result is dereferenced, so every setting's address must be in the module list.
// Full is module/page/category/caption; Short drops the category.
TNames NamesOf(const TLanDevices &names, const TSetting &s)
{
    const QString prefix = names.DeviceByAddr(s.LanAddr())->Name() + QLatin1Char('/') +
                           s.PageCaption() + QLatin1Char('/');
    return {prefix + s.Category() + QLatin1Char('/') + s.Caption(), prefix + s.Caption()};
}

// Case-insensitive equality, used for all name matching.
bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One assignment: the settings its name fits (each place once) and the value text.
struct TAssignment
{
    QString Argument;
    QString Name;
    QString Value;
    // A line of diff: two values, and nothing says which one is meant.
    bool TwoValues = false;
    std::vector<const TSetting *> Settings;
};

// Drops a setting already present at the same place (SamePlace), so two catalogue entries for one
// place count once and do not make a name ambiguous.
void AddUnique(std::vector<const TSetting *> &list, const TSetting *s)
{
    if (std::none_of(list.begin(), list.end(),
                     [s](const TSetting *other) { return other->SamePlace(*s); }))
        list.push_back(s);
}

// Finds the settings an assignment names. A show line names module, page, category and
// setting in its fields; the "/" form is matched against every setting's names followed by
// "=", so that "/" and "=" inside a name need no escape.
TAssignment Resolve(const QString &argument, const TCatalogue &catalogue, const TLanDevices &names)
{
    TAssignment a;
    a.Argument = argument;
    // A tab marks a line pasted from show or diff. Its fields are module, page, category, setting
    // and value, then optionally a state or a second value.
    if (argument.contains(QLatin1Char('\t'))) {
        QStringList fields = argument.split(QLatin1Char('\t'));
        // With fewer than five fields, Settings stays empty, which RunSet reports as no such
        // setting.
        if (fields.size() < 5) return a;
        for (QString &f : fields)
            f = UnescapeField(f);
        a.Name = QStringList(fields.mid(0, 4)).join(QLatin1Char('/'));
        a.Value = fields.at(4);
        // show ends its lines with the setting's state; diff with the second value.
        static const QStringList ShowStates = {QStringLiteral("default"), QStringLiteral("set"),
                                               QStringLiteral("locked")};
        // A sixth field that is not a show state marks a diff line. A line ending "\t10\t20" is
        // TwoValues; one ending "\t10\tset" is not.
        a.TwoValues = fields.size() > 5 && !ShowStates.contains(fields.at(5).trimmed());
        for (const TSetting &s : catalogue.Settings()) {
            // The tab form matches the full name only, category included.
            if (Same(NamesOf(names, s).Full, a.Name)) AddUnique(a.Settings, &s);
        }
        return a;
    }
    // The name and the value may carry show's escapes ("\\" for a backslash of a name).
    const QString text = UnescapeField(argument);
    int matched = 0;
    for (const TSetting &s : catalogue.Settings()) {
        const TNames n = NamesOf(names, s);
        for (const QString &name : {n.Full, n.Short}) {
            // The name must be followed directly by "=" in the text. In "M/P/Speed=5" the name
            // "M/P/Speed" has length 9 and text[9] is "=", so it fits.
            if (text.size() <= name.size() || text.at(name.size()) != QLatin1Char('=') ||
                !Same(text.left(name.size()), name))
                continue;
            // The longest name that fits wins ("Модуль/Страница/Категория/Настройка" over a
            // shorter name that happens to end where a "=" of the value begins).
            if (name.size() > matched) {
                matched = static_cast<int>(name.size());
                a.Settings.clear();
            }
            // Names of equal length collect several settings; RunSet refuses more than one as
            // ambiguous.
            if (name.size() == matched) AddUnique(a.Settings, &s);
        }
    }
    // With no match the text is split at its first "=", so the name can still be reported and near
    // names suggested. With no "=" at all the whole text is the name and the value is empty.
    const qsizetype eq = matched > 0 ? matched : text.indexOf(QLatin1Char('='));
    a.Name = eq < 0 ? text : text.left(eq);
    a.Value = eq < 0 ? QString() : text.mid(eq + 1);
    return a;
}

QStringList NearNamesOf(const QString &name, const TCatalogue &catalogue, const TLanDevices &names)
{
    std::vector<std::pair<int, QString>> scored;
    std::set<QString> seen;
    const QString wanted = name.toLower();
    for (const TSetting &s : catalogue.Settings()) {
        const QString full = NamesOf(names, s).Full;
        // A full name shared by several settings is scored only once.
        if (!seen.insert(full).second) continue;
        // The score is twice CommonLength minus the candidate's length. A CommonLength of 10 on a
        // 14-character name scores 6, while the same 10 on a 30-character name scores -10.
        scored.emplace_back(2 * CommonLength(full.toLower(), wanted) - int(full.size()), full);
    }
    // stable_sort keeps catalogue order among equal scores; the loop below keeps at most NearNames
    // (5) of the highest.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList near;
    for (std::size_t i = 0; i < scored.size() && i < NearNames; ++i)
        near << scored[i].second;
    return near;
}

QString Listed(const QStringList &names)
{
    return QStringLiteral("\n    ") + names.join(QStringLiteral("\n    "));
}

// The bytes a chunk line holds, from its hex value.
QByteArray ChunkBytes(const QString &value)
{
    // A missing key arrives as an empty string and gives an empty array, which RunSet pads with
    // zeros up to the changed offset.
    return QByteArray::fromHex(value.toLatin1());
}

} // namespace

QString UnescapeField(const QString &field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= field.size()) {
            text += c;
            continue;
        }
        const QChar next = field.at(++i);
        if (next == QLatin1Char('n')) {
            text += QLatin1Char('\n');
        } else if (next == QLatin1Char('r')) {
            text += QLatin1Char('\r');
        } else if (next == QLatin1Char('t')) {
            text += QLatin1Char('\t');
        } else if (next == QLatin1Char('x') && i + 2 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                text += QChar(code);
                i += 2;
            } else {
                text += c;
                text += next;
            }
        } else if (next == QLatin1Char('\\')) {
            text += next;
        } else {
            // Not an escape show writes: the backslash is the text's own.
            text += c;
            text += next;
        }
    }
    return text;
}

int RunSet(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // Refusals of content return 2, like usage errors; read and write failures return 1.
    constexpr int Refused = TCliApp::UsageError;
    // Any argument starting with "--" is refused, wherever it stands.
    for (const QString &a : args) {
        if (a.startsWith(QLatin1String("--")))
            return UsageError(err, QStringLiteral("unknown option %1").arg(a));
    }
    if (args.size() < 2)
        return UsageError(err, QStringLiteral("set needs a file and at least one setting"));
    const QString fileName = args.first();
    // A missing file fails with 1 before anything is read.
    if (!QFileInfo::exists(fileName))
        return Refuse(err, U(u"файл не найден: ") + fileName, TCliApp::Failed);

    const TCatalogue &catalogue = TCatalogue::Program();
    TLanDevices names;
    QByteArray original;
    TMemoryImages images;
    TMemoryImages before;
    std::map<TKey, TDeviceMemoryItem *> items;
    std::unique_ptr<TFileRW> file;
    try {
        QFile raw(fileName);
        if (!raw.open(QIODevice::ReadOnly))
            return Refuse(err, U(u"не удалось прочитать файл: ") + fileName, TCliApp::Failed);
        original = raw.readAll();
        file = std::make_unique<TFileRW>(fileName, original);
        // The whole file is checked first. Any problem refuses the run with 2 and leaves the file
        // untouched.
        if (const QStringList problems = CheckConfigFile(*file, names); !problems.isEmpty())
            return Refuse(err,
                          U(u"файл повреждён, ничего не изменено:\n  ") +
                              problems.join(QStringLiteral("\n  ")),
                          Refused);
        // images holds only memories the file has bytes for. items maps the same keys to catalogue
        // items for the rewrite.
        for (std::uint8_t address : catalogue.Modules()) {
            for (TMemoryLocation mem : catalogue.MemoriesOf(address)) {
                TDeviceMemoryItem *item = names.ItemByAddr(address, mem);
                if (!item) continue;
                TMemoryImage image = FileImage(*file, *item);
                if (image.Bytes.empty()) continue;
                images[{address, int(mem)}] = std::move(image);
                items[{address, int(mem)}] = item;
            }
        }
    } catch (const EKorvan &e) {
        return Refuse(err, e.Text(), TCliApp::Failed);
    }
    // before keeps the loaded bytes; the rewrite compares every byte with it to find what changed.
    before = images;

    // Every assignment is checked, each on the copies as the ones before it left them. A value
    // refused is tried again once the others are in, as long as that brings any in: a text
    // that depends on another setting (an engine speed on the tachometer period) may come
    // before it.
    std::vector<TAssignment> pending;
    QStringList refusals;
    for (const QString &argument : args.mid(1)) {
        // An argument with neither a tab nor "=" is refused without any lookup.
        if (!argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('='))) {
            refusals << U(u"«%1»: нет значения (Модуль/Страница/Настройка=значение)").arg(argument);
            continue;
        }
        TAssignment a = Resolve(argument, catalogue, names);
        if (a.TwoValues) {
            refusals << U(u"«%1»: строка сравнения с двумя значениями; укажите одно: "
                          u"Модуль/Страница/Настройка=значение")
                            .arg(a.Name);
            continue;
        }
        if (a.Settings.empty()) {
            refusals << U(u"«%1»: нет такой настройки; похожие:%2")
                            .arg(a.Name, Listed(NearNamesOf(a.Name, catalogue, names)));
            continue;
        }
        if (a.Settings.size() > 1) {
            QStringList full;
            for (const TSetting *s : a.Settings)
                full << NamesOf(names, *s).Full;
            refusals << U(u"«%1»: так названо несколько настроек, укажите категорию:%2")
                            .arg(a.Name, Listed(full));
            continue;
        }
        const TSetting &s = *a.Settings.front();
        const QString full = NamesOf(names, s).Full;
        const auto it = images.find({s.LanAddr(), int(s.Mem())});
        const auto bits = s.Bits();
        // Every bit the setting uses must lie in bytes the file holds. A memory saved in part may
        // lack them, and so may a memory absent from the file.
        if (it == images.end() || !std::all_of(bits.begin(), bits.end(), [&](const auto &b) {
                return it->second.Holds(b.first);
            })) {
            refusals << U(u"«%1»: в файле нет байтов этой настройки").arg(full);
            continue;
        }
        // A setting locked by its module's read-only flag is refused with its current value shown.
        // OtherMemories gives the value access to the module's other images.
        if (s.IsLocked(it->second)) {
            refusals << U(u"«%1»: настройка заблокирована модулем (флаг в байте %2), значение "
                          u"«%3» остаётся")
                            .arg(full)
                            .arg(s.Row().ReadOnlyAddr)
                            .arg(s.Value(it->second, OtherMemories(images, s.LanAddr())).Text);
            continue;
        }
        pending.push_back(std::move(a));
    }
    // Each pass tries every pending value on the images as earlier values left them; values that
    // go in leave the list. Passes repeat while any value went in. If A depends on B given after
    // it, pass 1 stores B and refuses A, and pass 2 stores A.
    for (bool progress = true; progress && !pending.empty();) {
        progress = false;
        QStringList why;
        std::vector<TAssignment> left;
        for (TAssignment &a : pending) {
            const TSetting &s = *a.Settings.front();
            TMemoryImage &image = images.at({s.LanAddr(), int(s.Mem())});
            const QString problem =
                StoreValueText(s, image, OtherMemories(images, s.LanAddr()), a.Value);
            if (problem.isEmpty()) {
                progress = true;
                continue;
            }
            why << U(u"«%1» = «%2»: %3").arg(NamesOf(names, s).Full, a.Value, problem);
            left.push_back(std::move(a));
        }
        pending = std::move(left);
        // Only the last pass's reasons are kept, one per value still refused.
        if (!progress) refusals << why;
    }
    // Any refusal, from either loop, leaves the file unwritten, and all reasons print together.
    if (!refusals.isEmpty()) {
        for (const QString &r : std::as_const(refusals))
            err << "korvan-cli: " << r << '\n';
        err << "korvan-cli: " << U(u"файл не изменён: ") << fileName << Qt::endl;
        return Refused;
    }

    // Only the chunk lines whose bytes changed are rewritten, each in its place; every other
    // byte of the file (comments, other sections, bytes no setting covers) stays.
    QList<QByteArray> lines = original.split('\n');
    int changedBytes = 0;
    for (const auto &[key, image] : images) {
        const TMemoryImage &old = before.at(key);
        TDeviceMemoryItem *item = items.at(key);
        const QString section = item->Device()->Name();
        std::map<int, QByteArray> chunks;
        // Each changed byte's chunk is loaded once from the file's current hex and patched at
        // offset a % ChunkSize. If ChunkSize were 16, byte 37 would be chunk 2, offset 5.
        for (int a = 0; a < image.Size(); ++a) {
            if (image.At(a) == old.At(a)) continue;
            ++changedBytes;
            const int chunk = a / TFileRW::ChunkSize;
            const QString chunkKey = item->Name() + QString::number(chunk);
            if (!chunks.count(chunk))
                chunks[chunk] =
                    ChunkBytes(file->Ini().Value(section, chunkKey).value_or(QString()));
            QByteArray &bytes = chunks[chunk];
            const int offset = a % TFileRW::ChunkSize;
            // A chunk line shorter than the offset is padded with zero bytes up to it.
            if (offset >= bytes.size()) bytes.append(QByteArray(offset + 1 - bytes.size(), '\0'));
            bytes[offset] = static_cast<char>(image.At(a));
        }
        for (const auto &[chunk, bytes] : chunks) {
            // Ini line numbers are 1-based. An unknown line refuses the run with 1, and the file
            // is still unwritten because writing comes only after this loop.
            const int lineNo = file->Ini().Line(section, item->Name() + QString::number(chunk));
            if (lineNo <= 0 || lineNo > lines.size())
                return Refuse(err, U(u"файл не изменён: нет строки памяти ") + item->FullName(),
                              TCliApp::Failed);
            QByteArray &line = lines[lineNo - 1];
            const qsizetype eq = line.indexOf('=');
            const bool cr = line.endsWith('\r');
            // Keeps everything up to and including "=", replaces the value with upper-case hex,
            // and restores a trailing CR.
            line = line.left(eq + 1) + bytes.toHex().toUpper() + (cr ? "\r" : "");
        }
    }
    // When no byte changed the file is not rewritten, yet success is still printed with 0 bytes.
    if (changedBytes > 0) {
        // The whole joined text goes to WriteFileAtomically; a non-empty reason means failure with
        // 1.
        if (const QString why = WriteFileAtomically(fileName, lines.join('\n')); !why.isEmpty())
            return Refuse(err, U(u"не удалось записать файл \"%1\": %2").arg(fileName, why),
                          TCliApp::Failed);
    }
    out << U(u"%1: изменено байт: %2").arg(fileName).arg(changedBytes) << Qt::endl;
    return TCliApp::Ok;
}

// Options come in pairs. --module may repeat, with duplicates kept once in order of first mention;
// --board and --out keep the last value given. Each module must have settings in the catalogue.
int RunNew(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const TCatalogue &catalogue = TCatalogue::Program();
    TLanDevices names;
    std::vector<std::uint8_t> modules;
    QString outFile;
    std::optional<std::uint8_t> board;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool takesValue = a == QLatin1String("--module") || a == QLatin1String("--board") ||
                                a == QLatin1String("--out");
        if (!takesValue) return UsageError(err, QStringLiteral("unknown option %1").arg(a));
        if (i + 1 >= args.size()) return UsageError(err, QStringLiteral("%1 needs a value").arg(a));
        const QString value = args[++i];
        if (a == QLatin1String("--out")) {
            outFile = value;
        } else if (a == QLatin1String("--module")) {
            TLanDevice *device = TCliApp::FindModule(names, value);
            if (!device) return UsageError(err, U(u"неизвестный модуль: ") + value);
            const auto address = static_cast<std::uint8_t>(device->Addr());
            const std::vector<std::uint8_t> known = catalogue.Modules();
            if (std::find(known.begin(), known.end(), address) == known.end())
                return UsageError(err, U(u"у модуля \"%1\" нет настроек").arg(device->Name()));
            if (std::find(modules.begin(), modules.end(), address) == modules.end())
                modules.push_back(address);
        } else {
            // --board takes A, B or C in any case, or a number read by toUInt with base 0. So
            // "32", "0x20" and "040" all give the same byte, and values over 255 are refused.
            const QString layout = value.toUpper();
            bool ok = false;
            const uint byte = value.toUInt(&ok, 0);
            if (layout == QLatin1String("A"))
                board = 0x04;
            else if (layout == QLatin1String("B"))
                board = 0x20;
            else if (layout == QLatin1String("C"))
                board = 0x00;
            else if (ok && byte <= 0xFF)
                board = static_cast<std::uint8_t>(byte);
            else
                return UsageError(err,
                                  U(u"неизвестная плата: %1 (A, B, C или байт 0–255)").arg(value));
        }
    }
    // Both a module and an output file are required, and --board only together with the main unit.
    if (modules.empty()) return UsageError(err, QStringLiteral("new needs --module"));
    if (outFile.isEmpty()) return UsageError(err, QStringLiteral("new needs --out FILE"));
    const bool withMain = std::find(modules.begin(), modules.end(), MainUnit) != modules.end();
    if (board && !withMain)
        return UsageError(err, U(u"--board относится к главному модулю (--module 2)"));
    // The output path is checked before any image is built.
    if (const QString why = CheckOutputPath(outFile); !why.isEmpty())
        return Refuse(err, U(u"нельзя записать в \"%1\": %2").arg(outFile, why), TCliApp::Failed);

    // Without --board: layout A, the third generation.
    const TMemoryImages images = FactoryImages(modules, board.value_or(0x04));
    try {
        // Each image is written whole from address 0 under its module's device and item;
        // everything is flushed once at the end.
        TFileRW file(outFile, true);
        file.AcceptAll = true;
        for (const auto &[key, image] : images) {
            TDeviceMemoryItem *item = names.ItemByAddr(key.first, key.second);
            file.SetDevice(item->Device());
            file.SetItem(item);
            file.Write(0, image.Size(), image.Bytes.data());
        }
        file.Flush();
    } catch (const EKorvan &e) {
        return Refuse(err, e.Text(), TCliApp::Failed);
    }
    // Reached only after a successful write: prints each memory's full name and size, separated by
    // a tab.
    for (const auto &[key, image] : images) {
        const TDeviceMemoryItem *item = names.ItemByAddr(key.first, key.second);
        out << item->FullName() << '\t' << image.Size() << '\n';
    }
    out.flush();
    return TCliApp::Ok;
}

} // namespace korvan
