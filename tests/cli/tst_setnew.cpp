// korvan-cli's set and new: files of factory defaults, settings changed by name with the text
// show prints, and the refusals that leave a file as it was.
#include <sys/stat.h>

#include <QtTest>

#include "catalogue/catalogue.h"
#include "catalogue/fileimage.h"
#include "catalogue/settingstore.h"
#include "cli/filecheck.h"
#include "clitestutil.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

using namespace korvan;

namespace {

// Turns a UTF-16 literal into a QString, so the Russian texts stay u"" literals.
QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Builds a list from UTF-16 literals, keeping their order.
QStringList S(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *t : texts)
        list << U(t);
    return list;
}

using TRun = test::TCliRun;

// Every command runs with --adapter sim, the backend registered in initTestCase.
TRun Cli(const QStringList &args)
{
    return test::RunCliApp(QStringList{QStringLiteral("--adapter"), QStringLiteral("sim")} + args);
}

// The value field of a setting's show line ("Модуль/Страница/Категория/Настройка"), or a null
// string when show prints no such line.
QString ShownValue(const QStringList &lines, const QString &name)
{
    // A line matches when its first four tab fields joined by '/' give the name; for a Horn line
    // with value "нет" the result is "нет". Only the first matching line counts.
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (QStringList(f.mid(0, 4)).join(QLatin1Char('/')) == name) return f.value(4);
    }
    return {};
}

// Same matching as ShownValue but gives the whole line, state field included, which set accepts as
// it is.
QString ShownLine(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        if (QStringList(line.split(QLatin1Char('\t')).mid(0, 4)).join(QLatin1Char('/')) == name)
            return line;
    }
    return {};
}

// The lines of two file images that differ.
int DifferentLines(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> x = a.split('\n');
    const QList<QByteArray> y = b.split('\n');
    // Differing line counts give -1, so a change that adds or removes lines never passes a check
    // for exactly one changed line.
    if (x.size() != y.size()) return -1;
    int n = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        n += x[i] != y[i];
    return n;
}

// Changes bytes of one memory of a file in place, through the file channel.
void PatchFile(const QString &path, int address, TMemoryLocation mem,
               std::initializer_list<std::pair<int, std::uint8_t>> bytes)
{
    // The device item for the address and memory is handed to the file channel, device first and
    // then item, before any byte is written.
    TLanDevices devices;
    TFileRW file(path, false);
    TDeviceMemoryItem *item = devices.ItemByAddr(address, mem);
    file.SetDevice(item->Device());
    file.SetItem(item);
    // Each pair is an offset in that memory and the byte to put there, written one byte at a time.
    for (auto [a, b] : bytes)
        file.Write(a, 1, &b);
    file.Flush();
}

// Full setting names used by several tests; Memo is also the setting the locked refusal row
// patches.
const QString Memo = U(u"Главный модуль/Диагностика/Данные пользователя/Данные пользователя");
const QString Horn = U(u"Главный модуль/Свойства/Индикация тревоги/Клаксон");

} // namespace

// Each test makes its files in one temporary folder with new, then drives set, show and read
// through Cli and checks the files' bytes through the file channel.
class TstSetNew : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString Path(const QString &name) { return dir.filePath(name); }

    // A new file of every module with settings.
    QString NewFile(const QString &name, const QString &board = QStringLiteral("A"))
    {
        const QString path = Path(name);
        QStringList args{QStringLiteral("new"), QStringLiteral("--board"), board,
                         QStringLiteral("--out"), path};
        // One --module option per module of TCatalogue::Program(), in the catalogue's order.
        for (std::uint8_t m : TCatalogue::Program().Modules())
            args << QStringLiteral("--module") << QString::number(m);
        const TRun r = Cli(args);
        // On failure the error text is logged and a null path is returned, which callers catch
        // with isEmpty.
        if (r.Status != 0) qWarning() << r.Err;
        return r.Status == 0 ? path : QString();
    }

    QStringList Show(const QString &path)
    {
        const TRun r = Cli({QStringLiteral("show"), path});
        // A failing show is logged and its lines are still returned, so the caller's checks report
        // the failure.
        if (r.Status != 0) qWarning() << r.Err;
        return r.Lines();
    }

private slots:
    void initTestCase()
    {
        // The default locale is fixed to C so locale-dependent number text is the same on every
        // machine.
        QLocale::setDefault(QLocale(QLocale::C));
        // Registered once, before any command asks for --adapter sim.
        sim::RegisterSimBackend();
        QVERIFY(dir.isValid());
    }

    // Runs before each test function and each data row, so no row sees memories left by another.
    void init() { test::ResetQuietSim(); }

    // A new file holds whole images that write would take, and show finds every setting at
    // its factory value (those without a factory value of their own are "set").
    void newFileHoldsTheDefaults_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("boardByte");
        // Board names and the byte expected at address 0 of module 2's settings memory; "b" checks
        // a lower-case name, "0x26" a byte given directly.
        QTest::newRow("A") << QStringLiteral("A") << 0x04;
        QTest::newRow("B") << QStringLiteral("b") << 0x20;
        QTest::newRow("C") << QStringLiteral("C") << 0x00;
        QTest::newRow("byte") << QStringLiteral("0x26") << 0x26;
    }

    void newFileHoldsTheDefaults()
    {
        QFETCH(QString, board);
        QFETCH(int, boardByte);
        // Each row gets its own file name, built from the board argument.
        const QString path = NewFile(QStringLiteral("new-%1.ini").arg(board), board);
        QVERIFY(!path.isEmpty());

        TLanDevices names;
        TFileRW file(path, false);
        // A new file must pass the same check with no complaint at all.
        QCOMPARE(CheckConfigFile(file, names), QStringList());
        const TCatalogue &catalogue = TCatalogue::Program();
        TMemoryImages images;
        for (std::uint8_t m : catalogue.Modules()) {
            for (TMemoryLocation mem : catalogue.MemoriesOf(m)) {
                TDeviceMemoryItem *item = names.ItemByAddr(m, mem);
                // The flash memory only on a third-generation board (layout A).
                const bool expected = !(m == 2 && mem == mlFlash) || (boardByte & 0x04);
                // For row "byte", 0x26 & 0x04 is nonzero, so module 2's flash must be in the file;
                // for B, 0x20 & 0x04 is zero, so it must be absent and the loop skips it.
                QCOMPARE(file.HoldsItem(item), expected);
                if (!expected) continue;
                QVERIFY2(file.HoldsWholeImage(item), qPrintable(item->FullName()));
                // Images are kept by module and memory so the settings loop below can find the
                // bytes each setting reads.
                images[{m, int(mem)}] = FileImage(file, *item);
            }
        }
        // The board byte lands at address 0 of the main unit's settings memory.
        QCOMPARE(int(images.at({2, int(mlExt)}).At(0)), boardByte);

        const QStringList lines = Show(path);
        QVERIFY(lines.size() > 300);
        int withoutDefault = 0;
        for (const TSetting &s : catalogue.Settings()) {
            // Settings of a memory the file lacks, such as the flash on boards B and C, are
            // skipped.
            const auto it = images.find({s.LanAddr(), int(s.Mem())});
            if (it == images.end()) continue;
            // The module's other images are passed along, since a setting's value may use them.
            const TOtherMemory other = OtherMemories(images, s.LanAddr());
            QVERIFY2(!s.IsLocked(it->second), qPrintable(s.Caption()));
            QVERIFY2(s.Value(it->second, other).SameAs(s.DefaultValue(it->second, other)),
                     qPrintable(s.Caption() + QLatin1Char('=') + s.Value(it->second, other).Text));
            // Settings without a factory value of their own show as "set", so they are counted out
            // of the default lines below.
            withoutDefault += !s.HasDefault();
        }
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("\tdefault$"))).size(),
                 lines.size() - withoutDefault);
        // A new file locks nothing.
        QCOMPARE(lines.filter(QStringLiteral("\tlocked")).size(), 0);
    }

    // The board byte decides the layout and so the factory assignments: layout A keeps them in
    // the flash memory, B and C in the settings memory, each its own.
    void boardDecidesTheLayoutDefaults()
    {
        const QString left = U(u"Главный модуль/Выходы/Выходы базового блока/Левый борт");
        // The name with " (плата A)" is the flash copy of the assignment, which only board A files
        // hold.
        const QString leftA = left + U(u" (плата A)");
        const QStringList a = Show(NewFile(QStringLiteral("layout-a.ini"), QStringLiteral("A")));
        const QStringList b = Show(NewFile(QStringLiteral("layout-b.ini"), QStringLiteral("B")));
        const QStringList c = Show(NewFile(QStringLiteral("layout-c.ini"), QStringLiteral("C")));
        // On A the settings-memory copy reads as unused, and the flash copy holds a real
        // assignment.
        QCOMPARE(ShownValue(a, left), U(u"не используется"));
        QVERIFY(!ShownValue(a, leftA).isEmpty());
        QVERIFY(ShownValue(a, leftA) != U(u"не назначен"));
        // A null value means show printed no such line, because B and C files hold no flash
        // memory.
        QVERIFY(ShownValue(b, leftA).isNull());
        QVERIFY(ShownValue(c, leftA).isNull());
        QVERIFY(!ShownValue(b, left).isEmpty());
        QVERIFY(ShownValue(b, left) != U(u"не используется"));
        // B and C each have factory assignments of their own.
        QVERIFY(ShownValue(b, left) != ShownValue(c, left));
        // Settings outside the outputs and inputs do not depend on the board.
        QCOMPARE(ShownLine(b, Horn), ShownLine(c, Horn));
    }

    void newRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString out = QStringLiteral("OUT");
        QTest::newRow("unknown module")
            << QStringList{QStringLiteral("new"), QStringLiteral("--module"), U(u"Тостер"),
                           QStringLiteral("--out"), out}
            << 2 << U(u"неизвестный модуль: Тостер");
        QTest::newRow("bad board")
            << S({u"new", u"--module", u"2", u"--board", u"D", u"--out", u"OUT"}) << 2
            << U(u"неизвестная плата: D");
        // 300 does not fit in a byte, so it is refused like an unknown name.
        QTest::newRow("board past a byte")
            << S({u"new", u"--module", u"2", u"--board", u"300", u"--out", u"OUT"}) << 2
            << U(u"неизвестная плата: 300");
        // --board applies to module 2 only; with module 3 alone it is a usage error.
        QTest::newRow("board without the main unit")
            << S({u"new", u"--module", u"3", u"--board", u"A", u"--out", u"OUT"}) << 2
            << U(u"--board относится к главному модулю");
        // Missing options are usage errors with English messages, status 2.
        QTest::newRow("no module")
            << S({u"new", u"--out", u"OUT"}) << 2 << QStringLiteral("new needs --module");
        QTest::newRow("no output")
            << S({u"new", u"--module", u"2"}) << 2 << QStringLiteral("new needs --out FILE");
        // An output that cannot be written gives status 1, unlike the usage errors.
        QTest::newRow("output is a folder")
            << S({u"new", u"--module", u"2", u"--out", u"DIR"}) << 1 << U(u"нельзя записать в");
        QTest::newRow("output is a FIFO")
            << S({u"new", u"--module", u"2", u"--out", u"FIFO"}) << 1 << U(u"нельзя записать в");
    }

    void newRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString out = Path(QStringLiteral("refused.ini"));
        const QString fifo = Path(QStringLiteral("fifo"));
        // The FIFO is removed first because mkfifo fails when the path exists; every row gets it
        // fresh.
        QFile::remove(fifo);
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The row's OUT, DIR and FIFO arguments are replaced by the paths made here.
        args.replaceInStrings(QStringLiteral("OUT"), out);
        args.replaceInStrings(QStringLiteral("DIR"), dir.path());
        args.replaceInStrings(QStringLiteral("FIFO"), fifo);
        const TRun r = Cli(args);
        QCOMPARE(r.Status, status);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        // No refusal leaves an output file behind.
        QVERIFY(!QFile::exists(out));
        // The FIFO must still not be a regular file, so new did not replace it.
        QVERIFY(QFileInfo(fifo).isFile() == false);
    }

    // Every kind of setting by name, with the text show prints: the line show gives afterwards
    // carries the text, and that line, given to set on another file, gives itself back.
    void setRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // Another assignment given after it, which its text depends on.
        QTest::addColumn<QString>("then");
        QTest::newRow("check box") << Horn << U(u"да") << U(u"да") << QString();
        QTest::newRow("radio group")
            << U(u"Главный модуль/Свойства/Звуковые сигналы/Громкость сирены") << U(u"тихо")
            << U(u"тихо") << QString();
        QTest::newRow("slider with its texts")
            << U(u"Главный модуль/Свойства/Автоматические постановка и снятие/Время автопостановки")
            << U(u"30 секунд") << U(u"30 секунд") << QString();
        // The engine speed the slider shows depends on the tachometer period, set after it.
        QTest::newRow("slider with a text of other bytes")
            << U(u"Главный модуль/Дистанционный запуск/Турбо таймер/Обороты при включении турбины")
            << U(u"T x 2.50= 1999 об/мин") << U(u"T x 2.50= 1999 об/мин")
            << U(u"Главный модуль/Дистанционный запуск/Тахометр/Период импульсов тахометра (T)="
                 u"37.52  мс [  800 об/мин]");
        // The PIN is two bytes written as two numbers joined by a hyphen.
        QTest::newRow("two-byte value")
            << U(u"Главный модуль/Опции/Персональный код (ПИН)/ПИН") << QStringLiteral("12-34")
            << QStringLiteral("12-34") << QString();
        QTest::newRow("assignment byte")
            << U(u"Главный модуль/Выходы/Выходы базового блока/Левый борт (плата A)")
            << U(u"не назначен") << U(u"не назначен") << QString();
        QTest::newRow("program record")
            << U(u"Главный модуль/Выходы/Выходы базового блока/Параметры программы №1")
            << U(u"Тип 1, T1 = 1.00 c; по условиям: Охрана")
            << U(u"Тип 1, T1 = 1.00 c; по условиям: Охрана") << QString();
        QTest::newRow("phone") << U(u"GSM/Свойства/Телефон владельца/Телефон владельца")
                               << QStringLiteral("79161234567") << QStringLiteral("79161234567")
                               << QString();
        // The name contains an en dash, which must match exactly.
        QTest::newRow("phone, digits 12-14")
            << U(u"GSM/Свойства/Телефон владельца/Телефон владельца, цифры 12–14")
            << QStringLiteral("12") << QStringLiteral("12") << QString();
        QTest::newRow("text") << Memo << U(u"Иванов, А123ВС") << U(u"Иванов, А123ВС") << QString();
        // show writes a line break and a backslash as escapes; set reads them back.
        QTest::newRow("text with escapes") << Memo << U(u"строка 1\\nстрока 2 \\\\ конец")
                                           << U(u"строка 1\\nстрока 2 \\\\ конец") << QString();
    }

    void setRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, then);
        const QString path = NewFile(QStringLiteral("set.ini"));
        QVERIFY(!path.isEmpty());
        const QByteArray before = test::FileBytes(path);

        QStringList args{QStringLiteral("set"), path, name + QLatin1Char('=') + value};
        // The dependent assignment goes after the tested one, so its bytes are set when the text
        // is checked.
        if (!then.isEmpty()) args << then;
        const TRun set = Cli(args);
        QVERIFY2(set.Status == 0, qPrintable(set.Err));
        const QStringList lines = Show(path);
        // The value field show prints must equal the text given to set.
        QCOMPARE(ShownValue(lines, name), shown);
        // Only the chunk line holding the setting changed.
        const QByteArray after = test::FileBytes(path);
        // set rewrites only the chunk line holding the setting, and at the same length, so the
        // file's size is unchanged.
        QCOMPARE(DifferentLines(before, after), 1);
        QCOMPARE(after.size() == before.size(), true);

        // The show line as it is, on another file.
        const QString line = ShownLine(lines, name);
        const QString other = NewFile(QStringLiteral("other.ini"));
        // The whole six-field show line, state included, is given to set as one assignment.
        args = QStringList{QStringLiteral("set"), other, line};
        if (!then.isEmpty()) args << then;
        const TRun again = Cli(args);
        QVERIFY2(again.Status == 0, qPrintable(again.Err));
        // show must print the identical line back, state field included.
        QCOMPARE(ShownLine(Show(other), name), line);
    }

    // Presets: every line show prints of the modules' memories (the simulated system's demo
    // settings, not locked), given to set on a new file, makes show print the same lines.
    void showLinesOfTheModulesMakeAPreset()
    {
        const QString read = Path(QStringLiteral("car.ini"));
        // read with no module named saves the simulated modules' memories into car.ini.
        const TRun r = Cli({QStringLiteral("read"), QStringLiteral("--out"), read});
        QVERIFY2(r.Status == 0, qPrintable(r.Err));
        QStringList wanted;
        for (const QString &line : Show(read)) {
            // Locked lines are left out, since set refuses locked settings.
            if (!line.endsWith(QLatin1String("\tlocked"))) wanted << line;
        }
        QVERIFY(wanted.size() > 200);
        const QString path = NewFile(QStringLiteral("preset.ini"));
        // Some lines as pasted from a file with Windows line ends.
        QStringList given = wanted;
        for (qsizetype i = 0; i < given.size(); i += 7)
            given[i] += QLatin1Char('\r');
        const TRun set = Cli(QStringList{QStringLiteral("set"), path} + given);
        QVERIFY2(set.Status == 0, qPrintable(set.Err));
        const QStringList got = Show(path);
        // The first five tab fields are compared, name and value; the state may differ, since a
        // value set on a new file can read as "set" where the module's was "default".
        const auto value = [](const QString &line) {
            return line.section(QLatin1Char('\t'), 0, 4);
        };
        // Each wanted line is found in the new file's show by its four name fields.
        for (const QString &line : std::as_const(wanted))
            QCOMPARE(value(ShownLine(got, QStringList(line.split(QLatin1Char('\t')).mid(0, 4))
                                              .join(QLatin1Char('/')))),
                     value(line));
    }

    // Any refusal leaves the file as it was, byte for byte, with the reason in Russian.
    void setRefusals_data()
    {
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("locked");
        // A misspelt name is refused and the near names listed include Horn.
        QTest::newRow("unknown setting, near names listed")
            << QStringList{U(u"Главный модуль/Свойства/Клаксн=да")}
            << QStringList{U(u"нет такой настройки"), Horn} << false;
        QTest::newRow("ambiguous name")
            << QStringList{U(u"GSM/Свойства/Звонить=да")}
            << QStringList{U(u"несколько настроек"), U(u"GSM/Свойства/Телефон №2/Звонить")}
            << false;
        QTest::newRow("no value") << QStringList{Horn} << QStringList{U(u"нет значения")} << false;
        QTest::newRow("value a check box cannot take")
            << QStringList{Horn + U(u"=может быть")}
            << QStringList{U(u"допустимые значения: «нет», «да»")} << false;
        QTest::newRow("slider text it has not")
            << QStringList{U(u"Главный модуль/Свойства/Автоматические постановка и снятие/"
                             u"Время автопостановки=31 секунда")}
            << QStringList{U(u"«10 секунд»")} << false;
        QTest::newRow("phone with letters")
            << QStringList{U(u"GSM/Свойства/Телефон владельца/Телефон владельца=+7916")}
            << QStringList{U(u"Допустимы только цифры")} << false;
        QTest::newRow("phone too long")
            << QStringList{U(u"GSM/Свойства/Телефон владельца/Телефон владельца=123456789012")}
            << QStringList{U(u"Не более 11 цифр")} << false;
        // Each Cyrillic letter takes one byte in code page 1251, so 65 letters are 65 bytes, one
        // over the limit.
        QTest::newRow("text too long") << QStringList{Memo + QLatin1Char('=') + QString(65, u'я')}
                                       << QStringList{U(u"текст длиннее 64 байт")} << false;
        QTest::newRow("text outside code page 1251")
            << QStringList{Memo + U(u"=日本")} << QStringList{U(u"символа «日» нет")} << false;
        QTest::newRow("PIN of another form")
            << QStringList{U(u"Главный модуль/Опции/Персональный код (ПИН)/ПИН=1234")}
            << QStringList{U(u"например «11-11»")} << false;
        // One bad assignment refuses all of them, good ones included.
        QTest::newRow("one bad among good ones")
            << QStringList{Horn + U(u"=да"), U(u"Главный модуль/Свойства/Нет такой=1")}
            << QStringList{U(u"нет такой настройки"), U(u"файл не изменён")} << false;
        // A line of diff holds two values; taking the first would set the file's own value
        // or the other side's without saying which.
        QTest::newRow("line of diff")
            << QStringList{U(u"Главный модуль\tСвойства\tИндикация тревоги\tКлаксон\tнет\tда")}
            << QStringList{U(u"строка сравнения"), U(u"Модуль/Страница/Настройка=значение")}
            << false;
        // The only row that patches the file before set, so the memo is locked.
        QTest::newRow("locked setting")
            << QStringList{Memo + U(u"=текст")} << QStringList{U(u"заблокирована модулем")} << true;
    }

    void setRefusals()
    {
        QFETCH(QStringList, assignments);
        QFETCH(QStringList, messages);
        QFETCH(bool, locked);
        const QString path = NewFile(QStringLiteral("refuse.ini"));
        QVERIFY(!path.isEmpty());
        // The memo's read-only flag (byte 267, bit 5) cleared: the module locked it.
        if (locked) PatchFile(path, 2, mlExt, {{267, 0xDF}});
        const QByteArray before = test::FileBytes(path);
        const TRun r = Cli(QStringList{QStringLiteral("set"), path} + assignments);
        // Every refusal row ends with status 2, whatever the reason.
        QCOMPARE(r.Status, 2);
        for (const QString &m : std::as_const(messages))
            QVERIFY2(r.Err.contains(m), qPrintable(r.Err));
        QVERIFY(r.Err.contains(U(u"файл не изменён")));
        // The file must be byte for byte as it was before set ran.
        QCOMPARE(test::FileBytes(path), before);
    }

    // A file set refuses to read is not touched: damaged, missing, no settings given.
    void setRefusesFiles()
    {
        const QString path = NewFile(QStringLiteral("damaged.ini"));
        // A line that is not part of the file's format makes set call the file damaged.
        QVERIFY(test::AppendToFile(path, "junk line\r\n"));
        const QByteArray before = test::FileBytes(path);
        const TRun damaged = Cli({QStringLiteral("set"), path, Horn + U(u"=да")});
        QCOMPARE(damaged.Status, 2);
        QVERIFY(damaged.Err.contains(U(u"файл повреждён")));
        QCOMPARE(test::FileBytes(path), before);

        const TRun missing =
            Cli({QStringLiteral("set"), Path(QStringLiteral("none.ini")), Horn + U(u"=да")});
        // A missing file gives status 1, and set does not create it.
        QCOMPARE(missing.Status, 1);
        QVERIFY(!QFile::exists(Path(QStringLiteral("none.ini"))));
        // set with no assignment is a usage error, status 2.
        QCOMPARE(Cli({QStringLiteral("set"), path}).Status, 2);
    }

    // Bytes no setting covers, other sections and comments stay as they were.
    void setKeepsTheRestOfTheFile()
    {
        const QString path = NewFile(QStringLiteral("keep.ini"));
        // Offset 1000 of the main unit's settings memory is given a byte that set must carry
        // through untouched.
        PatchFile(path, 2, mlExt, {{1000, 0x5A}});
        // A user comment at the end of the file must survive the rewrite.
        QVERIFY(test::AppendToFile(path, "; a comment of the user\r\n"));
        const QByteArray before = test::FileBytes(path);
        const TRun r = Cli({QStringLiteral("set"), path, Horn + U(u"=да")});
        QVERIFY2(r.Status == 0, qPrintable(r.Err));
        const QByteArray after = test::FileBytes(path);
        // Only the chunk line holding Horn changes; the patched byte and the comment lines stay.
        QCOMPARE(DifferentLines(before, after), 1);
        QVERIFY(after.endsWith("; a comment of the user\r\n"));
        TLanDevices names;
        TFileRW file(path, false);
        const TMemoryImage image = FileImage(file, *names.ItemByAddr(2, mlExt));
        // The patched byte is read back through the file channel, not from the text.
        QCOMPARE(int(image.At(1000)), 0x5A);
    }
};

QTEST_GUILESS_MAIN(TstSetNew)
#include "tst_setnew.moc"
