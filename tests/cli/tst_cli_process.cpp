// korvan-cli as a technician runs it: a separate process talking to korvan-sim over a
// pseudo-terminal.
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// An unset KORVAN_BUILD_DIR yields an empty prefix, so the result becomes an absolute path such as
// "/app/korvan-cli/korvan-cli".
QString Build(const char *relative)
{
    return qEnvironmentVariable("KORVAN_BUILD_DIR") + QLatin1Char('/') + QString::fromLatin1(relative);
}

// Status holds the process exit code, or -1 when the run did not finish in time. Out and Err are
// decoded as UTF-8.
struct TResult
{
    int Status;
    QString Out;
    QString Err;
};

// Blocks for up to 60 s. A failed start or a timeout returns -1 with empty output, so a hung
// korvan-cli fails the caller's Status check instead of stalling the test.
TResult Cli(const QStringList &args)
{
    QProcess p;
    p.start(Build("app/korvan-cli/korvan-cli"), args);
    if (!p.waitForFinished(60000))
        return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Whether some program holds the device as korvan-cli does (its lock, or TIOCEXCL for a user
// without the privilege to pass it).
bool DeviceHeld(const QString &device)
{
    // O_NONBLOCK keeps the open from waiting on the terminal line, and O_NOCTTY keeps the test
    // from taking the device as its controlling terminal. With TIOCEXCL set, an unprivileged open
    // fails with EBUSY.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == EBUSY;
    // Only EWOULDBLOCK means another open file holds the lock; any other flock failure is read as
    // not held. A lock taken here is released by the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

// One korvan-sim serves every slot, so memory changes made by one slot are seen by the slots after
// it.
class TstCliProcess : public QObject
{
    Q_OBJECT

    QProcess sim;
    // The absolute pseudo-terminal path that korvan-sim prints as its first line of output.
    QString device;
    QTemporaryDir dir;

private slots:
    // Module 14 is made to refuse access; the modules and read checks below expect exactly that
    // module to be denied.
    void initTestCase()
    {
        sim.start(Build("app/korvan-sim/korvan-sim"),
                  {QStringLiteral("--modules"), QStringLiteral("2,3,4,14,20"), QStringLiteral("--refuse"),
                   QStringLiteral("14"), QStringLiteral("--broadcast"), QStringLiteral("0")});
        QVERIFY2(sim.waitForStarted(), "korvan-sim did not start");
        // Polls for up to 10 s until the first full line, the device path, has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 10000);
        device = QString::fromUtf8(sim.readLine()).trimmed();
        QVERIFY(device.startsWith(QLatin1Char('/')));
    }
    void cleanupTestCase()
    {
        sim.terminate();
        sim.waitForFinished(5000);
    }

    void helpAndVersion()
    {
        const TResult help = Cli({QStringLiteral("--help")});
        QCOMPARE(help.Status, 0);
        QVERIFY(help.Out.contains(QStringLiteral("korvan-cli [--adapter DESC] COMMAND")));
        const TResult version = Cli({QStringLiteral("--version")});
        QCOMPARE(version.Status, 0);
        QCOMPARE(version.Out.trimmed(), QStringLiteral("korvan-cli ") + QLatin1String(KORVAN_VERSION_STRING));
        // An unknown command exits with 2, apart from the 1 that the other slots expect for
        // failures at run time.
        QCOMPARE(Cli({QStringLiteral("bogus")}).Status, 2);
    }

    void modulesOverThePseudoTerminal()
    {
        const TResult r = Cli({QStringLiteral("--adapter"), device, QStringLiteral("modules")});
        QCOMPARE(r.Status, 0);
        const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // With 5 modules configured, the listing has nine lines; four of them report a module as
        // absent.
        QCOMPARE(lines.size(), 9);
        QVERIFY(lines.contains(QString::fromUtf16(u"14\tValidator\tpresent\tdenied\t-")) ||
                lines.filter(QStringLiteral("14\tValidator\tpresent\tdenied\t")).size() == 1);
        QCOMPARE(lines.filter(QStringLiteral("\tabsent\t-\t-")).size(), 4);
    }

    // A second korvan-cli on the adapter another one holds is refused before it sends
    // anything: its answers would go to the first, and the first one's to it.
    void secondUserOfThePortIsRefused()
    {
        // Runs for 120 s, long enough to hold the port through every refused run below.
        QProcess monitor;
        monitor.start(Build("app/korvan-cli/korvan-cli"),
                      {QStringLiteral("--adapter"), device, QStringLiteral("monitor"),
                       QStringLiteral("--seconds"), QStringLiteral("120")});
        QVERIFY(monitor.waitForStarted());
        // Polls for the lock because it is taken some time after waitForStarted returns, and it is
        // the signal that the monitor really holds the port.
        QTRY_VERIFY_WITH_TIMEOUT(DeviceHeld(device), 20000);
        const QString busy = QString::fromUtf16(u"korvan-cli: порт %1 занят другой программой").arg(device);
        const QString file = dir.filePath(QStringLiteral("during-monitor.ini"));
        const QList<QStringList> commands{
            {QStringLiteral("modules")},
            {QStringLiteral("read"), QStringLiteral("--module"), QStringLiteral("2"),
             QStringLiteral("--out"), file},
            {QStringLiteral("monitor"), QStringLiteral("--seconds"), QStringLiteral("1")}};
        for (const QStringList &command : commands) {
            const TResult r = Cli(QStringList{QStringLiteral("--adapter"), device} + command);
            QCOMPARE(r.Status, 1);
            QCOMPARE(r.Err.trimmed(), busy);
            QVERIFY2(r.Out.isEmpty(), qPrintable(r.Out));
        }
        // A refused read must not create its --out file.
        QVERIFY(!QFile::exists(file));
        // The first one goes on undisturbed and ends as asked; then the port is free again.
        QCOMPARE(monitor.state(), QProcess::Running);
        // SIGTERM is expected to end the monitor normally with exit 0, and its lock must be gone
        // afterwards.
        monitor.terminate();
        QVERIFY(monitor.waitForFinished(20000));
        QCOMPARE(monitor.exitCode(), 0);
        QVERIFY2(monitor.readAllStandardError().isEmpty(), "the monitor saw trouble");
        QVERIFY(!DeviceHeld(device));
        QCOMPARE(Cli({QStringLiteral("--adapter"), device, QStringLiteral("modules")}).Status, 0);
    }

    void backupModifyRestoreAcrossProcesses()
    {
        const QString backup = dir.filePath(QStringLiteral("backup.ini"));
        const QString after = dir.filePath(QStringLiteral("after.ini"));
        // The validator refuses access: a read of everything fails, says so and saves nothing.
        const TResult all = Cli({QStringLiteral("--adapter"), device, QStringLiteral("read"),
                                 QStringLiteral("--out"), backup});
        // Exits 1 because module 14 refuses, and it writes no backup file even though other
        // modules could be read.
        QCOMPARE(all.Status, 1);
        QVERIFY2(all.Out.contains(QStringLiteral("14\tValidator\trefused\t")), qPrintable(all.Out));
        QVERIFY(!QFile::exists(backup));
        const QStringList granted{QStringLiteral("--module"), QStringLiteral("2"),
                                  QStringLiteral("--module"), QStringLiteral("3")};
        // Limiting the read to modules 2 and 3 avoids the refusing module, so the backup is saved.
        QCOMPARE(Cli(QStringList{QStringLiteral("--adapter"), device, QStringLiteral("read"),
                                 QStringLiteral("--out"), backup} +
                     granted)
                     .Status,
                 0);
        // Change the main unit's settings through the bus: write command 81 at address 0x0010.
        const TResult w = Cli({QStringLiteral("--adapter"), device, QStringLiteral("send"), QStringLiteral("--dst"),
                               QStringLiteral("2"), QStringLiteral("--cmd"), QStringLiteral("81"), QStringLiteral("--data"),
                               QStringLiteral("10 00 A5 5A"), QStringLiteral("--wait"), QStringLiteral("250")});
        QCOMPARE(w.Status, 0);
        QCOMPARE(Cli(QStringList{QStringLiteral("--adapter"), device, QStringLiteral("read"),
                                 QStringLiteral("--out"), after} +
                     granted)
                     .Status,
                 0);
        QFile a(after), b(backup);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The two files differ only if the send changed memory that read reports.
        QVERIFY(a.readAll() != b.readAll());

        // Writing the backup restores module 2's settings. The same read afterwards must then
        // match the backup byte for byte.
        const TResult restore = Cli({QStringLiteral("--adapter"), device, QStringLiteral("write"), backup});
        QCOMPARE(restore.Status, 0);
        QCOMPARE(Cli(QStringList{QStringLiteral("--adapter"), device, QStringLiteral("read"),
                                 QStringLiteral("--out"), after} +
                     granted)
                     .Status,
                 0);
        // Both files are closed and reopened because readAll consumed them, and because after.ini
        // was overwritten by the last read.
        a.close();
        b.close();
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }
};

// Runs under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TstCliProcess)
#include "tst_cli_process.moc"
