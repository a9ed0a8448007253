// korvan's command line where there is no display: --help and --version print and succeed,
// a wrong option or argument is a usage error. The window system is never asked.

#include <QProcess>
#include <QtTest>

// Runs the built korvan as a child process in an environment with no display and checks its exit
// status and both output streams, for options that print and exit and for usage errors.
class TstCommandLine : public QObject
{
    Q_OBJECT

    QString program_;

    struct TRun
    {
        // -1 when the program did not finish within the wait, -2 when it ended abnormally,
        // otherwise its exit code.
        int Status = -1;
        QString Out;
        QString Err;
    };

    TRun Run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A machine without a display: the X11 platform and nothing to connect to.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // With DISPLAY and WAYLAND_DISPLAY removed, the xcb plugin has no server to open, so any
        // run that starts the window system fails; a passing --help or --version shows they finish
        // before that point.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.start(program_, arguments);
        TRun run;
        // A program that does not start, or runs longer than 30 seconds, leaves Status at -1,
        // which fails every comparison.
        if (!process.waitForFinished(30000)) return run;
        run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.Err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

private slots:
    void initTestCase()
    {
        program_ = qEnvironmentVariable("KORVAN_BUILD_DIR") + QStringLiteral("/app/korvan/korvan");
        if (!QFileInfo::exists(program_)) QSKIP("korvan is not built in this configuration");
    }

    // expected is a piece of standard output each option must print; KORVAN_VERSION_STRING is
    // joined to the literal at compile time.
    void printsAndExits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")}
                                << QStringLiteral("--adapter <DESC>");
        QTest::newRow("--help names the program")
            << QStringList{QStringLiteral("--help")} << QStringLiteral("Usage: korvan [options]");
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QStringLiteral("--version");
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                                   << QStringLiteral("korvan " KORVAN_VERSION_STRING);
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")}
                            << QStringLiteral("korvan " KORVAN_VERSION_STRING);
        // This row expects Qt's -platform pair to be accepted beside --version rather than
        // rejected as an unknown option.
        QTest::newRow("Qt's own option beside it")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("--version")}
            << QStringLiteral("korvan " KORVAN_VERSION_STRING);
    }
    void printsAndExits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const TRun run = Run(arguments);
        QCOMPARE(run.Status, 0);
        QVERIFY2(run.Out.contains(expected), qPrintable(run.Out + run.Err));
        // Qt's message about a platform plugin must not appear, since it would mean the window
        // system was asked for.
        QVERIFY2(!run.Err.contains(QStringLiteral("platform plugin")), qPrintable(run.Err));
    }

    // Each row gives arguments korvan must reject and a word its error message must name.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--frobnicate")} << QStringLiteral("frobnicate");
        QTest::newRow("adapter without its value")
            << QStringList{QStringLiteral("--adapter")} << QStringLiteral("adapter");
        QTest::newRow("an argument")
            << QStringList{QStringLiteral("car.ini")} << QStringLiteral("car.ini");
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const TRun run = Run(arguments);
        // Status 2 marks a usage error, as distinct from 0 for the options that print.
        QCOMPARE(run.Status, 2);
        QVERIFY2(run.Err.contains(named), qPrintable(run.Err));
        QVERIFY2(run.Err.contains(QStringLiteral("Usage: korvan")), qPrintable(run.Err));
        // Usage errors are written to standard error only.
        QVERIFY(run.Out.isEmpty());
    }
};

// The test process itself runs on QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
