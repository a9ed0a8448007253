// Answers too many: a module repeating its previous answer before the real one, an answer
// sent twice, an answer arriving after the time-out. A read answer carries no address, so
// such an answer taken for the next request shifts the bytes; read, write (its snapshot and
// read-back), restore and diff succeed only with the module's exact bytes. The late answer
// to a block's first try comes while the program waits for the next block's answer (the
// retry has been answered in between), where a link that took every fitting answer would
// take it.
#include <QtTest>

#include "clitestutil.h"
#include "devmem/filerw.h"
#include "devmem/landevices.h"
#include "devmem/snapshots.h"

using namespace korvan;
using namespace korvan::test;

namespace {

QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

const QStringList Quiet{QStringLiteral("--adapter"), QStringLiteral("sim")};

// Bytes that differ from block to block, so a shifted block cannot pass.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

QByteArray FileMemory(const QString &file, const char16_t *module, const char16_t *memory,
                      int chunks)
{
    TFileRW rw(file, false);
    QString hex;
    for (int n = 0; n < chunks; ++n)
        hex += rw.Ini().Value(U(module), U(memory) + QString::number(n)).value_or(QString());
    return QByteArray::fromHex(hex.toLatin1());
}

QString SnapshotOf(const QString &detail)
{
    const QString mark = U(u"снимок до записи: ");
    const qsizetype at = detail.indexOf(mark);
    if (at < 0) return {};
    return detail.mid(at + mark.size()).section(QLatin1Char(';'), 0, 0);
}

void Fault(int address, int kind, int skip)
{
    // Late: once the retry is answered, just before the answer to the next request of the
    // same command.
    sim::Shared().SetWrongAnswers(address, static_cast<sim::TSimWrongAnswer>(kind), 1, 0, skip);
    sim::Shared().SetLateAfter(address, 2);
}

using TPositions = std::vector<std::pair<const char *, int>>;

// A late answer needs a later request of its command to land on: the last block of a
// command has none, so the late rows name their own positions.
void AddFaultRows(const TPositions &positions, const TPositions &latePositions)
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("skip"); // answers let through before the fault
    const std::pair<const char *, sim::TSimWrongAnswer> kinds[] = {
        {"previous answer repeated", sim::TSimWrongAnswer::Repeat},
        {"answer sent twice", sim::TSimWrongAnswer::Double}};
    for (const auto &[kindName, kind] : kinds)
        for (const auto &[where, skip] : positions)
            QTest::addRow("%s, %s", kindName, where) << int(kind) << skip;
    for (const auto &[where, skip] : latePositions)
        QTest::addRow("answer after the time-out, %s", where)
            << int(sim::TSimWrongAnswer::Late) << skip;
}

} // namespace

class TstCliSurplus : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir data;
    sim::TSimulator &Sim() { return sim::Shared(); }
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

    // The GSM module's settings saved to a file, read on a clean bus.
    QString SaveGsm(const char *name)
    {
        const QString file = Path(name);
        QFile::remove(file);
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("read"),
                                                        QStringLiteral("--module"),
                                                        QStringLiteral("3"),
                                                        QStringLiteral("--out"), file});
        if (r.Status != 0) qWarning() << r.Out << r.Err;
        return file;
    }

private slots:
    void initTestCase()
    {
        sim::RegisterSimBackend();
        QVERIFY(dir.isValid());
        QVERIFY(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    }

    // Paced at the line's rate, as a real adapter delivers: a surplus answer reaches the
    // program while it is already asking for the next block.
    void init()
    {
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        options.Pacing = true;
        Sim().Reset(options);
        QDir(TSnapshots::DefaultFolder()).removeRecursively();
    }

    // The main unit's 1024 bytes: presence and access answers come first, then 128 blocks.
    void readSavesTheModulesBytes_data()
    {
        AddFaultRows({{"first block", 2}, {"66th answer", 65}, {"last block", 129}},
                     {{"first block", 2}, {"66th answer", 65}, {"next-to-last block", 128}});
    }
    void readSavesTheModulesBytes()
    {
        QFETCH(int, kind);
        QFETCH(int, skip);
        const QByteArray image = Pattern(1024, 3).replace(0, 1, Sim().Memory(2, sim::TSimMem::Ext).left(1));
        QVERIFY(Sim().SetMemory(2, sim::TSimMem::Ext, 0, image));
        Fault(2, kind, skip);
        const QString file = Path("read.ini");
        QFile::remove(file);
        const TCliRun r =
            RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--module"),
                                          QStringLiteral("2"), QStringLiteral("--out"), file});
        QVERIFY2(r.Status == 0, qPrintable(r.Out + r.Err));
        QCOMPARE(ModuleLines(r.Out).value(2).value(1), QStringLiteral("saved"));
        QCOMPARE(FileMemory(file, u"Главный модуль", u"Память настроек", 2), image);
    }

    // The GSM module's 512 bytes: presence, access, the snapshot's 64 blocks, 64 write blocks,
    // the read-back's 64 blocks.
    void writeKeepsTheRightSnapshot_data()
    {
        const TPositions positions{
            {"first snapshot block", 2}, {"last snapshot block", 65}, {"read-back", 150}};
        // The last snapshot block's late answer lands on the read-back's first block.
        AddFaultRows(positions, positions);
    }
    void writeKeepsTheRightSnapshot()
    {
        QFETCH(int, kind);
        QFETCH(int, skip);
        const QByteArray wanted = Pattern(512, 11);
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, wanted));
        const QString file = SaveGsm("wanted.ini");
        const QByteArray held = Pattern(512, 77);
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, held));
        Fault(3, kind, skip);
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("write"), file});
        QVERIFY2(r.Status == 0, qPrintable(r.Out + r.Err));
        const auto lines = ModuleLines(r.Out);
        QCOMPARE(lines.value(3).value(1), QStringLiteral("verified"));
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).left(512), wanted);
        TLanDevices catalogue;
        const auto memories = TSnapshots::Load(SnapshotOf(lines.value(3).value(2)), catalogue);
        QCOMPARE(memories.size(), std::size_t{1});
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(memories[0].Bytes.data()), 512), held);
    }

    void restoreWritesTheSnapshotExactly_data()
    {
        // An empty write answer late is the same as the next one: the late rows read.
        AddFaultRows({{"first snapshot block", 2}, {"write block", 100}, {"read-back", 170}},
                     {{"first snapshot block", 2}, {"last snapshot block", 65},
                      {"read-back", 170}});
    }
    void restoreWritesTheSnapshotExactly()
    {
        QFETCH(int, kind);
        QFETCH(int, skip);
        const QByteArray held = Pattern(512, 5);
        const QByteArray other = Pattern(512, 200);
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, other));
        const QString file = SaveGsm("other.ini");
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, held));
        QCOMPARE(RunCliApp(Quiet + QStringList{QStringLiteral("write"), file}).Status, 0);
        Fault(3, kind, skip);
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("restore")});
        QVERIFY2(r.Status == 0, qPrintable(r.Out + r.Err));
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).left(512), held);
        // The restore's own snapshot keeps what the module held before it.
        TLanDevices catalogue;
        const auto memories =
            TSnapshots::Load(SnapshotOf(ModuleLines(r.Out).value(3).value(2)), catalogue);
        QCOMPARE(memories.size(), std::size_t{1});
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(memories[0].Bytes.data()), 512), other);
    }

    void diffOfTheSameBytesFindsNothing_data()
    {
        AddFaultRows({{"first block", 2}, {"middle", 33}, {"last block", 65}},
                     {{"first block", 2}, {"middle", 33}, {"next-to-last block", 64}});
    }
    void diffOfTheSameBytesFindsNothing()
    {
        QFETCH(int, kind);
        QFETCH(int, skip);
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, Pattern(512, 9)));
        const QString file = SaveGsm("same.ini");
        Fault(3, kind, skip);
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("diff"), file,
                                                        QStringLiteral("--module"),
                                                        QStringLiteral("3")});
        QVERIFY2(r.Status == 0, qPrintable(r.Out + r.Err));
    }
};

QTEST_GUILESS_MAIN(TstCliSurplus)
#include "tst_clisurplus.moc"
