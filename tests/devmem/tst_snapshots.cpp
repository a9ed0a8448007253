#include "simfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "devmem/devmemerrors.h"
#include "devmem/snapshots.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// The simulated system with a snapshot folder of its own; the clock stands still, so the
// presence query is asked once.
struct TSnapshotFixture : TSimFixture
{
    TSnapshotFixture() : Snapshots(Dir.path())
    {
        Devices.SetSnapshots(&Snapshots);
        Devices.SetTickSource([] { return 100000u; });
        Main = Devices.DeviceByAddr(AddrMain);
    }
    QTemporaryDir Dir;
    TSnapshots Snapshots;
    TLanDevice *Main = nullptr;
};

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

using TRanges = std::vector<std::pair<int, int>>;

// Block reads of the main unit's settings before the pass's first write block (the snapshot's)
// and after its last (the read-back of what was written).
std::pair<int, int> ReadsAroundTheWrite(const std::vector<TLanMsg> &sent)
{
    int before = 0, after = 0;
    bool writing = false;
    for (const TLanMsg &m : sent) {
        if (m.Cmd == 81) {
            writing = true;
            after = 0;
        } else if (m.Cmd == 88) {
            ++(writing ? after : before);
        }
    }
    return {before, after};
}

} // namespace

class TstSnapshots : public QObject
{
    Q_OBJECT

private slots:
    // The snapshot holds what the module held in exactly the bytes the pass changed, taken
    // from what the page read: no extra read.
    void snapshotHoldsTheModulesBytesBeforeTheWrite()
    {
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 3, stByte);
        TTestControl &b = f.Control(AddrMain, mlExt, 40, stHL);
        f.Control(AddrMain, mlExt, 60, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 0, 64);
        a.UserSets(a.Value ^ 0x33);
        b.UserSets(b.Value ^ 0x0101);
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(f.Main, StorableMemories);

        // The read-back reads the two written ranges, the snapshot nothing.
        QCOMPARE(ReadsAroundTheWrite(f.Sent()), std::make_pair(0, 2));
        const QString path = f.Devices.LastSnapshot();
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(f.Dir.path()).absoluteFilePath());
        QVERIFY2(QFileInfo(path).fileName().endsWith(
                     QString::fromUtf16(u"_Главный модуль_3b.ini")),
                 qPrintable(path));
        const std::vector<TSnapshotMemory> memories = TSnapshots::Load(path, f.Devices);
        QCOMPARE(memories.size(), std::size_t{1});
        QCOMPARE(memories[0].Item, f.Item(AddrMain, mlExt));
        QCOMPARE(memories[0].Ranges, (TRanges{{3, 1}, {40, 2}}));
        QCOMPARE(memories[0].Bytes[3], std::uint8_t(before[3]));
        QCOMPARE(memories[0].Bytes[40], std::uint8_t(before[40]));
        QCOMPARE(memories[0].Bytes[41], std::uint8_t(before[41]));
        // The module did change.
        QVERIFY(f.Module(AddrMain, mlExt, 3, 1) != before.mid(3, 1));

        const std::vector<TSnapshotInfo> list = f.Snapshots.List();
        QCOMPARE(list.size(), std::size_t{1});
        QCOMPARE(list[0].Path, path);
        QCOMPARE(list[0].Module, QString::fromUtf16(u"Главный модуль"));
        QCOMPARE(list[0].Bytes, 3);
        QVERIFY(qAbs(list[0].Time.secsTo(QDateTime::currentDateTime())) < 3600);
    }

    // Bytes the item does not know the module's value of are read once, just for the
    // snapshot, and the snapshot holds the module's values.
    void unknownBytesAreReadOnce()
    {
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 8, stHL);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 8, 2);
        f.Item(AddrMain, mlExt)->ForgetModuleBytes();
        a.UserSets(a.Value ^ 0xFFFF);
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(f.Main, StorableMemories);
        QCOMPARE(ReadsAroundTheWrite(f.Sent()), std::make_pair(1, 1));
        const auto memories = TSnapshots::Load(f.Devices.LastSnapshot(), f.Devices);
        QCOMPARE(memories[0].Ranges, (TRanges{{8, 2}}));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(memories[0].Bytes.data()) + 8, 2),
                 before);
    }

    // Undo writes the snapshot back byte for byte, and is snapshotted itself.
    void restoreWritesTheSnapshotBack()
    {
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 0, stArray, 24);
        TTestControl &b = f.Control(AddrMain, mlExt, 100, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 0, 128);
        a.Bytes = QByteArray(24, '\x5C');
        a.Bytes[0] = char(before[0]); // an unchanged byte at the start is not written
        f.Item(AddrMain, mlExt)->SetModified(true);
        b.UserSets(b.Value ^ 0x80);
        f.Devices.WriteDevice(f.Main, StorableMemories);
        const QString first = f.Devices.LastSnapshot();
        const QByteArray written = f.Module(AddrMain, mlExt, 0, 128);
        QVERIFY(written != before);

        f.Sim->ClearTrace();
        f.Devices.RestoreSnapshot(first);
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 128), before);
        QTRY_COMPARE(f.Sim->FinishCount(AddrMain), 2);
        // The page shows the restored values, and nothing is left pending.
        QCOMPARE(a.Bytes, before.mid(0, 24));
        QCOMPARE(b.Value, int(std::uint8_t(before[100])));
        QVERIFY(!f.Item(AddrMain, mlExt)->IsModified());

        // The restore took its own snapshot: what the first write had put there.
        const QString second = f.Devices.LastSnapshot();
        QVERIFY(second != first);
        QCOMPARE(f.Snapshots.List().size(), std::size_t{2});
        const auto memories = TSnapshots::Load(second, f.Devices);
        QCOMPARE(memories[0].Ranges, (TRanges{{1, 23}, {100, 1}}));
        for (const auto &[address, count] : memories[0].Ranges)
            for (int i = address; i < address + count; ++i)
                QCOMPARE(memories[0].Bytes[std::size_t(i)], std::uint8_t(written[i]));

        // Undoing the undo brings the written values back.
        f.Devices.RestoreSnapshot(second);
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 128), written);
    }

    // A value whose first byte stays the same (a two-byte period one step up, a text changed
    // after its first letter) comes back whole: the control shows the restored value and the
    // module holds the old bytes again.
    void restoreBringsBackEveryByteOfAValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("before");
        // The step changes the value's second byte only.
        QTest::addColumn<int>("step");
        QTest::newRow("low byte first") << int(st2Bytes) << 2 << QByteArray::fromHex("D501") << 0x100;
        QTest::newRow("high byte first") << int(stHL) << 2 << QByteArray::fromHex("01D5") << 1;
        QTest::newRow("text") << int(stString) << 3 << QByteArray("ABC") << 0;
    }
    void restoreBringsBackEveryByteOfAValue()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QByteArray, before);
        QFETCH(int, step);
        TSnapshotFixture f;
        const int at = 224;
        QVERIFY(f.Sim->SetMemory(AddrMain, SimMem(mlExt), at, before));
        TTestControl &c = f.Control(AddrMain, mlExt, at, TDataType(type), size);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        if (type == stString) {
            QCOMPARE(c.Text, QString::fromLatin1(before));
            c.Text = QStringLiteral("ABD");
            f.Item(AddrMain, mlExt)->SetModified(true);
        } else {
            c.UserSets(c.Value + step);
        }
        f.Devices.WriteDevice(f.Main, StorableMemories);
        const QByteArray written = f.Module(AddrMain, mlExt, at, size);
        QCOMPARE(written.left(1), before.left(1));
        QVERIFY(written != before);

        f.Devices.RestoreSnapshot(f.Devices.LastSnapshot());
        QCOMPARE(f.Module(AddrMain, mlExt, at, size), before);
        if (type == stString)
            QCOMPARE(c.Text, QString::fromLatin1(before));
        else
            QCOMPARE(c.Value, 0x01D5);
        QVERIFY(!f.Item(AddrMain, mlExt)->IsModified());
        // A later write of something else leaves the value as restored.
        TTestControl &other = f.Control(AddrMain, mlExt, 100, stByte);
        other.LoadData();
        other.UserSets(other.Value ^ 1);
        f.Devices.WriteDevice(f.Main, StorableMemories);
        QCOMPARE(f.Module(AddrMain, mlExt, at, size), before);
    }

    // A snapshot goes back as it is: a control whose store would give other bytes does not
    // change what is sent.
    void restoreSendsTheSnapshotsBytes()
    {
        TSnapshotFixture f;
        TTestControl &c = f.Control(AddrMain, mlExt, 50, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 50, 1);
        c.UserSets(c.Value ^ 0x0F);
        f.Devices.WriteDevice(f.Main, StorableMemories);
        // From now on the control's store refuses to take the module's value.
        c.Enabled = false;
        c.Problem = QStringLiteral("refused");
        f.Devices.RestoreSnapshot(f.Devices.LastSnapshot());
        QCOMPARE(f.Module(AddrMain, mlExt, 50, 1), before);
    }

    // A restore never carries pending changes along unseen.
    void restoreRefusedWhileChangesArePending()
    {
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 1, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        a.UserSets(a.Value ^ 1);
        f.Devices.WriteDevice(f.Main, StorableMemories);
        const QByteArray written = f.Module(AddrMain, mlExt, 0, 64);
        a.UserSets(a.Value ^ 2);
        f.Sim->ClearTrace();
        QVERIFY_THROWS_EXCEPTION(ELanDev, f.Devices.RestoreSnapshot(f.Devices.LastSnapshot()));
        QCOMPARE(f.Sent(81).size(), std::size_t{0});
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 64), written);
    }

    // A pass that fails still leaves its snapshot, and no false "done".
    void failedWriteLeavesASnapshot()
    {
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 8, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 0, 64);
        a.UserSets(a.Value ^ 1);
        f.Sim->SetSilentAfter(AddrMain, 0);
        QVERIFY_THROWS_EXCEPTION(ELanDev, f.Devices.WriteDevice(f.Main, StorableMemories));
        QVERIFY(f.Item(AddrMain, mlExt)->IsModified());
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 64), before);
        const auto memories = TSnapshots::Load(f.Devices.LastSnapshot(), f.Devices);
        QCOMPARE(memories[0].Ranges, (TRanges{{8, 1}}));
        QCOMPARE(memories[0].Bytes[8], std::uint8_t(before[8]));
    }

    // When the module's bytes cannot be read for the snapshot, nothing is written.
    void noSnapshotNoWrite()
    {
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 8, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 0, 64);
        f.Item(AddrMain, mlExt)->ForgetModuleBytes();
        a.UserSets(a.Value ^ 1);
        f.Sim->ClearTrace();
        f.Sim->SetSilentAfter(AddrMain, 0);
        QVERIFY_THROWS_EXCEPTION(ELanDev, f.Devices.WriteDevice(f.Main, StorableMemories));
        QCOMPARE(f.Sent(81).size(), std::size_t{0});
        QCOMPARE(f.Snapshots.List().size(), std::size_t{0});
        QVERIFY(f.Item(AddrMain, mlExt)->IsModified());
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 64), before);
    }

    // The folder keeps the newest 100.
    void historyKeepsTheNewest100()
    {
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 8, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        TSnapshotMemory memory;
        memory.Item = f.Item(AddrMain, mlExt);
        memory.Ranges = {{8, 1}};
        memory.Bytes.assign(std::size_t(memory.Item->Capacity()), 0);
        const QDateTime start(QDate(2026, 1, 1), QTime(10, 0));
        for (int i = 0; i < 105; ++i) {
            memory.Bytes[8] = std::uint8_t(i);
            f.Snapshots.Save({memory}, start.addSecs(i));
        }
        // One more taken by a real write, now.
        a.UserSets(a.Value ^ 1);
        f.Devices.WriteDevice(f.Main, StorableMemories);
        const std::vector<TSnapshotInfo> list = f.Snapshots.List();
        QCOMPARE(list.size(), std::size_t{100});
        QCOMPARE(QDir(f.Dir.path()).entryList(QDir::Files).size(), 100);
        QCOMPARE(list.front().Time, start.addSecs(6));
        QCOMPARE(TSnapshots::Load(list.front().Path, f.Devices)[0].Bytes[8], std::uint8_t(6));
        QCOMPARE(list.back().Path, f.Devices.LastSnapshot());
        QCOMPARE(f.Snapshots.Last(), f.Devices.LastSnapshot());
    }

    // What a write sent comes back from its snapshot, a long range over several comment
    // lines; a damaged line of it leaves only that description out, never the snapshot.
    void writtenBytesComeBack()
    {
        TSnapshotFixture f;
        f.Devices.ReadDevice(f.Main, StorableMemories);
        TSnapshotMemory memory;
        memory.Item = f.Item(AddrMain, mlExt);
        memory.Ranges = {{8, 1}, {100, 600}};
        memory.Bytes.assign(std::size_t(memory.Item->Capacity()), 0);
        memory.Written.assign(memory.Bytes.size(), 0);
        for (int a = 100; a < 700; ++a)
            memory.Written[std::size_t(a)] = std::uint8_t(a * 7);
        memory.Written[8] = 0x5A;
        const QString path = f.Snapshots.Save({memory});
        QCOMPARE(TSnapshots::Load(path, f.Devices)[0].Written, memory.Written);

        QByteArray bytes = ReadFile(path);
        const QByteArray piece = QByteArray(":") + QByteArray(1, char(0x5A)).toHex().toUpper();
        QVERIFY(bytes.contains("0008" + piece));
        bytes.replace("0008" + piece, "0008:5");
        WriteFile(path, bytes);
        const std::vector<TSnapshotMemory> loaded = TSnapshots::Load(path, f.Devices);
        QVERIFY(loaded[0].Written.empty());
        QCOMPARE(loaded[0].Ranges, memory.Ranges);
    }

    void damagedSnapshotIsReported_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("problem");
        // The snapshot file reads (Windows-1251) "[Главный модуль]\r\n; Память настроек:
        // снимок модуля, байты 0008-0008\r\n..." with the chunk "Память настроек0".
        QTest::newRow("damaged value") << QByteArray("=0000") << QByteArray("=00G0")
                                       << QString::fromUtf16(u"Память настроек0");
        QTest::newRow("ranges line lost") << QByteArray("0008-0008") << QByteArray("")
                                          << QString::fromUtf16(u"нет строки с диапазонами");
        QTest::newRow("range beyond the data")
            << QByteArray("0008-0008") << QByteArray("0008-0010")
            << QString::fromUtf16(u"нет байта 0x0009");
        QTest::newRow("range beyond the memory")
            << QByteArray("0008-0008") << QByteArray("0008-FFFFF")
            << QString::fromUtf16(u"неверный диапазон");
        QTest::newRow("ranges out of order")
            << QByteArray("0008-0008") << QByteArray("0008-0008 0004-0005")
            << QString::fromUtf16(u"неверный диапазон");
        QTest::newRow("unknown key") << QByteArray("\r\n;") << QByteArray("\r\nX=1\r\n;")
                                     << QStringLiteral("X");
        QTest::newRow("file cut short") << QByteArray("0000") << QByteArray("") << QString();
    }

    // A damaged snapshot is never written back, not even in part.
    void damagedSnapshotIsReported()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, problem);
        TSnapshotFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 8, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        a.UserSets(a.Value ^ 1);
        f.Devices.WriteDevice(f.Main, StorableMemories);
        const QString path = f.Devices.LastSnapshot();
        QByteArray bytes = ReadFile(path);
        QVERIFY(bytes.contains(from));
        if (QByteArrayView(QTest::currentDataTag()) == "file cut short")
            bytes.truncate(bytes.indexOf(from));
        else
            bytes.replace(bytes.indexOf(from), from.size(), to);
        WriteFile(path, bytes);
        const QByteArray module = f.Module(AddrMain, mlExt, 0, 64);
        try {
            TSnapshots::Load(path, f.Devices);
            QFAIL("a damaged snapshot was loaded");
        } catch (const EFile &e) {
            QVERIFY2(e.Text().contains(QString::fromUtf16(u"повреждён")), qPrintable(e.Text()));
            QVERIFY2(e.Text().contains(problem), qPrintable(e.Text()));
        }
        f.Sim->ClearTrace();
        QVERIFY_THROWS_EXCEPTION(EFile, f.Devices.RestoreSnapshot(path));
        QCOMPARE(f.Sent(81).size(), std::size_t{0});
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 64), module);
        QVERIFY(!f.Item(AddrMain, mlExt)->IsModified());
    }
};

QTEST_GUILESS_MAIN(TstSnapshots)
#include "tst_snapshots.moc"
