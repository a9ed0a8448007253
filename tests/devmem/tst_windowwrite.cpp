// The window's write pass on the simulated system, through the same write job as korvan-cli:
// the module's locks and its model are the module's unless the user says otherwise, and what
// was written is read back.
#include <QTemporaryDir>

#include "simfixture.h"

#include "catalogue/fileimage.h"
#include "catalogue/modulelocks.h"
#include "devmem/filerw.h"
#include "devmem/devmemerrors.h"

using namespace korvan;
using namespace korvan::test;

namespace {

QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

QString Hex2(int byte)
{
    return QStringLiteral("%1").arg(byte & 0xFF, 2, 16, QLatin1Char('0'));
}

// The device list as the main window wires it, catalogue rules included.
struct TWindowFixture : TSimFixture
{
    TWindowFixture()
    {
        Devices.SetRules(&TCatalogueRules::Program());
        Main = Devices.DeviceByAddr(AddrMain);
    }
    // Block writes of the main unit's settings that touch the address.
    int WritesOver(int address) const
    {
        int n = 0;
        for (const TLanMsg &m : Sent(81)) {
            const int first = m.Data[0] | m.Data[1] << 8;
            n += address >= first && address < first + m.DataLen - 2 ? 1 : 0;
        }
        return n;
    }
    TLanDevice *Main = nullptr;
};

} // namespace

class TstWindowWrite : public QObject
{
    Q_OBJECT

private slots:
    // The module acknowledges the block but keeps its old byte: the user is told which byte
    // and both values, and the change stays pending.
    void readBackMismatchIsReported()
    {
        TWindowFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 5, stByte);
        TTestControl &b = f.Control(AddrMain, mlExt, 9, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const int held = f.Module(AddrMain, mlExt, 5, 1).at(0);
        QVERIFY(f.Sim->SetStuck(AddrMain, sim::TSimMem::Ext, 5));
        a.UserSets(held ^ 0x3C);
        b.UserSets(b.Value ^ 0x01);
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(f.Main, StorableMemories);

        QCOMPARE(f.Questions.Told.size(), 1);
        const QString told = f.Questions.Told[0];
        QVERIFY2(told.contains(U(u"записано не всё")), qPrintable(told));
        QVERIFY2(told.contains(U(u"Память настроек: по адресу 0x0005 записано %1, прочитано %2")
                                   .arg(Hex2(held ^ 0x3C), Hex2(held))),
                 qPrintable(told));
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        QVERIFY(item->IsDirty(5));
        QVERIFY(!item->IsDirty(9));
        QVERIFY(item->IsModified());
        QCOMPARE(f.Module(AddrMain, mlExt, 9, 1), QByteArray(1, char(b.Value)));
        QTRY_COMPARE(f.Sim->FinishCount(AddrMain), 1);

        // Once the cell stores again, the pending byte goes and the pass is clean.
        QVERIFY(f.Sim->SetStuck(AddrMain, sim::TSimMem::Ext, 5, false));
        f.Devices.WriteDevice(f.Main, StorableMemories);
        QCOMPARE(f.Questions.Told.size(), 1);
        QVERIFY(!item->IsModified());
        QCOMPARE(f.Module(AddrMain, mlExt, 5, 1), QByteArray(1, char(held ^ 0x3C)));
    }

    // A setting the module locks keeps the module's value, whatever the image holds; the rest
    // of the pass is written and the user is told what was kept.
    void lockedSettingKeepsTheModulesValue()
    {
        TWindowFixture f;
        // The light road (210, a whole byte) locked by its flag (258, bit 4).
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, 258, QByteArray(1, '\xEF')));
        TTestControl &road = f.Control(AddrMain, mlExt, 210, stByte);
        TTestControl &free = f.Control(AddrMain, mlExt, 193, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 0, 1024);
        road.UserSets(road.Value ^ 0x55);
        free.UserSets(free.Value ^ 0x01);
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(f.Main, StorableMemories);

        QCOMPARE(f.Module(AddrMain, mlExt, 210, 1), before.mid(210, 1));
        QCOMPARE(f.Module(AddrMain, mlExt, 193, 1), QByteArray(1, char(free.Value)));
        QCOMPARE(f.WritesOver(210), 0);
        QCOMPARE(f.WritesOver(193), 1);
        // The page shows what the module holds, and nothing is left pending.
        QCOMPARE(road.Value, int(std::uint8_t(before.at(210))));
        QVERIFY(!f.Item(AddrMain, mlExt)->IsModified());
        QCOMPARE(f.Questions.Told.size(), 1);
        QVERIFY2(f.Questions.Told[0].contains(U(u"заблокировано модулем: ")) &&
                     f.Questions.Told[0].contains(U(u"Световая дорожка")),
                 qPrintable(f.Questions.Told[0]));
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 1024).mid(256, 15), before.mid(256, 15));
    }

    // Changing the main unit's model is asked about, naming both models; No sends nothing.
    void modelChangeIsAsked()
    {
        TWindowFixture f;
        TTestControl &model = f.Control(AddrMain, mlExt, 0, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        const auto held = std::uint8_t(f.Module(AddrMain, mlExt, 0, 1).at(0));
        const auto planned = std::uint8_t(held == 0x24 ? 0x1A : 0x24);
        model.UserSets(planned);
        f.Sim->ClearTrace();
        f.Questions.Answers = {TQuestionAnswer::No};
        QVERIFY_THROWS_EXCEPTION(ELanDev, f.Devices.WriteDevice(f.Main, StorableMemories));
        QCOMPARE(f.Questions.Asked.size(), 1);
        const QString asked = f.Questions.Asked[0];
        QVERIFY2(asked.contains(TCatalogueRules::Program().ModelName(held)) &&
                     asked.contains(TCatalogueRules::Program().ModelName(planned)) &&
                     asked.endsWith(U(u" Продолжить запись?")),
                 qPrintable(asked));
        QCOMPARE(f.Sent(81).size(), std::size_t{0});
        QCOMPARE(f.Sent(0).size(), std::size_t{0});
        QVERIFY(f.Item(AddrMain, mlExt)->IsModified());

        f.Questions.Answers = {TQuestionAnswer::Yes};
        f.Devices.WriteDevice(f.Main, StorableMemories);
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 1), QByteArray(1, char(planned)));
        QVERIFY(!f.Item(AddrMain, mlExt)->IsModified());
    }

    // The window's save keeps the module's read-only flags with the settings, so a file read
    // back locks what the module locked; a flag byte the module did not tell locks nothing.
    void saveKeepsTheLockFlags()
    {
        TWindowFixture f;
        // The light road (210) locked by its flag (258, bit 4); a page control carries the
        // flag's place, so reading the page reads the flag. No control rules by flag 256.
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, 258, QByteArray(1, '\xEF')));
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, 256, QByteArray(1, '\x00')));
        TTestControl &road = f.Control(AddrMain, mlExt, 210, stByte);
        road.Binding().ReadOnlyAddr = 258;
        road.Binding().ReadOnlyBit = sb4;
        f.Control(AddrMain, mlExt, 193, stByte);
        f.Devices.ReadDevice(f.Main, StorableMemories);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        QVERIFY(item->ModuleKnows(258));
        QVERIFY(!item->ModuleKnows(256));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved.ini"));
        {
            TFileRW file(path, true);
            f.Devices.SaveToFile({item, f.Item(AddrMain, mlFlash)}, file);
        }
        TFileRW back(path, false);
        const TMemoryImage image = FileImage(back, *item);
        QCOMPARE(int(image.At(258)), 0xEF);
        QCOMPARE(int(image.At(256)), 0xFF);
        const TCatalogue &catalogue = TCatalogue::Program();
        int lockedBy258 = 0;
        int ruledBy256 = 0;
        for (const TSetting *s : catalogue.SettingsOf(AddrMain, mlExt)) {
            const TControlRow &row = s->Row();
            if (row.ReadOnlyAddr == 258 && row.ReadOnlyBit == sb4) {
                QVERIFY(s->IsLocked(image));
                ++lockedBy258;
            } else if (row.ReadOnlyAddr != 0) {
                QVERIFY2(!s->IsLocked(image), qPrintable(s->Caption()));
                ruledBy256 += row.ReadOnlyAddr == 256;
            }
        }
        QVERIFY(lockedBy258 > 0);
        QVERIFY(ruledBy256 > 0);
        // Every other flag byte is stored too; the flash memory, which has none, gains nothing.
        for (int flag : LockFlagAddresses(catalogue, AddrMain, mlExt))
            QVERIFY(image.Holds(flag));
        QVERIFY(LockFlagAddresses(catalogue, AddrMain, mlFlash).empty());
    }
};

QTEST_GUILESS_MAIN(TstWindowWrite)
#include "tst_windowwrite.moc"
