/*
 * Tests of the device set against a simulated bus. They check the catalogue's modules and
 * memories, presence and access queries timed by a hand-moved clock, reads that fill bound
 * controls, writes that send only due bytes followed by a finish message, file loads, defaults,
 * bus messages reaching message memories, and binding controls found in an object tree. Each slot
 * builds its own TSimFixture and binds controls through it. Traffic is checked by counting the
 * messages sent with a given command, after ClearTrace empties the trace so that earlier steps do
 * not count.
 */
#include <QSignalSpy>
#include <QTemporaryDir>

#include "simfixture.h"

#include "devmem/devmemerrors.h"
#include "devmem/filerw.h"
#include "devmem/msgmemoryitem.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// A tick source the test moves by hand.
struct TClock
{
    // The starting tick is away from zero, so the first query's time and later steps of 200 or 801
    // ms stay plain sums; the wrap-around is set explicitly later.
    std::uint32_t Now = 50000;
    TTickSource Source()
    {
        // The lambda reads Now on every call, so moving the clock after SetTickSource takes effect
        // at once.
        return [this] { return Now; };
    }
};

// Names an item by the first of these casts that succeeds, and gives "?" for any other item.
QString ClassOf(const TDeviceMemoryItem *item)
{
    if (dynamic_cast<const TEEMemoryItem *>(item)) return QStringLiteral("EE");
    if (dynamic_cast<const TRAMMemoryItem *>(item)) return QStringLiteral("RAM");
    if (dynamic_cast<const TMainMMI *>(item)) return QStringLiteral("MainMMI");
    if (dynamic_cast<const TGSMMMI *>(item)) return QStringLiteral("GSMMMI");
    if (dynamic_cast<const TTSMMI *>(item)) return QStringLiteral("TSMMI");
    if (dynamic_cast<const TSlaveMMI *>(item)) return QStringLiteral("SlaveMMI");
    if (dynamic_cast<const TValidatorMMI *>(item)) return QStringLiteral("ValidatorMMI");
    if (dynamic_cast<const TShockMMI *>(item)) return QStringLiteral("ShockMMI");
    return QStringLiteral("?");
}

// Renders a device as "name addr blocksize finishcmd/finisharg", with the argument as two hex
// digits (0x20 gives "0/20"). Each item follows as "class \"name\" memid size clustersize", all
// joined with "; ".
QString Describe(const TLanDevice &d)
{
    QStringList parts;
    parts << QStringLiteral("%1 %2 %3 %4/%5")
                 .arg(d.Name())
                 .arg(d.Addr())
                 .arg(d.BlockSize())
                 .arg(d.FinishCmd())
                 .arg(d.FinishArg(), 2, 16, QLatin1Char('0'));
    for (int i = 0; i < d.Count(); ++i) {
        const TDeviceMemoryItem *item = d.Item(i);
        parts << QStringLiteral("%1 \"%2\" %3 %4 %5")
                     .arg(ClassOf(item), item->Name())
                     .arg(int(item->MemID()))
                     .arg(item->Size())
                     .arg(item->ClusterSize());
    }
    return parts.join(QStringLiteral("; "));
}

// Counts the sent messages that match both the destination and the command.
int CountTo(const std::vector<TLanMsg> &sent, int dst, int cmd)
{
    return static_cast<int>(std::count_if(
        sent.begin(), sent.end(), [&](const TLanMsg &m) { return m.Dst == dst && m.Cmd == cmd; }));
}

} // namespace

class TstLanDevices : public QObject
{
    Q_OBJECT

private slots:
    // The default device set, in catalogue order, must match these strings exactly, so adding,
    // reordering or resizing a memory changes this test.
    void catalogue()
    {
        TLanDevices devices;
        const QStringList expected = {
            QString::fromUtf16(u"Главный модуль 2 8 0/20; EE \"Память настроек\" 1 1024 16; "
                               u"EE \"Память настроек Flash\" 3 65536 32; RAM \"RAM\" 2 32 16; "
                               u"MainMMI \"Msg\" 4 256 16"),
            QString::fromUtf16(u"GSM 3 8 0/20; EE \"Память сообщений\" 1 32768 32; "
                               u"EE \"Память настроек\" 0 512 32; RAM \"RAM\" 2 64 32; "
                               u"GSMMMI \"Msg\" 4 64 32"),
            QString::fromUtf16(u"Slave-модуль 4 8 0/21; EE \"Память настроек\" 0 256 32; "
                               u"EE \"Память данных\" 3 8192 64; RAM \"RAM\" 2 16 16; "
                               u"SlaveMMI \"Msg\" 4 16 16"),
            QString::fromUtf16(u"Validator 14 8 0/21; EE \"Память настроек\" 0 256 32; "
                               u"EE \"Память данных\" 3 8192 64; RAM \"RAM\" 2 16 16; "
                               u"ValidatorMMI \"Msg\" 4 16 16"),
            QString::fromUtf16(u"TS 5 8 0/21; EE \"Память настроек\" 0 256 32; "
                               u"EE \"Память данных\" 3 8192 64; RAM \"RAM\" 2 256 16; "
                               u"TSMMI \"Msg\" 4 256 16"),
            QString::fromUtf16(u"Датчик удара 20 1 255/00; RAM \"RAM\" 2 48 1; "
                               u"ShockMMI \"Msg\" 4 4 0"),
            QString::fromUtf16(u"МКВ датчик 21 1 255/00; RAM \"RAM\" 2 48 1; "
                               u"ShockMMI \"Msg\" 4 4 0"),
            QString::fromUtf16(u"МКВ датчик-2 22 1 255/00; RAM \"RAM\" 2 48 1; "
                               u"ShockMMI \"Msg\" 4 4 0"),
            QString::fromUtf16(u"Датчик наклона 23 8 0/20; RAM \"RAM\" 2 48 1; "
                               u"ShockMMI \"Msg\" 4 4 0; EE \"Память настроек\" 0 256 32"),
        };
        QCOMPARE(devices.Count(), expected.size());
        for (int i = 0; i < devices.Count(); ++i)
            QCOMPARE(Describe(*devices.Device(i)), expected[i]);
        // The main unit's settings are its mlExt memory, so it has no mlInt item; address 6 has no
        // device at all.
        QCOMPARE(devices.ItemByAddr(AddrMain, mlInt), nullptr);
        QCOMPARE(devices.ItemByAddr(6, mlInt), nullptr);
        QCOMPARE(devices.DeviceByAddr(6), nullptr);
        auto *gsm = dynamic_cast<TMsgMemoryItem *>(devices.ItemByAddr(AddrGSM, mlMsg));
        // The GSM message memory takes some commands and refuses others, including command 0.
        QVERIFY(gsm->Accepts(43) && gsm->Accepts(67) && !gsm->Accepts(46) && !gsm->Accepts(0));
    }

    // Presence is asked at most once per 1000 ms. After +200 ms the cached answer is used (one
    // query); after a further +801 ms, 1001 ms have passed and a second query goes out.
    void presenceIsAskedOnceASecond()
    {
        TSimFixture f;
        TClock clock;
        f.Devices.SetTickSource(clock.Source());
        TLanDevice *main = f.Devices.DeviceByAddr(AddrMain);
        QVERIFY(main->IsPresent());
        clock.Now += 200;
        QVERIFY(main->IsPresent());
        QCOMPARE(CountTo(f.Sent(), AddrMain, 3), 1);
        clock.Now += 801; // more than 1000 ms after the query
        QVERIFY(main->IsPresent());
        QCOMPARE(CountTo(f.Sent(), AddrMain, 3), 2);
        // The presence query switches the adapter to raising on timeout only for its own duration.
        QVERIFY(!f.Adapter.RaiseOnTimeout()); // restored after the query
        // The tick count wrapping around does not stop the queries.
        clock.Now = 0xFFFFFF00u;
        QVERIFY(main->IsPresent());
        clock.Now = 0x00000300u;
        QVERIFY(main->IsPresent());
        QCOMPARE(CountTo(f.Sent(), AddrMain, 3), 4);
    }

    // A module found absent drops the valid flag of every item, even items marked valid by hand
    // beforehand.
    void absentModuleIsInvalidated()
    {
        TSimFixture f;
        TClock clock;
        f.Devices.SetTickSource(clock.Source());
        f.Sim->SetPresent(AddrValidator, false);
        TLanDevice *validator = f.Devices.DeviceByAddr(AddrValidator);
        for (int i = 0; i < validator->Count(); ++i)
            validator->Item(i)->SetValid(true);
        QVERIFY(!validator->IsPresent());
        QVERIFY(!validator->AllValid(AllMemories));
        for (int i = 0; i < validator->Count(); ++i)
            QVERIFY(!validator->Item(i)->IsValid());
        // Presence queries raise instead of logging.
        QCOMPARE(f.Log().CountOf(NoticeNoAnswer), 0);
        QVERIFY(!f.Adapter.RaiseOnTimeout());
        // Nothing is read, written or reset on an absent module.
        f.Control(AddrValidator, mlInt, 0, stByte);
        f.Sim->ClearTrace();
        f.Devices.ReadDevice(validator, StorableMemories);
        f.Devices.ResetDevice(validator, StorableMemories);
        QVERIFY(!validator->Item(0)->IsValid());
        QVERIFY(f.Sent().empty());
    }

    // An offline adapter makes the module look absent without any query, but leaves items valid;
    // only InvalidateAll clears them.
    void offlineAdapterAsksNothing()
    {
        TSimFixture f;
        TClock clock;
        f.Devices.SetTickSource(clock.Source());
        TLanDevice *gsm = f.Devices.DeviceByAddr(AddrGSM);
        gsm->Item(0)->SetValid(true);
        f.Adapter.Disconnect();
        QVERIFY(f.Adapter.IsOffline());
        QVERIFY(!gsm->IsPresent());
        QVERIFY(gsm->Item(0)->IsValid()); // not invalidated by an offline adapter
        QVERIFY(!gsm->HasAccess());
        QVERIFY(f.Sent().empty());
        f.Devices.InvalidateAll();
        QVERIFY(!gsm->Item(0)->IsValid());
    }

    // A refusal is logged when access changes to denied, not on every check. Repeated HasAccess
    // calls while still denied add no notice.
    void refusalIsReportedOncePerChange()
    {
        TSimFixture f;
        TClock clock;
        f.Devices.SetTickSource(clock.Source());
        TLanDevice *main = f.Devices.DeviceByAddr(AddrMain);
        // Before presence is known the module counts as offline, so HasAccess answers false
        // without sending anything.
        QVERIFY(main->HasAccess() == false); // not online yet: no query
        QVERIFY(f.Sent().empty());
        QVERIFY(main->IsPresent());
        QVERIFY(main->HasAccess());
        QCOMPARE(f.Log().CountOf(NoticeAccessDenied), 0);

        f.Sim->SetAccessDenied(AddrMain, true);
        QVERIFY(!main->HasAccess());
        QCOMPARE(f.Log().CountOf(NoticeAccessDenied), 1);
        QCOMPARE(f.Log().Notices.back().Text,
                 QString::fromUtf16(u"\"Главный модуль\": отказано в доступе"));
        QVERIFY(!main->HasAccess());
        QCOMPARE(f.Log().CountOf(NoticeAccessDenied), 1);
        // A read makes the next refusal worth reporting again.
        f.Devices.ReadDevice(main, StorableMemories);
        QVERIFY(!main->HasAccess());
        QCOMPARE(f.Log().CountOf(NoticeAccessDenied), 2);
        f.Sim->SetAccessDenied(AddrMain, false);
        QVERIFY(main->HasAccess());
        f.Sim->SetAccessDenied(AddrMain, true);
        QVERIFY(!main->HasAccess());
        QCOMPARE(f.Log().CountOf(NoticeAccessDenied), 3);
        QCOMPARE(CountTo(f.Sent(), AddrMain, 0), 6);
        // A module that does not answer has no access: its query is tried three times, the
        // retries are noted, the failure itself raises instead of logging.
        f.Sim->SetSilent(AddrMain, true);
        QVERIFY(!main->HasAccess());
        QCOMPARE(f.Log().CountOf(NoticeNoAnswer), 2);
        QVERIFY(!f.Adapter.RaiseOnTimeout());
    }

    // A read fills each control from the module's bytes and leaves the memory valid and
    // unmodified.
    void readDeviceFillsTheControls()
    {
        TSimFixture f;
        TTestControl &byte = f.Control(AddrTS, mlInt, 0x21, stByte);
        // stHL takes the high byte first, so bytes 0x12 0x34 at 0x40 give 0x1234.
        TTestControl &word = f.Control(AddrTS, mlInt, 0x40, stHL);
        TTestControl &ram = f.Control(AddrTS, mlRam, 3, stByte);
        QVERIFY(f.Sim->SetMemory(AddrTS, sim::TSimMem::Int, 0x21, QByteArray("\x77", 1)));
        QVERIFY(f.Sim->SetMemory(AddrTS, sim::TSimMem::Int, 0x40, QByteArray("\x12\x34", 2)));
        QList<QPair<QString, int>> progress;
        f.Devices.ReadDevice(
            f.Devices.DeviceByAddr(AddrTS), StorableMemories | MemoryBit(mlRam),
            [&](const QString &text, int position, int) { progress << qMakePair(text, position); });
        QCOMPARE(byte.Value, 0x77);
        QCOMPARE(word.Value, 0x1234);
        QCOMPARE(ram.Value, int(std::uint8_t(f.Module(AddrTS, mlRam, 3, 1)[0])));
        QVERIFY(f.Item(AddrTS, mlInt)->IsValid());
        QVERIFY(!f.Item(AddrTS, mlInt)->IsModified());
        // Only the bytes the controls cover are asked for, one block per cluster.
        QCOMPARE(f.Sent(87).size(), std::size_t{2});
        QCOMPARE(f.Sent(89).size(), std::size_t{1});
        QCOMPARE(f.Sent(90).size(), std::size_t{0}); // the data memory has no controls
        // The data memory, with nothing to read, is still marked valid by the read.
        QVERIFY(f.Item(AddrTS, mlFlash)->IsValid());
        QVERIFY(progress.contains(qMakePair(QString::fromUtf16(u"TS : Память настроек"), 3)));
        // The progress callback is only used for this call, and none is left on the device set
        // afterwards.
        QVERIFY(!f.Devices.OnProgress);
    }

    // Variant 2 has no flash and only 512 settings bytes, so byte 600 is not written; an unknown
    // variant is handled like variant 3.
    void mainUnitVariants_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("flashSize");
        QTest::addColumn<int>("flashReads");
        QTest::addColumn<bool>("highByteWritten");
        QTest::newRow("unknown") << 0 << 65536 << 1 << true;
        QTest::newRow("variant 2") << 2 << 0 << 0 << false;
        QTest::newRow("variant 3") << 3 << 65536 << 1 << true;
    }

    void mainUnitVariants()
    {
        QFETCH(int, variant);
        QFETCH(int, flashSize);
        QFETCH(int, flashReads);
        QFETCH(bool, highByteWritten);
        TSimFixture f;
        f.Devices.SetMainVariant(variant);
        TTestControl &low = f.Control(AddrMain, mlExt, 100, stByte);
        TTestControl &high = f.Control(AddrMain, mlExt, 600, stByte);
        TTestControl &flash = f.Control(AddrMain, mlFlash, 65530, stArray, 6);
        TLanDevice *main = f.Devices.DeviceByAddr(AddrMain);
        f.Devices.ReadDevice(main, StorableMemories);
        QCOMPARE(f.Item(AddrMain, mlFlash)->Size(), flashSize);
        QVERIFY(f.Item(AddrMain, mlFlash)->IsValid());
        QCOMPARE(int(f.Sent(90).size()), flashReads);
        if (flashReads) QCOMPARE(flash.Bytes, f.Module(AddrMain, mlFlash, 65530, 6));
        // Both settings bytes are read whatever the variant.
        QCOMPARE(f.Item(AddrMain, mlExt)->Size(), 1024);
        // Bytes 100 and 600 lie in different clusters, so the settings memory needs two requests
        // in every variant.
        QCOMPARE(f.Sent(88).size(), std::size_t{2});
        QCOMPARE(high.Value, int(std::uint8_t(f.Module(AddrMain, mlExt, 600, 1)[0])));

        low.Value = (low.Value + 1) & 0xFF;
        high.Value = (high.Value + 1) & 0xFF;
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(main, StorableMemories);
        const auto writes = f.Sent(81);
        QCOMPARE(int(writes.size()), highByteWritten ? 2 : 1);
        // A write starts with the little-endian address, here 100 as 0x64 0x00, followed by the
        // value.
        QCOMPARE(DataOf(writes[0]), QByteArray("\x64\x00", 2) + char(low.Value));
        QCOMPARE(int(std::uint8_t(f.Module(AddrMain, mlExt, 600, 1)[0])) == high.Value,
                 highByteWritten);
        // The settings size falls to 512 for variant 2 only after the write, although the read
        // reported 1024.
        QCOMPARE(f.Item(AddrMain, mlExt)->Size(), variant == 2 ? 512 : 1024);
        QVERIFY(!f.Item(AddrMain, mlExt)->IsModified());
        // The finish message is counted by the simulator asynchronously, so the count is polled
        // with QTRY.
        QTRY_COMPARE(f.Sim->FinishCount(AddrMain), 1);
        // The flash a variant-2 unit lacks raises no question either.
        QVERIFY(f.Questions.Asked.isEmpty());
    }

    // An unchanged memory sends neither writes nor a finish; a changed low nibble sends one write
    // and then the finish.
    void oneDirtyByteOneRequest()
    {
        TSimFixture f;
        TTestControl &c = f.Control(AddrGSM, mlInt, 0x10, stByteLo);
        TLanDevice *gsm = f.Devices.DeviceByAddr(AddrGSM);
        f.Devices.ReadDevice(gsm, StorableMemories);
        const std::uint8_t before = std::uint8_t(f.Module(AddrGSM, mlInt, 0x10, 1)[0]);
        // Nothing changed: nothing written, no finish.
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(gsm, StorableMemories);
        QCOMPARE(f.Sent(80).size(), std::size_t{0});
        QCOMPARE(f.Sent(0).size(), std::size_t{0});

        c.UserSets((c.Value + 1) & 0x0F);
        QVERIFY(f.Item(AddrGSM, mlInt)->IsModified());
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(gsm, StorableMemories);
        QTRY_COMPARE(f.Sim->FinishCount(AddrGSM), 1);
        const auto sent = f.Sent();
        std::vector<TLanMsg> writesAndFinish;
        for (const TLanMsg &m : sent)
            if (m.Cmd == 80 || m.Cmd == 0) writesAndFinish.push_back(m);
        QCOMPARE(writesAndFinish.size(), std::size_t{2});
        // stByteLo replaces only the low nibble: with a module byte of 0xA7 and a control value of
        // 8, 0xA8 is written.
        const std::uint8_t expected = static_cast<std::uint8_t>((before & 0xF0) | c.Value);
        QCOMPARE(DataOf(writesAndFinish[0]), QByteArray("\x10\x00", 2) + char(expected));
        QCOMPARE(writesAndFinish[1].Cmd, std::uint8_t{0});
        // The finish message carries 0x20, the argument the catalogue lists for GSM as "0/20".
        QCOMPARE(DataOf(writesAndFinish[1]), QByteArray("\x20", 1));
        QCOMPARE(std::uint8_t(f.Module(AddrGSM, mlInt, 0x10, 1)[0]), expected);
        QVERIFY(!f.Item(AddrGSM, mlInt)->IsModified());
        QVERIFY(!f.Item(AddrGSM, mlInt)->IsDirty(0x10));
    }

    // Loading a file marks every byte it holds as due, even bytes the module already holds. The
    // whole range is written again, in block-sized pieces.
    void loadedBytesAreWrittenInFull()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slave.ini"));
        TSimFixture f;
        TTestControl &c = f.Control(AddrSlave, mlInt, 8, stArray, 24);
        TLanDevice *slave = f.Devices.DeviceByAddr(AddrSlave);
        f.Devices.ReadDevice(slave, StorableMemories);
        {
            TFileRW file(path, true);
            f.Devices.SaveToFile({f.Item(AddrSlave, mlInt)}, file);
        }
        const QByteArray saved = c.Bytes;
        // The module already holds every value; the load still makes them all due.
        TFileRW file(path, false);
        f.Devices.LoadFromFile({f.Item(AddrSlave, mlInt)}, file);
        QVERIFY(f.Item(AddrSlave, mlInt)->IsModified());
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(slave, StorableMemories);
        const auto writes = f.Sent(80);
        QByteArray written;
        for (const TLanMsg &m : writes)
            written += DataOf(m).mid(2);
        QCOMPARE(written, saved);
        // The slave's block size is 8, so the 24 bytes from offset 8 go out as three writes, the
        // first addressed 0x08 0x00.
        QCOMPARE(writes.size(), std::size_t{3});
        QCOMPARE(DataOf(writes[0]).left(2), QByteArray("\x08\x00", 2));
        QTRY_COMPARE(f.Sim->FinishCount(AddrSlave), 1);
    }

    // A read overwrites a byte changed locally but not yet written, and its dirty mark goes with
    // it.
    void readReplacesUnsentBytes()
    {
        TSimFixture f;
        TTestControl &c = f.Control(AddrSlave, mlInt, 12, stByte);
        TLanDevice *slave = f.Devices.DeviceByAddr(AddrSlave);
        f.Devices.ReadDevice(slave, StorableMemories);
        TDeviceMemoryItem *item = f.Item(AddrSlave, mlInt);
        item->SetByte(12, static_cast<std::uint8_t>(c.Value ^ 0xFF));
        QVERIFY(item->IsModified());
        f.Devices.ReadDevice(slave, StorableMemories);
        QVERIFY(!item->IsDirty(12));
        QVERIFY(!item->IsModified());
        QCOMPARE(c.Value, int(std::uint8_t(f.Module(AddrSlave, mlInt, 12, 1)[0])));
    }

    // The device set clears the modified flag after loading controls, so changes a control reports
    // while it loads do not count.
    void readLeavesNothingModified()
    {
        TSimFixture f;
        // A control whose shown value changes while it loads reports the change, as a check
        // box does; the read still leaves the memory unmodified.
        struct TReporting : TTestControl
        {
            void LoadData() override
            {
                TTestControl::LoadData();
                GetMem()->SetModified(true);
            }
        };
        TReporting c;
        Bind(c, AddrTS, mlInt, 7, stByte);
        f.Devices.BindControl(&c);
        f.Devices.ReadDevice(f.Devices.DeviceByAddr(AddrTS), StorableMemories);
        QVERIFY(f.Item(AddrTS, mlInt)->IsValid());
        QVERIFY(!f.Item(AddrTS, mlInt)->IsModified());
    }

    // A reset reads a memory that is not yet valid before putting defaults into it; a second reset
    // on the now valid memory reads nothing.
    void resetPutsDefaultsWithoutWriting()
    {
        TSimFixture f;
        TTestControl &c = f.Control(AddrValidator, mlInt, 30, stByte);
        c.Default = 0x42;
        int modified = 0;
        f.Devices.OnModified = [&] { ++modified; };
        TLanDevice *validator = f.Devices.DeviceByAddr(AddrValidator);
        // The memory is read first (defaults go into the module's own image), once.
        f.Devices.ResetDevice(validator, StorableMemories);
        QCOMPARE(CountTo(f.Sent(), AddrValidator, 87), 1);
        f.Sim->ClearTrace();
        f.Devices.ResetDevice(validator, StorableMemories);
        QCOMPARE(c.Value, 0x42);
        TDeviceMemoryItem *item = f.Item(AddrValidator, mlInt);
        QVERIFY(item->IsValid());
        QVERIFY(item->IsModified());
        // The modified callback fires at least once; the exact number of calls is not fixed.
        QVERIFY(modified >= 1);
        QCOMPARE(CountTo(f.Sent(), AddrValidator, 87), 0);
        // The default reaches the module with the next write.
        f.Devices.WriteDevice(validator, StorableMemories);
        QCOMPARE(std::uint8_t(f.Module(AddrValidator, mlInt, 30, 1)[0]), std::uint8_t{0x42});
    }

    // Only modules 2, 3 and 20 answer on this bus, so ReadAll leaves TS invalid. WriteAll writes
    // the other two modules and finishes each one.
    void readAllAndWriteAll()
    {
        TSimFixture f(QStringLiteral("broadcast=0;poll=0;modules=2,3,20"));
        TTestControl &gsm = f.Control(AddrGSM, mlInt, 5, stByte);
        TTestControl &main = f.Control(AddrMain, mlExt, 5, stByte);
        TTestControl &ts = f.Control(AddrTS, mlInt, 5, stByte);
        f.Devices.ReadAll();
        QCOMPARE(gsm.Value, int(std::uint8_t(f.Module(AddrGSM, mlInt, 5, 1)[0])));
        QCOMPARE(main.Value, int(std::uint8_t(f.Module(AddrMain, mlExt, 5, 1)[0])));
        QVERIFY(!f.Item(AddrTS, mlInt)->IsValid()); // not on the bus
        gsm.UserSets(0x31);
        main.UserSets(0x32);
        ts.UserSets(0x33);
        f.Devices.WriteAll();
        QCOMPARE(f.Module(AddrGSM, mlInt, 5, 1), QByteArray("\x31", 1));
        QCOMPARE(f.Module(AddrMain, mlExt, 5, 1), QByteArray("\x32", 1));
        QTRY_COMPARE(f.Sim->FinishCount(AddrGSM), 1);
        QTRY_COMPARE(f.Sim->FinishCount(AddrMain), 1);
    }

    // A module's answer with command 48 is stored in its message memory and reaches the bound
    // control. Because it is handled, it is not passed on to the monitor log.
    void messagesFromTheBusReachTheirMemory()
    {
        TSimFixture f;
        TTestControl &level = f.Control(AddrMicrowave1, mlMsg, 0, stArray, 2);
        TLanMsg msg;
        msg.Src = AddrMicrowave1;
        msg.Dst = AddrPC;
        msg.Cmd = 48;
        msg.IsAnswer = true;
        msg.DataLen = 2;
        msg.Data[0] = 0x12;
        msg.Data[1] = 0x34;
        f.Sim->SendFromModule(msg);
        QTRY_COMPARE(level.Bytes, QByteArray("\x12\x34", 2));
        QCOMPARE(f.Log().Messages.size(), std::size_t{0}); // handled: not in the monitor
    }

    // Refresh only queues its requests, 48 and then 3, on the adapter; they go on the bus as the
    // test sends them one by one.
    void refreshPollsGoOnTheBus()
    {
        TSimFixture f;
        auto *ts = dynamic_cast<TMsgMemoryItem *>(f.Item(AddrTS, mlMsg));
        TTestControl &version = f.Control(AddrTS, mlMsg, 0, stArray, 2);
        ts->Refresh();
        QCOMPARE(f.Adapter.QueuedCount(), 2);
        f.Adapter.SendNextQueued();
        f.Adapter.SendNextQueued();
        QTRY_COMPARE(f.Sent().size(), std::size_t{2});
        for (const TLanMsg &m : f.Sent()) {
            QCOMPARE(m.Dst, std::uint8_t{AddrTS});
            QVERIFY(m.IsRequest);
        }
        QCOMPARE(f.Sent()[0].Cmd, std::uint8_t{48});
        QCOMPARE(f.Sent()[1].Cmd, std::uint8_t{3});
        // The module's version answer fills the memory and the control.
        QTRY_VERIFY(version.Bytes != QByteArray(2, '\0'));
    }

    // BindControls walks the object tree below the page, including grandchildren, and reports
    // progress per module, ending with an empty text. A control whose module does not exist stays
    // unbound.
    void bindControlsFindsNestedControls()
    {
        TLanDevices devices;
        QObject page;
        struct TWidgetLike : QObject, TTestControl
        {
        };
        auto *panel = new QObject(&page);
        auto *a = new TWidgetLike;
        a->setParent(panel);
        Bind(*a, AddrGSM, mlInt, 1, stByte);
        auto *b = new TWidgetLike;
        b->setParent(&page);
        Bind(*b, 99, mlInt, 1, stByte); // no such module
        QStringList texts;
        devices.BindControls(&page, [&](const QString &text) { texts << text; });
        QCOMPARE(a->GetMem(), devices.ItemByAddr(AddrGSM, mlInt));
        QCOMPARE(b->GetMem(), nullptr);
        QCOMPARE(texts, QStringList({QString::fromUtf16(u"Загрузка элементов: "),
                                     QString::fromUtf16(u"Загрузка элементов: GSM"), QString()}));
        QCOMPARE(devices.ItemByAddr(AddrGSM, mlInt)->Listeners().size(), std::size_t{1});
        // Deleting a bound control removes it from its memory's listeners.
        delete a;
        QVERIFY(devices.ItemByAddr(AddrGSM, mlInt)->Listeners().empty());
    }
};

QTEST_GUILESS_MAIN(TstLanDevices)
#include "tst_landevices.moc"
