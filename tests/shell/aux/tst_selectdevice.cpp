/*
 * Qt Test cases for the dialog that lists storable device memories. It is filled either from the
 * fixture's devices or from a configuration file, and CollectSelected turns the checked lines back
 * into memory items. The cases check which lines appear, in what order, and which are checked or
 * greyed. They also check when the note and OK button show, how the dialog becomes a plain message
 * for a file without usable data, and that the same dialog returns to its normal form on the next
 * fill. Helpers build the expected "device -> memory" texts and write test files in code page 1251
 * with CR LF line ends.
 */
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "auxfixture.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "shell/aux/selectdevice.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Device name of the main unit as the dialog lines and the file section headers spell it.
const QString Main = QStringLiteral("Главный модуль");

// Builds one dialog line; Without matches the same " -> " separator.
QString Line(const QString &device, const QString &item)
{
    return device + QStringLiteral(" -> ") + item;
}

// Every storable memory of the catalogue, in catalogue and memory order.
QStringList AllStorableLines()
{
    return {Line(Main, QStringLiteral("Память настроек")),
            Line(Main, QStringLiteral("Память настроек Flash")),
            Line(QStringLiteral("GSM"), QStringLiteral("Память настроек")),
            Line(QStringLiteral("GSM"), QStringLiteral("Память сообщений")),
            Line(QStringLiteral("Slave-модуль"), QStringLiteral("Память настроек")),
            Line(QStringLiteral("Slave-модуль"), QStringLiteral("Память данных")),
            Line(QStringLiteral("Validator"), QStringLiteral("Память настроек")),
            Line(QStringLiteral("Validator"), QStringLiteral("Память данных")),
            Line(QStringLiteral("TS"), QStringLiteral("Память настроек")),
            Line(QStringLiteral("TS"), QStringLiteral("Память данных")),
            Line(QStringLiteral("Датчик наклона"), QStringLiteral("Память настроек"))};
}

QStringList Without(QStringList lines, const QString &device)
{
    // Matching the name together with the separator removes only that device's lines, so "GSM"
    // cannot also remove a device whose name merely starts with it.
    lines.removeIf(
        [&](const QString &line) { return line.startsWith(device + QStringLiteral(" -> ")); });
    return lines;
}

QStringList Lines(const TSelectDevice &dialog)
{
    QStringList lines;
    // Reads the texts back in list order, so a case compares order as well as content.
    for (int i = 0; i < dialog.List()->count(); ++i)
        lines << dialog.List()->item(i)->text();
    return lines;
}

// A configuration file as the program writes it: code page 1251, CR LF.
QString WriteConfig(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A file that cannot be written stops the whole test run instead of failing one case.
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QStringEncoder encoder("windows-1251");
    QString crlf = text;
    // Line ends are swapped before encoding, so the Cyrillic names reach the file as single-byte
    // 1251 characters with CR LF breaks.
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    file.write(encoder.encode(crlf));
    return path;
}

} // namespace

class TstSelectDevice : public QObject
{
    Q_OBJECT

private slots:
    void fillFromDevices_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("mainVariant");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("expected");

        // Common fixture options; each row may append more and lists the lines the dialog must
        // show for them.
        const QString base = QStringLiteral("broadcast=0;poll=0");
        QTest::newRow("all present and read") << base << 0 << true << AllStorableLines();
        // With refuse=3 the expected list drops every GSM line and keeps the rest.
        QTest::newRow("GSM present but locked")
            << base + QStringLiteral(";refuse=3") << 0 << true
            << Without(AllStorableLines(), QStringLiteral("GSM"));
        // With this modules list the slave module's lines are expected to vanish.
        QTest::newRow("slave module absent")
            << base + QStringLiteral(";modules=2,3,5,14,20,21,22,23") << 0 << true
            << Without(AllStorableLines(), QStringLiteral("Slave-модуль"));
        QStringList noFlash = AllStorableLines();
        noFlash.removeAll(Line(Main, QStringLiteral("Память настроек Flash")));
        // Main variant 2 removes only the main unit's flash line.
        QTest::newRow("main unit without flash") << base << 2 << true << noFlash;
        // Without ReadAll nothing is offered, and OK must be disabled because the list is empty.
        QTest::newRow("nothing read yet") << base << 0 << false << QStringList();
    }

    void fillFromDevices()
    {
        QFETCH(QString, options);
        QFETCH(int, mainVariant);
        QFETCH(bool, read);
        QFETCH(QStringList, expected);
        TAuxFixture f(options);
        f.Devices.SetMainVariant(mainVariant);
        // Reads every device before filling; the last row skips this to show that unread memories
        // are not offered.
        if (read) f.Devices.ReadAll();

        TSelectDevice dialog;
        dialog.FillFromDevices(f.Devices);
        QCOMPARE(Lines(dialog), expected);
        // Lines filled from devices all start checked and enabled with the note hidden, and OK is
        // enabled exactly when there is at least one line.
        for (int i = 0; i < dialog.List()->count(); ++i) {
            const QListWidgetItem *line = dialog.List()->item(i);
            QCOMPARE(line->checkState(), Qt::Checked);
            QVERIFY(line->flags().testFlag(Qt::ItemIsEnabled));
        }
        QVERIFY(dialog.Note()->isHidden());
        QCOMPARE(dialog.OkButton()->isEnabled(), !expected.isEmpty());
        QCOMPARE(dialog.Heading()->text(), QStringLiteral("Доступные элементы:"));
    }

    void collectSelectedReturnsTheCheckedItems()
    {
        TAuxFixture f;
        f.Devices.ReadAll();
        TSelectDevice dialog;
        dialog.FillFromDevices(f.Devices);
        // Unchecks only the GSM message memory, so the selection must be every other storable
        // memory in line order, from the main unit's ext and flash down to the tilt sensor's int.
        const int messages =
            Lines(dialog).indexOf(Line(QStringLiteral("GSM"), QStringLiteral("Память сообщений")));
        QVERIFY(messages >= 0);
        dialog.List()->item(messages)->setCheckState(Qt::Unchecked);

        const TMemList selected = dialog.CollectSelected(f.Devices);
        const TMemList expected = {f.Devices.ItemByAddr(AddrMain, mlExt),
                                   f.Devices.ItemByAddr(AddrMain, mlFlash),
                                   f.Devices.ItemByAddr(AddrGSM, mlInt),
                                   f.Devices.ItemByAddr(AddrSlave, mlInt),
                                   f.Devices.ItemByAddr(AddrSlave, mlFlash),
                                   f.Devices.ItemByAddr(AddrValidator, mlInt),
                                   f.Devices.ItemByAddr(AddrValidator, mlFlash),
                                   f.Devices.ItemByAddr(AddrTS, mlInt),
                                   f.Devices.ItemByAddr(AddrTS, mlFlash),
                                   f.Devices.ItemByAddr(AddrTilt, mlInt)};
        QCOMPARE(selected, expected);
    }

    void okFollowsTheCheckedLines()
    {
        // This modules list leaves four lines, few enough to toggle one by one.
        TAuxFixture f(QStringLiteral("broadcast=0;poll=0;modules=2,3"));
        f.Devices.ReadAll();
        TSelectDevice dialog;
        dialog.FillFromDevices(f.Devices);
        QCOMPARE(dialog.LineCount(), 4);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget *list = dialog.List();
        list->setFocus();
        // Space on the current line toggles its check box, as a click on it does.
        for (int i = 0; i < list->count(); ++i) {
            // OK stays enabled while any line is still checked and turns off once the last one is
            // cleared.
            QVERIFY(dialog.OkButton()->isEnabled());
            list->setCurrentRow(i);
            QTest::keyClick(list, Qt::Key_Space);
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        }
        QVERIFY(!dialog.OkButton()->isEnabled());
        QVERIFY(dialog.CollectSelected(f.Devices).empty());

        // Checking the third line again re-enables OK and selects the GSM settings memory alone,
        // which ties row 2 to that item.
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(dialog.OkButton()->isEnabled());
        QCOMPARE(dialog.CollectSelected(f.Devices), TMemList{f.Devices.ItemByAddr(AddrGSM, mlInt)});
    }

    void fillFromFile_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("expected");
        // One letter per line: C checked and enabled, G grey (unchecked, disabled).
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("note");

        const QString base = QStringLiteral("broadcast=0;poll=0");
        // Main unit settings and flash keys, then GSM settings, in file order; several rows reuse
        // this content with different fixture options.
        const QString mainAndGsm = QStringLiteral("[Главный модуль]\n"
                                                  "Память настроек0=0102\n"
                                                  "Память настроек Flash0=FF\n"
                                                  "[GSM]\n"
                                                  "Память настроек0=00\n");
        const QStringList mainAndGsmLines = {
            Line(Main, QStringLiteral("Память настроек")),
            Line(Main, QStringLiteral("Память настроек Flash")),
            Line(QStringLiteral("GSM"), QStringLiteral("Память настроек"))};
        QTest::newRow("every module available")
            << base << mainAndGsm << mainAndGsmLines << QStringLiteral("CCC") << false;
        // A locked GSM still gets its line, but greyed, and the note appears; a file line is
        // listed even when its device cannot take it.
        QTest::newRow("GSM locked") << base + QStringLiteral(";refuse=3") << mainAndGsm
                                    << mainAndGsmLines << QStringLiteral("CCG") << true;
        // With this modules list both main unit lines grey out and only the GSM line stays
        // checked.
        QTest::newRow("main unit absent") << base + QStringLiteral(";modules=3") << mainAndGsm
                                          << mainAndGsmLines << QStringLiteral("GGC") << true;
        // Sections keep their file order, yet inside the slave section the settings line comes
        // before the data line although the file names data first.
        QTest::newRow("sections in file order")
            << base
            << QStringLiteral("[Датчик наклона]\nПамять настроек0=01\n"
                              "[Slave-модуль]\nПамять данных0=02\nПамять настроек1=03\n")
            << QStringList{Line(QStringLiteral("Датчик наклона"),
                                QStringLiteral("Память настроек")),
                           Line(QStringLiteral("Slave-модуль"), QStringLiteral("Память настроек")),
                           Line(QStringLiteral("Slave-модуль"), QStringLiteral("Память данных"))}
            << QStringLiteral("CCC") << false;
        // The settings memory's name is part of the flash memory's key; only the flash
        // memory has data in this file.
        QTest::newRow("flash key does not offer the settings memory")
            << base << QStringLiteral("[Главный модуль]\nПамять настроек Flash3=00\n")
            << QStringList{Line(Main, QStringLiteral("Память настроек Flash"))}
            << QStringLiteral("C") << false;
        // Section and key names match regardless of letter case, while the line shows the
        // catalogue spelling.
        QTest::newRow("section names ignore case")
            << base << QStringLiteral("[gsm]\nпамять сообщений0=00\n")
            << QStringList{Line(QStringLiteral("GSM"), QStringLiteral("Память сообщений"))}
            << QStringLiteral("C") << false;
        // An unknown section and the RAM and Msg keys produce no lines; only the GSM message
        // memory remains.
        QTest::newRow("unknown sections and memories skipped")
            << base
            << QStringLiteral("[Пульт]\nПамять настроек0=00\n[GSM]\nRAM0=00\nMsg0=00\n"
                              "Память сообщений0=00\n")
            << QStringList{Line(QStringLiteral("GSM"), QStringLiteral("Память сообщений"))}
            << QStringLiteral("C") << false;
    }

    void fillFromFile()
    {
        QFETCH(QString, options);
        QFETCH(QString, content);
        QFETCH(QStringList, expected);
        QFETCH(QString, states);
        QFETCH(bool, note);
        TAuxFixture f(options);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TFileRW file(WriteConfig(dir, QStringLiteral("setup.ini"), content), false);

        TSelectDevice dialog;
        dialog.FillFromFile(file, f.Devices);
        QCOMPARE(Lines(dialog), expected);
        bool anyChecked = false;
        for (int i = 0; i < dialog.List()->count(); ++i) {
            const QListWidgetItem *line = dialog.List()->item(i);
            // states holds one letter per expected line, so its length must equal the number of
            // lines.
            const bool available = states.at(i) == QLatin1Char('C');
            QCOMPARE(line->checkState(), available ? Qt::Checked : Qt::Unchecked);
            QCOMPARE(line->flags().testFlag(Qt::ItemIsEnabled), available);
            // OK follows whether any line is available, since lines from a file start checked
            // exactly when they are enabled.
            anyChecked = anyChecked || available;
        }
        QCOMPARE(!dialog.Note()->isHidden(), note);
        QCOMPARE(dialog.OkButton()->isEnabled(), anyChecked);
        // OK stays shown even when disabled; only the no-data form hides it.
        QVERIFY(!dialog.OkButton()->isHidden());
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Отмена"));
    }

    void greyLinesCannotBeChecked()
    {
        // refuse=3 greys the GSM line here as in the "GSM locked" row.
        TAuxFixture f(QStringLiteral("broadcast=0;poll=0;refuse=3"));
        QTemporaryDir dir;
        TFileRW file(WriteConfig(dir, QStringLiteral("gsm.ini"),
                                 QStringLiteral("[GSM]\nПамять настроек0=00\n")),
                     false);
        TSelectDevice dialog;
        dialog.FillFromFile(file, f.Devices);
        QCOMPARE(dialog.LineCount(), 1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget *list = dialog.List();
        const QRect rect = list->visualItemRect(list->item(0));
        // Clicks the line's centre and then about where its check box sits, half a line height
        // from the left edge; neither click may check a disabled line.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + rect.height() / 2, rect.center().y()));
        QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
        QVERIFY(!dialog.OkButton()->isEnabled());
        QVERIFY(dialog.CollectSelected(f.Devices).empty());
    }

    // Every line shows in full, and the note names the system as everywhere else.
    void linesFitAndTheNoteNamesTheSystem()
    {
        TAuxFixture f(QStringLiteral("broadcast=0;poll=0"));
        f.Devices.ReadAll();
        TSelectDevice dialog;
        dialog.FillFromDevices(f.Devices);
        QVERIFY(dialog.LineCount() >= 3);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QListWidget *list = dialog.List();
        for (int i = 0; i < list->count(); ++i) {
            const QRect line = list->visualItemRect(list->item(i));
            // Each line's rectangle must be wider than its text and the viewport must leave more
            // than 16 pixels beyond it, so no text is clipped and no horizontal scroll bar
            // appears.
            const int text = list->fontMetrics().horizontalAdvance(list->item(i)->text());
            QVERIFY2(line.width() > text, qPrintable(list->item(i)->text()));
            QVERIFY2(list->viewport()->width() > text + 16, qPrintable(list->item(i)->text()));
        }
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // The note must contain the fixed phrase asking to switch the system into programming
        // mode.
        QVERIFY(dialog.Note()->text().contains(
            QString::fromUtf16(u"переведите систему Brenmar в режим программирования")));
    }

    void noteHiddenMakesTheDialogSmaller()
    {
        TAuxFixture f(QStringLiteral("broadcast=0;poll=0;refuse=3"));
        QTemporaryDir dir;
        TFileRW locked(WriteConfig(dir, QStringLiteral("gsm.ini"),
                                   QStringLiteral("[GSM]\nПамять настроек0=00\n")),
                       false);
        TFileRW open(WriteConfig(dir, QStringLiteral("main.ini"),
                                 QStringLiteral("[Главный модуль]\nПамять настроек0=00\n")),
                     false);
        TSelectDevice dialog;
        // The locked file shows the note; refilling from a file with an available line must hide
        // it and shrink the dialog, so the height is recomputed on every fill rather than kept at
        // its largest.
        dialog.FillFromFile(locked, f.Devices);
        const int withNote = dialog.height();
        dialog.FillFromFile(open, f.Devices);
        QVERIFY(dialog.Note()->isHidden());
        QVERIFY2(dialog.height() < withNote,
                 qPrintable(QStringLiteral("%1 >= %2").arg(dialog.height()).arg(withNote)));
    }

    void fileWithoutUsableData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("unknown section") << QByteArray("[Foo]\r\nBar0=00\r\n");
        QTest::newRow("known section, no memory keys") << QByteArray(
            QStringEncoder("windows-1251").encode(QStringLiteral("[GSM]\r\nЧто-то=1\r\n")));
        // RAM and Msg keys under a known section still count as no usable data.
        QTest::newRow("only live memories") << QByteArray(
            QStringEncoder("windows-1251")
                .encode(QStringLiteral("[Главный модуль]\r\nRAM0=00\r\nMsg0=00\r\n")));
        // The explicit length of 12 keeps the embedded zero bytes, which would otherwise end the
        // array at its first byte.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xFF[\x80\x81]\n=\n\x02", 12);
    }

    void fileWithoutUsableData()
    {
        QFETCH(QByteArray, bytes);
        TAuxFixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.ini"));
        {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        TFileRW file(path, false);
        TSelectDevice dialog;
        dialog.FillFromFile(file, f.Devices);
        // The heading quotes only the file name, not its directory.
        QCOMPARE(dialog.Heading()->text(),
                 QStringLiteral("Файл \"broken.ini\" не содержит корректных данных."));
        QVERIFY(dialog.List()->isHidden());
        QVERIFY(dialog.OkButton()->isHidden());
        QVERIFY(dialog.Note()->isHidden());
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Закрыть"));
        QVERIFY(dialog.CollectSelected(f.Devices).empty());

        // The same dialog serves the next command in its normal form.
        f.Devices.ReadAll();
        dialog.FillFromDevices(f.Devices);
        QCOMPARE(dialog.Heading()->text(), QStringLiteral("Доступные элементы:"));
        QVERIFY(!dialog.List()->isHidden());
        QVERIFY(!dialog.OkButton()->isHidden());
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Отмена"));
        QCOMPARE(dialog.LineCount(), AllStorableLines().size());
    }

    void closeButtonRejects()
    {
        TAuxFixture f;
        QTemporaryDir dir;
        // An empty file takes the no-data path, so the cancel button is the close button here;
        // clicking it must still reject and hide the dialog.
        TFileRW file(WriteConfig(dir, QStringLiteral("empty.ini"), QString()), false);
        TSelectDevice dialog;
        dialog.FillFromFile(file, f.Devices);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TstSelectDevice)
#include "tst_selectdevice.moc"
