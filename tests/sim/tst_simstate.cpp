// Memories saved to and loaded from a file: round trip, damaged files, unwritable places.

#include <QtTest>

#include "sim/simulator.h"

using namespace korvan::sim;

namespace {
// Zero broadcast and poll intervals keep the simulator idle. A given state file is loaded when the
// simulator is built and saved when it is destroyed, as the tests below rely on.
TSimOptions Quiet(const QString &stateFile = {})
{
    TSimOptions o;
    o.BroadcastMs = 0;
    o.PollMs = 0;
    o.StateFile = stateFile;
    return o;
}

// An absent or unreadable file reads as empty, so a contains check on it simply fails.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open fails the test from inside this helper, which then returns without writing.
void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TstSimState : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // All of a test object's files live in one temporary folder, removed with it.
    QString Path(const char *name) { return dir.filePath(QLatin1String(name)); }

private slots:
    void roundTrip()
    {
        // The first simulator saves inside its own scope; a second one, built with factory
        // contents, then loads the file.
        const QString path = Path("round.json");
        {
            TSimulator a(Quiet());
            QVERIFY(
                a.SetMemory(2, TSimMem::Flash, 65530, QByteArray("\x01\x02\x03\x04\x05\x06", 6)));
            QVERIFY(a.SetMemory(23, TSimMem::Int, 0, QByteArray("\x77", 1)));
            QString error;
            QVERIFY2(a.SaveState(path, &error), qPrintable(error));
        }
        TSimulator b(Quiet());
        QString error;
        QVERIFY2(b.LoadState(path, &error), qPrintable(error));
        // The six bytes written at 65530 are compared with the last six of flash, which match only
        // if flash ends at 65536.
        QCOMPARE(b.Memory(2, TSimMem::Flash).right(6), QByteArray("\x01\x02\x03\x04\x05\x06", 6));
        QCOMPARE(b.Memory(23, TSimMem::Int)[0], char(0x77));
        TSimulator factory(Quiet());
        // A module left untouched must load equal to a fresh simulator's contents.
        QCOMPARE(b.Memory(3, TSimMem::Ext), factory.Memory(3, TSimMem::Ext));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // mainLoaded is true only where the damage lies after a valid module 2 entry, inside a
        // file of the right format.
        QTest::addColumn<bool>("mainLoaded");
        // Module 2 with 32 bytes of 'a' in hex is the valid entry the rows build on.
        const QByteArray good =
            QByteArray("\"2\":{\"ram\":\"") + QByteArray(32, 'a').toHex() + "\"}";
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("binary junk") << QByteArray("\x00\xFF\x13\x37junk\x0D\x0A", 10) << false;
        QTest::newRow("not ours") << QByteArray("{\"format\":\"something else\",\"modules\":{" +
                                                good + "}}")
                                  << false;
        QTest::newRow("truncated")
            << QByteArray("{\"format\":\"korvan-sim memories\",\"modules\":{" + good) << false;
        QTest::newRow("one memory too short")
            << QByteArray("{\"format\":\"korvan-sim memories\",\"modules\":{" + good +
                          ",\"3\":{\"ram\":\"0102\"}}}")
            << true;
        QTest::newRow("non-hex memory")
            << QByteArray("{\"format\":\"korvan-sim memories\",\"modules\":{" + good +
                          ",\"4\":{\"ram\":\"" + QByteArray(32, 'z') + "\"}}}")
            << true;
        QTest::newRow("unknown module")
            << QByteArray("{\"format\":\"korvan-sim memories\",\"modules\":{" + good +
                          ",\"9\":{\"ram\":\"00\"}}}")
            << true;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, mainLoaded);
        const QString path = Path("damaged.json");
        Write(path, content);
        TSimulator sim(Quiet());
        const QByteArray factoryRam = sim.Memory(2, TSimMem::Ram);
        QString error;
        // Every row must fail to load and give a message.
        QVERIFY(!sim.LoadState(path, &error));
        QVERIFY(!error.isEmpty());
        // What was valid is loaded, the rest stays as it was.
        QCOMPARE(sim.Memory(2, TSimMem::Ram), mainLoaded ? QByteArray(32, 'a') : factoryRam);
        // The other modules keep their factory sizes, 64 and 16 bytes, whatever the bad entries
        // held.
        QCOMPARE(sim.Memory(3, TSimMem::Ram).size(), 64);
        QCOMPARE(sim.Memory(4, TSimMem::Ram).size(), 16);
    }

    void stateFileOfTheOptions()
    {
        const QString path = Path("options.json");
        Write(path, "garbage");
        {
            TSimulator sim(Quiet(path));
            // A garbage file is reported but does not stop construction, and the memories stay at
            // factory contents.
            QVERIFY(!sim.StateError().isEmpty());
            QCOMPARE(sim.Memory(2, TSimMem::Ext)[0], char(0x04)); // factory contents
            QVERIFY(sim.SetMemory(2, TSimMem::Ext, 1, QByteArray("\x42", 1)));
        } // saved at the end
        TSimulator again(Quiet(path));
        // The file saved at the end now loads without error and carries the change.
        QCOMPARE(again.StateError(), QString());
        QCOMPARE(again.Memory(2, TSimMem::Ext)[1], char(0x42));
    }

    void missingStateFileIsMadeAtTheEnd()
    {
        const QString path = Path("new.json");
        {
            TSimulator sim(Quiet(path));
            QCOMPARE(sim.StateError(), QString());
        }
        // A missing file is no error, and it is created at destruction holding the format tag.
        QVERIFY(Read(path).contains("korvan-sim memories"));
    }

    void unwritablePlace()
    {
        TSimulator sim(Quiet());
        QString error;
        // Saving into a folder that does not exist and loading an absent file each fail with their
        // own message.
        QVERIFY(!sim.SaveState(Path("no/such/folder/state.json"), &error));
        QVERIFY(error.contains(QLatin1String("cannot write")));
        QVERIFY(!sim.LoadState(Path("absent.json"), &error));
        QVERIFY(error.contains(QLatin1String("cannot read")));
    }
};

QTEST_GUILESS_MAIN(TstSimState)
#include "tst_simstate.moc"
