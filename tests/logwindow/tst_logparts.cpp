/*
 * Checks three widget-free pieces of the log window: SnapFloatingPosition, which moves a floating
 * window's top-left onto nearby edges of the main frame; LogFolder and IsWritableFolder, which
 * choose where the log is written; and the log switch table, whose filters decide which bus
 * messages each switch hides. Snapping and catching are data-driven: each _data slot adds rows,
 * and the slot of the same name runs them one at a time. The folder test works only inside
 * temporary directories.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "monitor/ui/floatsnap.h"
#include "monitor/ui/logfolder.h"
#include "monitor/ui/logswitches.h"

using namespace korvan;

namespace {

// Turns C string literals into a QStringList, so the expected switch order can be written inline
// and compared with QCOMPARE.
QStringList Names(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QLatin1String(n);
    return out;
}

} // namespace

class TstLogParts : public QObject
{
    Q_OBJECT

private slots:
    void snapping_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("expected");
        // The main window's frame is 100,50 .. 899,649.
        QTest::newRow("far from every edge") << QRect(300, 300, 200, 100) << QPoint(300, 300);
        // 12 pixels inside the left edge snaps and 16 does not, while 14 outside still snaps, so
        // the tolerance is at least 14 and below 16 on either side of an edge.
        QTest::newRow("near the left edge") << QRect(112, 300, 200, 100) << QPoint(100, 300);
        QTest::newRow("just outside the tolerance")
            << QRect(116, 300, 200, 100) << QPoint(116, 300);
        QTest::newRow("left of the left edge") << QRect(86, 300, 200, 100) << QPoint(100, 300);
        QTest::newRow("near the top edge") << QRect(300, 61, 200, 100) << QPoint(300, 50);
        // The window's last column is 690 + 200 − 1 = 889, ten short of 899, so x becomes 700; the
        // bottom row likewise moves from 659 to 649, giving y = 550.
        QTest::newRow("near the right edge") << QRect(690, 300, 200, 100) << QPoint(700, 300);
        QTest::newRow("near the bottom edge") << QRect(300, 560, 200, 100) << QPoint(300, 550);
        QTest::newRow("into a corner") << QRect(95, 45, 200, 100) << QPoint(100, 50);
        // At 105 an 800-wide window is near both side edges; snapping left to 100 also puts its
        // right column on 899, so the two edges agree.
        QTest::newRow("as wide as the frame") << QRect(105, 300, 800, 100) << QPoint(100, 300);
    }
    void snapping()
    {
        QFETCH(QRect, window);
        QFETCH(QPoint, expected);
        QCOMPARE(SnapFloatingPosition(window, QRect(100, 50, 800, 600)), expected);
    }

    void snappingWithoutAFrame()
    {
        // A null frame has no edges, so the position comes back unchanged.
        QCOMPARE(SnapFloatingPosition(QRect(3, 4, 10, 10), QRect()), QPoint(3, 4));
    }

    void logFolder()
    {
        // Documents is only a path inside home until LogFolder creates it.
        QTemporaryDir program;
        QTemporaryDir home;
        const QString documents = home.filePath(QStringLiteral("Documents"));
        QVERIFY(IsWritableFolder(program.path()));
        QCOMPARE(LogFolder(program.path(), documents), program.path());
        QVERIFY(!QDir(documents).exists());
        // The probe leaves nothing behind.
        QCOMPARE(QDir(program.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);

        // A program folder that cannot take files: the documents folder, created.
        const QString gone = program.filePath(QStringLiteral("missing"));
        QVERIFY(!IsWritableFolder(gone));
        // LogFolder falls back to the documents path and creates it; with the writable program
        // folder above, that folder was left uncreated.
        QCOMPARE(LogFolder(gone, documents), documents);
        QVERIFY(QDir(documents).exists());

        // A file where the folder should be.
        const QString file = program.filePath(QStringLiteral("plain"));
        QFile plain(file);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // An existing plain file is rejected, so a writable path alone is not enough.
        QVERIFY(!IsWritableFolder(file));
        QCOMPARE(LogFileName(), QStringLiteral("korvan3_log.txt"));
    }

    void switchesTable()
    {
        QStringList names;
        // Each entry needs a caption, a hint, a glyph and at least one filter; with no filter the
        // switch would hide nothing.
        for (const TLogSwitch &s : LogSwitches()) {
            names << QLatin1String(s.Name);
            QVERIFY(s.Caption && s.Hint && s.Glyph);
            QVERIFY(!s.Filters().empty());
        }
        // Order is compared name by name, so inserting or moving a switch fails here.
        QCOMPARE(names, (Names({"aMW", "aMW2", "aShock", "aTilt", "AGsm", "aSlave", "aSystem",
                                "aSysOuts", "aSysIn", "aTXRcvFailed", "aExceptions"})));
        QVERIFY(FindLogSwitch("aSysIn"));
        QCOMPARE(FindLogSwitch("aSysIn")->Filters().size(), std::size_t(2));
        QCOMPARE(FindLogSwitch("aClear"), nullptr);
    }

    // What each switch hides from the log, message by message.
    void switchesCatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("dst");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("d0");
        QTest::addColumn<bool>("caught");
        QTest::newRow("MW: from the sensor") << QStringLiteral("aMW") << 21 << 2 << 3 << 0 << true;
        QTest::newRow("MW: to the sensor")
            << QStringLiteral("aMW") << 2 << 21 << 120 << 0x35 << true;
        QTest::newRow("MW: other sensor") << QStringLiteral("aMW") << 22 << 2 << 3 << 0 << false;
        QTest::newRow("System: main unit broadcast")
            << QStringLiteral("aSystem") << 2 << 0 << 5 << 1 << true;
        QTest::newRow("System: broadcast to main unit")
            << QStringLiteral("aSystem") << 0 << 2 << 5 << 1 << true;
        QTest::newRow("System: input report kept")
            << QStringLiteral("aSystem") << 2 << 0 << 3 << 1 << false;
        QTest::newRow("System: mode report kept")
            << QStringLiteral("aSystem") << 2 << 0 << 7 << 1 << false;
        QTest::newRow("System: to the program kept")
            << QStringLiteral("aSystem") << 2 << 1 << 5 << 1 << false;
        // These rows split command 3 from addresses 2 and 14 by the first data byte: 0xC8 and 0x30
        // are outputs, 0x81 and 0x80 inputs, and aSysOuts and aSysIn each catch only their own
        // half.
        QTest::newRow("Outputs: main unit output")
            << QStringLiteral("aSysOuts") << 2 << 0 << 3 << 0xC8 << true;
        QTest::newRow("Outputs: main unit input")
            << QStringLiteral("aSysOuts") << 2 << 0 << 3 << 0x81 << false;
        QTest::newRow("Outputs: validator output")
            << QStringLiteral("aSysOuts") << 14 << 0 << 3 << 0x30 << true;
        QTest::newRow("Outputs: validator input")
            << QStringLiteral("aSysOuts") << 14 << 0 << 3 << 0x80 << false;
        QTest::newRow("Inputs: main unit input")
            << QStringLiteral("aSysIn") << 2 << 0 << 3 << 0x81 << true;
        QTest::newRow("Inputs: main unit output")
            << QStringLiteral("aSysIn") << 2 << 0 << 3 << 0xC8 << false;
        QTest::newRow("Inputs: validator input")
            << QStringLiteral("aSysIn") << 14 << 0 << 3 << 0x80 << true;
        QTest::newRow("Inputs: validator output")
            << QStringLiteral("aSysIn") << 14 << 0 << 3 << 0x30 << false;
        QTest::newRow("Remotes: any data")
            << QStringLiteral("aTXRcvFailed") << 2 << 1 << 112 << 0x80 << true;
        QTest::newRow("Remotes: broadcast")
            << QStringLiteral("aTXRcvFailed") << 2 << 0 << 112 << 0 << false;
        QTest::newRow("Notices") << QStringLiteral("aExceptions") << 0 << 0 << 10 << 0 << true;
        QTest::newRow("Notices: not a bus message")
            << QStringLiteral("aExceptions") << 2 << 0 << 3 << 0 << false;
    }
    void switchesCatch()
    {
        QFETCH(QString, name);
        QFETCH(int, src);
        QFETCH(int, dst);
        QFETCH(int, cmd);
        QFETCH(int, d0);
        QFETCH(bool, caught);
        TLanMsg m;
        m.Src = static_cast<std::uint8_t>(src);
        m.Dst = static_cast<std::uint8_t>(dst);
        m.Cmd = static_cast<std::uint8_t>(cmd);
        m.Data[0] = static_cast<std::uint8_t>(d0);
        m.DataLen = 1;
        const TLogSwitch *item = FindLogSwitch(name.toLatin1().constData());
        QVERIFY(item);
        bool any = false;
        // A switch hides a message when any of its filters catches it; || stops asking once one
        // has.
        for (const TFilterData &f : item->Filters())
            any = any || f.Catches(m);
        QCOMPARE(any, caught);
    }
};

QTEST_MAIN(TstLogParts)
#include "tst_logparts.moc"
