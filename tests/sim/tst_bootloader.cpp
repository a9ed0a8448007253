// The firmware upload against the simulated boot loader, in process.

#include <QtTest>

#include <thread>

#include "buslink/bootloader.h"
#include "sim/simbootloader.h"
#include "sim/simbootpty.h"
#include "sim/simprocess.h"

namespace korvan::test {

namespace {

// Four data records and the end record, CR LF line ends.
const QByteArray Firmware = QByteArrayLiteral(":10010000214601360121470136007EFE09D2190140\r\n"
                                              ":100110002146017E17C20001FF5F16002148011928\r\n"
                                              ":10012000194E79234623965778239EDA3F01B2CAA7\r\n"
                                              ":100130003F0156702B5E712B722B732146013421C7\r\n"
                                              ":00000001FF\r\n");

// Shared time-outs for the in-process loader, short enough that the silent and stalled cases end
// quickly; the cancel and pseudo-terminal tests pass their own values instead.
TBootTimeouts Quick()
{
    return TBootTimeouts{400, 200};
}

} // namespace

// Runs TBootUpload end to end against the simulated boot loader: in process through the "simboot"
// backend, over a pseudo-terminal with the serial backend, and against a separate korvan-sim
// process driven by text commands.
class TstBootloader : public QObject
{
    Q_OBJECT

private slots:
    // Registering the backend once lets CreateBootLinkBackend resolve "simboot" in every test that
    // follows.
    void initTestCase() { sim::RegisterSimBootBackend(); }
    // sim::Bootloader() is shared by all tests, so its greeting, stall, reply settings and
    // received bytes are reset before each one.
    void init() { sim::Bootloader().Reset(); }

    void hexCheck_data();
    void hexCheck();
    void wholeFileByteForByte();
    void notInBootLoader_data();
    void notInBootLoader();
    void stallAtRecordFour();
    void anyRecordReply();
    void cancelWhileWaitingForLoader();
    void loaderAdapterMissing();
    void overPseudoTerminal();
    void korvanSimStallsAtRecordFour();
};

// Columns: whether the file passes, the record count (compared only for a passing file), and the
// line of the first error, 0 when there is none.
void TstBootloader::hexCheck_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("line");

    // Five records: the four data records and the end record.
    QTest::newRow("sound") << Firmware << true << 5 << 0;
    // LF alone is accepted as a line end, and a blank last line is neither a record nor an error.
    QTest::newRow("LF only, blank last line") << QByteArray(":00000001FF\n\n") << true << 1 << 0;
    QTest::newRow("bad checksum on line 3")
        << QByteArray(Firmware).replace("B2CAA7", "B2CAA8") << false << 0 << 3;
    QTest::newRow("text file") << QByteArray("hello\r\nworld\r\n") << false << 0 << 1;
    // The first line is a complete end record, so the truncated record on the second line is the
    // error.
    QTest::newRow("short record") << QByteArray(":00000001FF\r\n:0000\r\n") << false << 0 << 2;
    // The declared byte count does not match the characters that follow it on the line.
    QTest::newRow("length differs") << QByteArray(":0100000001FE00\r\n") << false << 0 << 1;
    QTest::newRow("not hexadecimal") << QByteArray(":0000000GFF\r\n") << false << 0 << 1;
    // Empty input fails, yet points at no line (0); the error text must still be non-empty.
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
}

void TstBootloader::hexCheck()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(int, records);
    QFETCH(int, line);
    const THexCheck check = CheckHexFile(file);
    QCOMPARE(check.Ok, ok);
    if (ok) QCOMPARE(check.Records, records);
    QCOMPARE(check.ErrorLine, line);
    // Error text is present exactly when the check fails.
    QCOMPARE(check.Error.isEmpty(), ok);
    // When a line is blamed, its number appears in the message.
    if (line > 0) QVERIFY(check.Error.contains(QString::number(line)));
}

void TstBootloader::wholeFileByteForByte()
{
    // The upload owns the backend made here; Run opens the link, sends every record and closes it
    // again.
    TBootUpload upload(CreateBootLinkBackend(QStringLiteral("simboot")), Firmware, Quick());
    QList<TBootUpload::TPhase> phases;
    QList<int> progress;
    upload.OnPhase = [&](TBootUpload::TPhase phase) { phases.append(phase); };
    upload.OnProgress = [&](int done, int total) {
        QCOMPARE(total, 5);
        progress.append(done);
    };
    const TBootReport report = upload.Run();
    QCOMPARE(report.Result, TBootResult::Done);
    QCOMPARE(report.Records, 5);
    QCOMPARE(report.RecordsAccepted, 5);
    QCOMPARE(sim::Bootloader().Received(), Firmware);
    QCOMPARE(sim::Bootloader().RecordsReceived(), 5);
    // Progress is reported once before the first record (0) and once after each record, always out
    // of 5.
    QCOMPARE(progress, (QList<int>{0, 1, 2, 3, 4, 5}));
    // Exactly these three phases, in this order; nothing is reported after sending.
    QCOMPARE(phases, (QList<TBootUpload::TPhase>{TBootUpload::TPhase::WaitingStart,
                                                 TBootUpload::TPhase::WaitingReady,
                                                 TBootUpload::TPhase::Sending}));
    // The boot link is closed after the upload.
    QVERIFY(!sim::Bootloader().IsOpen());
    // Even a successful upload gets a result text for the user.
    QVERIFY(!BootResultText(report, QStringLiteral("simboot")).isEmpty());
}

// A greeting of -1 makes the loader say nothing; the report's Reply then holds -1 as well.
void TstBootloader::notInBootLoader_data()
{
    QTest::addColumn<int>("greeting");
    QTest::addColumn<int>("reply");
    QTest::newRow("X instead of S") << int('X') << int('X');
    QTest::newRow("silent") << -1 << -1;
}

void TstBootloader::notInBootLoader()
{
    QFETCH(int, greeting);
    QFETCH(int, reply);
    sim::Bootloader().SetGreeting(greeting);
    TBootUpload upload(CreateBootLinkBackend(QStringLiteral("simboot")), Firmware, Quick());
    const TBootReport report = upload.Run();
    // Both a wrong greeting and silence end as NotInBoot before any record goes out; Reply carries
    // the byte that came instead of the greeting.
    QCOMPARE(report.Result, TBootResult::NotInBoot);
    QCOMPARE(report.Reply, reply);
    QCOMPARE(report.RecordsSent, 0);
    QVERIFY(sim::Bootloader().Received().isEmpty());
    QVERIFY(!sim::Bootloader().IsOpen());
    // Without a port name the text must still contain the fixed phrase for an upload that wrote
    // nothing.
    QVERIFY(BootResultText(report, QString()).contains(QString::fromUtf16(u"Ничего не записано")));
}

void TstBootloader::stallAtRecordFour()
{
    // The loader takes record 4 but never replies to it, so only replies to records 1 to 3 arrive.
    sim::Bootloader().SetStallAtRecord(4);
    TBootUpload upload(CreateBootLinkBackend(QStringLiteral("simboot")), Firmware, Quick());
    const TBootReport report = upload.Run();
    QCOMPARE(report.Result, TBootResult::NoReply);
    QCOMPARE(report.RecordsAccepted, 3);
    // Records 1 to 4 in full and the ':' of record 5.
    const int fifth = Firmware.lastIndexOf(':');
    // fifth is the position of the last ':', so left(fifth + 1) ends with that ':' and nothing
    // after it was sent.
    QCOMPARE(sim::Bootloader().Received(), Firmware.left(fifth + 1));
    const QString text = BootResultText(report, QString());
    // The text names record 4 as the one that failed and carries the fixed advice phrase.
    QVERIFY(text.contains(QStringLiteral("4")));
    QVERIFY(text.contains(QString::fromUtf16(u"повторите запись ПО")));
}

void TstBootloader::anyRecordReply()
{
    // The record reply is taken whatever its value; the bytes are kept for the log.
    sim::Bootloader().SetRecordReply('E');
    TBootUpload upload(CreateBootLinkBackend(QStringLiteral("simboot")), Firmware, Quick());
    const TBootReport report = upload.Run();
    QCOMPARE(report.Result, TBootResult::Done);
    QCOMPARE(report.RecordsAccepted, 5);
    // One reply byte is kept per record, in order: five records give five 'E'.
    QCOMPARE(report.Replies, QByteArray("EEEEE"));
    QCOMPARE(sim::Bootloader().Received(), Firmware);
    // The replies summary groups equal bytes, showing the hex value with how many times it came.
    QVERIFY(BootRepliesText(report).contains(QString::fromUtf16(u"0x45 — 5 раз")));
}

void TstBootloader::cancelWhileWaitingForLoader()
{
    sim::Bootloader().SetGreeting(-1);
    // The 60000 ms first time-out lies far beyond the test, so a Cancelled result can come only
    // from Cancel.
    TBootUpload upload(CreateBootLinkBackend(QStringLiteral("simboot")), Firmware,
                       TBootTimeouts{60000, 500});
    // Atomic because OnPhase runs on the worker thread while the test thread polls the flag.
    std::atomic<bool> waiting{false};
    upload.OnPhase = [&](TBootUpload::TPhase phase) {
        if (phase == TBootUpload::TPhase::WaitingStart) waiting = true;
    };
    TBootReport report;
    std::thread worker([&] { report = upload.Run(); });
    // QTRY_VERIFY keeps processing events until the flag is set or its default time-out passes.
    QTRY_VERIFY(waiting.load());
    upload.Cancel();
    // Joining before reading report, which the worker thread writes.
    worker.join();
    QCOMPARE(report.Result, TBootResult::Cancelled);
    QVERIFY(sim::Bootloader().Received().isEmpty());
    QVERIFY(!sim::Bootloader().IsOpen());
}

void TstBootloader::loaderAdapterMissing()
{
    TBootUpload upload(CreateBootLinkBackend(QStringLiteral("/nonexistent/ttyBoot")), Firmware,
                       Quick());
    const TBootReport report = upload.Run();
    // A path that cannot be opened gives NoLink, and the user's message names that path.
    QCOMPARE(report.Result, TBootResult::NoLink);
    QVERIFY(BootResultText(report, QStringLiteral("/nonexistent/ttyBoot"))
                .contains(QStringLiteral("/nonexistent/ttyBoot")));
}

void TstBootloader::overPseudoTerminal()
{
    // The loader on a device path: the serial backend at 9600 baud over a pseudo-terminal.
    sim::TSimBootPty pty(sim::Bootloader());
    QString error;
    // Start fails where no pseudo-terminal can be made; error says why and is shown on failure.
    QVERIFY2(pty.Start(&error), qPrintable(error));
    // Generous time-outs: a sanitizer build on a loaded machine may stall the relay thread for
    // a while; a working upload ends as soon as the last reply is in.
    TBootUpload upload(CreateBootLinkBackend(pty.SlavePath()), Firmware,
                       TBootTimeouts{20000, 10000});
    // Only the first phase matters; the wait for the open ends after 20 s at the latest, so a
    // relay that never opens cannot hang the test, and Greet is sent either way.
    upload.OnPhase = [](TBootUpload::TPhase phase) {
        if (phase != TBootUpload::TPhase::WaitingStart) return;
        // The module enters its boot loader once the program holds the device.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!sim::Bootloader().IsOpen() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        sim::Bootloader().Greet();
    };
    const TBootReport report = upload.Run();
    // On failure the message carries the result text and how many records were accepted.
    QVERIFY2(report.Result == TBootResult::Done,
             qPrintable(BootResultText(report, pty.SlavePath()) +
                        QStringLiteral(" (records accepted: %1)").arg(report.RecordsAccepted)));
    QCOMPARE(sim::Bootloader().Received(), Firmware);
    QCOMPARE(sim::Bootloader().RecordsReceived(), 5);
}

void TstBootloader::korvanSimStallsAtRecordFour()
{
    sim::TSimProcess process;
    QString error;
    // The simulator process starts with its boot loader on and with broadcasts and polls off.
    QVERIFY2(process.Start({QStringLiteral("--boot"), QStringLiteral("--broadcast"),
                            QStringLiteral("0"), QStringLiteral("--poll"), QStringLiteral("0")},
                           &error),
             qPrintable(error));
    // Answers are "ok " followed by the value; the path must be absolute.
    const QString path = process.Command(QStringLiteral("boot path"));
    QVERIFY2(path.startsWith(QLatin1String("ok /")), qPrintable(path));
    QCOMPARE(process.Command(QStringLiteral("boot stall 4")), QStringLiteral("ok"));

    // mid(3) strips the "ok " prefix, leaving the device path.
    TBootUpload upload(CreateBootLinkBackend(path.mid(3)), Firmware, TBootTimeouts{10000, 1000});
    std::atomic<bool> waiting{false};
    upload.OnPhase = [&](TBootUpload::TPhase phase) {
        if (phase == TBootUpload::TPhase::WaitingStart) waiting = true;
    };
    TBootReport report;
    std::thread worker([&] { report = upload.Run(); });
    // The greeting is sent only after the upload is waiting for the loader.
    QTRY_VERIFY(waiting.load());
    // The technician puts the module into its boot loader.
    QCOMPARE(process.Command(QStringLiteral("boot greet")), QStringLiteral("ok"));
    worker.join();

    QCOMPARE(report.Result, TBootResult::NoReply);
    QCOMPARE(report.RecordsAccepted, 3);
    // The loader counts 4 records although only 3 were accepted: the fourth arrived but got no
    // reply.
    QCOMPARE(process.Command(QStringLiteral("boot records")), QStringLiteral("ok 4"));
    const int fifth = Firmware.lastIndexOf(':');
    // The process reports the received bytes as hex after "ok ", so the expected prefix is
    // hex-encoded the same way.
    QCOMPARE(process.Command(QStringLiteral("boot received")),
             QStringLiteral("ok ") + QString::fromLatin1(Firmware.left(fifth + 1).toHex()));
}

} // namespace korvan::test

// A test main with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(korvan::test::TstBootloader)
#include "tst_bootloader.moc"
