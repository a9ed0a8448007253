// The recovery file: pending changes survive a crash (a child process killed with SIGKILL
// while it edits) and come back exactly, as pending changes; a damaged file is refused whole.
#include "simfixture.h"

#include <csignal>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "devmem/devmemerrors.h"
#include "devmem/recovery.h"
#include "devmem/recoverykeeper.h"

using namespace korvan;
using namespace korvan::test;

namespace {

const char *const ChildVariable = "KORVAN_RECOVERY_CHILD";

// Settings of the main unit the tests edit: four bytes apart.
constexpr int Addresses[] = {4, 8, 40, 100};

struct TEditFixture : TSimFixture
{
    TEditFixture()
    {
        Devices.SetTickSource([] { return 100000u; });
        for (int a : Addresses)
            Boxes.push_back(&Control(AddrMain, mlExt, a, stByte));
        Devices.ReadDevice(Devices.DeviceByAddr(AddrMain), StorableMemories);
    }
    std::vector<TTestControl *> Boxes;
};

QByteArray Hex(const std::vector<TSnapshotMemory> &pending)
{
    QByteArray text;
    for (const TSnapshotMemory &m : pending)
        for (const auto &[address, count] : m.Ranges)
            for (int a = address; a < address + count; ++a)
                text += QByteArray::number(a) + '=' + QByteArray::number(m.Bytes[std::size_t(a)]) + ' ';
    return text;
}

// The child: edits setting after setting, storing the recovery file after each change, and
// tells the parent before and after each store, until it is killed.
int RunChild(const QString &path)
{
    TEditFixture f;
    QTextStream out(stdout);
    for (int round = 1;; ++round) {
        TTestControl *box = f.Boxes[std::size_t(round) % f.Boxes.size()];
        box->UserSets((box->Value + round) & 0xFF);
        const auto pending = TRecovery::Pending(f.Devices);
        out << "storing " << Hex(pending) << Qt::endl;
        const QString error = TRecovery::Store(path, TRecovery::Encode(pending));
        if (!error.isEmpty()) return 1;
        out << "stored " << Hex(pending) << Qt::endl;
    }
}

} // namespace

class TstRecovery : public QObject
{
    Q_OBJECT

private slots:
    // The pending bytes come back in a new device list as pending changes, exactly, and a
    // write then puts them into the module.
    void pendingChangesComeBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pending.ini"));
        QByteArray expected;
        {
            TEditFixture f;
            QCOMPARE(TRecovery::Encode(TRecovery::Pending(f.Devices)), QByteArray());
            f.Boxes[0]->UserSets(f.Boxes[0]->Value ^ 0x11);
            f.Boxes[2]->UserSets(f.Boxes[2]->Value ^ 0x22);
            const auto pending = TRecovery::Pending(f.Devices);
            QCOMPARE(pending.size(), std::size_t{1});
            QCOMPARE(pending[0].Ranges, (std::vector<std::pair<int, int>>{{4, 1}, {40, 1}}));
            expected = Hex(pending);
            QCOMPARE(TRecovery::Store(path, TRecovery::Encode(pending)), QString());
            QCOMPARE(TRecovery::Describe(pending),
                     QStringList{QString::fromUtf16(u"Главный модуль : Память настроек: 2 байт")});
        }
        TEditFixture next;
        const QByteArray module = next.Module(AddrMain, mlExt, 0, 128);
        const auto loaded = TRecovery::Load(path, next.Devices);
        QCOMPARE(Hex(loaded), expected);
        QCOMPARE(TRecovery::Restore(next.Devices, loaded), QStringList());
        TDeviceMemoryItem *item = next.Item(AddrMain, mlExt);
        QVERIFY(item->IsModified());
        QVERIFY(item->IsDirty(4));
        QVERIFY(item->IsDirty(40));
        QVERIFY(!item->IsDirty(8));
        QCOMPARE(next.Boxes[0]->Value, int(loaded[0].Bytes[4]));
        // Brought back, not written.
        QCOMPARE(next.Module(AddrMain, mlExt, 0, 128), module);
        next.Devices.WriteDevice(next.Devices.DeviceByAddr(AddrMain), StorableMemories);
        QCOMPARE(next.Module(AddrMain, mlExt, 4, 1), QByteArray(1, char(loaded[0].Bytes[4])));
        QCOMPARE(next.Module(AddrMain, mlExt, 40, 1), QByteArray(1, char(loaded[0].Bytes[40])));

        // Nothing pending removes the file.
        QCOMPARE(TRecovery::Store(path, TRecovery::Encode(TRecovery::Pending(next.Devices))),
                 QString());
        QVERIFY(!QFile::exists(path));
    }

    // A pending value whose first byte is unchanged (a two-byte number, a text) comes back
    // whole: the control shows it, and the write sends it.
    void wholeValuesComeBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("module");
        // The step changes the value's second byte only.
        QTest::addColumn<int>("step");
        QTest::newRow("low byte first") << int(st2Bytes) << 2 << QByteArray::fromHex("D501") << 0x100;
        QTest::newRow("high byte first") << int(stHL) << 2 << QByteArray::fromHex("01D5") << 1;
        QTest::newRow("text") << int(stString) << 3 << QByteArray("ABC") << 0;
    }
    void wholeValuesComeBack()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QByteArray, module);
        QFETCH(int, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pending.ini"));
        const int at = 224;
        QByteArray pendingBytes;
        {
            TEditFixture f;
            QVERIFY(f.Sim->SetMemory(AddrMain, SimMem(mlExt), at, module));
            TTestControl &c = f.Control(AddrMain, mlExt, at, TDataType(type), size);
            f.Devices.ReadDevice(f.Devices.DeviceByAddr(AddrMain), StorableMemories);
            if (type == stString) {
                c.Text = QStringLiteral("AXY");
                f.Item(AddrMain, mlExt)->SetModified(true);
            } else {
                c.UserSets(c.Value + step);
            }
            const auto pending = TRecovery::Pending(f.Devices);
            QCOMPARE(TRecovery::Store(path, TRecovery::Encode(pending)), QString());
            pendingBytes = f.Image(AddrMain, mlExt, at, size);
        }
        TEditFixture next;
        QVERIFY(next.Sim->SetMemory(AddrMain, SimMem(mlExt), at, module));
        TTestControl &c = next.Control(AddrMain, mlExt, at, TDataType(type), size);
        next.Devices.ReadDevice(next.Devices.DeviceByAddr(AddrMain), StorableMemories);
        QCOMPARE(TRecovery::Restore(next.Devices, TRecovery::Load(path, next.Devices)),
                 QStringList());
        if (type == stString)
            QCOMPARE(c.Text, QStringLiteral("AXY"));
        else
            QCOMPARE(c.Value, 0x01D5 + step);
        // The keeper's next store keeps the change.
        const auto again = TRecovery::Pending(next.Devices);
        QCOMPARE(again.size(), std::size_t{1});
        next.Devices.WriteDevice(next.Devices.DeviceByAddr(AddrMain), StorableMemories);
        QCOMPARE(next.Module(AddrMain, mlExt, at, size), pendingBytes);
    }

    // The keeper writes a change within its delay, writes nothing for the same contents
    // again, reports a file it cannot write and tries the same contents again after that.
    void keeperFollowsChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pending.ini"));
        TEditFixture f;
        TRecoveryKeeper keeper(f.Devices, path);
        f.Boxes[1]->UserSets(f.Boxes[1]->Value ^ 0x33);
        keeper.Schedule();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
        keeper.Flush();
        QCOMPARE(Hex(TRecovery::Load(path, f.Devices)), Hex(TRecovery::Pending(f.Devices)));
        const int stores = keeper.Stores();
        keeper.StoreNow();
        QCOMPARE(keeper.Stores(), stores);

        // A folder in the way of the file: the store fails and says so, and the next
        // change tries again.
        const QString blocked = dir.filePath(QStringLiteral("file/pending.ini"));
        QFile plain(dir.filePath(QStringLiteral("file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        TRecoveryKeeper failing(f.Devices, blocked);
        QStringList failures;
        failing.OnFailure = [&](const QString &reason) { failures << reason; };
        failing.StoreNow();
        QTRY_COMPARE(failures.size(), 1);
        failing.StoreNow();
        QCOMPARE(failing.Stores(), 2);
        QTRY_COMPARE(failures.size(), 2);

        // Nothing pending any more: the file goes.
        f.Devices.WriteDevice(f.Devices.DeviceByAddr(AddrMain), StorableMemories);
        keeper.StoreNow();
        keeper.Flush();
        QVERIFY(!QFile::exists(path));
    }

    // A child killed with SIGKILL mid-edit leaves a whole file holding exactly the pending
    // bytes of the last store it finished or began.
    void crashLeavesTheLastPendingState()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pending.ini"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), path);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        QVERIFY(QTest::qWaitFor(
            [&] {
                child.waitForReadyRead(50);
                output += child.readAllStandardOutput();
                return output.count("stored ") >= 20;
            },
            60000));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        output += child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QByteArray lastStored;
        QByteArray lastStoring;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("stored ")) lastStored = line.mid(7);
            if (line.startsWith("storing ")) lastStoring = line.mid(8);
        }
        TEditFixture f;
        const auto loaded = TRecovery::Load(path, f.Devices);
        const QByteArray found = Hex(loaded);
        QVERIFY2(found == lastStored || found == lastStoring, found.constData());
        QVERIFY(!found.isEmpty());
    }

    void damagedFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("damaged value") << QByteArray("=00") << QByteArray("=0G");
        QTest::newRow("ranges line lost") << QByteArray(";") << QByteArray("X=");
        QTest::newRow("range beyond the data") << QByteArray("-0028") << QByteArray("-0030");
        QTest::newRow("cut off") << QByteArray("=") << QByteArray();
    }

    // A damaged recovery file is reported, and nothing of it is brought back.
    void damagedFileIsRefused()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pending.ini"));
        {
            TEditFixture f;
            f.Boxes[0]->UserSets(f.Boxes[0]->Value ^ 0x11);
            f.Boxes[2]->UserSets(f.Boxes[2]->Value ^ 0x22);
            QCOMPARE(TRecovery::Store(path, TRecovery::Encode(TRecovery::Pending(f.Devices))),
                     QString());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const qsizetype at = bytes.indexOf(from);
        QVERIFY2(at >= 0, bytes.constData());
        if (to.isEmpty())
            bytes.truncate(bytes.lastIndexOf('='));
        else
            bytes.replace(at, from.size(), to);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        TEditFixture next;
        try {
            TRecovery::Load(path, next.Devices);
            QFAIL("a damaged recovery file was loaded");
        } catch (const EFile &e) {
            QVERIFY2(e.Text().contains(QString::fromUtf16(u"повреждён")), qPrintable(e.Text()));
        }
        QVERIFY(!next.Item(AddrMain, mlExt)->IsModified());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable(ChildVariable);
    if (!child.isEmpty()) return RunChild(child);
    TstRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recovery.moc"
