// Loading files, restoring defaults and writing never put into a module what the user did
// not mean: bytes a file does not hold, settings the module locks, values that cannot be
// stored.
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "catalogue/catalogue.h"
#include "catalogue/modulelocks.h"
#include "devmem/devmemerrors.h"
#include "devmem/filerw.h"
#include "simfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

QByteArray Cp1251(const char16_t *text)
{
    return QStringEncoder("windows-1251").encode(QString::fromUtf16(text));
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main unit's settings: lock flag 257 bit 7 guards bit 1 of byte 193, as on the
// options page; bit 2 of the same byte is free.
constexpr int SharedByte = 193;
constexpr int LockByte = 257;

} // namespace

class TstFileSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

private slots:
    void init() { QVERIFY(dir_.isValid()); }

    // A short value loads what it holds; the rest keeps the module's bytes and is not due.
    void loadTakesOnlyWhatTheFileHolds()
    {
        TSimFixture f;
        const QByteArray module = f.Module(AddrMain, mlExt, 0, 8);
        TTestControl &c = f.Control(AddrMain, mlExt, 0, stArray, 8);
        const QString path = Path("short.ini");
        WriteFile(path, Cp1251(u"[Главный модуль]\r\nПамять настроек0=0A0B\r\n"));
        TFileRW file(path, false);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        f.Devices.LoadFromFile({item}, file);
        // Read from the module first (it was not), then the file's two bytes on top.
        QVERIFY(!f.Sent(88).empty());
        QCOMPARE(c.Bytes, QByteArray("\x0A\x0B", 2) + module.mid(2, 6));
        QVERIFY(item->IsDirty(0) && item->IsDirty(1));
        for (int a = 2; a < 8; ++a)
            QVERIFY(!item->IsDirty(a));
        f.Sim->ClearTrace();
        // Byte 0 is the main unit's model: the file's is written once the user agrees.
        f.Questions.Answers = {TQuestionAnswer::Yes};
        f.Devices.WriteDevice(item->Device(), StorableMemories);
        QCOMPARE(f.Questions.Asked.size(), 1);
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 8), QByteArray("\x0A\x0B", 2) + module.mid(2, 6));
        QCOMPARE(f.Sent(81).size(), std::size_t{1});
        QCOMPARE(int(f.Sent(81)[0].DataLen), 2 + 2);
    }

    // A module that cannot be read is not loaded from a file: nothing about its locks or
    // its other bytes would be known.
    void loadNeedsTheModule()
    {
        TSimFixture f;
        f.Sim->SetPresent(AddrGSM, false);
        f.Control(AddrGSM, mlInt, 0, stArray, 4);
        const QString path = Path("gsm.ini");
        WriteFile(path, Cp1251(u"[GSM]\r\nПамять настроек0=01020304\r\n"));
        TFileRW file(path, false);
        TDeviceMemoryItem *item = f.Item(AddrGSM, mlInt);
        f.Devices.LoadFromFile({item}, file);
        QVERIFY(!item->IsValid());
        QVERIFY(!item->IsModified());
        QCOMPARE(f.Questions.Told.size(), 1);
        QVERIFY2(f.Questions.Told[0].contains(
                     QString::fromUtf16(u"GSM : Память настроек: не удалось прочитать из модуля")),
                 qPrintable(f.Questions.Told[0]));
    }

    // A setting the module locks keeps the module's value through a file load and a write,
    // also when no page shows it; the other bits of its byte follow the file; the user is told.
    void lockedSettingsKeepTheModuleValue_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("its control on a page") << true;
        QTest::newRow("no control of it") << false;
    }
    void lockedSettingsKeepTheModuleValue()
    {
        QFETCH(bool, shown);
        TSimFixture f;
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, SharedByte, QByteArray(1, '\x00')));
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, LockByte, QByteArray(1, '\x7F')));
        TTestControl *locked = nullptr;
        if (shown) {
            locked = &f.Control(AddrMain, mlExt, SharedByte, stBit, 0, sb1);
            locked->Binding().ReadOnlyAddr = LockByte;
            locked->Binding().ReadOnlyBit = sb7;
        }
        TTestControl &free = f.Control(AddrMain, mlExt, SharedByte, stBit, 0, sb2);
        const QString path = Path("locked.ini");
        // Byte 193 = 0x06 in the file: both bits set.
        QByteArray value(2 * (SharedByte + 1), '0');
        value[2 * SharedByte + 1] = '6';
        WriteFile(path, Cp1251(u"[Главный модуль]\r\nПамять настроек0=") + value + "\r\n");
        TFileRW file(path, false);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        // The lock rule of the catalogue, as the window and korvan-cli have it.
        f.Devices.SetRules(&TCatalogueRules::Program());
        f.Devices.LoadFromFile({item}, file);
        if (locked) QCOMPARE(locked->Value, 0);
        QCOMPARE(free.Value, 1);
        QCOMPARE(item->GetByte(SharedByte), std::uint8_t{0x04});
        QCOMPARE(f.Questions.Told.size(), 1);
        QVERIFY2(f.Questions.Told[0].contains(QString::fromUtf16(u"заблокированы модулем")),
                 qPrintable(f.Questions.Told[0]));
        // Named as the catalogue names the setting of bit 1 of byte 193 (flag 257, bit 7).
        const TSetting *setting = nullptr;
        for (const TSetting *s : TCatalogue::Program().SettingsOf(AddrMain, mlExt))
            if (s->Addr() == SharedByte && s->Row().ReadOnlyAddr == LockByte) setting = s;
        QVERIFY(setting);
        QVERIFY2(f.Questions.Told[0].contains(setting->Caption()), qPrintable(f.Questions.Told[0]));
        QVERIFY(!item->IsDirty(LockByte));
        f.Devices.WriteDevice(item->Device(), StorableMemories);
        QCOMPARE(f.Module(AddrMain, mlExt, SharedByte, 1), QByteArray(1, '\x04'));
    }

    // Defaults on a memory never read: it is read first, so the bytes no control covers and
    // the locked settings keep the module's values.
    void defaultsOnAnUnreadMemory()
    {
        TSimFixture f;
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, SharedByte, QByteArray(1, '\x02')));
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, LockByte, QByteArray(1, '\x7F')));
        TTestControl &locked = f.Control(AddrMain, mlExt, SharedByte, stBit, 0, sb1);
        locked.Binding().ReadOnlyAddr = LockByte;
        locked.Binding().ReadOnlyBit = sb7;
        locked.Default = 0;
        TTestControl &free = f.Control(AddrMain, mlExt, SharedByte, stBit, 0, sb2);
        free.Default = 1;
        const QByteArray before = f.Sim->Memory(AddrMain, sim::TSimMem::Ext);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        QVERIFY(!item->IsValid());
        TLanDevice *main = item->Device();
        f.Devices.ResetDevice(main, StorableMemories);
        QVERIFY(item->IsValid());
        QCOMPARE(locked.Value, 1);
        QCOMPARE(free.Value, 1);
        f.Devices.WriteDevice(main, StorableMemories);
        QByteArray expected = before;
        expected[SharedByte] = '\x06';
        QCOMPARE(f.Sim->Memory(AddrMain, sim::TSimMem::Ext), expected);
    }

    // If that read fails, nothing changes and the user is told.
    void defaultsWhenTheReadFails()
    {
        TSimFixture f;
        f.Control(AddrMain, mlExt, 10, stByte);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        TLanDevice *main = item->Device();
        QVERIFY(main->IsPresent());
        QVERIFY(main->HasAccess());
        f.Sim->SetSilentAfter(AddrMain, 0);
        f.Devices.ResetDevice(main, StorableMemories);
        QVERIFY(!item->IsValid());
        QVERIFY(!item->IsModified());
        QCOMPARE(f.Questions.Told.size(), 1);
        QVERIFY2(f.Questions.Told[0].startsWith(
                     QString::fromUtf16(u"Значения по умолчанию не установлены")),
                 qPrintable(f.Questions.Told[0]));
    }

    // A value that cannot be stored stops a write and a save before anything goes out.
    void unstorableValueStopsWriteAndSave()
    {
        TSimFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 20, stByte);
        TTestControl &pin = f.Control(AddrMain, mlExt, 212, stArray, 2);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        TLanDevice *main = item->Device();
        f.Devices.ReadDevice(main, StorableMemories);
        a.UserSets(a.Value ^ 0x33);
        pin.Problem = QString::fromUtf16(u"ПИН-код должен состоять из четырех цифр");
        f.Sim->ClearTrace();
        try {
            f.Devices.WriteAll();
            QFAIL("the write went ahead");
        } catch (const EInvalidValue &e) {
            QCOMPARE(e.Text(), pin.Problem);
            QCOMPARE(e.Control, static_cast<IBoundControl *>(&pin));
        }
        QCOMPARE(f.Sent(81).size(), std::size_t{0});
        QVERIFY(item->IsModified());

        const QString path = Path("pin.ini");
        WriteFile(path, QByteArray("[GSM]\r\n"));
        {
            TFileRW file(path, true);
            QVERIFY_THROWS_EXCEPTION(EInvalidValue, f.Devices.SaveToFile({item}, file));
        }
        QCOMPARE(ReadFile(path), QByteArray("[GSM]\r\n"));

        // Put right, the write goes through.
        pin.Problem.clear();
        f.Devices.WriteAll();
        QVERIFY(!item->IsModified());
    }

    // The window saves the bytes its pages show: the file says it holds a partial image.
    void partialSaveIsMarked()
    {
        TSimFixture f;
        f.Control(AddrGSM, mlInt, 4, stArray, 8);
        TDeviceMemoryItem *item = f.Item(AddrGSM, mlInt);
        f.Devices.ReadDevice(item->Device(), StorableMemories);
        const QString path = Path("partial.ini");
        {
            TFileRW file(path, true);
            f.Devices.SaveToFile({item}, file);
        }
        const QByteArray text = ReadFile(path);
        QVERIFY2(text.contains(Cp1251(u"; Память настроек: частичный образ")), text.constData());
        TFileRW back(path, false);
        back.Check(f.Devices);
        QVERIFY(back.Problems().isEmpty());
        QVERIFY(back.HoldsItem(item));
        QVERIFY(!back.HoldsWholeImage(item));
        // The partial file still loads in the window, and says nothing is wrong.
        f.Questions.Told.clear();
        f.Devices.LoadFromFile({item}, back);
        QVERIFY(f.Questions.Told.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstFileSafety)
#include "tst_filesafety.moc"
