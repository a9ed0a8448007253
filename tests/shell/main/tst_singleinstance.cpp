/*
 * Checks that one running instance holds a lock tied to a directory and that later starts hand
 * over to it instead of running too. The first TSingleInstance to Start in a directory becomes
 * primary. A second Start in the same directory returns false, and the first then emits
 * activationRequested and restores the window given to it with SetWindow. The tests also cover a
 * leftover file at ServerPath, the lock being freed when the first instance is destroyed, and the
 * built program started a second time with the same runtime directory.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include "shell/main/singleinstance.h"

using namespace korvan;

class TstSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartAsksFirst();
    void minimisedWindowComesBack();
    void leftoverSocketFileDoesNotBlock();
    void endedFirstFreesTheLock();
    void secondProgramStartHandsOver();
};

void TstSingleInstance::secondStartAsksFirst()
{
    QTemporaryDir dir;
    TSingleInstance first(dir.path());
    QVERIFY(first.Start());
    QVERIFY(first.IsPrimary());
    // The spy is set up before the second instance starts, so the request is counted.
    QSignalSpy asked(&first, &TSingleInstance::activationRequested);

    TSingleInstance second(dir.path());
    QVERIFY(!second.Start());
    QVERIFY(!second.IsPrimary());
    // The request may already be counted when Start returns, so the test waits only if it is not.
    QVERIFY(asked.count() == 1 || asked.wait(5000));
    QCOMPARE(asked.count(), 1);
}

void TstSingleInstance::minimisedWindowComesBack()
{
    QTemporaryDir dir;
    QWidget window;
    // The window is minimised before Start, so the test can see the second start bring it back.
    window.showMinimized();
    QVERIFY(window.isMinimized());
    TSingleInstance first(dir.path());
    first.SetWindow(&window);
    QVERIFY(first.Start());

    TSingleInstance second(dir.path());
    QVERIFY(!second.Start());
    // Restoring goes through the event loop, so this retries.
    QTRY_VERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
}

void TstSingleInstance::leftoverSocketFileDoesNotBlock()
{
    QTemporaryDir dir;
    // This instance is never started; it only supplies the path at which its server would listen.
    TSingleInstance probe(dir.path());
    {
        // An ordinary file left at that path stands for a socket file from an earlier run that
        // ended.
        QFile stale(probe.ServerPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    TSingleInstance first(dir.path());
    QVERIFY(first.Start());
    QSignalSpy asked(&first, &TSingleInstance::activationRequested);
    TSingleInstance second(dir.path());
    QVERIFY(!second.Start());
    QVERIFY(asked.count() == 1 || asked.wait(5000));
}

void TstSingleInstance::endedFirstFreesTheLock()
{
    QTemporaryDir dir;
    {
        // The first instance is destroyed at the end of this block, before next starts.
        TSingleInstance first(dir.path());
        QVERIFY(first.Start());
    }
    TSingleInstance next(dir.path());
    QVERIFY(next.Start());
}

void TstSingleInstance::secondProgramStartHandsOver()
{
    const QString program =
        qEnvironmentVariable("KORVAN_BUILD_DIR") + QStringLiteral("/app/korvan/korvan");
    // Not skipped when missing: a build without the program cannot pass this test.
    QVERIFY2(QFile::exists(program), qPrintable(program + QStringLiteral(" is not built")));
    QTemporaryDir runtime;
    QTemporaryDir config;
    QWidget window;
    window.showMinimized();
    TSingleInstance first(runtime.path());
    first.SetWindow(&window);
    QVERIFY(first.Start());
    QSignalSpy asked(&first, &TSingleInstance::activationRequested);

    // The program started again by the same user finds this instance, asks it to come
    // forward and ends without a window of its own.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing the program at the same runtime directory lets it find the instance this test
    // started.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // A fresh config home lets the test check at the end that nothing was written there.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(program, {QStringLiteral("--adapter"), QStringLiteral("sim")});
    QVERIFY(second.waitForStarted(10000));
    // The timeouts are longer than in-process ones because a whole program must start.
    QVERIFY(asked.count() == 1 || asked.wait(20000));
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Exit code 0 with a normal exit means the handover counts as success and not as an error.
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY(!window.isMinimized());
    // It never got as far as its settings.
    QVERIFY(QDir(config.path()).isEmpty());
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
