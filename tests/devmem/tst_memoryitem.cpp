/*
 * Tests the memory images behind the device list. It covers how BuildClusters splits marked bytes
 * into write clusters and how the per-byte read, changed and dirty bits of the settings item
 * TEEMemoryItem and the live item TRAMMemoryItem react to GetByte, SetByte and MarkDirty. It also
 * checks when the modified event fires, how NotifyChanged reloads bound controls, and how Transfer
 * to a file and Clear on an invalid item behave. Controls are TTestControl objects that Bind ties
 * to a device, memory, address and type; tests attach them either directly with SetMem or through
 * TLanDevices::BindControl.
 */
#include <QTemporaryDir>
#include <QTest>

#include "bound/testcontrol.h"
#include "buslink/lanmsg.h"
#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

using namespace korvan;
using korvan::test::Bind;
using korvan::test::TTestControl;

using TRanges = QList<QPair<int, int>>;
Q_DECLARE_METATYPE(TRanges)

namespace {

// Turns the (start, count) pairs of the test data into the cluster list type that BuildClusters
// returns.
TClusterList Clusters(const TRanges &ranges)
{
    TClusterList list;
    for (const auto &r : ranges)
        list.push_back({r.first, r.second});
    return list;
}

// Renders a cluster list as "(start,count)" items joined by spaces, so a failing QCOMPARE prints
// both lists readably.
QString Describe(const TClusterList &list)
{
    QStringList parts;
    for (const TClusterInfo &c : list)
        parts << QStringLiteral("(%1,%2)").arg(c.Start).arg(c.Count);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TstMemoryItem : public QObject
{
    Q_OBJECT

private slots:
    // Clusters are runs of marked bytes, cut wherever a multiple of the cluster size falls inside
    // a run and ended at size. A run of 11 from 10 with cluster size 16 becomes (10,6) and (16,5),
    // because 16 lies inside the run.
    void clusters_data()
    {
        QTest::addColumn<int>("clusterSize");
        QTest::addColumn<int>("size");
        QTest::addColumn<TRanges>("marked");
        QTest::addColumn<TRanges>("expected");

        QTest::newRow("run across a boundary")
            << 16 << 64 << TRanges{{10, 11}} << TRanges{{10, 6}, {16, 5}};
        QTest::newRow("two bytes either side")
            << 16 << 64 << TRanges{{15, 2}} << TRanges{{15, 1}, {16, 1}};
        QTest::newRow("cluster size 1")
            << 1 << 48 << TRanges{{3, 3}} << TRanges{{3, 1}, {4, 1}, {5, 1}};
        QTest::newRow("long run cut at every boundary")
            << 32 << 128 << TRanges{{0, 100}} << TRanges{{0, 32}, {32, 32}, {64, 32}, {96, 4}};
        QTest::newRow("gaps close runs")
            << 16 << 64 << TRanges{{1, 1}, {3, 2}, {40, 1}} << TRanges{{1, 1}, {3, 2}, {40, 1}};
        QTest::newRow("last byte closes the run")
            << 8 << 20 << TRanges{{17, 3}} << TRanges{{17, 3}};
        // Bytes 18..23 are marked, but only 18 and 19 lie below size 20, which gives (18,2).
        QTest::newRow("nothing beyond the size in use")
            << 16 << 20 << TRanges{{18, 6}} << TRanges{{18, 2}};
        // The run 100..163 contains 128, the only multiple of 64 inside it, so it splits into
        // (100,28) and (128,36).
        QTest::newRow("unaligned run shorter than a cluster")
            << 64 << 8192 << TRanges{{100, 64}} << TRanges{{100, 28}, {128, 36}};
        QTest::newRow("nothing marked") << 16 << 64 << TRanges{} << TRanges{};
    }

    void clusters()
    {
        QFETCH(int, clusterSize);
        QFETCH(int, size);
        QFETCH(TRanges, marked);
        QFETCH(TRanges, expected);
        // The vector holds at least 64 bits, so rows may mark bytes past size, which BuildClusters
        // must ignore.
        std::vector<bool> bits(static_cast<std::size_t>(std::max(size, 64)), false);
        for (const auto &r : marked)
            for (int a = r.first; a < r.first + r.second; ++a)
                bits[static_cast<std::size_t>(a)] = true;
        QCOMPARE(Describe(BuildClusters(bits, size, clusterSize)), Describe(Clusters(expected)));
    }

    void writePlanOverDirtyBytes()
    {
        TEEMemoryItem item;
        item.SetSize(256);
        QCOMPARE(item.ClusterSize(), 0);
        item.MarkDirty(30, 4);
        item.MarkDirty(200, 1);
        // BuildWritePlan turns the dirty bytes into clusters; bytes 30..33 straddle 32 and split
        // into (30,2) and (32,2).
        item.BuildWritePlan();
        // A cluster size of 0 means 32.
        QCOMPARE(item.ClusterSize(), 32);
        QCOMPARE(Describe(item.Clusters()), QStringLiteral("(30,2) (32,2) (200,1)"));
    }

    void settingsByteBits()
    {
        TEEMemoryItem item;
        item.SetSize(16);
        // Data() writes the image without touching any bit; the later GetByte sets the read bit
        // and clears the changed one.
        item.Data()[3] = 7;
        item.MarkChanged(3, 1);
        QVERIFY(!item.IsRead(3));
        QCOMPARE(item.GetByte(3), std::uint8_t{7});
        QVERIFY(item.IsRead(3));
        QVERIFY(!item.IsChanged(3));
        // The same value: nothing to write.
        item.SetByte(3, 7);
        QVERIFY(!item.IsDirty(3));
        // A different value makes the byte dirty but not changed.
        item.SetByte(3, 8);
        QVERIFY(item.IsDirty(3));
        QVERIFY(!item.IsChanged(3));
        // Forced: even the same value becomes dirty.
        item.GetByte(4);
        item.SetForceDirty(true);
        item.SetByte(4, 0);
        QVERIFY(item.IsDirty(4));
        // A byte never read cannot be stored.
        QVERIFY_THROWS_EXCEPTION(EKorvan, item.SetByte(5, 1));
        QCOMPARE(item.Image()[5], std::uint8_t{0});
        // Index 16 lies past a size of 16.
        QVERIFY_THROWS_EXCEPTION(EKorvan, item.GetByte(16));
    }

    void liveByteBits()
    {
        TRAMMemoryItem item;
        item.SetSize(8);
        // On a live item, SetByte marks the byte changed instead of dirty and GetByte consumes the
        // mark, so the item never becomes modified.
        item.SetByte(2, 9);
        QVERIFY(item.IsChanged(2));
        QVERIFY(!item.IsDirty(2));
        QCOMPARE(item.GetByte(2), std::uint8_t{9});
        QVERIFY(!item.IsChanged(2));
        QVERIFY(!item.IsModified());
    }

    void modifiedEvent()
    {
        TLanDevices devices;
        int events = 0;
        devices.OnModified = [&] { ++events; };
        TDeviceMemoryItem *item = devices.ItemByAddr(AddrGSM, mlInt);
        QVERIFY(item);
        // SetModified on an invalid item sets the flag but raises no OnModified.
        item->SetModified(true);
        QVERIFY(item->IsModified());
        QCOMPARE(events, 0); // not valid: no event
        item->SetValid(true);
        // Once the item is valid, only SetModified(true) raises the event; SetModified(false)
        // raises none.
        item->SetModified(true);
        QCOMPARE(events, 1);
        item->SetModified(false);
        QCOMPARE(events, 1);
        QVERIFY(!item->IsModified());
        // A dirty byte makes the item modified when asked.
        item->MarkDirty(100, 1);
        QVERIFY(item->IsModified());
    }

    void fullName()
    {
        TLanDevices devices;
        // The full name is the device name, then " : ", then the memory name.
        QCOMPARE(devices.ItemByAddr(AddrMain, mlExt)->FullName(),
                 QString::fromUtf16(u"Главный модуль : Память настроек"));
        QCOMPARE(devices.ItemByAddr(AddrSlave, mlFlash)->FullName(),
                 QString::fromUtf16(u"Slave-модуль : Память данных"));
    }

    void notifyChanged_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("addr");
        QTest::addColumn<int>("maxVal");
        QTest::addColumn<int>("changed");
        QTest::addColumn<bool>("loaded");

        // An array at 20 with maxVal 8 covers 20..27, so byte 27 is inside it; with maxVal 7 the
        // array ends at 26.
        QTest::newRow("array covers the byte") << int(stArray) << 20 << 8 << 27 << true;
        QTest::newRow("array ends before the byte") << int(stArray) << 20 << 7 << 27 << false;
        QTest::newRow("byte at the address") << int(stByte) << 20 << 0 << 20 << true;
        QTest::newRow("byte: next address") << int(stByte) << 20 << 0 << 21 << false;
        // Every byte of a value counts, not only its first.
        QTest::newRow("hl: second byte only") << int(stHL) << 20 << 0 << 21 << true;
        // stHL takes two bytes, 20 and 21, so byte 22 lies outside it.
        QTest::newRow("hl: past its bytes") << int(stHL) << 20 << 0 << 22 << false;
        QTest::newRow("string: inner byte") << int(stString) << 20 << 8 << 22 << true;
        // A string with maxVal 8 ends at 27, so byte 28 lies outside it.
        QTest::newRow("string: past its bytes") << int(stString) << 20 << 8 << 28 << false;
    }

    void notifyChanged()
    {
        QFETCH(int, type);
        QFETCH(int, addr);
        QFETCH(int, maxVal);
        QFETCH(int, changed);
        QFETCH(bool, loaded);
        TRAMMemoryItem item;
        item.SetSize(64);
        TTestControl control;
        Bind(control, 2, mlRam, addr, static_cast<TDataType>(type), sb0, maxVal);
        control.SetMem(&item);
        // Letters before the changed byte, so that a text reads up to it.
        item.Data()[20] = item.Data()[21] = 0x41;
        item.SetByte(changed, 0x41);
        // NotifyChanged loads each control that covers a changed byte.
        item.NotifyChanged();
        QCOMPARE(control.Loads, loaded ? 1 : 0);
        // A byte no control read stays marked as changed.
        QCOMPARE(item.IsChanged(changed), !loaded);
    }

    // All 64 bytes change at once, yet each control is loaded exactly once, not once per covered
    // byte. Byte a holds the value a, so the single control at 10 reads 10.
    void notifyChangedLoadsEachControlOnce()
    {
        TRAMMemoryItem item;
        item.SetSize(64);
        TTestControl array;
        Bind(array, 2, mlRam, 0, stArray, sb0, 64);
        TTestControl single;
        Bind(single, 2, mlRam, 10, stByte);
        array.SetMem(&item);
        single.SetMem(&item);
        for (int a = 0; a < 64; ++a)
            item.SetByte(a, static_cast<std::uint8_t>(a));
        item.NotifyChanged();
        QCOMPARE(array.Loads, 1);
        QCOMPARE(single.Loads, 1);
        QCOMPARE(single.Value, 10);
        QCOMPARE(array.Bytes.size(), 64);
    }

    // Transfer to a file writes the image from byte 0 through the last byte any bound control
    // covers, which here is 41 for the stHL at 40. It then restores the item's dirty bits, force
    // flag and channel.
    void transferToFileWritesEveryCoveredByte()
    {
        QTemporaryDir dir;
        TLanDevices devices;
        TDeviceMemoryItem *item = devices.ItemByAddr(AddrGSM, mlInt);
        TTestControl a;
        Bind(a, AddrGSM, mlInt, 5, stByte);
        TTestControl b;
        Bind(b, AddrGSM, mlInt, 40, stHL);
        devices.BindControl(&a);
        devices.BindControl(&b);
        item->Data()[5] = 0x21;
        item->Data()[40] = 0x01;
        item->Data()[41] = 0x02;
        a.LoadData();
        b.LoadData();
        item->SetValid(true);
        item->MarkDirty(5, 1); // one byte already dirty, the rest not
        QVERIFY(!item->IsDirty(40));

        TFileRW file(dir.filePath(QStringLiteral("t.ini")), true);
        file.AcceptAll = true;
        QVERIFY(item->Transfer(&file));
        // Bytes 0 .. 41, never-written ones as 00.
        const QString expected = QStringLiteral("0000000000") + QStringLiteral("21") +
                                 QString(2 * 34, QLatin1Char('0')) + QStringLiteral("0102");
        QCOMPARE(file.Ini()
                     .Value(QStringLiteral("GSM"), QString::fromUtf16(u"Память настроек0"))
                     .value_or(QString()),
                 expected);
        // A file write changes nothing about what the module still needs.
        QVERIFY(item->IsDirty(5));
        QVERIFY(!item->IsDirty(40));
        QVERIFY(!item->IsDirty(41));
        QVERIFY(!item->ForceDirty());
        QCOMPARE(item->RW(), nullptr); // the previous channel is back
        // A value the user changed reaches the image on the save and stays due for the module.
        b.Value = 0x0103;
        QVERIFY(item->Transfer(&file));
        QVERIFY(!item->IsDirty(40));
        QVERIFY(item->IsDirty(41));
        QVERIFY(item->IsModified());
    }

    void transferOfInvalidItemWritesNothing()
    {
        QTemporaryDir dir;
        TLanDevices devices;
        TDeviceMemoryItem *item = devices.ItemByAddr(AddrGSM, mlInt);
        TTestControl a;
        Bind(a, AddrGSM, mlInt, 5, stByte);
        devices.BindControl(&a);
        TFileRW file(dir.filePath(QStringLiteral("t.ini")), true);
        // An invalid item transfers nothing: Transfer returns false, no control stores and the
        // file gets no section.
        QVERIFY(!item->Transfer(&file));
        QCOMPARE(a.Stores, 0);
        QVERIFY(file.Ini().SectionNames().isEmpty());
        // RAM is never transferred through a storing channel.
        TDeviceMemoryItem *ram = devices.ItemByAddr(AddrGSM, mlRam);
        ram->SetValid(true);
        QVERIFY(!ram->Transfer(&file));
    }

    // Clear on an invalid item makes it valid and modified, gives each bound control its Default,
    // and marks the covered bytes read and dirty. Bytes that no control covers, such as 11, stay
    // clean.
    void clearOnInvalidItem()
    {
        TLanDevices devices;
        int events = 0;
        devices.OnModified = [&] { ++events; };
        TDeviceMemoryItem *item = devices.ItemByAddr(AddrSlave, mlInt);
        // Filling every byte with 0xEE shows that Clear zeroes the rest of the image.
        for (int a = 0; a < item->Size(); ++a)
            item->Data()[a] = 0xEE;
        TTestControl a;
        Bind(a, AddrSlave, mlInt, 10, stByte);
        a.Default = 5;
        TTestControl b;
        Bind(b, AddrSlave, mlInt, 20, st2Bytes);
        b.Default = 700;
        devices.BindControl(&a);
        devices.BindControl(&b);
        QVERIFY(!item->IsValid());
        item->Clear(nullptr);
        QVERIFY(item->IsValid());
        QVERIFY(item->IsModified());
        QVERIFY(events >= 1);
        QCOMPARE(a.Value, 5);
        QCOMPARE(b.Value, 700);
        for (int addr : {10, 20, 21})
            QVERIFY(item->IsRead(addr) && item->IsDirty(addr));
        QVERIFY(!item->IsDirty(11));
        // The defaults reach the image when the controls store.
        a.StoreData();
        b.StoreData();
        for (int addr = 0; addr < item->Size(); ++addr) {
            // 700 is 0x02BC, stored low byte first as BC at 20 and 02 at 21. Every other byte
            // reads 0 although it held 0xEE.
            const std::uint8_t expected = addr == 10 ? 5 : addr == 20 ? 0xBC : addr == 21 ? 2 : 0;
            QCOMPARE(item->Image()[static_cast<std::size_t>(addr)], expected);
        }
    }

    // The control outlives the device list, so the list's destructor must set the control's memory
    // pointer to null rather than leave it pointing at a destroyed item.
    void destroyingTheListDetachesControls()
    {
        TTestControl control;
        {
            TLanDevices devices;
            Bind(control, AddrTS, mlRam, 3, stByte);
            QVERIFY(devices.BindControl(&control));
            QVERIFY(control.GetMem());
        }
        QCOMPARE(control.GetMem(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TstMemoryItem)
#include "tst_memoryitem.moc"
