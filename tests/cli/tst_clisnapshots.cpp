// korvan-cli's safety net: write keeps and prints a snapshot of the bytes it changes,
// restore writes one back, snapshots lists them; a damaged snapshot is never written.
#include <QtTest>

#include "clitestutil.h"
#include "devmem/landevices.h"
#include "devmem/snapshots.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Wraps a UTF-16 literal in a QString so the test can search the CLI's Cyrillic output for it.
QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Options that put every bus command on the simulated adapter; the snapshots listing is run
// without them.
const QStringList Quiet{QStringLiteral("--adapter"), QStringLiteral("sim")};

// Finish commands sent to a module.
int CountFinishes(sim::TSimulator &s, int address)
{
    int n = 0;
    // Scans everything the simulator received since its last ClearTrace, so callers clear the
    // trace before the step they measure; DataLen is checked first so Data[0] is read only when
    // present.
    for (const TLanMsg &m : s.ReceivedMessages())
        if (m.Dst == address && m.Cmd == 0 && m.DataLen > 0 && m.Data[0] == 0x20) ++n;
    return n;
}

// The snapshot path a module's result line names.
QString SnapshotOf(const QString &detail)
{
    const QString mark = U(u"снимок до записи: ");
    const qsizetype at = detail.indexOf(mark);
    // An empty path comes back when the detail names no snapshot, and the isFile checks that
    // follow then fail.
    if (at < 0) return {};
    // Keeps the text after the marker up to the first ';' or the end, e.g. a detail
    // "<marker>/d/x.ini; more" gives "/d/x.ini".
    return detail.mid(at + mark.size()).section(QLatin1Char(';'), 0, 0);
}

} // namespace

// Each test drives korvan-cli through RunCliApp against the one shared simulator and then inspects
// the simulator's memory, its message trace and the snapshot folder.
class TstCliSnapshots : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Becomes XDG_DATA_HOME in initTestCase, so the snapshots these runs write stay inside a
    // folder of this test.
    QTemporaryDir data;
    // Every test shares one simulator, which init resets before each test.
    sim::TSimulator &Sim() { return sim::Shared(); }
    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

    // A backup of the GSM module, then its settings changed behind it.
    QString BackupThenChange(const QByteArray &changed)
    {
        const QString backup = Path("gsm.ini");
        // Reads only module 3, so the backup holds just the GSM module's settings.
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("read"),
                                                        QStringLiteral("--module"),
                                                        QStringLiteral("3"),
                                                        QStringLiteral("--out"), backup});
        // A failed read is only logged; this helper checks nothing and still returns the path.
        if (r.Status != 0) qWarning() << r.Err;
        // Overwrites module 3's internal memory from offset 0 after the backup is taken, so the
        // file and the module now disagree.
        Sim().SetMemory(3, sim::TSimMem::Int, 0, changed);
        return backup;
    }

private slots:
    void initTestCase()
    {
        // Registers the backend that "--adapter sim" selects.
        sim::RegisterSimBackend();
        QVERIFY(dir.isValid());
        QVERIFY(data.isValid());
        // Snapshots go to a folder of this test only.
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    }

    void init()
    {
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        // Resetting before each test keeps a fault, memory change or trace left by one test from
        // reaching the next.
        Sim().Reset(options);
        // Emptying the folder makes "newest snapshot" and the listing's row count depend on this
        // test alone.
        QDir(TSnapshots::DefaultFolder()).removeRecursively();
    }

    // write keeps what the module held and prints where; restore (the newest by default)
    // brings it back byte for byte, and is snapshotted itself.
    void writeThenRestore()
    {
        // Only the first 512 bytes are compared, the size the snapshot file name reports for the
        // GSM module.
        const QByteArray original = Sim().Memory(3, sim::TSimMem::Int).left(512);
        const QString backup = BackupThenChange(QByteArray(512, '\x44'));
        const QByteArray changed = Sim().Memory(3, sim::TSimMem::Int).left(512);
        QVERIFY(changed != original);

        // Writing the backup puts the original bytes back, so the snapshot it keeps must hold the
        // changed ones.
        const TCliRun w = RunCliApp(Quiet + QStringList{QStringLiteral("write"), backup});
        QCOMPARE(w.Status, 0);
        const auto lines = ModuleLines(w.Out);
        // Each module line is looked up by address; field 1 is its state and field 2 the detail
        // that names the snapshot.
        QCOMPARE(lines.value(3).value(1), QStringLiteral("verified"));
        const QString snapshot = SnapshotOf(lines.value(3).value(2));
        QVERIFY2(QFileInfo(snapshot).isFile(), qPrintable(w.Out));
        QCOMPARE(QFileInfo(snapshot).absolutePath(), TSnapshots::DefaultFolder());
        QVERIFY(QFileInfo(snapshot).fileName().endsWith(QStringLiteral("_GSM_512b.ini")));
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).left(512), original);
        TLanDevices catalogue;
        // The snapshot is read back as one memory covering the single range 0 to 512, holding what
        // the module held before the write rather than what the file holds.
        const auto memories = TSnapshots::Load(snapshot, catalogue);
        QCOMPARE(memories.size(), std::size_t{1});
        QCOMPARE(memories[0].Ranges, (std::vector<std::pair<int, int>>{{0, 512}}));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(memories[0].Bytes.data()), 512),
                 changed);

        // Undo: the module holds the changed bytes again.
        Sim().ClearTrace();
        // With no path, restore takes the newest snapshot and names it on stderr.
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("restore")});
        QCOMPARE(r.Status, 0);
        QVERIFY2(r.Err.contains(snapshot), qPrintable(r.Err));
        QCOMPARE(ModuleLines(r.Out).value(3).value(1), QStringLiteral("verified"));
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).left(512), changed);
        // Exactly one finish command goes to module 3 for the whole restore.
        QCOMPARE(CountFinishes(Sim(), 3), 1);
        // The restore keeps its own snapshot of the bytes it overwrote, a different file from the
        // one it restored.
        const QString second = SnapshotOf(ModuleLines(r.Out).value(3).value(2));
        QVERIFY(QFileInfo(second).isFile());
        QVERIFY(second != snapshot);

        // Both are listed, oldest first; a named one is written back.
        const TCliRun list = RunCliApp(QStringList{QStringLiteral("snapshots")});
        QCOMPARE(list.Status, 0);
        // Each row is tab-separated; its first field is left unchecked, the rest are module name,
        // size and path.
        const QStringList rows = list.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].split(QLatin1Char('\t')).mid(1),
                 (QStringList{QStringLiteral("GSM"), QStringLiteral("512"), snapshot}));
        QCOMPARE(rows[1].split(QLatin1Char('\t')).last(), second);
        // The second snapshot was taken before the restore, so writing it back brings the original
        // bytes again.
        QCOMPARE(RunCliApp(Quiet + QStringList{QStringLiteral("restore"), second}).Status, 0);
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int).left(512), original);
    }

    void restoreRefusesWhatItCannotUse_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QString>("message");
        // An empty damage value skips the write, so the folder init emptied stays empty.
        QTest::newRow("no snapshot yet") << QByteArray() << U(u"снимков нет");
        QTest::newRow("damaged value") << QByteArray("=4G") << U(u"повреждён");
        QTest::newRow("ranges line lost") << QByteArray(";") << U(u"повреждён");
    }

    // Nothing is written from a snapshot that is missing or damaged.
    void restoreRefusesWhatItCannotUse()
    {
        QFETCH(QByteArray, damage);
        QFETCH(QString, message);
        if (!damage.isEmpty()) {
            const QString backup = BackupThenChange(QByteArray(512, '\x44'));
            QCOMPARE(RunCliApp(Quiet + QStringList{QStringLiteral("write"), backup}).Status, 0);
            // The newest snapshot is the one this write just kept.
            const QString path = TSnapshots().Last();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            file.close();
            // The ";" row swaps the first ';' for "X="; the other rows replace the first "=44"
            // text, which the 0x44 fill puts in the snapshot, with a value that is not hex.
            if (damage == ";")
                bytes.replace(bytes.indexOf(';'), 1, "X=");
            else
                bytes.replace(bytes.indexOf("=44"), 3, damage);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
        }
        // The whole memory is captured so that a write anywhere, not only in the first 512 bytes,
        // would be caught.
        const QByteArray module = Sim().Memory(3, sim::TSimMem::Int);
        Sim().ClearTrace();
        const TCliRun r = RunCliApp(Quiet + QStringList{QStringLiteral("restore")});
        QCOMPARE(r.Status, 1);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
        QVERIFY(r.Out.isEmpty());
        // The simulator received no message at all, so the refusal comes before any bus traffic.
        QCOMPARE(Sim().ReceivedMessages().size(), std::size_t{0});
        QCOMPARE(Sim().Memory(3, sim::TSimMem::Int), module);
    }

    // The main unit's model byte is never changed by a file or a snapshot unless asked for:
    // without --allow-model-change nothing at all is written and both models are named.
    void anotherModelIsRefusedUnlessAsked()
    {
        // A generation-3 backup (board 0x24) ...
        sim::TSimOptions gen3;
        gen3.BroadcastMs = 0;
        gen3.PollMs = 0;
        gen3.Board = 0x24;
        Sim().Reset(gen3);
        const QString backup = Path("gen3.ini");
        // Without --module every module is saved, so the file carries the generation-3 main unit's
        // settings.
        QCOMPARE(RunCliApp(Quiet + QStringList{QStringLiteral("read"), QStringLiteral("--out"),
                                               backup})
                     .Status,
                 0);
        // ... against a generation-2 unit (0x1a) whose other modules differ from the file.
        sim::TSimOptions gen2 = gen3;
        gen2.MainVariant = 2;
        gen2.Board = 0x1A;
        Sim().Reset(gen2);
        // Module 3 is changed too, so a refusal can be told apart from a write that found nothing
        // to change.
        QVERIFY(Sim().SetMemory(3, sim::TSimMem::Int, 0, QByteArray(512, '\x44')));
        // Counts messages with commands 80 to 83 to any address since the last ClearTrace.
        const auto writes = [&] {
            int n = 0;
            for (const TLanMsg &m : Sim().ReceivedMessages())
                n += m.Cmd >= 80 && m.Cmd <= 83 ? 1 : 0;
            return n;
        };
        const QByteArray main = Sim().Memory(2, sim::TSimMem::Ext);
        const QByteArray gsm = Sim().Memory(3, sim::TSimMem::Int);

        // The refusal must hold both for the whole file and for an explicit module list; in the
        // second form module 3 is not written either, although its own settings raise no model
        // question.
        for (const QStringList &args :
             {QStringList{QStringLiteral("write"), backup},
              QStringList{QStringLiteral("write"), backup, QStringLiteral("--module"),
                          QStringLiteral("3"), QStringLiteral("--module"), QStringLiteral("2")}}) {
            Sim().ClearTrace();
            const TCliRun r = RunCliApp(Quiet + args);
            QCOMPARE(r.Status, 1);
            QVERIFY2(r.Err.contains(QStringLiteral("Brenmar 3 (0x24)")) &&
                         r.Err.contains(QStringLiteral("Brenmar 2 Plus (0x1a)")) &&
                         r.Err.contains(QStringLiteral("--allow-model-change")),
                     qPrintable(r.Err));
            QCOMPARE(writes(), 0);
            QCOMPARE(CountFinishes(Sim(), 2) + CountFinishes(Sim(), 3), 0);
            QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext), main);
            QCOMPARE(Sim().Memory(3, sim::TSimMem::Int), gsm);
            // The refusal comes before any snapshot is kept.
            QVERIFY(TSnapshots().Last().isEmpty());
        }

        // Asked for: the model changes with the rest of the file, as much as this unit holds.
        const TCliRun w = RunCliApp(
            Quiet + QStringList{QStringLiteral("write"), backup,
                                QStringLiteral("--allow-model-change")});
        QCOMPARE(w.Status, 0);
        QCOMPARE(ModuleLines(w.Out).value(2).value(1), QStringLiteral("verified"));
        // Byte 0 of the main unit's external memory is the model, now the file's 0x24.
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext).at(0), '\x24');

        // The main unit's snapshot holds the old model: restore refuses it the same way, then
        // obeys.
        const QString snapshot = SnapshotOf(ModuleLines(w.Out).value(2).value(2));
        QVERIFY2(QFileInfo(snapshot).isFile(), qPrintable(w.Out));
        Sim().ClearTrace();
        const TCliRun refused = RunCliApp(Quiet + QStringList{QStringLiteral("restore"), snapshot});
        QCOMPARE(refused.Status, 1);
        QVERIFY2(refused.Err.contains(QStringLiteral("Brenmar 2 Plus (0x1a)")) &&
                     refused.Err.contains(QStringLiteral("Brenmar 3 (0x24)")),
                 qPrintable(refused.Err));
        QCOMPARE(writes(), 0);
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext).at(0), '\x24');
        const TCliRun restored = RunCliApp(
            Quiet + QStringList{QStringLiteral("restore"), QStringLiteral("--allow-model-change"),
                                snapshot});
        QCOMPARE(restored.Status, 0);
        // The whole external memory, model byte included, matches what the generation-2 unit held
        // before.
        QCOMPARE(Sim().Memory(2, sim::TSimMem::Ext), main);
    }

    void usageErrors()
    {
        // Status 2 marks a usage error: two paths to restore, an unknown option, and an argument
        // to snapshots.
        QCOMPARE(RunCliApp(Quiet + QStringList{QStringLiteral("restore"), QStringLiteral("a"),
                                               QStringLiteral("b")})
                     .Status,
                 2);
        QCOMPARE(RunCliApp(Quiet + QStringList{QStringLiteral("restore"), QStringLiteral("--x")})
                     .Status,
                 2);
        QCOMPARE(RunCliApp(QStringList{QStringLiteral("snapshots"), QStringLiteral("x")}).Status,
                 2);
    }
};

QTEST_GUILESS_MAIN(TstCliSnapshots)
#include "tst_clisnapshots.moc"
