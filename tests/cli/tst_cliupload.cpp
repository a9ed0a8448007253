// korvan-cli upload against a boot loader played by the test over a pseudo-terminal: what it
// prints and its exit status for a whole upload, a stop and a refused file.

#include <QtTest>

#include "buslink/bootloader.h"
#include "cli/cliapp.h"
#include "common/bootpeer.h"

namespace korvan::test {

namespace {

// 41 data records and the end-of-file record.
QByteArray Firmware()
{
    QByteArray file;
    // Record i starts at address i * 16 and holds sixteen bytes of value i, so the 41 records
    // cover addresses 0 to 655 without overlap; with the end record the command counts 42, the
    // total in the expected progress lines.
    for (int i = 0; i < 41; ++i)
        file += HexRecord(0, i * 16, QByteArray(16, char(i)));
    return file + HexRecord(1, 0, {});
}

} // namespace

// Each data row writes fw.hex, runs the upload command against a TBootPeer on a pseudo-terminal,
// then checks exit status, output lines, error text and what the peer received.
class TstCliUpload : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // Both the INI and the native user-scope settings paths point at the temporary folder, so
        // any settings the command stores stay out of the user's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }
    void exitStatus_data();
    void exitStatus();

private:
    QTemporaryDir dir_;
};

void TstCliUpload::exitStatus_data()
{
    QTest::addColumn<QByteArray>("greeting");
    // In the rows, 0 goes with a loader that answers every record and 4 with the one that stalls
    // at record 4.
    QTest::addColumn<int>("silentFrom");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("outLines");
    QTest::addColumn<QString>("errText");
    QTest::addColumn<int>("sentRecords"); // -1: the port was never written to

    const QByteArray hex = Firmware();
    QTest::newRow("every record answered")
        << QByteArray("S") << 0 << hex << 0
        << QStringList{QString::fromUtf16(u"запись 1 из 42"), QString::fromUtf16(u"запись 12 из 42"),
                       QString::fromUtf16(u"запись 42 из 42"),
                       QString::fromUtf16(u"ПО записано: 42 записи.")}
        << QString() << 42;
    // Progress stops at record 3 while the peer counts 4 records, since record 4 went out but got
    // no answer.
    QTest::newRow("loader stalls at record 4")
        << QByteArray("S") << 4 << hex << 1 << QStringList{QString::fromUtf16(u"запись 3 из 42")}
        << QString::fromUtf16(u"Загрузчик не ответил на запись 4 из 42 записей") << 4;
    // A greeting other than S ends the run with status 1 before any record is sent; the error
    // names the byte received in hex.
    QTest::newRow("wrong greeting")
        << QByteArray("X") << 0 << hex << 1 << QStringList{}
        << QString::fromUtf16(u"ответ 0x58 вместо «S»") << -1;
    // Cutting at the last ':' drops the end record, so the file is refused with status 2 before
    // the port is touched.
    QTest::newRow("file cut before its end")
        << QByteArray("S") << 0 << hex.left(hex.lastIndexOf(':')) << 2 << QStringList{}
        << QString::fromUtf16(u"Строка 41: файл обрывается") << -1;
    QTest::newRow("records after the end")
        << QByteArray("S") << 0 << hex + HexRecord(0, 0x800, "\x01") << 2 << QStringList{}
        << QString::fromUtf16(u"Строка 43: запись после записи конца файла") << -1;
}

void TstCliUpload::exitStatus()
{
    QFETCH(QByteArray, greeting);
    QFETCH(int, silentFrom);
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QStringList, outLines);
    QFETCH(QString, errText);
    QFETCH(int, sentRecords);

    const QString path = dir_.filePath(QStringLiteral("fw.hex"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(file), file.size());
    }
    TBootPeer peer({greeting, 50, QByteArray("R"), silentFrom});
    QString outText;
    QString errOut;
    QTextStream out(&outText);
    QTextStream err(&errOut);
    TCliApp cli(out, err);
    const int result = cli.Run({QStringLiteral("upload"), path, QStringLiteral("--boot"),
                                QString::fromStdString(peer.Path()), QStringLiteral("--wait"),
                                greeting == "S" ? QStringLiteral("60") : QStringLiteral("1")});
    // QTextStream buffers, so both streams are flushed before the strings are read.
    out.flush();
    err.flush();
    QVERIFY2(result == status, qPrintable(outText + errOut));
    // Lines are matched whole, so each expected line must be an entire output line.
    const QStringList lines = outText.split(QLatin1Char('\n'));
    for (const QString &line : outLines)
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + outText));
    if (status == 1) {
        // A stop prints how far it got, and never the success line.
        QVERIFY(!outText.contains(QString::fromUtf16(u"ПО записано")));
        QVERIFY2(errOut.contains(errText), qPrintable(errOut));
    } else if (status == 2) {
        QVERIFY2(errOut.contains(errText), qPrintable(errOut));
        QVERIFY(outText.isEmpty());
    } else {
        QVERIFY2(errOut.isEmpty(), qPrintable(errOut));
    }
    peer.Close();
    // Rows with -1 expect no byte on the port; the others expect the exact record count and
    // traffic that begins with a carriage return.
    if (sentRecords < 0) {
        QVERIFY(peer.Received().isEmpty());
    } else {
        QCOMPARE(peer.Records(), sentRecords);
        QVERIFY(peer.Received().startsWith('\r'));
    }
}

} // namespace korvan::test

QTEST_GUILESS_MAIN(korvan::test::TstCliUpload)
#include "tst_cliupload.moc"
