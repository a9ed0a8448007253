// Reads and writes through korvan-cli against a simulated system that answers badly: only a
// whole, matching answer counts, one bad frame costs a retry, and every module's fate is
// reported with an honest exit status.
#include <QtTest>

#include "clitestutil.h"
#include "devmem/filerw.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;
using namespace korvan::test;

namespace {

QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

enum TFault { Short, Long, NoFlag, Late, Checksum, Cut };

const QStringList Quiet{QStringLiteral("--adapter"), QStringLiteral("sim")};

// The main unit's settings as the saved file holds them.
QByteArray SavedMainSettings(const QString &file)
{
    TFileRW rw(file, false);
    const auto chunk = [&](int n) {
        return rw.Ini()
            .Value(U(u"Главный модуль"), U(u"Память настроек") + QString::number(n))
            .value_or(QString());
    };
    return QByteArray::fromHex((chunk(0) + chunk(1)).toLatin1());
}

int CountSent(sim::TSimulator &s, int address, int cmd, int firstData = -1)
{
    int n = 0;
    for (const TLanMsg &m : s.ReceivedMessages())
        if (m.Dst == address && m.Cmd == cmd &&
            (firstData < 0 || (m.DataLen > 0 && m.Data[0] == firstData)))
            ++n;
    return n;
}

} // namespace

class TstCliTransfers : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    sim::TSimulator &Sim() { return sim::Shared(); }
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        sim::RegisterSimBackend();
        QVERIFY(dir.isValid());
    }

    void init() { ResetQuietSim(); }

    // One bad answer or damaged frame anywhere in a read costs a retry; the saved bytes are
    // the module's, every one of them.
    void oneBadAnswerCostsARetry_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("skip"); // answers let through first, or the damaged frame's number
        // Frames to the program: the presence answer is the first, the access answer the second.
        QTest::newRow("presence answer with a bad checksum") << int(Checksum) << 1;
        QTest::newRow("presence answer cut in half") << int(Cut) << 1;
        QTest::newRow("access answer with a bad checksum") << int(Checksum) << 2;
        QTest::newRow("access answer cut in half") << int(Cut) << 2;
        QTest::newRow("block answer with a bad checksum") << int(Checksum) << 40;
        QTest::newRow("block answer cut in half") << int(Cut) << 40;
        // Answers: presence and access first, then the blocks.
        QTest::newRow("block answer one byte short") << int(Short) << 40;
        QTest::newRow("block answer one byte long") << int(Long) << 40;
        QTest::newRow("block answer without the answer flag") << int(NoFlag) << 40;
        QTest::newRow("block answer after the time-out") << int(Late) << 40;
    }
    void oneBadAnswerCostsARetry()
    {
        QFETCH(int, fault);
        QFETCH(int, skip);
        // A backup made before holds other bytes at the failing block, so a made-up or stale
        // byte cannot pass for the module's.
        QByteArray image(1024, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 7 + 3) & 0xFF);
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 0, image));
        // Late: after the stretched time-out, before the retry goes out.
        const int lateMs = 250 * TimeoutScale() * 3 / 2;
        if (fault <= Late) {
            const sim::TSimWrongAnswer kinds[] = {
                sim::TSimWrongAnswer::Short, sim::TSimWrongAnswer::Long,
                sim::TSimWrongAnswer::NoFlag, sim::TSimWrongAnswer::Late};
            Sim().SetWrongAnswers(2, kinds[fault], 1, lateMs, skip);
        } else {
            Sim().DamageFrame(skip, fault == Checksum ? sim::TSimulator::TSimDamage::Checksum
                                                      : sim::TSimulator::TSimDamage::Cut);
        }
        const QString file = Path("retry.ini");
        QFile::remove(file);
        const TCliRun r =
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--module"),
                                          QStringLiteral("2"), QStringLiteral("--out"), file});
        QCOMPARE(r.Status, 0);
        const auto lines = ModuleLines(r.Out);
        QCOMPARE(lines.value(2).value(1), QStringLiteral("saved"));
        QCOMPARE(SavedMainSettings(file), image);
        // The retry is on record (the presence query of a module not seen yet retries quietly).
        if (skip > 1) QVERIFY2(r.Err.contains(U(u"повтор 2 из 3")), qPrintable(r.Err));
    }

    // A module that keeps answering short is not saved: the read fails, says where, and the
    // old backup stays as it was.
    void persistentShortAnswersFailTheRead()
    {
        const QString file = Path("short.ini");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[old]\r\nkeep=1\r\n");
        }
        // Presence and access are answered right, every block short.
        Sim().SetWrongAnswers(2, sim::TSimWrongAnswer::Short, -1, 500, 2);
        const TCliRun r =
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--out"), file});
        QCOMPARE(r.Status, 1);
        const auto lines = ModuleLines(r.Out);
        QCOMPARE(lines.value(2).value(1), QStringLiteral("failed"));
        QVERIFY2(lines.value(2).value(2).contains(
                     U(u"нет ответа по адресу 0x0000, прочитано 0 из 1024 байт")),
                 qPrintable(r.Out));
        // The other modules were read and said so.
        QCOMPARE(lines.value(3).value(1), QStringLiteral("saved"));
        QCOMPARE(FileBytes(file), QByteArray("[old]\r\nkeep=1\r\n"));
    }

    // Every module the command met is accounted for; modules simply not installed do not fail
    // a read, a refusing one does.
    void readAccountsForEveryModule_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("states"); // "address=state"
        QTest::newRow("modules not installed")
            << QStringLiteral("modules=2,3,20") << 0
            << QStringList{QStringLiteral("2=saved"),  QStringLiteral("3=saved"),
                           QStringLiteral("4=absent"), QStringLiteral("14=absent"),
                           QStringLiteral("5=absent"), QStringLiteral("23=absent")};
        QTest::newRow("a module refusing access")
            << QStringLiteral("refuse=4") << 1
            << QStringList{QStringLiteral("2=saved"), QStringLiteral("4=refused"),
                           QStringLiteral("14=saved")};
    }
    void readAccountsForEveryModule()
    {
        QFETCH(QString, options);
        QFETCH(int, status);
        QFETCH(QStringList, states);
        const QString file = Path("all.ini");
        QFile::remove(file);
        const TCliRun r =
            RunCliApp({QStringLiteral("--adapter"),
                       QStringLiteral("sim:") + options + QStringLiteral(";broadcast=0;poll=0"),
                       QStringLiteral("read"), QStringLiteral("--out"), file});
        QCOMPARE(r.Status, status);
        const auto lines = ModuleLines(r.Out);
        for (const QString &s : states) {
            const int address = s.section(QLatin1Char('='), 0, 0).toInt();
            QCOMPARE(lines.value(address).value(1), s.section(QLatin1Char('='), 1));
        }
        // Sensors have no settings memory to read and are not listed.
        QVERIFY(!lines.contains(20));
        QCOMPARE(QFile::exists(file), status == 0);
    }

    // A write that fails part-way says how far it got, ends the pass with the finish command,
    // and fails the command; the other modules are still written and verified.
    void writeAccountsForEveryModule()
    {
        const QString backup = Path("backup.ini");
        QCOMPARE(
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--out"), backup})
                .Status,
            0);
        // Change both modules, then restore with the main unit falling silent part-way.
        // (Byte 0, the model, stays: it decides how much of the memory exists.)
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 1, QByteArray(1023, '\x33')));
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, QByteArray(512, '\x44')));
        // The main unit falls silent part-way through its blocks (after the presence, access
        // and model answers and the snapshot's 128 read blocks).
        Sim().SetSilentAfter(2, 3 + 128 + 40);
        Sim().ClearTrace();
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("write"), backup});
        QCOMPARE(r.Status, 1);
        const auto lines = ModuleLines(r.Out);
        QCOMPARE(lines.value(2).value(1), QStringLiteral("failed"));
        const QRegularExpression said(U(u"^Память настроек: нет ответа по адресу 0x([0-9a-f]{4}), "
                                        u"записано (\\d+) из (\\d+) байт"));
        const auto m = said.match(lines.value(2).value(2));
        QVERIFY2(m.hasMatch(), qPrintable(r.Out));
        const int written = m.captured(2).toInt();
        QVERIFY(written > 0 && written < m.captured(3).toInt());
        // At least that many bytes went out in write blocks.
        int writes = 0;
        for (const TLanMsg &msg : Sim().ReceivedMessages())
            writes += msg.Dst == 2 && msg.Cmd == 81 ? 1 : 0;
        QVERIFY(writes * 8 >= written);
        QVERIFY(lines.value(2).value(2).contains(U(u"снимок до записи: ")));
        QVERIFY(lines.value(2).value(2).contains(U(u"команда завершения отправлена")));
        QCOMPARE(CountSent(Sim(), 2, 0, 0x20), 1);
        QCOMPARE(lines.value(3).value(1), QStringLiteral("verified"));
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).at(0) == '\x44', false);
    }

    // The modules were written and finished, but the read-back failed: the line says both.
    void failedReadBackIsNotHidden()
    {
        const QString backup = Path("readback.ini");
        QCOMPARE(
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--module"),
                                          QStringLiteral("3"), QStringLiteral("--out"), backup})
                .Status,
            0);
        // Presence, access, the snapshot's 64 read blocks and the 64 write blocks of 512 bytes
        // are answered, then nothing.
        Sim().SetSilentAfter(3, 2 + 64 + 64);
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("write"), backup});
        QCOMPARE(r.Status, 1);
        const auto lines = ModuleLines(r.Out);
        QCOMPARE(lines.value(3).value(1), QStringLiteral("failed"));
        QVERIFY2(lines.value(3).value(2).startsWith(
                     U(u"записано, команда завершения отправлена, но проверка не удалась")),
                 qPrintable(r.Out));
        QCOMPARE(CountSent(Sim(), 3, 0, 0x20), 1);
    }

    // A module that acknowledges a block but does not store one of its bytes: the read-back
    // finds it, names it, and the write fails.
    void readBackFindsAByteNotStored()
    {
        const QString backup = Path("stuck.ini");
        QCOMPARE(
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--module"),
                                          QStringLiteral("3"), QStringLiteral("--out"), backup})
                .Status,
            0);
        const char held = Sim().Memory(3, sim::TSimMem::Int).at(0x47);
        const char other = char(~held);
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0x47, QByteArray(1, other)));
        QVERIFY(Sim().SetStuck(3, sim::TSimMem::Int, 0x47));
        Sim().ClearTrace();
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("write"), backup});
        QCOMPARE(r.Status, 1);
        const auto lines = ModuleLines(r.Out);
        QCOMPARE(lines.value(3).value(1), QStringLiteral("failed"));
        const QString said =
            U(u"Память настроек: по адресу 0x0047 записано %1, прочитано %2")
                .arg(int(std::uint8_t(held)), 2, 16, QLatin1Char('0'))
                .arg(int(std::uint8_t(other)), 2, 16, QLatin1Char('0'));
        QVERIFY2(lines.value(3).value(2).endsWith(said), qPrintable(r.Out));
        QVERIFY2(lines.value(3).value(2).startsWith(
                     U(u"записано, команда завершения отправлена, но проверка не удалась")),
                 qPrintable(r.Out));
        // The block holding it was acknowledged and the pass finished.
        QCOMPARE(CountSent(Sim(), 3, 0, 0x20), 1);
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).at(0x47), other);
    }

    // A module the file holds but that does not answer fails the write; nothing goes to it.
    void absentModuleOfTheFileFailsTheWrite()
    {
        const QString backup = Path("absent.ini");
        QCOMPARE(
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--out"), backup})
                .Status,
            0);
        Sim().SetPresent(14, false);
        Sim().ClearTrace();
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("write"), backup});
        QCOMPARE(r.Status, 1);
        const auto lines = ModuleLines(r.Out);
        QCOMPARE(lines.value(14).value(1), QStringLiteral("absent"));
        QCOMPARE(lines.value(2).value(1), QStringLiteral("verified"));
        for (int cmd = 80; cmd <= 83; ++cmd)
            QCOMPARE(CountSent(Sim(), 14, cmd), 0);
    }
};

QTEST_GUILESS_MAIN(TstCliTransfers)
#include "tst_clitransfers.moc"
