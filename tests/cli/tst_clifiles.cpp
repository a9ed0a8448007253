// korvan-cli and configuration files that are not what they seem: odd keys, repeated names,
// files cut off, partial images, targets that are no files, a disk that fills up. Nothing
// unsound is written to a module, nothing is reported saved that was not.
#include <QtTest>

#include <sys/stat.h>

#include "clitestutil.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;
using namespace korvan::test;

namespace {

QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

const QStringList Quiet{QStringLiteral("--adapter"), QStringLiteral("sim")};

QByteArray Cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder(text);
}

QString FromCp1251(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

int WritesSent(sim::TSimulator &s)
{
    int n = 0;
    for (const TLanMsg &m : s.ReceivedMessages())
        n += m.Cmd >= 80 && m.Cmd <= 83 ? 1 : 0;
    return n;
}

} // namespace

class TstCliFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString backup_; // a whole image of the main unit's and the GSM module's settings
    sim::TSimulator &Sim() { return sim::Shared(); }
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        sim::RegisterSimBackend();
        QVERIFY(dir.isValid());
    }

    void init()
    {
        ResetQuietSim();
        backup_ = Path("backup.ini");
        QCOMPARE(
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--module"),
                                          QStringLiteral("2"), QStringLiteral("--module"),
                                          QStringLiteral("3"), QStringLiteral("--out"), backup_})
                .Status,
            0);
        Sim().ClearTrace();
    }

    // Every one of these files is refused whole: exit 1, the problem named by line, and not
    // one write command on the bus.
    void unsoundFilesAreRefused_data()
    {
        QTest::addColumn<QString>("from"); // text replaced in the backup ...
        QTest::addColumn<QString>("to");   // ... by this
        QTest::addColumn<QString>("said");
        const QString key0 = U(u"Память настроек0=");
        QTest::newRow("chunk number with a leading zero")
            << key0 << U(u"Память настроек00=")
            << U(u"строка 2: [Главный модуль] Память настроек00: неизвестный ключ");
        QTest::newRow("chunk number with a sign")
            << key0 << U(u"Память настроек+0=") << U(u"неизвестный ключ");
        QTest::newRow("space before the chunk number")
            << key0 << U(u"Память настроек 0=") << U(u"неизвестный ключ");
        QTest::newRow("key repeated")
            << U(u"[GSM]\r\n") << U(u"Память настроек1=00\r\n[GSM]\r\n") << U(u"повторяется");
        QTest::newRow("section repeated in another case")
            << U(u"[GSM]\r\n") << U(u"[gsm]\r\n[GSM]\r\n") << U(u"раздел [GSM] повторяется");
        QTest::newRow("unknown section") << U(u"[GSM]\r\n") << U(u"[Тостер]\r\nx=1\r\n[GSM]\r\n")
                                         << U(u"неизвестный раздел [Тостер]");
        QTest::newRow("unknown key")
            << U(u"[GSM]\r\n") << U(u"[GSM]\r\nЦвет=1\r\n") << U(u"Цвет: неизвестный ключ");
        QTest::newRow("data beyond the memory")
            << U(u"[GSM]\r\n") << U(u"[GSM]\r\nПамять настроек1=00\r\n")
            << U(u"за пределами памяти");
        QTest::newRow("file cut off in a value") << QString() << QString() << U(u"файл обрезан");
        QTest::newRow("chunk 0 missing")
            << key0 << U(u"; Память настроек0=")
            << U(u"[Главный модуль] Память настроек: неполный образ, нет Память настроек0");
        QTest::newRow("partial image: a chunk missing")
            << U(u"Память настроек1=") << U(u"; Память настроек1=") << U(u"неполный образ");
        QTest::newRow("partial image: marked by the window")
            << U(u"[GSM]\r\n")
            << U(u"[GSM]\r\n; Память настроек: частичный образ, только байты страниц программы\r\n")
            << U(u"неполный образ памяти \"GSM : Память настроек\"");
    }
    void unsoundFilesAreRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, said);
        QString text = FromCp1251(FileBytes(backup_));
        if (from.isEmpty()) {
            // Cut in the middle of the last value, at an even position.
            text.chop(2 + 100);
        } else {
            QVERIFY(text.contains(from));
            text.replace(text.indexOf(from), from.size(), to);
        }
        const QString file = Path("unsound.ini");
        WriteFile(file, Cp1251(text));
        // The modules hold other values: anything written would show.
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 100, QByteArray(100, '\x5A')));
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("write"), file});
        QCOMPARE(r.Status, 1);
        QVERIFY2(r.Err.contains(said), qPrintable(r.Err));
        QCOMPARE(WritesSent(Sim()), 0);
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext).mid(100, 100), QByteArray(100, '\x5A'));
    }

    // show and diff give a file the verdict write gives it: what write refuses they refuse
    // too (exit 2, the problem named, nothing printed); only a partial image the window saved
    // on purpose is shown and compared.
    void showAndDiffGiveTheSameVerdict_data() { unsoundFilesAreRefused_data(); }
    void showAndDiffGiveTheSameVerdict()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, said);
        QString text = FromCp1251(FileBytes(backup_));
        if (from.isEmpty()) {
            text.chop(2 + 100);
        } else {
            text.replace(text.indexOf(from), from.size(), to);
        }
        const QString file = Path("unsound.ini");
        WriteFile(file, Cp1251(text));
        const bool markedPartial = QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("window"));
        const QStringList commands[] = {
            {QStringLiteral("show"), file},
            {QStringLiteral("diff"), file},
            {QStringLiteral("diff"), backup_, file},
            {QStringLiteral("diff"), file, backup_},
        };
        for (const QStringList &command : commands) {
            const TCliRun r = RunCliApp(Quiet + command);
            if (markedPartial) {
                QVERIFY2(r.Status == 0 || (r.Status == 1 && command[0] == QLatin1String("diff")),
                         qPrintable(command.join(QLatin1Char(' ')) + QLatin1Char('\n') + r.Err));
                continue;
            }
            QVERIFY2(r.Status == 2, qPrintable(command.join(QLatin1Char(' ')) + QLatin1Char('\n') + r.Err));
            QVERIFY2(r.Err.contains(said), qPrintable(r.Err));
            QVERIFY(r.Out.isEmpty());
        }
    }

    // A main unit of the second generation has 512 bytes of settings to write and no flash,
    // as the window treats it.
    void mainUnitVariantLimitsTheWrite()
    {
        QVERIFY(
            Sim().SetMemory(2, sim::TSimMem::Ext, 0, QByteArray(1, '\x22'))); // model A: variant 2
        QCOMPARE(
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--module"),
                                          QStringLiteral("2"), QStringLiteral("--out"), backup_})
                .Status,
            0);
        const QByteArray before = Sim().Memory(2, sim::TSimMem::Ext);
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 10, QByteArray(1, '\x77')));
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 600, QByteArray(1, '\x77')));
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("write"), backup_});
        QCOMPARE(r.Status, 0);
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext).at(10), before.at(10));
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext).at(600), '\x77');
        const auto lines = ModuleLines(r.Out);
        QVERIFY2(lines.value(2).value(2).contains(U(u"первые 512 байт")), qPrintable(r.Out));
        for (const TLanMsg &m : Sim().ReceivedMessages())
            if (m.Cmd == 81) QVERIFY((m.Data[0] | m.Data[1] << 8) < 512);
    }

    // A FIFO would hang the save, a device node would be replaced: both are refused before
    // the bus is touched.
    void outputsThatAreNotFiles()
    {
        const QString fifo = Path("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &out : {fifo, QStringLiteral("/dev/null"), dir.path()}) {
            const TCliRun r = RunCliApp(
                Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--out"), out});
            QCOMPARE(r.Status, 1);
            QVERIFY2(r.Err.contains(U(u"нельзя записать")), qPrintable(r.Err));
        }
        QCOMPARE(Sim().ReceivedMessages().size(), std::size_t{0});
        struct stat st
        {
        };
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        // Nor is a FIFO read as a configuration file.
        const TCliRun w = RunCliApp(Quiet + QStringList{QStringLiteral("write"), fifo});
        QCOMPARE(w.Status, 1);
        QVERIFY2(w.Err.contains(U(u"не является обычным файлом")), qPrintable(w.Err));
    }

    // The real program on a disk that fills up: the old backup stays, the failure is said.
    void fullDiskKeepsTheOldBackup()
    {
        const QString cli =
            qEnvironmentVariable("KORVAN_BUILD_DIR") + QStringLiteral("/app/korvan-cli/korvan-cli");
        QVERIFY2(QFileInfo(cli).isExecutable(), qPrintable(cli));
        const QString file = Path("car.ini");
        const QByteArray old(5 * 1024, 'o');
        WriteFile(file, old);
        QProcess p;
        // ulimit -f counts 1024-byte blocks; the backup of all modules is far larger.
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("trap '' XFSZ; ulimit -f 2; exec \"$0\" --adapter "
                                "'sim:broadcast=0;poll=0' read --out \"$1\""),
                 cli, file});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(U(u"файл превысил допустимый размер")), qPrintable(err));
        QVERIFY(!err.contains(U(u"сохранено")));
        QCOMPARE(FileBytes(file), old);
    }
};

QTEST_GUILESS_MAIN(TstCliFiles)
#include "tst_clifiles.moc"
