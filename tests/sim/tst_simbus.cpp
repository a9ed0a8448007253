// The simulated system in process, through Korvan's own bus link ("sim" adapter description):
// presence, access, block transfers of every memory, sensor reads, finish commands, versions.

#include <QtTest>

#include "simtestutil.h"

using namespace korvan;
using namespace korvan::test;
using sim::TSimMem;

namespace {

// One memory of one module: its bus address, which memory, and its size in bytes.
struct TMemCase
{
    int Address;
    TSimMem Mem;
    int Size;
};

// Every memory of the catalogue that is read in blocks.
const TMemCase BlockMemories[] = {
    {2, TSimMem::Ext, 1024},  {2, TSimMem::Flash, 65536}, {2, TSimMem::Ram, 32},
    {3, TSimMem::Ext, 32768}, {3, TSimMem::Int, 512},     {3, TSimMem::Ram, 64},
    {4, TSimMem::Int, 256},   {4, TSimMem::Flash, 8192},  {4, TSimMem::Ram, 16},
    {14, TSimMem::Int, 256},  {14, TSimMem::Flash, 8192}, {14, TSimMem::Ram, 16},
    {5, TSimMem::Int, 256},   {5, TSimMem::Flash, 8192},  {5, TSimMem::Ram, 256},
    {23, TSimMem::Ram, 48},   {23, TSimMem::Int, 256},
};

// Used only for row names; the array is indexed by TSimMem's integer value.
const char *MemName(TSimMem mem)
{
    static const char *const names[] = {"int", "ext", "ram", "flash"};
    return names[int(mem)];
}

// Addresses go on the bus low byte first: 0x0123 gives 0x23 then 0x01.
std::uint8_t Lo(int v)
{
    return std::uint8_t(v & 0xFF);
}
// For the largest address used, 65531 (flash size minus 5), this gives 0xFF with low byte 0xFB.
std::uint8_t Hi(int v)
{
    return std::uint8_t(v >> 8);
}

} // namespace

// Each test starts from the shared simulator reset to quiet options and a new link; tests needing
// other options drop the link and reconnect with their own description.
class TstSimBus : public QObject
{
    Q_OBJECT

    std::unique_ptr<TLinkUnderTest> link;
    // The same simulator the "sim" link talks to, so memory set here is what the link reads.
    sim::TSimulator &Sim() { return sim::Shared(); }

    // The text after "sim:" sets up the simulator for the new link, as the option tests below rely
    // on.
    void Connect(const QString &description = QStringLiteral("sim"))
    {
        link = std::make_unique<TLinkUnderTest>(description);
        QVERIFY(link->adapter.IsConnected());
    }

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }
    // Quiet options keep broadcasts and polls out of the hooked messages between exchanges.
    void init()
    {
        Sim().Reset(QuietOptions());
        Connect();
    }
    void cleanup() { link.reset(); }

    void everyModuleAnswersPresence_data()
    {
        QTest::addColumn<int>("address");
        for (int a : {2, 3, 4, 5, 14, 20, 21, 22, 23})
            QTest::addRow("address %d", a) << a;
    }
    // Command 3 serves as the presence ask throughout; an answer must come within 100 ms.
    void everyModuleAnswersPresence()
    {
        QFETCH(int, address);
        QVERIFY(link->Ask(std::uint8_t(address), 3, {}, 100).has_value());
    }

    void unknownAndRemovedModulesDoNotAnswer()
    {
        QVERIFY(!link->Ask(7, 3, {}, 100)); // an address outside the catalogue
        // A removed module stays silent until it is put back.
        Sim().SetPresent(21, false);
        QVERIFY(!link->Ask(21, 3, {}, 100));
        Sim().SetPresent(21, true);
        QVERIFY(link->Ask(21, 3, {}, 100).has_value());
    }

    // Only the addresses listed in "modules" answer; the others stay silent.
    void modulesOptionLimitsTheBus()
    {
        link.reset();
        Connect(QStringLiteral("sim:modules=2,20;broadcast=0;poll=0"));
        QVERIFY(link->Ask(2, 3, {}, 100).has_value());
        QVERIFY(link->Ask(20, 3, {}, 100).has_value());
        QVERIFY(!link->Ask(3, 3, {}, 100));
        QVERIFY(!link->Ask(23, 3, {}, 100));
    }

    void accessGrantedAndRefused_data()
    {
        QTest::addColumn<int>("address");
        for (int a : {2, 3, 4, 5, 14, 20, 21, 22, 23})
            QTest::addRow("address %d", a) << a;
    }
    // Command 0 with argument 0 asks for access; bit 0x10 of the first answer byte set means
    // refused.
    void accessGrantedAndRefused()
    {
        QFETCH(int, address);
        auto answer = link->Ask(std::uint8_t(address), 0, {0}, 100);
        QVERIFY(answer.has_value());
        QCOMPARE(int((*answer)[0] & 0x10), 0);
        Sim().SetAccessDenied(address, true);
        answer = link->Ask(std::uint8_t(address), 0, {0}, 100);
        QVERIFY(answer.has_value());
        QCOMPARE(int((*answer)[0] & 0x10), 0x10);
        Sim().SetAccessDenied(address, false);
        answer = link->Ask(std::uint8_t(address), 0, {0}, 100);
        QVERIFY(answer.has_value());
        QCOMPARE(int((*answer)[0] & 0x10), 0);
    }

    // "refuse" in the description refuses access on just the listed addresses.
    void refusalFromTheDescription()
    {
        link.reset();
        Connect(QStringLiteral("sim:refuse=3,20;broadcast=0;poll=0"));
        for (int a : {3, 20}) {
            const auto answer = link->Ask(std::uint8_t(a), 0, {0}, 100);
            QVERIFY(answer.has_value());
            QCOMPARE(int((*answer)[0] & 0x10), 0x10);
        }
        const auto granted = link->Ask(2, 0, {0}, 100);
        QVERIFY(granted.has_value());
        QCOMPARE(int((*granted)[0] & 0x10), 0);
    }

    // One unknown option fails the whole description, so nothing connects although "modules=2"
    // alone is valid.
    void badOptionsOpenNothing()
    {
        link.reset();
        TLinkUnderTest bad(QStringLiteral("sim:modules=2;colour=blue"));
        QVERIFY(!bad.adapter.IsConnected());
    }

    void blockReadAtTheEndOfEachMemory_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("mem");
        QTest::addColumn<int>("size");
        for (const TMemCase &c : BlockMemories)
            QTest::addRow("%d %s", c.Address, MemName(c.Mem)) << c.Address << int(c.Mem) << c.Size;
    }
    // Reads use command 87 plus the memory's value, with count, address low, address high; for
    // size 1024 the pattern sits at 1016, requested as {8, 0xF8, 0x03}.
    void blockReadAtTheEndOfEachMemory()
    {
        QFETCH(int, address);
        QFETCH(int, mem);
        QFETCH(int, size);
        // The simulated memory must have exactly the catalogue size.
        QCOMPARE(Sim().Memory(address, TSimMem(mem)).size(), size);
        const TBytes pattern{0xA1, 0xB2, 0x0D, 0x40, 0xC5, 0xD6, 0xE7, 0xF8};
        QVERIFY(Sim().SetMemory(address, TSimMem(mem), size - 8, Bytes(pattern)));
        const int at = size - 8;
        const auto answer =
            link->Exchange(std::uint8_t(address), std::uint8_t(87 + mem), {8, Lo(at), Hi(at)});
        QVERIFY(answer.has_value());
        QCOMPARE(DataOf(*answer), pattern);
        // The answer must not also be flagged as a request.
        QVERIFY(!answer->IsRequest);
    }

    void readInBlocksAsTheChannelDoes()
    {
        // 20 bytes from 0x0123 of the main unit's settings: 8, 8 and 4 bytes.
        QByteArray bytes;
        for (int i = 0; i < 20; ++i)
            bytes.append(char(0x30 + i));
        QVERIFY(Sim().SetMemory(2, TSimMem::Ext, 0x0123, bytes));
        QByteArray got;
        int at = 0x0123;
        for (int n : {8, 8, 4}) {
            // Each read asks only for the bytes still left in its block, and the address advances
            // by that count.
            const auto answer = link->Ask(2, 88, {std::uint8_t(n), Lo(at), Hi(at)});
            QVERIFY(answer.has_value());
            // Only the n requested bytes are taken from the answer.
            got.append(reinterpret_cast<const char *>(answer->data()), n);
            at += n;
        }
        QCOMPARE(got, bytes);
    }

    void blockWriteThenReadBack_data() { blockReadAtTheEndOfEachMemory_data(); }
    void blockWriteThenReadBack()
    {
        QFETCH(int, address);
        QFETCH(int, mem);
        QFETCH(int, size);
        // The write ends exactly on the memory's last byte; a write has no count byte, only
        // address low, address high and the data.
        const int at = size - 5;
        const TBytes bytes{0x11, 0x40, 0x0D, 0x44, 0x55};
        TBytes request{Lo(at), Hi(at)};
        request.insert(request.end(), bytes.begin(), bytes.end());
        const auto answer = link->Exchange(std::uint8_t(address), std::uint8_t(80 + mem), request);
        QVERIFY(answer.has_value());
        // Only the slave module echoes its flash writes.
        if (address == 4 && TSimMem(mem) == TSimMem::Flash)
            QCOMPARE(DataOf(*answer), (TBytes{5, Lo(at), Hi(at)}));
        else
            QCOMPARE(int(answer->DataLen), 0);
        const auto read =
            link->Exchange(std::uint8_t(address), std::uint8_t(87 + mem), {5, Lo(at), Hi(at)});
        QVERIFY(read.has_value());
        QCOMPARE(DataOf(*read), bytes);
        // mid(at) is the memory's last five bytes, so nothing was written past the end.
        QCOMPARE(Sim().Memory(address, TSimMem(mem)).mid(at), Bytes(bytes));
    }

    void writeOfTheGsmSettingsInOneBlock()
    {
        // 3 bytes at 0x0010 of the GSM module's settings: command 80, data 10 00 and the bytes.
        const auto answer = link->Ask(3, 80, {0x10, 0x00, 7, 8, 9});
        QVERIFY(answer.has_value());
        // The three bytes land at 0x10 of the GSM module's internal memory.
        QCOMPARE(Sim().Memory(3, TSimMem::Int).mid(0x10, 3), QByteArray("\x07\x08\x09", 3));
    }

    void sensorsAreReadOneByteAtATime_data()
    {
        QTest::addColumn<int>("address");
        for (int a : {20, 21, 22})
            QTest::addRow("address %d", a) << a;
    }
    // Sensors read one byte per request: command 85 with a single address byte.
    void sensorsAreReadOneByteAtATime()
    {
        QFETCH(int, address);
        QVERIFY(Sim().SetMemory(address, TSimMem::Ram, 5, QByteArray("\x55\x66\x77", 3)));
        for (int at : {5, 6, 7}) {
            const auto answer = link->Exchange(std::uint8_t(address), 85, {std::uint8_t(at)});
            QVERIFY(answer.has_value());
            QCOMPARE(int(answer->DataLen), 1);
            // Expected 0x55, 0x66 and 0x77 for addresses 5, 6 and 7.
            QCOMPARE(int(answer->Data[0]), 0x55 + 0x11 * (at - 5));
        }
        // The last byte of the 48.
        QVERIFY(Sim().SetMemory(address, TSimMem::Ram, 47, QByteArray("\x9A", 1)));
        // Byte 47 is the last of the 48-byte RAM, still reachable with the one-byte address.
        const auto last = link->Ask(std::uint8_t(address), 85, {47});
        QVERIFY(last.has_value());
        QCOMPARE(int((*last)[0]), 0x9A);
        // Neither block reads nor writes.
        QVERIFY(!link->Ask(std::uint8_t(address), 89, {8, 0, 0}, 100));
        const QByteArray before = Sim().Memory(address, TSimMem::Ram);
        QVERIFY(!link->Ask(std::uint8_t(address), 82, {0, 0, 1, 2, 3}, 100));
        // The refused write left the RAM untouched.
        QCOMPARE(Sim().Memory(address, TSimMem::Ram), before);
    }

    // A finish is command 0 with one argument byte; counts says whether that module records it:
    // the main unit counts 0x20 but not 0x21, the slave the reverse.
    void finishCommands_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("argument");
        QTest::addColumn<bool>("counts");
        QTest::newRow("main unit 0x20") << 2 << 0x20 << true;
        QTest::newRow("main unit 0x21") << 2 << 0x21 << false;
        QTest::newRow("GSM 0x20") << 3 << 0x20 << true;
        QTest::newRow("slave 0x21") << 4 << 0x21 << true;
        QTest::newRow("slave 0x20") << 4 << 0x20 << false;
        QTest::newRow("TS 0x21") << 5 << 0x21 << true;
        QTest::newRow("validator 0x21") << 14 << 0x21 << true;
        QTest::newRow("tilt 0x20") << 23 << 0x20 << true;
        QTest::newRow("shock sensor (none)") << 20 << 0x20 << false;
    }
    void finishCommands()
    {
        QFETCH(int, address);
        QFETCH(int, argument);
        QFETCH(bool, counts);
        // Sent without asking for an answer.
        link->SendPlain(std::uint8_t(address), 0, {std::uint8_t(argument)});
        // The bus keeps order: once the next request is answered, the finish was heard.
        QVERIFY(link->Ask(std::uint8_t(address), 3).has_value());
        // Exactly one finish counted, or none.
        QCOMPARE(Sim().FinishCount(address), counts ? 1 : 0);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("version");
        const QString quiet = QStringLiteral("sim:broadcast=0;poll=0");
        QTest::newRow("main unit, generation 3")
            << quiet << 2 << QByteArray("\x03\x01\x28\x02\x09", 5);
        QTest::newRow("main unit, generation 2")
            << quiet + QStringLiteral(";variant=2") << 2 << QByteArray("\x02\x05\x15\x03\x09", 5);
        QTest::newRow("GSM module") << quiet << 3 << QByteArray("\x02\x07", 2);
        QTest::newRow("GSM pager")
            << quiet + QStringLiteral(";pager") << 3 << QByteArray("P\x07", 2);
        QTest::newRow("slave module") << quiet << 4 << QByteArray("\x05\x10", 2);
        QTest::newRow("TS") << quiet << 5 << QByteArray("\x01\x03", 2);
        QTest::newRow("validator") << quiet << 14 << QByteArray("\x01\x02", 2);
        QTest::newRow("shock sensor") << quiet << 20 << QByteArray("\x01\x04", 2);
        QTest::newRow("microwave sensor 2") << quiet << 22 << QByteArray("\x02\x01", 2);
        QTest::newRow("tilt sensor") << quiet << 23 << QByteArray("\x01\x02", 2);
    }
    // Exchange rather than Ask so the whole answer is compared, its length included.
    void versions()
    {
        QFETCH(QString, description);
        QFETCH(int, address);
        QFETCH(QByteArray, version);
        link.reset();
        Connect(description);
        const auto answer = link->Exchange(std::uint8_t(address), 48);
        QVERIFY(answer.has_value());
        QCOMPARE(Bytes(DataOf(*answer)), version);
    }

    void boardConfigurationMatchesTheGeneration()
    {
        // Byte 0 of the main unit's settings: layout A (bit 2) for generation 3.
        const auto answer = link->Ask(2, 88, {1, 0, 0});
        QVERIFY(answer.has_value());
        QCOMPARE(int((*answer)[0] & 0x04), 0x04);
    }

    void memoriesOutliveReconnection()
    {
        // Command 81 writes one byte, 0xAB, at 0x0200 (low byte 0x00, high byte 0x02).
        QVERIFY(link->Ask(2, 81, {0x00, 0x02, 0xAB}).has_value());
        link.reset();
        // A plain "sim" reconnect does not reset the simulator, so the byte must still be there.
        Connect();
        const auto answer = link->Ask(2, 88, {1, 0x00, 0x02});
        QVERIFY(answer.has_value());
        QCOMPARE(int((*answer)[0]), 0xAB);
    }

    void acknowledgementEchoesTheBusFrame()
    {
        // Every frame Korvan sends is acknowledged, even one to an absent module: each send
        // returns with the acknowledgement in, not at the end of the acknowledgement wait.
        for (int i = 0; i < 5; ++i) {
            // Address 7 is outside the catalogue, so no module answers; only the acknowledgement
            // comes back.
            link->SendPlain(7, 9, {std::uint8_t(i)});
            // A zero wait succeeds only if the acknowledgement was already in when the send
            // returned.
            QVERIFY2(link->adapter.Core().WaitAck(std::chrono::milliseconds(0)),
                     qPrintable(QStringLiteral("send %1 not acknowledged").arg(i)));
        }
        // The simulator records every frame, including those to the absent address.
        QCOMPARE(Sim().ReceivedMessages().size(), std::size_t(5));
    }
};

// A test main with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TstSimBus)
#include "tst_simbus.moc"
