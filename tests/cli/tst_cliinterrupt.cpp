// A write that does not run to its end, as a technician meets it: korvan-cli stopped with ^C,
// or the adapter pulled out, part-way through writing a paced korvan-sim over a
// pseudo-terminal. The block in flight ends, the module hears the finish command when it was
// changed and the link still stands, and every module's line says only what happened.
#include <csignal>

#include <QtTest>

#include "common/timescale.h"

using korvan::test::Scaled;

namespace {

QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

QString Build(const char *relative)
{
    return qEnvironmentVariable("KORVAN_BUILD_DIR") + QLatin1Char('/') +
           QString::fromLatin1(relative);
}

// The result lines of write: address -> {name, state, detail}.
QMap<int, QStringList> ModuleLines(const QString &out)
{
    QMap<int, QStringList> lines;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 4) lines[f[0].toInt()] = f.mid(1);
    }
    return lines;
}

} // namespace

class TstCliInterrupt : public QObject
{
    Q_OBJECT

    QProcess sim;
    QString device;
    QTemporaryDir dir;
    QString backup;

    // A control command to the simulator; its reply line.
    QString Control(const QString &line)
    {
        sim.write(line.toLocal8Bit() + '\n');
        while (!sim.canReadLine())
            if (!sim.waitForReadyRead(Scaled(5000))) return {};
        return QString::fromLocal8Bit(sim.readLine()).trimmed();
    }
    int Count(const QString &what)
    {
        const QString reply = Control(QStringLiteral("count ") + what);
        return reply.startsWith(QLatin1String("ok ")) ? reply.mid(3).toInt() : -1;
    }

    // Starts writing the backup and waits until the main unit has acknowledged some blocks.
    void StartWrite(QProcess &cli)
    {
        QCOMPARE(Control(QStringLiteral("received")).left(2), QStringLiteral("ok"));
        cli.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        cli.start(Build("app/korvan-cli/korvan-cli"),
                  {QStringLiteral("--adapter"), device, QStringLiteral("write"), backup});
        QVERIFY(cli.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(Count(QStringLiteral("2 81")) >= 20, Scaled(60000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        backup = dir.filePath(QStringLiteral("backup.ini"));
    }

    // Every test on a fresh paced system with the main unit and the GSM module, and a backup
    // of both to write.
    void init()
    {
        sim.start(Build("app/korvan-sim/korvan-sim"),
                  {QStringLiteral("--modules"), QStringLiteral("2,3"), QStringLiteral("--pace"),
                   QStringLiteral("--broadcast"), QStringLiteral("0"), QStringLiteral("--poll"),
                   QStringLiteral("0")});
        QVERIFY2(sim.waitForStarted(), "korvan-sim did not start");
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), Scaled(10000));
        device = QString::fromUtf8(sim.readLine()).trimmed();
        QVERIFY(device.startsWith(QLatin1Char('/')));
        if (!QFile::exists(backup)) {
            QProcess read;
            read.start(Build("app/korvan-cli/korvan-cli"),
                       {QStringLiteral("--adapter"), device, QStringLiteral("read"),
                        QStringLiteral("--out"), backup});
            QVERIFY(read.waitForFinished(Scaled(120000)));
            QCOMPARE(read.exitCode(), 0);
        }
    }
    void cleanup()
    {
        sim.write("quit\n");
        if (!sim.waitForFinished(Scaled(5000))) sim.kill();
        sim.waitForFinished();
    }

    // ^C part-way: the block in flight ends, the finish command goes out, every module's line
    // is printed, exit 130. The module that was not reached is said to be so.
    void interruptedWriteEndsThePass()
    {
        QProcess cli;
        StartWrite(cli);
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        QVERIFY(cli.waitForFinished(Scaled(60000)));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 130);
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const auto lines = ModuleLines(out);
        QCOMPARE(lines.value(2).value(1), QStringLiteral("interrupted"));
        const QRegularExpression said(U(u"^Память настроек: запись прервана, записано (\\d+) из "
                                        u"(\\d+) байт; команда завершения отправлена; снимок до "
                                        u"записи: .+\\.ini$"));
        const auto m = said.match(lines.value(2).value(2));
        QVERIFY2(m.hasMatch(), qPrintable(out));
        // Every block that went out was acknowledged and counted, the last one included (a
        // block carries up to 8 bytes; the kept lock flags split the memory in two runs).
        const int written = m.captured(1).toInt();
        const int blocks = Count(QStringLiteral("2 81"));
        QVERIFY(written > 0 && written < m.captured(2).toInt());
        QVERIFY2(blocks >= (written + 7) / 8 && blocks <= (written + 7) / 8 + 1,
                 qPrintable(QStringLiteral("%1 blocks, %2 bytes").arg(blocks).arg(written)));
        QCOMPARE(Count(QStringLiteral("2 0 20")), 1);
        QCOMPARE(lines.value(3), (QStringList{QStringLiteral("GSM"), QStringLiteral("interrupted"),
                                              U(u"не записан: запись прервана")}));
        QCOMPARE(Count(QStringLiteral("3 80")) + Count(QStringLiteral("3 0 20")), 0);
        QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(U(u"запись прервана")));
    }

    // The adapter pulled out part-way: no finish command is claimed, and the module never
    // reached is not called absent.
    void lostLinkIsToldAsItIs()
    {
        QProcess cli;
        StartWrite(cli);
        QCOMPARE(Control(QStringLiteral("vanish")), QStringLiteral("ok"));
        QVERIFY(cli.waitForFinished(Scaled(60000)));
        QCOMPARE(cli.exitCode(), 1);
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const auto lines = ModuleLines(out);
        QCOMPARE(lines.value(2).value(1), QStringLiteral("failed"));
        const QString main = lines.value(2).value(2);
        QVERIFY2(main.startsWith(U(u"Память настроек: связь потеряна, записано ")), qPrintable(out));
        QVERIFY2(!main.contains(U(u"команда завершения отправлена")), qPrintable(out));
        QVERIFY2(main.contains(U(u"команда завершения не отправлена")), qPrintable(out));
        QCOMPARE(lines.value(3), (QStringList{QStringLiteral("GSM"), QStringLiteral("failed"),
                                              U(u"не записан: связь потеряна")}));
        QCOMPARE(Control(QStringLiteral("return")), QStringLiteral("ok"));
        QCOMPARE(Count(QStringLiteral("2 0 20")), 0);
    }
};

QTEST_GUILESS_MAIN(TstCliInterrupt)
#include "tst_cliinterrupt.moc"
