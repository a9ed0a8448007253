// korvan-cli's show and diff on configuration files made here and on the simulated system,
// and write keeping what the module locks.
#include <QtTest>

#include "buslink/lanmsg.h"
#include "catalogue/catalogue.h"
#include "cli/cliapp.h"
#include "clitestutil.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevices.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;

namespace {

QStringList S(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *t : texts)
        list << QString::fromUtf16(t);
    return list;
}

QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

using TRun = test::TCliRun;

// On the shared simulator.
TRun RunCli(const QStringList &args)
{
    return test::RunCliApp(QStringList{QStringLiteral("--adapter"), QStringLiteral("sim")} + args);
}

// One memory of one module in a file: its bytes from address 0.
struct TMem
{
    int Address;
    TMemoryLocation Mem;
    QByteArray Bytes;
};

void MakeFile(const QString &path, const std::vector<TMem> &memories)
{
    TLanDevices devices;
    TFileRW file(path, true);
    file.AcceptAll = true;
    for (const TMem &m : memories) {
        TDeviceMemoryItem *item = devices.ItemByAddr(m.Address, m.Mem);
        QVERIFY(item);
        file.SetDevice(item->Device());
        file.SetItem(item);
        file.Write(0, static_cast<int>(m.Bytes.size()),
                   reinterpret_cast<const std::uint8_t *>(m.Bytes.constData()));
    }
    file.Flush();
}

QByteArray With(QByteArray bytes, std::initializer_list<std::pair<int, int>> changes)
{
    for (auto [address, value] : changes)
        bytes[address] = static_cast<char>(value);
    return bytes;
}

QString L(std::initializer_list<const char16_t *> fields)
{
    QStringList list;
    for (const char16_t *f : fields)
        list << U(f);
    return list.join(QLatin1Char('\t'));
}

// Whether some write command to the main unit covered the address.
bool Written(const std::vector<TLanMsg> &messages, int address)
{
    for (const TLanMsg &m : messages) {
        if (m.Dst != 2 || m.Cmd < 80 || m.Cmd > 83 || m.DataLen < 3) continue;
        const int first = m.Data[0] | m.Data[1] << 8;
        if (address >= first && address < first + m.DataLen - 2) return true;
    }
    return false;
}

} // namespace

class TstShowDiff : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray factory;

    sim::TSimulator &Sim() { return sim::Shared(); }
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray Ext() { return Sim().Memory(2, sim::TSimMem::Ext); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::C));
        sim::RegisterSimBackend();
        QVERIFY(dir.isValid());
    }

    void init()
    {
        test::ResetQuietSim();
        factory = Ext();
        QCOMPARE(factory.size(), 1024);
    }

    // A setting two pages show has a line on each (the main unit's compatibility boxes are on
    // its options page and on the slave module's).
    void settingOnTwoPagesListedOnBoth()
    {
        const QStringList lines = RunCli({QStringLiteral("show"), QStringLiteral("--module"),
                                          QStringLiteral("2")})
                                      .Lines();
        const QStringList compat =
            lines.filter(U(u"\tЗадержка тревоги по дверям, багажнику и датчикам"));
        QCOMPARE(compat.size(), 2);
        QVERIFY(compat[0].section(QLatin1Char('\t'), 2, 2) !=
                compat[1].section(QLatin1Char('\t'), 2, 2));
    }

    void usageAndMissingFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        const QString missing = QStringLiteral("/nonexistent/x.ini");
        QTest::newRow("show: two files") << S({u"show", u"a.ini", u"b.ini"}) << 2;
        QTest::newRow("show: unknown option") << S({u"show", u"--frob"}) << 2;
        QTest::newRow("show: unknown module")
            << QStringList{QStringLiteral("show"), QStringLiteral("--module"), U(u"Тостер")} << 2;
        QTest::newRow("show: missing file") << QStringList{QStringLiteral("show"), missing} << 1;
        QTest::newRow("diff: no file") << S({u"diff"}) << 2;
        QTest::newRow("diff: three files") << S({u"diff", u"a", u"b", u"c"}) << 2;
        QTest::newRow("diff: missing file") << QStringList{QStringLiteral("diff"), missing} << 2;
        QTest::newRow("diff: module without value") << S({u"diff", u"a", u"--module"}) << 2;
    }
    void usageAndMissingFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const TRun r = RunCli(args);
        QCOMPARE(r.Status, status);
        QVERIFY(r.Out.isEmpty());
        QVERIFY(!r.Err.isEmpty());
    }

    // A file's settings as the pages show them: check boxes on and off, radio items, two
    // track bars sharing a byte (on both pages that show them), a locked setting, values
    // the pages show alike, the code and the key fob.
    void showFile()
    {
        const QString file = Path("show.ini");
        MakeFile(file, {{2, mlExt,
                         With(factory,
                              {{193, 0x19}, {204, 0x21}, {206, 0x3A}, {235, 157}, {256, 0xFB}})}});
        const TRun r = RunCli({QStringLiteral("show"), file});
        QCOMPARE(r.Status, 0);
        const QStringList lines = r.Lines();
        const QStringList expected = {
            L({u"Главный модуль", u"Свойства", u"Звуковые сигналы", u"Тихая постановка", u"да",
               u"set"}),
            L({u"Главный модуль", u"Свойства", u"Звуковые сигналы", u"Голосовые сообщения", u"нет",
               u"set"}),
            L({u"Главный модуль", u"Свойства", u"Звуковые сигналы", u"Громкость сирены", u"средне",
               u"locked"}),
            L({u"Главный модуль", u"Свойства", u"Индикация тревоги", u"Тип тревоги", u"скрытая",
               u"set"}),
            L({u"Главный модуль", u"Свойства", u"Индикация тревоги", u"Мелодия тревоги", u"#3",
               u"set"}),
            L({u"Главный модуль", u"Свойства", u"Индикация тревоги", u"Клаксон", u"нет",
               u"default"}),
            L({u"Главный модуль", u"Опции", u"Блокировки двигателя",
               u"Задержка включения блокировки №2", u"1 сек", u"set"}),
            L({u"Главный модуль", u"Опции", u"Блокировки двигателя",
               u"Задержка снятия блокировки №1", u"0,3 сек", u"set"}),
            L({u"Главный модуль", u"Времена", u"Задержки срабатывания блокировок",
               u"Задержка включения блокировки №2", u"1 сек", u"set"}),
            L({u"Главный модуль", u"Времена", u"Задержки срабатывания блокировок",
               u"Задержка снятия блокировки №1", u"0,3 сек", u"set"}),
            L({u"Главный модуль", u"Времена", u"Световая дорожка и свободные руки",
               u"Световая дорожка", u"30.00 c", u"default"}),
            L({u"Главный модуль", u"Опции", u"Персональный код (ПИН)", u"ПИН", u"12-12", u"set"}),
            // An unknown command shows as the button's default.
            L({u"Главный модуль", u"Спец. брелок", u"Особый брелок", u"Кнопка 2",
               u"снять(полностью)", u"default"}),
        };
        for (const QString &line : expected)
            QVERIFY2(lines.contains(line), qPrintable(line));
        // Every line names a setting of a page, its value and one of the three states.
        for (const QString &line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 6);
            QVERIFY(S({u"default", u"set", u"locked"}).contains(fields[5]));
        }
        QCOMPARE(lines.filter(U(u"\tГромкость сирены\t")).size(), 1);
        QVERIFY(lines.size() > 60);
    }

    // A file that holds the memory only up to the settings (as the window saves it) has no
    // read-only flags, so nothing is locked; chosen modules must be in the file.
    void showFileWithoutFlags()
    {
        const QString file = Path("short.ini");
        MakeFile(file, {{2, mlExt, factory.left(240)}});
        const TRun r =
            RunCli({QStringLiteral("show"), file, QStringLiteral("--module"), QStringLiteral("2")});
        QCOMPARE(r.Status, 0);
        QVERIFY(!r.Out.isEmpty());
        QVERIFY(!r.Out.contains(QStringLiteral("\tlocked")));

        const TRun gsm = RunCli(
            {QStringLiteral("show"), file, QStringLiteral("--module"), QStringLiteral("GSM")});
        QCOMPARE(gsm.Status, 1);
        QVERIFY(gsm.Err.contains(QStringLiteral("GSM")));
    }

    // Without a file, the modules' memories are read: what they hold and lock.
    void showModules()
    {
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 193, QByteArray(1, '\x81')));
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 256, QByteArray(1, '\xFE')));
        const TRun r = RunCli({QStringLiteral("show")});
        QCOMPARE(r.Status, 0);
        const QStringList lines = r.Lines();
        QVERIFY(lines.contains(L({u"Главный модуль", u"Свойства", u"Звуковые сигналы",
                                  u"Тихая постановка", u"да", u"locked"})));
        QVERIFY(lines.contains(L({u"Главный модуль", u"Свойства", u"Звуковые сигналы",
                                  u"Голосовые сообщения", u"да", u"default"})));

        // The slave module's settings are shown without the main unit.
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        options.Modules = {4};
        Sim().Reset(options);
        const TRun slave = RunCli({QStringLiteral("show")});
        QCOMPARE(slave.Status, 0);
        QVERIFY(slave.Out.contains(U(u"Команды событий")));
        QVERIFY(slave.Out.contains(U(u"1: Поставить на охрану; 2: Снять с охраны")));

        // Without a module with settings (a microwave sensor alone) there is nothing to show.
        options.Modules = {21};
        Sim().Reset(options);
        const TRun none = RunCli({QStringLiteral("show")});
        QCOMPARE(none.Status, 1);
        QVERIFY(none.Out.isEmpty());
        const TRun chosen =
            RunCli({QStringLiteral("show"), QStringLiteral("--module"), QStringLiteral("2")});
        QCOMPARE(chosen.Status, 1);
        QVERIFY(chosen.Err.contains(U(u"не отвечает")));
    }

    // The owner's text may hold any byte: line breaks, a tab and a bell are shown as escapes,
    // so every setting stays one line of six fields; the memo is named by its panel.
    void userTextStaysOneLine()
    {
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 432, QByteArray("ab\ncd\x07" "e\tf\\g\0", 12)));
        const TRun r = RunCli({QStringLiteral("show"), QStringLiteral("--module"), QStringLiteral("2")});
        QCOMPARE(r.Status, 0);
        for (const QString &line : r.Lines())
            QVERIFY2(line.split(QLatin1Char('\t')).size() == 6, qPrintable(line));
        const QStringList lines = r.Lines();
        const auto it = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
            return line.startsWith(U(u"Главный модуль\tДиагностика\tДанные пользователя\t"));
        });
        QVERIFY(it != lines.end());
        const QStringList f = it->split(QLatin1Char('\t'));
        QCOMPARE(f[3], U(u"Данные пользователя"));
        QCOMPARE(f[4], QStringLiteral("ab\\ncd\\x07e\\tf\\\\g"));
    }

    // The main unit's assignments by the board it has: on board A the flash memory holds
    // them (the settings memory's set is unused), on board B the settings memory; the board
    // comes from the settings memory's configuration byte. Each program's record is listed
    // without a factory value.
    void showAssignments()
    {
        const TRun a = RunCli({QStringLiteral("show")});
        QCOMPARE(a.Status, 0);
        QStringList lines = a.Lines();
        for (const QString &line : {
                 L({u"Главный модуль", u"Выходы", u"Выходы базового блока", u"Левый борт (плата A)",
                    u"16.о", u"default"}),
                 L({u"Главный модуль", u"Выходы", u"Выходы базового блока",
                    u"Отпирание замков дверей (плата A)", u"9.о (выход на отпирание замков +)",
                    u"set"}),
                 L({u"Главный модуль", u"Выходы", u"Выходы базового блока", u"Левый борт",
                    u"не используется", u"default"}),
                 L({u"Главный модуль", u"Входы", u"Входы главного модуля",
                    u"Датчик открытия дверей (плата A)", u"4.о, отрицательный, при замыкании",
                    u"default"}),
                 L({u"Главный модуль", u"Входы", u"Входы главного модуля",
                    u"Датчик скорости автомобиля (плата A)", u"7.о, положительный, при замыкании",
                    u"default"}),
             })
            QVERIFY2(lines.contains(line), qPrintable(line));
        const QStringList programs = lines.filter(U(u"\tПараметры программы №"));
        QCOMPARE(programs.size(), 8);
        for (const QString &line : programs)
            QVERIFY2(line.endsWith(QStringLiteral("\tset")), qPrintable(line));
        QVERIFY(programs.first().contains(U(u"№1\tТип 1, T1 = ")));

        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        options.Board = 0x20;
        Sim().Reset(options);
        lines = RunCli({QStringLiteral("show")}).Lines();
        for (const QString &line : {
                 L({u"Главный модуль", u"Выходы", u"Выходы базового блока", u"Левый борт", u"9+7.о",
                    u"default"}),
                 L({u"Главный модуль", u"Выходы", u"Выходы базового блока", u"Левый борт (плата A)",
                    u"не используется", u"default"}),
                 // The board has no output for the right side: its flag locks it.
                 L({u"Главный модуль", u"Выходы", u"Выходы базового блока", u"Правый борт",
                    u"не назначен", u"locked"}),
                 L({u"Главный модуль", u"Входы", u"Входы главного модуля",
                    u"Датчик открытия дверей", u"4.о, отрицательный, при замыкании", u"default"}),
             })
            QVERIFY2(lines.contains(line), qPrintable(line));
    }

    // Two files: the settings that differ on each page that shows them, then the bytes
    // outside every setting, and a memory only one file holds.
    void diffFiles()
    {
        const QString a = Path("a.ini");
        const QString b = Path("b.ini");
        const QByteArray changed = With(factory, {{193, factory.at(193) | 0x01},
                                                  {206, 0x3A},
                                                  {192, factory.at(192) ^ 0x20},
                                                  {5, factory.at(5) ^ 0x42},
                                                  {300, factory.at(300) ^ 0x99}});
        MakeFile(a, {{2, mlExt, factory}, {3, mlInt, QByteArray(512, '\x01')}});
        MakeFile(b, {{2, mlExt, changed}});
        const TRun r = RunCli({QStringLiteral("diff"), a, b});
        QCOMPARE(r.Status, 1);
        // Every setting of the GSM module's settings memory differs from one not in B.
        QStringList lines = r.Lines();
        const int gsmSettings = static_cast<int>(TCatalogue::Program().SettingsOf(3, mlInt).size());
        QVERIFY(gsmSettings > 40);
        QVERIFY(lines.size() > gsmSettings);
        const QStringList gsm = lines.mid(5, gsmSettings);
        for (const QString &line : gsm)
            QVERIFY2(line.startsWith(QStringLiteral("GSM\t")), qPrintable(line));
        lines.erase(lines.begin() + 5, lines.begin() + 5 + gsmSettings);
        QCOMPARE(lines, (QStringList{
                            L({u"Главный модуль", u"Свойства", u"Звуковые сигналы",
                               u"Тихая постановка", u"нет", u"да"}),
                            L({u"Главный модуль", u"Опции", u"Блокировки двигателя",
                               u"Задержка включения блокировки №2", u"0,5 сек", u"1 сек"}),
                            L({u"Главный модуль", u"Опции", u"Блокировки двигателя",
                               u"Задержка снятия блокировки №1", u"0,5 сек", u"0,3 сек"}),
                            L({u"Главный модуль", u"Времена", u"Задержки срабатывания блокировок",
                               u"Задержка включения блокировки №2", u"0,5 сек", u"1 сек"}),
                            L({u"Главный модуль", u"Времена", u"Задержки срабатывания блокировок",
                               u"Задержка снятия блокировки №1", u"0,5 сек", u"0,3 сек"}),
                            L({u"Главный модуль", u"Память настроек", u"3"}),
                            L({u"GSM", u"Память настроек", u"нет в B"}),
                        }));

        const TRun same = RunCli({QStringLiteral("diff"), a, a});
        QCOMPARE(same.Status, 0);
        QVERIFY(same.Out.isEmpty());
        // Only the chosen module.
        const TRun main = RunCli(
            {QStringLiteral("diff"), a, b, QStringLiteral("--module"), U(u"Главный модуль")});
        QCOMPARE(main.Status, 1);
        QCOMPARE(main.Lines().size(), 6);
    }

    // A file against the modules: the memories the file holds, read from the modules.
    void diffWithModules()
    {
        const QString file = Path("car.ini");
        MakeFile(file, {{2, mlExt, factory}});
        const TRun same = RunCli({QStringLiteral("diff"), file});
        QCOMPARE(same.Status, 0);
        QVERIFY(same.Out.isEmpty());

        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 204, QByteArray(1, '\x20')));
        const TRun r = RunCli({QStringLiteral("diff"), file});
        QCOMPARE(r.Status, 1);
        QCOMPARE(r.Lines(), QStringList{L({u"Главный модуль", u"Свойства", u"Звуковые сигналы",
                                           u"Громкость сирены", u"громко", u"тихо"})});

        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        options.Modules = {3};
        Sim().Reset(options);
        const TRun absent = RunCli({QStringLiteral("diff"), file});
        QCOMPARE(absent.Status, 2);
        QVERIFY(absent.Err.contains(U(u"не отвечает")));
    }

    void diffDamagedFile()
    {
        const QString good = Path("good.ini");
        const QString bad = Path("bad.ini");
        MakeFile(good, {{2, mlExt, factory}});
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QStringEncoder encoder("windows-1251");
        f.write(encoder(U(u"[Главный модуль]\r\nПамять настроек0=00ZZ\r\n")));
        f.close();
        const TRun r = RunCli({QStringLiteral("diff"), good, bad});
        QCOMPARE(r.Status, 2);
        QVERIFY(r.Out.isEmpty());
        QVERIFY(r.Err.contains(U(u"повреждён")));
    }

    // write keeps the bits of the settings the module locks and its flag bytes, writes the
    // rest (free halves of shared bytes included) and says what it kept.
    void writeKeepsLocks()
    {
        // The module locks the siren volume (204 low), the self-arm time (205 high) and the
        // light road (210, a whole byte).
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 256, QByteArray(1, '\xFB')));
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 257, QByteArray(1, '\xFB')));
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 258, QByteArray(1, '\xEF')));
        const QByteArray module = Ext();

        // A file of another car: every flag set, other values everywhere.
        QByteArray other = factory;
        for (int a = 256; a <= 270; ++a)
            other[a] = '\xFF';
        other = With(other, {{193, 0x01}, {204, 0x71}, {205, 0x92}, {210, 100}, {5, 0x33}});
        const QString file = Path("other.ini");
        MakeFile(file, {{2, mlExt, other}});

        Sim().ClearTrace();
        const TRun r = RunCli({QStringLiteral("write"), file});
        QCOMPARE(r.Status, 0);
        const QByteArray after = Ext();
        QCOMPARE(int(std::uint8_t(after.at(193))), 0x01);
        QCOMPARE(int(std::uint8_t(after.at(5))), 0x33);
        // Halves: the melody (free) from the file, the volume (locked) the module's.
        QCOMPARE(int(std::uint8_t(after.at(204))), 0x70 | (module.at(204) & 0x0F));
        QCOMPARE(int(std::uint8_t(after.at(205))), (module.at(205) & 0xF0) | 0x02);
        QCOMPARE(after.at(210), module.at(210));
        QCOMPARE(after.mid(256, 15), module.mid(256, 15));
        // Bytes kept whole travel not at all.
        const std::vector<TLanMsg> sent = Sim().ReceivedMessages();
        QVERIFY(Written(sent, 193));
        QVERIFY(!Written(sent, 210));
        QVERIFY(!Written(sent, 256));
        QVERIFY(r.Err.contains(U(u"заблокировано модулем: ")));
        for (const char16_t *name : {u"Громкость сирены (Свойства)", u"Время автопостановки",
                                     u"Световая дорожка (Времена)"})
            QVERIFY2(r.Err.contains(U(name)), qPrintable(r.Err));
        QVERIFY(!r.Err.contains(U(u"Мелодия тревоги")));
        QVERIFY(r.Err.contains(U(u"флаги блокировки оставлены как в модуле")));

        // Nothing locked (the factory unit lacks programs 6 to 8: their flags set here too) and
        // the same flags: a plain write, nothing said about locks.
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 256, QByteArray(15, '\xFF')));
        const QString back = Path("back.ini");
        const QByteArray unlocked = With(factory, {{268, 0xFF}});
        QCOMPARE(unlocked.mid(256, 15), QByteArray(15, '\xFF'));
        MakeFile(back, {{2, mlExt, unlocked}});
        const TRun plain = RunCli({QStringLiteral("write"), back});
        QCOMPARE(plain.Status, 0);
        QCOMPARE(Ext(), unlocked);
        QVERIFY(!plain.Err.contains(U(u"заблокировано")));
        QVERIFY(!plain.Err.contains(U(u"флаги")));
    }
};

QTEST_GUILESS_MAIN(TstShowDiff)
#include "tst_showdiff.moc"
