// The bus monitor behind a real link: korvan-sim on a pseudo-terminal sends the system's
// broadcasts, Korvan's adapter receives them on its serial backend, and the logger shows them
// decoded, with the suppressed broadcasts left out and a module's poll answered.

#include <QtTest>

#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "monitor/logger.h"
#include "sim/simprocess.h"

using namespace korvan;

namespace {

QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// The decoded lines of the visible bus records (program notices left out).
QStringList BusLines(TLogger &logger)
{
    QStringList lines;
    for (int i = 0; i < logger.VisibleCount(); ++i) {
        if (logger.VisibleRecord(i)->Src != 0) lines << logger.RecordText(i);
    }
    return lines;
}

bool Shows(TLogger &logger, const QString &line)
{
    return BusLines(logger).contains(line);
}

} // namespace

class TstMonitorLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<sim::TSimProcess> process;
    std::unique_ptr<TAdapter> adapter;
    TLogger *logger = nullptr;

    QString Command(const QString &line) { return process->Command(line); }

private slots:
    void init()
    {
        process = std::make_unique<sim::TSimProcess>();
        QString error;
        // No live traffic and no polls of its own: the test scripts what the bus carries.
        QVERIFY2(process->Start({QStringLiteral("--broadcast"), QStringLiteral("0"),
                                 QStringLiteral("--poll"), QStringLiteral("0")},
                                &error),
                 qPrintable(error));
        adapter = std::make_unique<TAdapter>();
        logger = &InstallLogger(*adapter);
        adapter->SetDescription(process->DevicePath());
        QVERIFY(adapter->IsConnected());
        QTRY_COMPARE(Command(QStringLiteral("host")), QStringLiteral("ok open"));
    }

    void cleanup()
    {
        logger = nullptr;
        adapter.reset();
        process.reset();
    }

    void broadcastsArriveDecoded()
    {
        // The adapter's own notice of the link went to the logger.
        QCOMPARE(logger->VisibleRecord(0)->Src, 0);
        QCOMPARE(logger->RecordText(0), AdapterText(NoticeAdapterFound));

        const QStringList script = {
            QStringLiteral("send 2 0 7 82"), // armed, tag recognised
            QStringLiteral("send 2 0 7 82"), // the same mode again: not shown
            QStringLiteral("send 2 0 6 01"), // masked broadcasts
            QStringLiteral("send 2 0 8 01"),  QStringLiteral("send 2 0 127"),
            QStringLiteral("send 2 0 3 c8"),  // an algorithm output
            QStringLiteral("send 21 0 3 80"), // a sensor's alarm zone
            QStringLiteral("send 3 1 37 16"), // a GSM event to the program
            QStringLiteral("send 2 1 6 01"),  // command 6 addressed: shown
            QStringLiteral("send 2 0 7 80"),  // disarmed
            QStringLiteral("send 2 0 0 0b"),  // an alarm event
            QStringLiteral("send 5 0 126"),   // unknown: raw, and the last one
        };
        for (const QString &line : script)
            QCOMPARE(Command(line), QStringLiteral("ok"));

        const QString last = U(u"Трансивер: 7E <>");
        QTRY_VERIFY(Shows(*logger, last));
        const QStringList expected = {
            U(u"Главный модуль: Режим <охрана> [метка опознана, иммобилайзер выключен]"),
            U(u"Главный модуль: Включен выход алгоритма \"Блокировка двигателя №1\""),
            U(u"МКВ датчик-1: зона тревоги"),
            U(u"GSM->PC: отправлено СМС на телефон 1"),
            U(u"Главный модуль->PC: 06 < 01>"),
            U(u"Главный модуль: Режим <снято с охраны> [метка опознана, иммобилайзер "
              u"выключен]"),
            U(u"Главный модуль: тревога при открытии двери"),
            last,
        };
        QCOMPARE(BusLines(*logger), expected);
        QCOMPARE(adapter->LastMode(), 0x80);

        // Numbers follow capture order, the notice first.
        for (int i = 0; i < logger->VisibleCount(); ++i)
            QCOMPARE(logger->VisibleRecord(i)->Number, std::uint32_t(i + 1));
    }

    void pollIsAnsweredAndShown()
    {
        QCOMPARE(Command(QStringLiteral("polls 4")), QStringLiteral("ok 0 0"));
        QCOMPARE(Command(QStringLiteral("poll-now 4")), QStringLiteral("ok"));
        const QString poll = U(u"Slave-модуль: опрос устройств");
        QTRY_VERIFY(Shows(*logger, poll));
        // The program's answer reached the module.
        QTRY_COMPARE(Command(QStringLiteral("polls 4")), QStringLiteral("ok 1 1"));
        QCOMPARE(BusLines(*logger), QStringList({poll}));
    }

    void filtersApplyToLiveTraffic()
    {
        logger->SetFilter(TFilterData::BySource(21), true);
        logger->SetFilter(TFilterData::BySource(0), true);
        QCOMPARE(Command(QStringLiteral("send 21 0 3 c0")), QStringLiteral("ok"));
        QCOMPARE(Command(QStringLiteral("send 22 0 3 c0")), QStringLiteral("ok"));
        const QString shown = U(u"МКВ датчик-2: зона предупреждения");
        QTRY_VERIFY(Shows(*logger, shown));
        QCOMPARE(BusLines(*logger), QStringList({shown}));
        QCOMPARE(logger->Count(), 3); // the notice and both messages are kept

        logger->SetInverse(true);
        QCOMPARE(logger->VisibleCount(), 2);
        QCOMPARE(logger->RecordText(1), U(u"МКВ датчик-1: зона предупреждения"));
    }

    void savedLogHoldsTheTraffic()
    {
        QCOMPARE(Command(QStringLiteral("send 3 1 45 08 00")), QStringLiteral("ok"));
        const QString line = U(u"GSM->PC: GSM-cеть недоступна");
        QTRY_VERIFY(Shows(*logger, line));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("korvan3_log.txt"));
        logger->SaveToFile(path, true);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // "GSM-c" with a Latin c, then "еть" in code page 1251.
        QVERIFY(bytes.contains(
            " GSM->PC: GSM-c\xE5\xF2\xFC \xED\xE5\xE4\xEE\xF1\xF2\xF3\xEF\xED\xE0\r\n"));
        QVERIFY(bytes.contains("001 "));
        QVERIFY(bytes.contains("\r\n002 "));
    }
};

QTEST_GUILESS_MAIN(TstMonitorLink)
#include "tst_monitorlink.moc"
