/*
 * Checks that device memories are saved to and loaded from INI-style files written in
 * windows-1251. On save, each memory becomes hex chunks of at most 1023 bytes under numbered keys.
 * On load, only well-formed chunks are taken, every other byte keeps the module's value, and only
 * the loaded bytes become dirty. A fixture wires a device list to the simulated system, presets
 * item bytes and binds array controls. Damaged, binary, missing and unwritable files are checked
 * for the notices or exceptions they raise and for whether the old file survives.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "bound/testcontrol.h"
#include "buslink/adapter.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"
#include "testquestions.h"

using namespace korvan;
using korvan::test::Bind;
using korvan::test::TTestControl;
using korvan::test::TTestQuestions;

namespace {

// Section and key names in the files are windows-1251, so expected file contents are built by
// encoding the text.
QByteArray Cp1251(const QString &text)
{
    return QStringEncoder("windows-1251").encode(text);
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Two upper-case hex digits per byte, matching how values appear in the saved files.
QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray ImageBytes(const TDeviceMemoryItem &item, int from, int count)
{
    return QByteArray(reinterpret_cast<const char *>(item.Image().data()) + from, count);
}

// i*7 alone repeats every 256 bytes; adding i/256 shifts each 256-byte block, so a chunk misplaced
// by a multiple of 256 would still differ. For seed 3, byte 0 is 3 but byte 256 is (1792+3+1)&0xFF
// = 4.
QByteArray Pattern(int count, int seed)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed + i / 256) & 0xFF);
    return bytes;
}

// A device list with a bus channel on the simulated system (loading reads a memory from
// its module first) and the controls that pages would bind.
class TFixture
{
public:
    TFixture()
    {
        sim::RegisterSimBackend();
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        sim::Shared().Reset(options);
        adapter.SetDescription(QStringLiteral("sim"));
        rw.Commits = true;
        rw.Memories = StorableMemories;
        devices.SetRW(&rw);
        devices.SetQuestions(&questions);
        // Counts modification notifications, so a load can be checked for raising at least one.
        devices.OnModified = [this] { ++modifiedEvents; };
    }
    ~TFixture()
    {
        controls.clear();
        devices.SetRW(nullptr);
        adapter.Disconnect();
    }

    // An array control over a range of one memory.
    TTestControl &Cover(std::uint8_t lanAddr, TMemoryLocation mem, int addr, int count)
    {
        controls.push_back(
            std::make_unique<TTestControl>(QStringLiteral("kvd%1").arg(controls.size())));
        TTestControl &c = *controls.back();
        Bind(c, lanAddr, mem, addr, stArray, sb0, count);
        devices.BindControl(&c);
        return c;
    }

    // Puts bytes into an item as if they had been read from the module.
    TDeviceMemoryItem *Preset(std::uint8_t lanAddr, TMemoryLocation mem, int addr,
                              const QByteArray &bytes)
    {
        TDeviceMemoryItem *item = devices.ItemByAddr(lanAddr, mem);
        TTestControl &c = Cover(lanAddr, mem, addr, static_cast<int>(bytes.size()));
        // The bytes go into the item's data first; then the control loads them and the item is
        // marked valid, as after a read from the module. The item must already exist for this
        // address and memory.
        for (int i = 0; i < bytes.size(); ++i)
            item->Data()[addr + i] = static_cast<std::uint8_t>(bytes[i]);
        c.LoadData();
        item->SetValid(true);
        return item;
    }

    TAdapter adapter;
    TLanRW rw{&adapter};
    TLanDevices devices;
    TTestQuestions questions;
    std::vector<std::unique_ptr<TTestControl>> controls;
    int modifiedEvents = 0;
};

} // namespace

class TstConfigFile : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir_.isValid()); }

    void mainSettingsChunks()
    {
        TFixture f;
        const QByteArray content = Pattern(1024, 3);
        TDeviceMemoryItem *item = f.Preset(AddrMain, mlExt, 0, content);
        const QString path = dir_.filePath(QStringLiteral("main.ini"));
        // Opened with true for saving; the tests open with false when a file is only read.
        TFileRW file(path, true);
        f.devices.SaveToFile({item}, file);
        // 1024 bytes split into a first chunk of 1023 bytes (2046 hex digits) and a second chunk
        // of one byte, each line ending in CRLF.
        const QByteArray expected =
            Cp1251(QString::fromUtf16(u"[Главный модуль]\r\nПамять настроек0=") +
                   Hex(content.left(1023)) + QString::fromUtf16(u"\r\nПамять настроек1=") +
                   Hex(content.mid(1023)) + QStringLiteral("\r\n"));
        QCOMPARE(ReadAll(path), expected);
        // Saving does not make the item modified.
        QVERIFY(!item->IsModified());
        // A fully valid item is saved without any question being asked.
        QVERIFY(f.questions.Asked.isEmpty());
    }

    void controlAcrossTheChunkBoundary()
    {
        TFixture f;
        TDeviceMemoryItem *item =
            f.Preset(AddrGSM, mlExt, 1020, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
        const QString path = dir_.filePath(QStringLiteral("gsm.ini"));
        TFileRW file(path, true);
        f.devices.SaveToFile({item}, file);
        TFileRW check(path, false);
        const QString section = QStringLiteral("GSM");
        // The eight bytes start at 1020. Chunk 0 holds bytes 0 to 1022: 1020 zero bytes (2040
        // digits) followed by 01 02 03. Chunk 1 starts at byte 1023 with 04 to 08.
        QCOMPARE(check.Ini().Keys(section),
                 QStringList({QString::fromUtf16(u"Память сообщений0"),
                              QString::fromUtf16(u"Память сообщений1")}));
        QCOMPARE(check.Ini().Value(section, QString::fromUtf16(u"Память сообщений0")).value(),
                 QString(2040, QLatin1Char('0')) + QStringLiteral("010203"));
        QCOMPARE(check.Ini().Value(section, QString::fromUtf16(u"Память сообщений1")).value(),
                 QStringLiteral("0405060708"));
    }

    void gsmMessageMemoryKeys()
    {
        const QString path = dir_.filePath(QStringLiteral("messages.ini"));
        const QByteArray content = Pattern(32768, 11);
        {
            TFixture f;
            TDeviceMemoryItem *item = f.Preset(AddrGSM, mlExt, 0, content);
            TFileRW file(path, true);
            f.devices.SaveToFile({item}, file);
        }
        TFileRW file(path, false);
        QStringList keys;
        // 32768 bytes make 32 full chunks of 1023 (32736 bytes) plus 32 leftover bytes. So the
        // keys run 0 to 32, and the last one holds 64 hex digits.
        for (int k = 0; k <= 32; ++k)
            keys << QString::fromUtf16(u"Память сообщений") + QString::number(k);
        QCOMPARE(file.Ini().Keys(QStringLiteral("GSM")), keys);
        QCOMPARE(file.Ini().Value(QStringLiteral("GSM"), keys.last()).value().size(), 64);

        // And back, into a list whose image of the module holds other bytes.
        TFixture g;
        // The image already holds other bytes, so taking the file's bytes makes the item modified.
        TDeviceMemoryItem *item = g.Preset(AddrGSM, mlExt, 0, QByteArray(32768, '\x5A'));
        g.devices.LoadFromFile({item}, file);
        QCOMPARE(ImageBytes(*item, 0, 32768), content);
        QVERIFY(item->IsValid());
        QVERIFY(item->IsModified());
        QVERIFY(g.questions.Told.isEmpty());
    }

    void eraseOnSave()
    {
        const QString path = dir_.filePath(QStringLiteral("old.ini"));
        // An existing file holding a GSM section and an unrelated key inside the main module's
        // section.
        WriteAll(path, Cp1251(QString::fromUtf16(u"[GSM]\r\nПамять настроек0=0102\r\n"
                                                 u"[Главный модуль]\r\nЧто-то=1\r\n")));
        TFixture f;
        TDeviceMemoryItem *item = f.Preset(AddrMain, mlExt, 4, QByteArray("\xAB", 1));
        TFileRW file(path, true);
        // Opening a file for writing reads its existing sections first.
        QCOMPARE(file.Sections(),
                 QStringList({QStringLiteral("GSM"), QString::fromUtf16(u"Главный модуль")}));
        QVERIFY(file.HasSection(QStringLiteral("GSM")));
        // After the save only the saved item's section is left, and the GSM section and the old
        // key are gone. Chunk 0 runs from byte 0 to the only covered byte, 4, so bytes 0 to 3 are
        // written as zeros.
        f.devices.SaveToFile({item}, file);
        // The page covers one byte: the file says it holds a partial image.
        QCOMPARE(ReadAll(path),
                 Cp1251(QString::fromUtf16(
                     u"[Главный модуль]\r\n"
                     u"; Память настроек: частичный образ, только байты страниц программы\r\n"
                     u"Память настроек0=00000000AB\r\n")));
    }

    // The installer's notes at the top of a file stay at its top when it is saved over.
    void notesBeforeTheFirstSectionStay()
    {
        const QString path = dir_.filePath(QStringLiteral("noted.ini"));
        // Two comment lines and a blank line come before the first section.
        WriteAll(path, Cp1251(QString::fromUtf16(u"; Машина: Лада, гос. номер А123ВС\r\n"
                                                 u";сделано 12.12\r\n\r\n"
                                                 u"[Главный модуль]\r\nЧто-то=1\r\n")));
        TFixture f;
        TDeviceMemoryItem *item = f.Preset(AddrMain, mlExt, 4, QByteArray("\xAB", 1));
        TFileRW file(path, true);
        f.devices.SaveToFile({item}, file);
        // The comment lines stay at the top, but the blank line after them is not kept.
        QVERIFY(ReadAll(path).startsWith(Cp1251(QString::fromUtf16(
            u"; Машина: Лада, гос. номер А123ВС\r\n;сделано 12.12\r\n[Главный модуль]\r\n"))));
    }

    void shortValueLoadsOnlyWhatItHolds()
    {
        const QString path = dir_.filePath(QStringLiteral("short.ini"));
        WriteAll(path,
                 Cp1251(QString::fromUtf16(u"[Главный модуль]\r\nПамять настроек0=0A0B\r\n")));
        TFixture f;
        // The module's bytes, as read before.
        TDeviceMemoryItem *item = f.Preset(AddrMain, mlExt, 0, QByteArray(16, '\xEE'));
        TTestControl &c = f.Cover(AddrMain, mlExt, 0, 8);
        QList<int> positions;
        TFileRW file(path, false);
        f.devices.LoadFromFile({item}, file,
                               [&](const QString &, int position, int) { positions << position; });
        // The value 0A0B gives only two bytes, so bytes 2 onward keep 0xEE and only bytes 0 and 1
        // become dirty.
        QCOMPARE(ImageBytes(*item, 0, 9), QByteArray("\x0A\x0B\xEE\xEE\xEE\xEE\xEE\xEE\xEE", 9));
        QCOMPARE(c.Bytes, QByteArray("\x0A\x0B\xEE\xEE\xEE\xEE\xEE\xEE", 8));
        QVERIFY(item->IsDirty(0));
        QVERIFY(item->IsDirty(1));
        for (int a = 2; a < 16; ++a)
            QVERIFY(!item->IsDirty(a));
        QVERIFY(item->IsValid());
        QVERIFY(item->IsModified());
        QVERIFY(f.modifiedEvents >= 1);
        QVERIFY(!positions.isEmpty());
        QVERIFY(!f.devices.OnProgress); // the handler is only set for the operation
        QVERIFY(f.questions.Told.isEmpty());
    }

    void namesIgnoreCase()
    {
        const QString path = dir_.filePath(QStringLiteral("case.ini"));
        // Section and key differ in letter case from the names a save writes, and the key has
        // spaces around the equals sign.
        WriteAll(path,
                 Cp1251(QString::fromUtf16(u"[главный МОДУЛЬ]\r\nпамять НАСТРОЕК0 = 01FF\r\n")));
        TFixture f;
        TTestControl &c = f.Cover(AddrMain, mlExt, 0, 2);
        TDeviceMemoryItem *item = f.devices.ItemByAddr(AddrMain, mlExt);
        TFileRW file(path, false);
        QVERIFY(file.HasItem(item));
        QVERIFY(file.HasDevice(item->Device()));
        f.devices.LoadFromFile({item}, file);
        QCOMPARE(c.Bytes, QByteArray("\x01\xFF", 2));
    }

    void hasItemIsASubstringTest()
    {
        const QString path = dir_.filePath(QStringLiteral("flash.ini"));
        WriteAll(path, Cp1251(QString::fromUtf16(
                           u"[Главный модуль]\r\nПамять настроек Flash0=0102\r\n")));
        TFixture f;
        TDeviceMemoryItem *settings = f.devices.ItemByAddr(AddrMain, mlExt);
        TDeviceMemoryItem *flash = f.devices.ItemByAddr(AddrMain, mlFlash);
        TTestControl &c = f.Cover(AddrMain, mlExt, 0, 2);
        f.Cover(AddrMain, mlFlash, 0, 2);
        TFileRW file(path, false);
        QVERIFY(file.HasItem(flash));
        QVERIFY(file.HasItem(settings)); // the name is contained in the flash key
        QVERIFY(!file.HasItem(f.devices.ItemByAddr(AddrGSM, mlInt)));
        // HoldsItem needs the whole key name, so only the flash memory counts as held.
        QVERIFY(file.HoldsItem(flash));
        QVERIFY(!file.HoldsItem(settings));
        // Loading takes only what the file really holds: the settings memory would otherwise
        // become all zeros, ready to be written to the module.
        f.devices.LoadFromFile({settings, flash}, file);
        // The settings memory is left untouched: its control never loads, and exactly one notice
        // names it.
        QVERIFY(flash->IsValid());
        QVERIFY(!settings->IsValid());
        QVERIFY(!settings->IsModified());
        QCOMPARE(c.Loads, 0);
        QCOMPARE(f.questions.Told.size(), 1);
        QVERIFY(f.questions.Told[0].contains(settings->FullName()));
    }

    // A damaged chunk is not loaded at all; lines around it are. Bytes not loaded keep the
    // module's values (E0 E1 E2 E3).
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QString>("told");

        // The test puts E0 to E3 into the module's memory. Each row gives the file contents, the
        // bytes the control should end with, and a piece of the single notice.
        const QByteArray head = Cp1251(QString::fromUtf16(u"[Главный модуль]\r\n"));
        const QByteArray key = Cp1251(QString::fromUtf16(u"Память настроек0="));
        const QByteArray other = Cp1251(QString::fromUtf16(u"Память настроек1=7788\r\n"));
        const QByteArray module("\xE0\xE1\xE2\xE3", 4);

        // Seven hex digits do not make whole bytes, so chunk 0 is dropped and all four bytes stay
        // the module's.
        QTest::newRow("odd number of digits")
            << head + key + "0102030\r\n"
            << module
            << QString::fromUtf16(
                   u"строка 2: [Главный модуль] Память настроек0: значение повреждено");
        QTest::newRow("non-hex characters") << head + key + "0102ZZ04\r\n"
                                            << module << QString::fromUtf16(u"значение повреждено");
        // 2046 plus 4 digits make 1025 bytes, more than one 1023-byte chunk, so that line is
        // dropped. Chunk 1 after it does load, but it lies beyond the control's four bytes.
        QTest::newRow("value longer than a chunk")
            << head + key + QByteArray(2046, '1') + "2233\r\n" + other << module
            << QString::fromUtf16(u"длиннее 1023 байт");
        QTest::newRow("binary junk line")
            << head + QByteArray("\x01\x02\xFF\x00junk\x7F=\x05\r\n", 13) + key + "0A0B0C0D\r\n"
            << QByteArray("\x0A\x0B\x0C\x0D", 4) << QString::fromUtf16(u"строка 2 пропущена");
        // Only the byte 0A comes from the file; the other three keep E1 to E3.
        QTest::newRow("line without a key")
            << head + "just some text\r\n" + key + "0A\r\n"
            << QByteArray("\x0A\xE1\xE2\xE3", 4) << QString::fromUtf16(u"строка 2 пропущена");
        QTest::newRow("unclosed section")
            << "[GSM\r\n" + head + key + "0A\r\n"
            << QByteArray("\x0A\xE1\xE2\xE3", 4) << QString::fromUtf16(u"строка 1 пропущена");
        // UTF-8 text is still read, and the notice names the encoding.
        QTest::newRow("UTF-8 text") << QStringLiteral("[%1]\r\n%2=A1A2\r\n")
                                           .arg(QString::fromUtf16(u"Главный модуль"),
                                                QString::fromUtf16(u"Память настроек0"))
                                           .toUtf8()
                                    << QByteArray("\xA1\xA2\xE2\xE3", 4) << QStringLiteral("UTF-8");
        // A little-endian byte-order mark, followed by the text's UTF-16 code units exactly as
        // they are stored in memory.
        QByteArray utf16("\xFF\xFE", 2);
        const QString text = QString::fromUtf16(u"[Главный модуль]\r\nПамять настроек0=B1B2\r\n");
        utf16 += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 text")
            << utf16 << QByteArray("\xB1\xB2\xE2\xE3", 4) << QStringLiteral("UTF-16");
        QTest::newRow("file cut off in the last line")
            << head + key + "0A0B\r\n" + Cp1251(QString::fromUtf16(u"Память настроек1=C1C2"))
            << QByteArray("\x0A\x0B\xE2\xE3", 4) << QString::fromUtf16(u"строка 3: файл обрезан");
        // The cut line holds the control's bytes: what it has may be only the start of a
        // longer value, so none of it is taken.
        QTest::newRow("file cut off in a control's bytes")
            << head + other + key + "0A0B"
            << module << QString::fromUtf16(u"строка 3: файл обрезан");
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, loaded);
        QFETCH(QString, told);
        const QString path = dir_.filePath(QStringLiteral("damaged.ini"));
        WriteAll(path, file);
        TFixture f;
        // The module holds E0 to E3 before the load, so loading starts from these values.
        QVERIFY(sim::Shared().SetMemory(AddrMain, sim::TSimMem::Ext, 0,
                                        QByteArray("\xE0\xE1\xE2\xE3", 4)));
        TDeviceMemoryItem *item = f.devices.ItemByAddr(AddrMain, mlExt);
        TTestControl &c = f.Cover(AddrMain, mlExt, 0, 4);
        TFileRW channel(path, false);
        f.devices.LoadFromFile({item}, channel);
        QCOMPARE(c.Bytes, loaded);
        QVERIFY(item->IsValid());
        // Bytes the file did not give stay the module's and are not pending for a write.
        const QByteArray module("\xE0\xE1\xE2\xE3", 4);
        for (int i = 0; i < module.size(); ++i) {
            // A byte counts as loaded when it differs from the module's. Wherever a row takes a
            // byte from the file, that byte differs from E0 to E3, so this holds for every row.
            const bool fromFile = loaded[i] != module[i];
            QCOMPARE(item->Image()[std::size_t(i)], std::uint8_t(loaded[i]));
            QCOMPARE(item->IsDirty(i), fromFile);
        }
        QCOMPARE(f.questions.Told.size(), 1);
        QVERIFY2(f.questions.Told[0].contains(told), qPrintable(f.questions.Told[0]));
    }

    void binaryFileLoadsNothing()
    {
        const QString path = dir_.filePath(QStringLiteral("random.ini"));
        QByteArray junk(65536, '\0');
        // A fixed seed makes the 64 KiB of junk identical on every run.
        QRandomGenerator generator(1234);
        for (auto &b : junk)
            b = static_cast<char>(generator.bounded(256));
        WriteAll(path, junk);
        TFixture f;
        TDeviceMemoryItem *item = f.devices.ItemByAddr(AddrMain, mlExt);
        // A marker byte that must survive the failed load unchanged.
        item->Data()[0] = 0x5A;
        f.Cover(AddrMain, mlExt, 0, 4);
        TFileRW channel(path, false);
        f.devices.LoadFromFile({item}, channel);
        // Nothing valid is found, so the item stays invalid and one notice names it.
        QVERIFY(!item->IsValid());
        QCOMPARE(item->Image()[0], std::uint8_t{0x5A});
        QCOMPARE(f.questions.Told.size(), 1);
        QVERIFY(f.questions.Told[0].contains(item->FullName()));
    }

    void missingFileCountsAsEmpty()
    {
        TFixture f;
        // Opening a missing file for reading gives no sections and does not create the file.
        TFileRW channel(dir_.filePath(QStringLiteral("none.ini")), false);
        QVERIFY(channel.Sections().isEmpty());
        TDeviceMemoryItem *item = f.devices.ItemByAddr(AddrTS, mlInt);
        f.Cover(AddrTS, mlInt, 0, 4);
        f.devices.LoadFromFile({item}, channel);
        QVERIFY(!item->IsValid());
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("none.ini"))));
    }

    void unwritableFileRaisesAndKeepsTheOldOne()
    {
        TFixture f;
        TDeviceMemoryItem *item = f.Preset(AddrMain, mlExt, 0, QByteArray("\x01", 1));
        // A folder that does not exist.
        {
            const QString path = dir_.filePath(QStringLiteral("no/such/dir/x.ini"));
            TFileRW file(path, true);
            // The save throws EFile and creates no file.
            QVERIFY_THROWS_EXCEPTION(EFile, f.devices.SaveToFile({item}, file));
            QVERIFY(!QFile::exists(path));
        }
        // An existing file in a place nothing can be written to.
        QString path;
        // Taking write permission away from the folder stops only a non-root user.
        if (geteuid() != 0) {
            QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("ro")));
            path = dir_.filePath(QStringLiteral("ro/old.ini"));
            WriteAll(path, QByteArrayLiteral("[GSM]\r\nx=1\r\n"));
            QVERIFY(QFile::setPermissions(dir_.filePath(QStringLiteral("ro")),
                                          QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // Even for root, /proc takes no new files.
            path = QStringLiteral("/proc/version");
        }
        const QByteArray before = ReadAll(path);
        {
            TFileRW file(path, true);
            try {
                f.devices.SaveToFile({item}, file);
                QFAIL("no error");
            } catch (const EFile &e) {
                // The error text must name the file that could not be written.
                QVERIFY(e.Text().contains(path));
            }
        }
        QCOMPARE(ReadAll(path), before);
        // Write permission is given back so the temporary folder and its contents can be removed.
        if (geteuid() != 0)
            QFile::setPermissions(dir_.filePath(QStringLiteral("ro")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void failedItemQuestion()
    {
        const QString path = dir_.filePath(QStringLiteral("keep.ini"));
        const QByteArray old = Cp1251(QString::fromUtf16(u"[TS]\r\nПамять настроек0=01\r\n"));
        WriteAll(path, old);
        TFixture f;
        TDeviceMemoryItem *main = f.Preset(AddrMain, mlExt, 0, QByteArray("\x42", 1));
        // A control over bytes never read: storing it fails.
        TDeviceMemoryItem *gsm = f.devices.ItemByAddr(AddrGSM, mlInt);
        TTestControl &bad = f.Cover(AddrGSM, mlInt, 10, 2);
        // Bytes are set on the control and the item is forced valid, although nothing was ever
        // read into it.
        bad.Bytes = QByteArray("\x01\x02", 2);
        gsm->SetValid(true);
        const QString question =
            QString::fromUtf16(u"Элемент недоступен: \"GSM : Память настроек\"\r\n"
                               u" Продолжить сохранение?");
        {
            // No: the save ends and the old file stays.
            TFileRW file(path, true);
            // With no scripted answer the questions object answers No, so the save throws EComp
            // and the file is not replaced.
            QVERIFY_THROWS_EXCEPTION(EComp, f.devices.SaveToFile({gsm, main}, file));
            QCOMPARE(f.questions.Asked, QStringList{question});
            QCOMPARE(ReadAll(path), old);
        }
        {
            // Yes: the others are saved.
            f.questions.Asked.clear();
            f.questions.Answers = {TQuestionAnswer::Yes};
            TFileRW file(path, true);
            // With Yes the failing item is skipped. The file then holds only the main module's
            // one-byte image, and the old TS section is gone.
            f.devices.SaveToFile({gsm, main}, file);
            QCOMPARE(f.questions.Asked, QStringList{question});
            QCOMPARE(ReadAll(path),
                     Cp1251(QString::fromUtf16(
                         u"[Главный модуль]\r\n"
                         u"; Память настроек: частичный образ, только байты страниц программы\r\n"
                         u"Память настроек0=42\r\n")));
        }
    }

private:
    // One temporary folder serves every test function; init checks that it was created.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TstConfigFile)
#include "tst_configfile.moc"
