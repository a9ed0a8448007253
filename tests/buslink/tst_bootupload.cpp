// The firmware upload over a pseudo-terminal against a boot loader played by the test
// (tests/common/bootpeer.h): the whole file, the handshake's faults, pacing on the replies,
// cancel and a lost adapter; and the files refused before anything is sent.

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include "buslink/bootloader.h"
#include "common/bootpeer.h"
#include "common/timescale.h"

namespace korvan::test {

namespace {

// `count` records in all: data records of 16 bytes and the end-of-file record.
QByteArray Firmware(int count)
{
    // Firmware(42) yields 41 data records at addresses 0, 16, … 640 and then the end record, 42 in
    // all; each data byte is (i*16+b)*7 cut to 8 bits.
    QByteArray file;
    for (int i = 0; i + 1 < count; ++i) {
        QByteArray data;
        for (int b = 0; b < 16; ++b)
            data.append(char((i * 16 + b) * 7));
        file += HexRecord(0, i * 16, data);
    }
    return file + HexRecord(1, 0, {});
}

// The first `records` records in full and the ':' of the next.
QByteArray UpToRecord(const QByteArray &file, int records)
{
    // Each pass moves just past the next ':', records+1 passes in all: for records = 4 the cut
    // falls after the fifth ':', giving four whole records and the colon that opens the fifth.
    qsizetype at = 0;
    for (int i = 0; i <= records; ++i)
        at = file.indexOf(':', at) + 1;
    return file.left(at);
}

// The file uploaded by the upload tests and used as the sound file in the check tests.
const QByteArray Hex = Firmware(42);

} // namespace

class TstBootUpload : public QObject
{
    Q_OBJECT

private slots:
    void upload_data();
    void upload();
    void pacedOnEachRecordsOwnReply();
    void cancelWhileSending();
    void loaderAdapterLost();
    void loaderPortHeldByAnother();
    void refusedFiles_data();
    void refusedFiles();
    void countTexts();
};

void TstBootUpload::upload_data()
{
    // Greeting and reply are what the played loader sends. silentFrom is the record from which it
    // stops answering, 0 in the rows that finish. accepted and wrongByte are expected report
    // fields, received is the exact byte stream the loader must see, and text is a part of the
    // result message.
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("silentFrom");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("wrongByte");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("text");

    const auto done = int(TBootResult::Done);
    const QString written = QString::fromUtf16(u"ПО записано: 42 записи.");
    QTest::newRow("whole file byte for byte")
        << QByteArray("S") << QByteArray("R") << 0 << done << 42 << -1 << "\r" + Hex << written;
    QTest::newRow("any reply byte") << QByteArray("S") << QByteArray("\x06") << 0 << done << 42
                                    << -1 << "\r" + Hex << written;
    QTest::newRow("noise before S")
        << QByteArray("\x00S", 2) << QByteArray("R") << 0 << done << 42 << -1 << "\r" + Hex
        << written;
    QTest::newRow("two reply bytes per record")
        << QByteArray("S") << QByteArray("RR") << 0 << done << 42 << -1 << "\r" + Hex << written;
    // 0x58 in the expected text is the code of 'X', the same value the report carries in Reply.
    QTest::newRow("wrong greeting")
        << QByteArray("X") << QByteArray("R") << 0 << int(TBootResult::NotInBoot) << 0
        << int('X') << QByteArray()
        << QString::fromUtf16(u"Модуль не в режиме загрузчика (ответ 0x58 вместо «S»).");
    QTest::newRow("silent loader")
        << QByteArray() << QByteArray("R") << 0 << int(TBootResult::NotInBoot) << 0 << -1
        << QByteArray() << QString::fromUtf16(u"Загрузчик не ответил");
    // Record 4 goes unanswered: three records were accepted, yet the loader has received four
    // whole records and the ':' of the fifth.
    QTest::newRow("stall at record 4")
        << QByteArray("S") << QByteArray("R") << 4 << int(TBootResult::NoReply) << 3 << -1
        << "\r" + UpToRecord(Hex, 4)
        << QString::fromUtf16(u"Загрузчик не ответил на запись 4 из 42 записей.");
}

void TstBootUpload::upload()
{
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, reply);
    QFETCH(int, silentFrom);
    QFETCH(int, result);
    QFETCH(int, accepted);
    QFETCH(int, wrongByte);
    QFETCH(QByteArray, received);
    QFETCH(QString, text);

    TBootPeer peer({greeting, 50, reply, silentFrom});
    const QString path = QString::fromStdString(peer.Path());
    // A handshake that cannot succeed waits its whole time; a working one ends at once.
    const bool handshakeFails = result == int(TBootResult::NotInBoot);
    // The second time bounds the wait for each record's reply; it is cut to 300 only where a stall
    // is set up, so that row does not wait out 3000.
    TBootTimeouts timeouts{Scaled(handshakeFails ? 400 : 10000), Scaled(silentFrom ? 300 : 3000)};
    TBootUpload upload(CreateBootLinkBackend(path), Hex, timeouts);
    QList<int> progress;
    // Only calls made for the whole 42-record file are kept.
    upload.OnProgress = [&](int done, int total) {
        if (total == 42) progress.append(done);
    };
    const TBootReport report = upload.Run();
    const QString message = BootResultText(report, path);
    QVERIFY2(int(report.Result) == result, qPrintable(message));
    // Records is the file's count even when the handshake fails and nothing was sent.
    QCOMPARE(report.Records, 42);
    QCOMPARE(report.RecordsAccepted, accepted);
    QCOMPARE(report.Reply, wrongByte);
    QVERIFY2(message.contains(text), qPrintable(message));
    peer.Close();
    QCOMPARE(peer.Received(), received);
    // There is one progress call per accepted record plus one more, e.g. 43 calls for 42 accepted,
    // and the last call carries the accepted count.
    if (accepted > 0) {
        QCOMPARE(progress.size(), accepted + 1);
        QCOMPARE(progress.last(), accepted);
        // The loader's answers are kept for the log.
        QVERIFY(report.Replies.startsWith(reply.left(1).repeated(accepted)));
        // The log text shows the first reply byte as 0x and two lowercase hex digits, e.g. 0x52
        // for 'R' and 0x06 for "\x06".
        QVERIFY2(BootRepliesText(report).contains(
                     QStringLiteral("0x%1").arg(int(std::uint8_t(reply[0])), 2, 16,
                                                QLatin1Char('0'))),
                 qPrintable(BootRepliesText(report)));
    }
}

void TstBootUpload::pacedOnEachRecordsOwnReply()
{
    // A loader that answers each record late and with two bytes: the second byte must not
    // pass for the next record's reply, so no record's data goes out before the reply to the
    // one before it.
    TBootPeer peer({QByteArray("S"), 50, QByteArray("RR"), 0, 20});
    const QString path = QString::fromStdString(peer.Path());
    TBootUpload upload(CreateBootLinkBackend(path), Hex, TBootTimeouts{Scaled(10000), Scaled(3000)});
    const TBootReport report = upload.Run();
    QVERIFY2(report.Result == TBootResult::Done, qPrintable(BootResultText(report, path)));
    QCOMPARE(report.RecordsAccepted, 42);
    QCOMPARE(peer.Records(), 42);
    QCOMPARE(peer.Overruns(), 0);
    // 42 records answered with two bytes each make 84 'R's; the bound of 83 lets one of them be
    // absent from the log.
    QVERIFY(report.Replies.count('R') >= 83);
}

void TstBootUpload::cancelWhileSending()
{
    TBootPeer peer({QByteArray("S"), 50, QByteArray("R"), 3});
    const QString path = QString::fromStdString(peer.Path());
    // The reply time of 600000 is not scaled, so the stall at record 3 never times out during the
    // test and only Cancel ends the run.
    TBootUpload upload(CreateBootLinkBackend(path), Hex, TBootTimeouts{Scaled(10000), 600000});
    std::atomic<int> answered{0};
    upload.OnProgress = [&](int done, int) { answered = done; };
    TBootReport report;
    // Run blocks until the upload ends, so it runs on its own thread while this one waits and
    // cancels; report is read only after join.
    std::thread worker([&] { report = upload.Run(); });
    // The cancel comes once records 1 and 2 are answered and record 3 has reached the loader,
    // which never answers it.
    QTRY_COMPARE_WITH_TIMEOUT(answered.load(), 2, Scaled(10000));
    QTRY_COMPARE_WITH_TIMEOUT(peer.Records(), 3, Scaled(10000));
    upload.Cancel();
    worker.join();
    QCOMPARE(report.Result, TBootResult::Cancelled);
    QCOMPARE(report.RecordsAccepted, 2);
    const QString text = BootResultText(report, path);
    QVERIFY2(text.contains(QString::fromUtf16(u"отменена после 2 из 42 записей")), qPrintable(text));
    QVERIFY(text.contains(QString::fromUtf16(u"повторите запись ПО")));
    peer.Close();
    // The loader holds exactly what went out before the cancel: three records and the ':' of the
    // fourth.
    QCOMPARE(peer.Received(), "\r" + UpToRecord(Hex, 3));
}

void TstBootUpload::loaderAdapterLost()
{
    auto peer = std::make_unique<TBootPeer>(TBootPeer::TScript{QByteArray("S"), 50, "R", 2});
    const QString path = QString::fromStdString(peer->Path());
    TBootUpload upload(CreateBootLinkBackend(path), Hex, TBootTimeouts{Scaled(10000), 600000});
    TBootReport report;
    std::thread worker([&] { report = upload.Run(); });
    QTRY_COMPARE_WITH_TIMEOUT(peer->Records(), 2, Scaled(10000));
    // Destroying the peer takes away the other end of the pseudo-terminal while record 2 waits for
    // its reply, so the upload sees the link gone after one accepted record.
    peer.reset();
    worker.join();
    QCOMPARE(report.Result, TBootResult::LinkLost);
    QCOMPARE(report.RecordsAccepted, 1);
    QVERIFY(BootResultText(report, path).contains(QString::fromUtf16(u"после 1 из 42 записей")));
}

// The bus link or another upload holds the port: nothing goes out, and the reason is told.
void TstBootUpload::loaderPortHeldByAnother()
{
    TBootPeer peer(TBootPeer::TScript{QByteArray("S"), 50, "R", 0});
    const QString path = QString::fromStdString(peer.Path());
    auto holder = CreateBootLinkBackend(path);
    // This first backend keeps the port open for the whole upload.
    QVERIFY(holder->Open());
    TBootUpload upload(CreateBootLinkBackend(path), Hex, TBootTimeouts{Scaled(10000), 600000});
    const TBootReport report = upload.Run();
    QCOMPARE(report.Result, TBootResult::NoLink);
    QVERIFY(report.LinkBusy);
    QCOMPARE(report.RecordsSent, 0);
    QCOMPARE(BootResultText(report, path),
             QString::fromUtf16(u"Порт загрузчика «%1» занят другой программой. Ничего не записано.")
                 .arg(path));
    holder->Close();
    // Checked after the holder closes: the loader never saw a record.
    QCOMPARE(peer.Records(), 0);
}

void TstBootUpload::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fault");
    QTest::newRow("cut before its end") << Hex.left(Hex.lastIndexOf(':')) << 41
                                        << QString::fromUtf16(u"нет записи конца файла");
    QTest::newRow("cut inside a record") << Hex.left(Hex.lastIndexOf(':') - 10) << 41
                                         << QString::fromUtf16(u"длина записи");
    QTest::newRow("records after the end")
        << Hex + HexRecord(0, 0x1000, "\x01\x02") << 43
        << QString::fromUtf16(u"запись после записи конца файла (строка 42)");
    QTest::newRow("two end records") << Hex + HexRecord(1, 0, {}) << 43
                                     << QString::fromUtf16(u"запись после записи конца файла");
    QTest::newRow("end record first")
        << HexRecord(1, 0, {}) + Hex << 2 << QString::fromUtf16(u"запись после записи конца файла");
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01", 7) << 1
                            << QString::fromUtf16(u"не начинается с «:»");
}

void TstBootUpload::refusedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, fault);
    const THexCheck check = CheckHexFile(file);
    QVERIFY(!check.Ok);
    QCOMPARE(check.ErrorLine, line);
    // Each error text begins with the line number, in the form "Строка N: ".
    QVERIFY2(check.Error.startsWith(QStringLiteral("Строка %1: ").arg(line)), qPrintable(check.Error));
    QVERIFY2(check.Error.contains(fault), qPrintable(check.Error));
    // The sound file passes, with its records counted.
    const THexCheck sound = CheckHexFile(Hex);
    QVERIFY(sound.Ok);
    QCOMPARE(sound.Records, 42);
}

void TstBootUpload::countTexts()
{
    // The result names its records in the right form for the count.
    const struct
    {
        int Records;
        const char16_t *Text;
    } cases[] = {
        {1, u"ПО записано: 1 запись."},    {2, u"ПО записано: 2 записи."},
        {5, u"ПО записано: 5 записей."},   {11, u"ПО записано: 11 записей."},
        {21, u"ПО записано: 21 запись."},  {104, u"ПО записано: 104 записи."},
        {112, u"ПО записано: 112 записей."},
    };
    // The rows cover every plural form: 1 and 21 take запись, 2 and 104 take записи, and 5, 11 and
    // 112 take записей, with the teens following the last rule.
    for (const auto &c : cases) {
        TBootReport report;
        report.Result = TBootResult::Done;
        report.Records = report.RecordsAccepted = c.Records;
        QCOMPARE(BootResultText(report, {}), QString::fromUtf16(c.Text));
    }
    TBootReport stopped;
    // A stopped upload names the record one past those accepted, as in the stall row where 3
    // accepted gives record 4; after "из", 21 takes записи, unlike the "21 запись" above.
    stopped.Result = TBootResult::NoReply;
    stopped.Records = 21;
    QVERIFY(BootResultText(stopped, {}).contains(QString::fromUtf16(u"запись 1 из 21 записи.")));
}

} // namespace korvan::test

// Runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(korvan::test::TstBootUpload)
#include "tst_bootupload.moc"
