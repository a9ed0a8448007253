/*
 * Tests how the device list's message dispatcher, installed as the adapter's message hook, stores
 * bus messages into each device's mlMsg memory. It checks which image bytes each source,
 * destination and command reach, and whether a message still appears on the bus monitor. TFixture
 * wires an adapter, a TLanRW and a TLanDevices together and fills every message image with 0xA0.
 * Tests feed messages through ProcessMessage and read back image bytes, control loads and the
 * monitor's message list. Further cases cover GSM status logging, errors thrown by controls, and
 * Refresh with its per-byte received marks.
 */
#include <QTest>

#include "bound/testcontrol.h"
#include "buslink/adapter.h"
#include "buslink/noticelist.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "devmem/msgmemoryitem.h"

using namespace korvan;
using korvan::test::Bind;
using korvan::test::TTestControl;

using TBytes = QList<int>;
// Expected image bytes: address and value.
using TStores = QList<QPair<int, int>>;
Q_DECLARE_METATYPE(TBytes)
Q_DECLARE_METATYPE(TStores)

namespace {

// Builds a bus message that counts as an answer only when it is addressed to the PC. Data gets as
// many bytes as given, and DataLen is set to match.
TLanMsg Message(int src, int dst, int cmd, const TBytes &data)
{
    TLanMsg msg;
    msg.Src = static_cast<std::uint8_t>(src);
    msg.Dst = static_cast<std::uint8_t>(dst);
    msg.Cmd = static_cast<std::uint8_t>(cmd);
    msg.IsAnswer = dst == AddrPC;
    msg.DataLen = static_cast<std::uint8_t>(data.size());
    for (int i = 0; i < data.size(); ++i)
        msg.Data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(data[i]);
    return msg;
}

// The device list as the main window wires it: its dispatcher is the adapter's message hook
// and the adapter's notice list stands for the bus monitor.
class TFixture
{
public:
    TFixture()
    {
        devices.SetRW(&rw);
        devices.InstallMessageHook(adapter);
        // Every image starts from a known non-zero pattern, so stores are visible.
        for (int d = 0; d < devices.Count(); ++d) {
            TDeviceMemoryItem *item = devices.Device(d)->ItemByMemID(mlMsg);
            for (int a = 0; a < item->Size(); ++a)
                item->Data()[a] = 0xA0;
        }
    }
    // The hook is removed before the members are destroyed; devices, declared last, is destroyed
    // first, so the adapter must not keep a hook into it.
    ~TFixture() { adapter.SetMessageHook(nullptr); }

    // The adapter's logger is cast to a TNoticeList, and its Messages are what the monitor would
    // show.
    TNoticeList &Monitor() { return *static_cast<TNoticeList *>(adapter.Logger()); }
    TDeviceMemoryItem *Msg(int address) { return devices.ItemByAddr(address, mlMsg); }

    TAdapter adapter;
    // rw is built with &adapter; adapter is declared first, so it is constructed before rw.
    TLanRW rw{&adapter};
    TLanDevices devices;
};

} // namespace

class TstMsgMemory : public QObject
{
    Q_OBJECT

private slots:
    void storing_data()
    {
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("dst");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<TBytes>("data");
        QTest::addColumn<int>("memory"); // whose message memory is inspected
        QTest::addColumn<TStores>("stores");
        // shown tells whether the monitor receives the message, that is, whether the dispatcher
        // did not take it as handled.
        QTest::addColumn<bool>("shown");

        // Main unit broadcast (dst 0), command 3: 0xC5 and 0x45 differ only in bit 7, which
        // becomes the stored flag value at 69.
        QTest::newRow("main: state flag set")
            << 2 << 0 << 3 << TBytes{0xC5} << 2 << TStores{{69, 1}} << true;
        QTest::newRow("main: state flag clear")
            << 2 << 0 << 3 << TBytes{0x45} << 2 << TStores{{69, 0}} << true;
        QTest::newRow("main: mode")
            << 2 << 0 << 7 << TBytes{0x05} << 2 << TStores{{129, 5}} << true;
        QTest::newRow("main: 55") << 2 << 0 << 55 << TBytes{0x33} << 2 << TStores{{144, 0x33}}
                                  << false;
        QTest::newRow("main: 56") << 2 << 0 << 56 << TBytes{0x34} << 2 << TStores{{145, 0x34}}
                                  << false;
        QTest::newRow("main: level to shock sensor")
            << 2 << 20 << 0 << TBytes{9} << 2 << TStores{{135, 9}} << true;
        QTest::newRow("main: level to microwave 2")
            << 2 << 22 << 0 << TBytes{7} << 2 << TStores{{137, 7}} << true;
        // Five version bytes fill 130..134, and 135 keeps the 0xA0 pattern, so nothing is written
        // past the data.
        QTest::newRow("main: version")
            << 2 << 1 << 48 << TBytes{1, 2, 3, 4, 5} << 2
            << TStores{{130, 1}, {131, 2}, {132, 3}, {133, 4}, {134, 5}, {135, 0xA0}} << false;
        // Command 53 is not stored contiguously: the first four bytes go to 140..143 and the fifth
        // to 146, skipping 144.
        QTest::newRow("main: 53") << 2 << 1 << 53 << TBytes{1, 2, 3, 4, 5} << 2
                                  << TStores{{140, 1}, {141, 2}, {142, 3},
                                             {143, 4}, {146, 5}, {144, 0xA0}}
                                  << false;
        QTest::newRow("main: clock")
            << 2 << 1 << 117 << TBytes{9, 1, 2, 3, 4, 5, 6} << 2
            << TStores{{138, 9}, {139, 1}, {140, 2}, {141, 3}, {142, 4}, {143, 5}, {144, 6}}
            << false;
        QTest::newRow("main: listed but not stored")
            << 2 << 1 << 49 << TBytes{1} << 2 << TStores{} << true;

        QTest::newRow("gsm: measurements") << 3 << 1 << 40 << TBytes{1, 2, 3, 4, 5, 6} << 3
                                           << TStores{{19, 1}, {24, 6}, {25, 0xA0}} << false;
        // A three-byte command 43 fills 4..6 and sets bytes 7 and 17 to 255, while 3 and 18 keep
        // the 0xA0 pattern.
        QTest::newRow("gsm: 43 with three bytes")
            << 3 << 1 << 43 << TBytes{1, 2, 3} << 3
            << TStores{{3, 0xA0}, {4, 1}, {5, 2}, {6, 3}, {7, 255}, {17, 255}, {18, 0xA0}} << false;
        QTest::newRow("gsm: clock") << 3 << 1 << 44 << TBytes{1, 2, 3, 4, 5, 6, 7} << 3
                                    << TStores{{49, 1}, {55, 7}} << false;
        QTest::newRow("gsm: version")
            << 3 << 1 << 48 << TBytes{0x50, 2} << 3 << TStores{{2, 0x50}, {3, 2}} << false;
        QTest::newRow("gsm: timer 3") << 3 << 1 << 66 << TBytes{1, 2, 3, 4} << 3
                                      << TStores{{41, 1}, {44, 4}, {45, 0xA0}} << false;

        QTest::newRow("slave: state")
            << 4 << 1 << 3 << TBytes{0x11} << 4 << TStores{{2, 0x11}} << false;
        QTest::newRow("slave: version")
            << 4 << 1 << 48 << TBytes{3, 4} << 4 << TStores{{0, 3}, {1, 4}} << false;
        // Slave command 4 is stored only when broadcast; when addressed it is left for the
        // monitor.
        QTest::newRow("slave: broadcast 4")
            << 4 << 0 << 4 << TBytes{0x22} << 4 << TStores{{3, 0x22}} << false;
        QTest::newRow("slave: addressed 4 ignored")
            << 4 << 1 << 4 << TBytes{0x22} << 4 << TStores{{3, 0xA0}} << true;
        QTest::newRow("ts: broadcast state")
            << 5 << 0 << 3 << TBytes{0x12} << 5 << TStores{{2, 0x12}} << false;

        QTest::newRow("validator: 49 stores nothing")
            << 14 << 1 << 49 << TBytes{1} << 14 << TStores{} << true;
        // The validator stores four state bytes when addressed but only three when broadcast,
        // leaving byte 5 untouched.
        QTest::newRow("validator: addressed state")
            << 14 << 1 << 3 << TBytes{1, 2, 3, 4} << 14 << TStores{{2, 1}, {3, 2}, {4, 3}, {5, 4}}
            << false;
        QTest::newRow("validator: broadcast state")
            << 14 << 0 << 3 << TBytes{1, 2, 3, 4} << 14
            << TStores{{2, 1}, {3, 2}, {4, 3}, {5, 0xA0}} << false;
        QTest::newRow("validator: 114")
            << 14 << 0 << 114 << TBytes{8} << 14 << TStores{{6, 8}} << false;

        // A shock level sent to the main unit is stored and still shown; sent to the program, it
        // is stored and hidden.
        QTest::newRow("shock: level to the main unit")
            << 20 << 2 << 0 << TBytes{0x44} << 20 << TStores{{3, 0x44}} << true;
        QTest::newRow("shock: level to the program")
            << 20 << 1 << 0 << TBytes{0x45} << 20 << TStores{{3, 0x45}} << false;
        QTest::newRow("shock: broadcast state")
            << 20 << 0 << 3 << TBytes{0x46} << 20 << TStores{{2, 0x46}} << true;
        QTest::newRow("shock: sensitivity")
            << 20 << 1 << 49 << TBytes{0x47} << 20 << TStores{{1, 0x47}} << false;
        QTest::newRow("microwave: version")
            << 21 << 1 << 48 << TBytes{1, 2} << 21 << TStores{{0, 1}, {1, 2}} << false;
        QTest::newRow("tilt: state")
            << 23 << 1 << 3 << TBytes{0x48} << 23 << TStores{{2, 0x48}} << false;
        // Source 6 has no device, so nothing is stored (checked on the main unit's byte 130) and
        // the monitor shows the message.
        QTest::newRow("unknown module goes nowhere")
            << 6 << 1 << 48 << TBytes{1, 2} << 2 << TStores{{130, 0xA0}} << true;
        QTest::newRow("command outside the set")
            << 3 << 1 << 46 << TBytes{1} << 3 << TStores{} << true;
    }

    void storing()
    {
        QFETCH(int, src);
        QFETCH(int, dst);
        QFETCH(int, cmd);
        QFETCH(TBytes, data);
        QFETCH(int, memory);
        QFETCH(TStores, stores);
        QFETCH(bool, shown);

        TFixture f;
        TDeviceMemoryItem *item = f.Msg(memory);
        // The state flag clear case needs the flag set first.
        if (memory == AddrMain) item->Data()[69] = 1;
        const std::vector<std::uint8_t> before = item->Image();
        f.adapter.ProcessMessage(Message(src, dst, cmd, data));
        for (const auto &s : stores)
            QCOMPARE(int(item->Image()[static_cast<std::size_t>(s.first)]), s.second);
        // With no expected stores, the whole image must be unchanged.
        if (stores.isEmpty()) QVERIFY(item->Image() == before);
        QCOMPARE(f.Monitor().Messages.size(), std::size_t(shown ? 1 : 0));
    }

    void controlsFollowTheMessages()
    {
        TFixture f;
        TTestControl flag;
        Bind(flag, AddrMain, mlMsg, 69, stBit);
        TTestControl version;
        Bind(version, AddrGSM, mlMsg, 2, stArray, sb0, 2);
        QVERIFY(f.devices.BindControl(&flag));
        QVERIFY(f.devices.BindControl(&version));
        // The flag at 69 follows bit 7 of the broadcast: 0xC5 sets it and 0x45 clears it, and each
        // of these reloads the control.
        f.adapter.ProcessMessage(Message(2, 0, 3, {0xC5}));
        QCOMPARE(flag.Value, 1);
        QCOMPARE(flag.Loads, 1);
        f.adapter.ProcessMessage(Message(2, 0, 3, {0x45}));
        QCOMPARE(flag.Value, 0);
        // Another flag's broadcast leaves this control alone.
        f.adapter.ProcessMessage(Message(2, 0, 3, {0xC6}));
        QCOMPARE(flag.Loads, 2);
        // The GSM version answer lands at bytes 2..3 and loads the two-byte array once.
        f.adapter.ProcessMessage(Message(3, 1, 48, {0x50, 0x07}));
        QCOMPARE(version.Bytes, QByteArray("\x50\x07", 2));
        QCOMPARE(version.Loads, 1);
    }

    // A control that throws while loading is reported through OnError with its name. The message's
    // other bytes are still stored, such as 2 at 131.
    void failingControlDoesNotEscapeTheDispatcher()
    {
        TFixture f;
        QStringList errors;
        f.devices.OnError = [&](const QString &text) { errors << text; };
        TTestControl broken(QStringLiteral("KVRadioGroup33"));
        Bind(broken, AddrMain, mlMsg, 130, stDate);
        f.devices.BindControl(&broken);
        TTestControl fine;
        Bind(fine, AddrMain, mlMsg, 131, stByte);
        f.devices.BindControl(&fine);
        f.adapter.ProcessMessage(Message(2, 1, 48, {1, 2, 3, 4, 5}));
        QCOMPARE(errors,
                 QStringList{QString::fromUtf16(u"KVRadioGroup33: Недопустимый тип данных (9)")});
        QCOMPARE(int(f.Msg(AddrMain)->Image()[131]), 2);
        // Not taken for handled: the monitor still shows it.
        QCOMPARE(f.Monitor().Messages.size(), std::size_t{1});
    }

    // The GSM state broadcast reaches the monitor for the first message and then only when bit 7
    // differs from the previous status. For 00, 01, 80, 81, 01, 7F the counts are 1, 1, 2, 2, 3,
    // 3. Every status and its second byte are still stored at 57 and 58.
    void gsmStatusIsLoggedWhenBit7Changes()
    {
        TFixture f;
        const QList<int> statuses{0x00, 0x01, 0x80, 0x81, 0x01, 0x7F};
        const QList<int> logged{1, 1, 2, 2, 3, 3};
        for (int i = 0; i < statuses.size(); ++i) {
            f.adapter.ProcessMessage(Message(3, 0, 3, {statuses[i], 0x10 + i}));
            QCOMPARE(int(f.Monitor().Messages.size()), logged[i]);
            QCOMPARE(int(f.Msg(3)->Image()[57]), statuses[i]);
            QCOMPARE(int(f.Msg(3)->Image()[58]), 0x10 + i);
        }
        QCOMPARE(int(f.Monitor().Messages.back().FirstDataByte()), 0x01);
    }

    // The number of polls each device queues when its message memory is refreshed.
    void refresh_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("queued");
        QTest::newRow("main unit") << 2 << 2;
        QTest::newRow("gsm") << 3 << 6;
        QTest::newRow("slave") << 4 << 2;
        QTest::newRow("ts") << 5 << 2;
        QTest::newRow("validator") << 14 << 2;
        QTest::newRow("shock sensor") << 20 << 4;
        QTest::newRow("tilt sensor") << 23 << 4;
    }

    void refresh()
    {
        QFETCH(int, address);
        QFETCH(int, queued);
        TFixture f;
        auto *item = dynamic_cast<TMsgMemoryItem *>(f.Msg(address));
        QVERIFY(item);
        TTestControl control;
        Bind(control, static_cast<std::uint8_t>(address), mlMsg, 1, stByte);
        f.devices.BindControl(&control);
        // The control holds 0xA0 beforehand, so its reload to 0 is visible.
        control.Value = 0xA0;
        QVERIFY(!item->IsValid());
        // Refresh on an invalid message memory makes it valid, zeroes the image, reloads the bound
        // controls and queues the device's polls.
        item->Refresh();
        QVERIFY(item->IsValid());
        QVERIFY(std::all_of(item->Image().begin(), item->Image().end(),
                            [](std::uint8_t b) { return b == 0; }));
        QCOMPARE(control.Value, 0);
        // The polls wait in the paced queue (the adapter is not even connected).
        QCOMPARE(f.adapter.QueuedCount(), queued);
        // Invalidation follows the device.
        f.devices.DeviceByAddr(address)->InvalidateItems();
        QVERIFY(!item->IsValid());
    }

    // What came from the module since the last refresh, byte by byte: a control reloaded
    // because one of its bytes came may still hold the refresh's zero in another.
    void receivedSinceTheRefresh()
    {
        TFixture f;
        auto *item = dynamic_cast<TMsgMemoryItem *>(f.Msg(20));
        QVERIFY(item);
        TTestControl version;
        Bind(version, 20, mlMsg, 0, stArray, sb0, 2);
        f.devices.BindControl(&version);
        item->Refresh();
        QVERIFY(!item->Received(0) && !item->Received(1) && !item->Received(2));
        // The command-49 answer brings the second version byte alone; the control loads both.
        const int loads = version.Loads;
        // Command 49 from the shock sensor to the PC stores byte 1 only.
        f.adapter.ProcessMessage(Message(20, 1, 49, {4}));
        QCOMPARE(version.Loads, loads + 1);
        QVERIFY(!item->Received(0));
        QVERIFY(item->Received(1));
        // The static form gives the same answer as the member for a message memory.
        QVERIFY(!TMsgMemoryItem::Received(item, 0));
        f.adapter.ProcessMessage(Message(20, 1, 48, {1, 4}));
        QVERIFY(item->Received(0) && item->Received(1));
        // Addresses out of range, -1 and Size(), read as not received.
        QVERIFY(!item->Received(2) && !item->Received(-1) && !item->Received(item->Size()));
        // Refresh clears every received mark.
        item->Refresh();
        QVERIFY(!item->Received(0) && !item->Received(1));
        // A memory that is no message memory holds nothing to wait for.
        QVERIFY(TMsgMemoryItem::Received(f.devices.ItemByAddr(2, mlExt), 0));
    }

    // With no channel set on the list, Refresh still makes the item valid.
    void refreshWithoutAdapter()
    {
        TLanDevices devices;
        auto *item = dynamic_cast<TMsgMemoryItem *>(devices.ItemByAddr(AddrTS, mlMsg));
        item->Refresh();
        QVERIFY(item->IsValid());
    }
};

QTEST_GUILESS_MAIN(TstMsgMemory)
#include "tst_msgmemory.moc"
