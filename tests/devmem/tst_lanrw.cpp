/*
 * Exercises the LAN read/write channel against the simulated bus that TSimFixture provides. Each
 * test points RW at a device with SetDevice and, wherever both calls are used, at one of its
 * memories with SetItem afterwards, then calls Read, Write or Finish. It then checks the messages
 * the simulator saw through Sent, the simulated module memory through Module, and the notices
 * through Log. Together the cases fix the command used for each memory type, the split into blocks
 * of at most 8 bytes with the address sent low byte first, single-byte blocks for sensors, the
 * finish command, the slave's echo check and the stop on a silent module.
 */
#include "simfixture.h"

#include "devmem/devmemerrors.h"

using namespace korvan;
using namespace korvan::test;

class TstLanRW : public QObject
{
    Q_OBJECT

private slots:
    // Reading 20 bytes at 0x0123 splits into three blocks: 8 at 0x0123, 8 at 0x012B and 4 at
    // 0x0133. Each request's data is the block length followed by the address low byte first, so
    // the first block carries 08 23 01.
    void readsInBlocks()
    {
        TSimFixture f;
        QVERIFY(f.Adapter.IsConnected());
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrMain));
        f.RW.SetItem(f.Item(AddrMain, mlExt));
        std::uint8_t buffer[20] = {};
        f.RW.Read(0x0123, 20, buffer);
        const auto sent = f.Sent();
        QCOMPARE(sent.size(), std::size_t{3});
        const QByteArray expected[3] = {QByteArray("\x08\x23\x01", 3),
                                        QByteArray("\x08\x2B\x01", 3),
                                        QByteArray("\x04\x33\x01", 3)};
        for (int i = 0; i < 3; ++i) {
            // Command 88 reads the main unit's mlExt memory; every block carries the PC as source
            // and the module as destination.
            QCOMPARE(sent[static_cast<std::size_t>(i)].Cmd, std::uint8_t{88});
            QCOMPARE(sent[static_cast<std::size_t>(i)].Dst, std::uint8_t{AddrMain});
            QCOMPARE(sent[static_cast<std::size_t>(i)].Src, std::uint8_t{AddrPC});
            QVERIFY(sent[static_cast<std::size_t>(i)].IsRequest);
            QCOMPARE(DataOf(sent[static_cast<std::size_t>(i)]), expected[i]);
        }
        // The buffer must hold exactly the simulated bytes, and a NoticeNoAnswer count of zero
        // shows that no block needed a retry.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 20),
                 f.Module(AddrMain, mlExt, 0x123, 20));
        QCOMPARE(f.Log().CountOf(NoticeNoAnswer), 0);
    }

    // The read command depends only on the memory type, not the module: 87 for mlInt, 88 for
    // mlExt, 89 for mlRam and 90 for mlFlash, as the GSM and tilt rows show for mlInt.
    void readCommands_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("memory");
        QTest::addColumn<int>("cmd");
        QTest::newRow("gsm int") << int(AddrGSM) << int(mlInt) << 87;
        QTest::newRow("gsm ext") << int(AddrGSM) << int(mlExt) << 88;
        QTest::newRow("ts ram") << int(AddrTS) << int(mlRam) << 89;
        QTest::newRow("validator flash") << int(AddrValidator) << int(mlFlash) << 90;
        QTest::newRow("tilt int") << int(AddrTilt) << int(mlInt) << 87;
    }

    void readCommands()
    {
        QFETCH(int, address);
        QFETCH(int, memory);
        QFETCH(int, cmd);
        TSimFixture f;
        const auto id = static_cast<TMemoryLocation>(memory);
        f.RW.SetDevice(f.Devices.DeviceByAddr(address));
        f.RW.SetItem(f.Item(address, id));
        std::uint8_t buffer[10] = {};
        // Ten bytes from address 6 take two blocks, 8 at 6 and 2 at 14, so the second request's
        // data is 02 0E 00.
        f.RW.Read(6, 10, buffer);
        const auto sent = f.Sent();
        QCOMPARE(sent.size(), std::size_t{2});
        QCOMPARE(int(sent[0].Cmd), cmd);
        QCOMPARE(DataOf(sent[1]), QByteArray("\x02\x0E\x00", 3));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 10),
                 f.Module(address, id, 6, 10));
    }

    void writesOneBlock()
    {
        TSimFixture f;
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrGSM));
        f.RW.SetItem(f.Item(AddrGSM, mlInt));
        const std::uint8_t bytes[3] = {0xA1, 0xB2, 0xC3};
        // A write request carries the address low byte first and then the bytes themselves, with
        // no length byte. Three bytes at 0x0010 fit one block and use command 80, the mlInt write.
        f.RW.Write(0x0010, 3, bytes);
        const auto sent = f.Sent();
        QCOMPARE(sent.size(), std::size_t{1});
        QCOMPARE(sent[0].Cmd, std::uint8_t{80});
        QVERIFY(sent[0].IsRequest);
        QCOMPARE(DataOf(sent[0]), QByteArray("\x10\x00\xA1\xB2\xC3", 5));
        QCOMPARE(f.Module(AddrGSM, mlInt, 0x10, 3), QByteArray("\xA1\xB2\xC3", 3));
    }

    void writesInBlocksOfEight()
    {
        TSimFixture f;
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrMain));
        f.RW.SetItem(f.Item(AddrMain, mlExt));
        // Bytes 0x40, 0x41 and so on make each byte's position visible in the sent blocks.
        QByteArray bytes(19, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(0x40 + i);
        // Nineteen bytes from 0x01FE go out as 8 at 0x01FE, 8 at 0x0206 and 3 at 0x020E. The
        // blocks step from the start address and are not aligned to multiples of 8.
        f.RW.Write(0x01FE, 19, reinterpret_cast<const std::uint8_t *>(bytes.constData()));
        const auto sent = f.Sent(81);
        QCOMPARE(sent.size(), std::size_t{3});
        QCOMPARE(DataOf(sent[0]), QByteArray("\xFE\x01", 2) + bytes.mid(0, 8));
        QCOMPARE(DataOf(sent[1]), QByteArray("\x06\x02", 2) + bytes.mid(8, 8));
        QCOMPARE(DataOf(sent[2]), QByteArray("\x0E\x02", 2) + bytes.mid(16, 3));
        QCOMPARE(f.Module(AddrMain, mlExt, 0x1FE, 19), bytes);
    }

    // The shock sensor's memory is read one byte per request with command 85. The data is only the
    // one-byte address, so Read(5, 3) sends 05, 06 and 07.
    void sensorReadsSingleBytes()
    {
        TSimFixture f;
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrShock));
        f.RW.SetItem(f.Item(AddrShock, mlRam));
        std::uint8_t buffer[3] = {};
        f.RW.Read(5, 3, buffer);
        const auto sent = f.Sent();
        QCOMPARE(sent.size(), std::size_t{3});
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sent[static_cast<std::size_t>(i)].Cmd, std::uint8_t{85});
            QCOMPARE(DataOf(sent[static_cast<std::size_t>(i)]), QByteArray(1, char(5 + i)));
        }
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 3),
                 f.Module(AddrShock, mlRam, 5, 3));
    }

    // Writes and Finish for the shock and microwave sensors must put nothing on the bus, so the
    // only message expected is the command 3 of the presence check to the main unit.
    void sensorsAreNotWritten()
    {
        TSimFixture f;
        for (int address : {int(AddrShock), int(AddrMicrowave1), int(AddrMicrowave2)}) {
            f.RW.SetDevice(f.Devices.DeviceByAddr(address));
            f.RW.SetItem(f.Item(address, mlRam));
            const std::uint8_t bytes[2] = {1, 2};
            f.RW.Write(0, 2, bytes);
            f.RW.Finish();
        }
        // A round trip to another module proves nothing else is still on its way.
        QVERIFY(f.Devices.DeviceByAddr(AddrMain)->IsPresent());
        QCOMPARE(f.Sent().size(), std::size_t{1});
        QCOMPARE(f.Sent()[0].Cmd, std::uint8_t{3});
    }

    // Both slave memories accept the write: the flash block comes back as an echo that is
    // compared, while the settings memory takes whatever answer arrives.
    void slaveSettingsTakeAnyAnswer()
    {
        TSimFixture f;
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrSlave));
        f.RW.SetItem(f.Item(AddrSlave, mlFlash));
        const std::uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // The slave echoes its flash blocks; the check passes for a right echo.
        f.RW.Write(0x0100, 10, bytes);
        QCOMPARE(f.Module(AddrSlave, mlFlash, 0x100, 10),
                 QByteArray(reinterpret_cast<const char *>(bytes), 10));
        f.RW.SetItem(f.Item(AddrSlave, mlInt));
        f.RW.Write(0x0004, 2, bytes);
        QCOMPARE(f.Module(AddrSlave, mlInt, 4, 2), QByteArray("\x01\x02", 2));
    }

    void slaveFlashEchoIsChecked()
    {
        TSimFixture f;
        // Echo mode makes the simulated slave answer with a wrong echo, so the flash write must
        // throw ELanDev whose text is the item's full name followed by the write error.
        f.Sim->SetWrongAnswers(AddrSlave, sim::TSimWrongAnswer::Echo);
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrSlave));
        f.RW.SetItem(f.Item(AddrSlave, mlFlash));
        const std::uint8_t bytes[3] = {7, 8, 9};
        try {
            f.RW.Write(0x0200, 3, bytes);
            QFAIL("a wrong echo was accepted");
        } catch (const ELanDev &e) {
            QCOMPARE(e.Text(), QString::fromUtf16(u"Slave-модуль : Память данных - ошибка при "
                                                  u"записи данных"));
        }
        // The settings memory takes the answer as it comes.
        f.RW.SetItem(f.Item(AddrSlave, mlInt));
        f.RW.Write(0x0020, 3, bytes);
        QCOMPARE(f.Module(AddrSlave, mlInt, 0x20, 3), QByteArray("\x07\x08\x09", 3));
    }

    // The finish argument for each module is 0x20 for the main unit, GSM and tilt sensor, and 0x21
    // for the slave, validator and TS.
    void finishCommands_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("arg");
        QTest::newRow("main unit") << int(AddrMain) << 0x20;
        QTest::newRow("gsm") << int(AddrGSM) << 0x20;
        QTest::newRow("slave") << int(AddrSlave) << 0x21;
        QTest::newRow("validator") << int(AddrValidator) << 0x21;
        QTest::newRow("ts") << int(AddrTS) << 0x21;
        QTest::newRow("tilt sensor") << int(AddrTilt) << 0x20;
    }

    void finishCommands()
    {
        QFETCH(int, address);
        QFETCH(int, arg);
        TSimFixture f;
        f.RW.SetDevice(f.Devices.DeviceByAddr(address));
        // Finish sends a command 0 message that is neither a request nor an answer, so nothing
        // waits for a reply; QTRY_COMPARE polls until the simulator has counted it.
        f.RW.Finish();
        QTRY_COMPARE(f.Sim->FinishCount(address), 1);
        const auto sent = f.Sent();
        QCOMPARE(sent.size(), std::size_t{1});
        QCOMPARE(sent[0].Cmd, std::uint8_t{0});
        QCOMPARE(int(sent[0].Dst), address);
        QVERIFY(!sent[0].IsRequest);
        QVERIFY(!sent[0].IsAnswer);
        QCOMPARE(DataOf(sent[0]), QByteArray(1, char(arg)));
    }

    void silentModuleStopsTheRead()
    {
        TSimFixture f;
        // The module answers one request and then stays silent, so the second block, at 0x0123 + 8
        // = 0x012B, is the one reported by ENoAnswer.
        f.Sim->SetSilentAfter(AddrMain, 1);
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrMain));
        f.RW.SetItem(f.Item(AddrMain, mlExt));
        std::uint8_t buffer[20];
        // Filling with 0xCC marks untouched bytes, so a block that never arrived shows in the
        // buffer.
        std::fill(std::begin(buffer), std::end(buffer), std::uint8_t{0xCC});
        try {
            f.RW.Read(0x0123, 20, buffer);
            QFAIL("a silent module was read without an error");
        } catch (const ENoAnswer &e) {
            QCOMPARE(e.Address, 0x012B);
            QCOMPARE(e.Text(), QString::fromUtf16(u"Главный модуль : Память настроек - нет ответа "
                                                  u"на запрос по адресу 0x012b"));
        }
        // The first block arrived, nothing was made up for the second, the third was not asked.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 8),
                 f.Module(AddrMain, mlExt, 0x123, 8));
        QCOMPARE(buffer[8], std::uint8_t{0xCC});
        // The second block was tried three times, each retry noted.
        QCOMPARE(f.Sent(88).size(), std::size_t{1 + 3});
        QCOMPARE(f.Log().CountOf(NoticeNoAnswer), 3);
        // After the retries, the last notice is the one saying the module does not answer.
        QCOMPARE(f.Log().Notices.back().Text,
                 QString::fromUtf16(u"Главный модуль не отвечает на запрос"));
    }

    void silentModuleStopsTheWrite()
    {
        TSimFixture f;
        // With GSM silent after one request, only the block at 0..7 of the 24 bytes reaches the
        // module. The block at 8 fails after its retries and the block at 16 is never sent, so
        // bytes 16..31 must match the snapshot taken before the write.
        f.Sim->SetSilentAfter(AddrGSM, 1);
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrGSM));
        f.RW.SetItem(f.Item(AddrGSM, mlInt));
        const QByteArray before = f.Module(AddrGSM, mlInt, 0, 32);
        QByteArray bytes(24, '\x5A');
        try {
            f.RW.Write(0, 24, reinterpret_cast<const std::uint8_t *>(bytes.constData()));
            QFAIL("a silent module was written without an error");
        } catch (const ENoAnswer &e) {
            QCOMPARE(e.Address, 8);
        }
        QCOMPARE(f.Sent(80).size(), std::size_t{1 + 3});
        QCOMPARE(f.Module(AddrGSM, mlInt, 0, 8), bytes.left(8));
        QCOMPARE(f.Module(AddrGSM, mlInt, 16, 16), before.mid(16, 16));
    }

    // A TLanRW built without an adapter accepts Read, Write and Finish and does nothing: the
    // buffer keeps its 9s and no exception escapes.
    void nothingWithoutAdapter()
    {
        TLanDevices devices;
        TLanRW rw;
        rw.SetDevice(devices.DeviceByAddr(AddrMain));
        rw.SetItem(devices.ItemByAddr(AddrMain, mlExt));
        std::uint8_t buffer[4] = {9, 9, 9, 9};
        rw.Read(0, 4, buffer);
        rw.Write(0, 4, buffer);
        rw.Finish();
        QCOMPARE(buffer[0], std::uint8_t{9});
        // The block size follows the device: 8 for the main unit and 1 when no device is set.
        QCOMPARE(rw.BlockSize(), 8);
        rw.SetDevice(nullptr);
        QCOMPARE(rw.BlockSize(), 1);
    }
};

QTEST_GUILESS_MAIN(TstLanRW)
#include "tst_lanrw.moc"
