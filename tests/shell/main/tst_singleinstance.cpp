#include <QFile>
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
};

void TstSingleInstance::secondStartAsksFirst()
{
    QTemporaryDir dir;
    TSingleInstance first(dir.path());
    QVERIFY(first.Start());
    QVERIFY(first.IsPrimary());
    QSignalSpy asked(&first, &TSingleInstance::activationRequested);

    TSingleInstance second(dir.path());
    QVERIFY(!second.Start());
    QVERIFY(!second.IsPrimary());
    QVERIFY(asked.count() == 1 || asked.wait(5000));
    QCOMPARE(asked.count(), 1);
}

void TstSingleInstance::minimisedWindowComesBack()
{
    QTemporaryDir dir;
    QWidget window;
    window.showMinimized();
    QVERIFY(window.isMinimized());
    TSingleInstance first(dir.path());
    first.SetWindow(&window);
    QVERIFY(first.Start());

    TSingleInstance second(dir.path());
    QVERIFY(!second.Start());
    QTRY_VERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
}

void TstSingleInstance::leftoverSocketFileDoesNotBlock()
{
    QTemporaryDir dir;
    TSingleInstance probe(dir.path());
    {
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
        TSingleInstance first(dir.path());
        QVERIFY(first.Start());
    }
    TSingleInstance next(dir.path());
    QVERIFY(next.Start());
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
