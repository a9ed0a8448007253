/*
 * Drives reads and writes of a simulated system whose modules go silent or answer wrongly part way
 * through. It checks what the user is asked and told, what stays dirty or unread, and what
 * actually reaches the module. Each test builds a TSimFixture and registers test controls on a
 * memory. It then scripts the simulator (silence after a count of answers, wrong answers) and the
 * question handler (answers queued in Questions.Answers, questions recorded in Asked, notes in
 * Told). Most tests freeze the clock, so only one presence query is sent and the answer counts
 * passed to SilentAfter are exact. Messages are counted by command through f.Sent, usually after
 * ClearTrace so only the step being measured is counted.
 */
#include "simfixture.h"

#include "devmem/devmemerrors.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// The exact text asked when a block of the main unit's settings memory cannot be read; tests
// compare the whole list of asked questions against it, so any change to the wording must be made
// here too.
const QString ReadQuestion = QString::fromUtf16(
    u"Ошибка при чтении: \"Главный модуль : Память настроек\"\r\n Повторить чтение?");
// The write question is checked only by its start and end, because its middle carries byte counts
// that differ from test to test.
const QString WriteQuestionStart =
    QString::fromUtf16(u"Элемент недоступен: \"Главный модуль : Память настроек\"\r\n");
// The closing part of every write question, checked with endsWith by CheckWriteQuestion.
const QString WriteQuestionEnd = QString::fromUtf16(u"\r\n Продолжить запись?");

// The write question names the memory, what reached the module and why the rest did not.
void CheckWriteQuestion(const QStringList &asked, const QString &start, const QString &reached)
{
    // Exactly one question is expected for each failing write pass.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].startsWith(start), qPrintable(asked[0]));
    QVERIFY2(asked[0].endsWith(WriteQuestionEnd), qPrintable(asked[0]));
    // reached is the count text a test expects, such as one byte of three for a pass that got one
    // of three clusters through.
    QVERIFY2(asked[0].contains(reached), qPrintable(asked[0]));
    QVERIFY2(
        asked[0].contains(QString::fromUtf16(u"остальные изменения не записаны и ждут записи")),
        qPrintable(asked[0]));
}

// The clock stands still: the first presence query is the only one.
void FreezeClock(TSimFixture &f)
{
    // A constant tick means no time ever passes for the device list. Only the first presence query
    // is sent, and every later answer the simulator counts is a block answer.
    f.Devices.SetTickSource([] { return 100000u; });
}

// This many more answers (presence or blocks), then silence.
void SilentAfter(TSimFixture &f, int answers)
{
    // The simulator counts down every later answer of the main unit, so a presence reply uses one
    // of them if it comes after this call.
    f.Sim->SetSilentAfter(AddrMain, answers);
}

void ModuleReturns(TSimFixture &f)
{
    // -1 lifts the silence so the module answers everything again; tests call this from OnAsk so
    // that a Yes answer finds the module back.
    f.Sim->SetSilentAfter(AddrMain, -1);
}

} // namespace

class TstTransferFailure : public QObject
{
    Q_OBJECT

private slots:
    void readRepeatedAfterYes()
    {
        TSimFixture f;
        // 64 bytes: four clusters of 16, eight blocks.
        FreezeClock(f);
        // 64 bytes in eight blocks is eight bytes a block, so silence after three blocks falls at
        // byte 24.
        TTestControl &c = f.Control(AddrMain, mlExt, 0, stArray, 64);
        SilentAfter(f, 1 + 3); // the presence query and three blocks
        f.Questions.Answers = {TQuestionAnswer::Yes};
        // The hook runs when the question is asked, so the repeated read after Yes finds the
        // module answering.
        f.Questions.OnAsk = [&](const QString &) { ModuleReturns(f); };
        f.Devices.ReadDevice(f.Devices.DeviceByAddr(AddrMain), StorableMemories);
        QCOMPARE(f.Questions.Asked, QStringList{ReadQuestion});
        QCOMPARE(c.Bytes, f.Module(AddrMain, mlExt, 0, 64));
        // The repeated read replaces the partial one, leaving the memory valid and equal to the
        // module.
        QVERIFY(f.Item(AddrMain, mlExt)->IsValid());
        // Three blocks, the fourth tried three times, then the whole memory again.
        QCOMPARE(f.Sent(88).size(), std::size_t{3 + 3 + 8});
        // Two retries noted, then the failure.
        QCOMPARE(f.Log().CountOf(NoticeNoAnswer), 3);
        QCOMPARE(f.Log().Notices.back().Text,
                 QString::fromUtf16(u"Главный модуль не отвечает на запрос"));
    }

    void readEndedByNoLeavesTheMemoryUnread()
    {
        TSimFixture f;
        TTestControl &c = f.Control(AddrMain, mlExt, 0, stArray, 64);
        // A bit control at byte 40 of the same memory, used later to make a change in a memory
        // that is no longer read.
        TTestControl &flag = f.Control(AddrMain, mlExt, 40, stBit, 0, sb3);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        TLanDevice *main = f.Devices.DeviceByAddr(AddrMain);
        FreezeClock(f);
        // A good read first: the failure must also undo an earlier success.
        f.Devices.ReadDevice(main, StorableMemories);
        QVERIFY(item->IsValid());
        const QByteArray old = f.Module(AddrMain, mlExt, 0, 64);
        // New module content after the good read lets the test tell bytes taken from the failed
        // read apart from the earlier image.
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, 0, QByteArray(64, '\x11')));
        // With the clock frozen there is no presence query, so three answers are three blocks:
        // bytes 0 to 23 arrive and byte 24 does not.
        SilentAfter(f, 3);
        f.Questions.Answers = {TQuestionAnswer::No};
        try {
            f.Devices.ReadDevice(main, StorableMemories);
            QFAIL("a failed read ended without an error");
        } catch (const ENoAnswer &e) {
            // 0x18 is 24, the first byte of the fourth block of eight, where the module stopped
            // answering.
            QCOMPARE(e.Address, 0x18);
            QVERIFY(e.Text().contains(QString::fromUtf16(u"Главный модуль : Память настроек")));
            QVERIFY(e.Text().contains(QStringLiteral("18")));
        }
        QCOMPARE(f.Questions.Asked, QStringList{ReadQuestion});
        QVERIFY(!item->IsValid());
        // The blocks that did arrive are the module's; none was made up.
        QCOMPARE(f.Image(AddrMain, mlExt, 0, 24), QByteArray(24, '\x11'));
        // Bytes 24 to 63 keep what the first read brought.
        QCOMPARE(f.Image(AddrMain, mlExt, 24, 40), old.mid(24, 40));

        // Nothing of an unread memory is written, whatever the user changes.
        ModuleReturns(f);
        // Flips the bit whatever it held, so the write pass has a real change to offer.
        flag.UserSets(flag.Value ? 0 : 1);
        c.Bytes = QByteArray(64, '\x22');
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(main, StorableMemories);
        // Neither block writes nor the finish command go out, and the module keeps the content it
        // had.
        QCOMPARE(f.Sent(81).size(), std::size_t{0});
        QCOMPARE(f.Sent(0).size(), std::size_t{0});
        QCOMPARE(f.Sim->FinishCount(AddrMain), 0);
        QCOMPARE(f.Module(AddrMain, mlExt, 0, 64), QByteArray(64, '\x11'));
    }

    void writeFailureKeepsUnconfirmedClustersDirty()
    {
        TSimFixture f;
        // Bytes 1, 20 and 40 fall in three different 16-byte clusters, so the pass needs three
        // block writes.
        TTestControl &a = f.Control(AddrMain, mlExt, 1, stByte);
        TTestControl &b = f.Control(AddrMain, mlExt, 20, stByte);
        TTestControl &c = f.Control(AddrMain, mlExt, 40, stByte);
        TDeviceMemoryItem *item = f.Item(AddrMain, mlExt);
        TLanDevice *main = f.Devices.DeviceByAddr(AddrMain);
        FreezeClock(f);
        f.Devices.ReadDevice(main, StorableMemories);
        const QByteArray before = f.Module(AddrMain, mlExt, 0, 64);
        // XOR with 0x5A always changes the byte, whatever it held.
        a.UserSets(a.Value ^ 0x5A);
        b.UserSets(b.Value ^ 0x5A);
        c.UserSets(c.Value ^ 0x5A);
        f.Sim->ClearTrace();
        // The one remaining answer confirms the first cluster; the cluster holding byte 20 gets
        // none.
        SilentAfter(f, 1);
        f.Questions.Answers = {TQuestionAnswer::Yes};
        f.Devices.WriteDevice(main, StorableMemories);
        CheckWriteQuestion(f.Questions.Asked, WriteQuestionStart,
                           QString::fromUtf16(u"модулю передано 1 байт из 3"));
        // Three clusters, one confirmed; the second tried three times.
        QCOMPARE(f.Sent(81).size(), std::size_t{1 + 3});
        // Only the confirmed cluster is clean. The pass stopped at the failed cluster, so byte 40
        // was never sent and the module still has its old value.
        QVERIFY(!item->IsDirty(1));
        QVERIFY(item->IsDirty(20));
        QVERIFY(item->IsDirty(40));
        QVERIFY(item->IsModified());
        // A failed write leaves the read image valid; only the dirty marks record what is pending.
        QVERIFY(item->IsValid());
        QCOMPARE(f.Module(AddrMain, mlExt, 1, 1), QByteArray(1, char(a.Value)));
        QCOMPARE(f.Module(AddrMain, mlExt, 40, 1), before.mid(40, 1));
        // The pass changed the module, so it is ended with the finish command all the same,
        // and the user is told what stays pending.
        QCOMPARE(f.Sent(0).size(), std::size_t{1});
        QCOMPARE(f.Questions.Told.size(), 1);
        QVERIFY(f.Questions.Told[0].contains(QString::fromUtf16(u"модулю передано 1 байт из 3")));

        // Once the module is back, the rest goes and the pass is finished.
        ModuleReturns(f);
        f.Sim->ClearTrace();
        f.Devices.WriteDevice(main, StorableMemories);
        // Only the two clusters still dirty are sent on the second pass.
        QCOMPARE(f.Sent(81).size(), std::size_t{2});
        // QTRY waits for the finish command to be counted by the simulator.
        QTRY_COMPARE(f.Sim->FinishCount(AddrMain), 1);
        QVERIFY(!item->IsModified());
        QCOMPARE(f.Module(AddrMain, mlExt, 20, 1), QByteArray(1, char(b.Value)));
        QCOMPARE(f.Module(AddrMain, mlExt, 40, 1), QByteArray(1, char(c.Value)));
    }

    void writeEndedByNo()
    {
        TSimFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 8, stByte);
        TLanDevice *main = f.Devices.DeviceByAddr(AddrMain);
        FreezeClock(f);
        f.Devices.ReadDevice(main, StorableMemories);
        a.UserSets(a.Value ^ 1);
        // No answers at all, so the single changed byte at 8 never reaches the module.
        SilentAfter(f, 0);
        // No answer is queued for the question; the test expects the write to end with an
        // exception.
        try {
            f.Devices.WriteDevice(main, StorableMemories);
            QFAIL("a failed write ended without an error");
        } catch (const ELanDev &e) {
            QVERIFY2(e.Text().contains(QString::fromUtf16(
                         u"Главный модуль : Память настроек: модулю передано 0 байт из 1")),
                     qPrintable(e.Text()));
            // The failing address is named as four hex digits, here 8 as 0x0008.
            QVERIFY(e.Text().contains(QStringLiteral("0x0008")));
        }
        CheckWriteQuestion(f.Questions.Asked, WriteQuestionStart,
                           QString::fromUtf16(u"модулю передано 0 байт из 1"));
        QVERIFY(f.Item(AddrMain, mlExt)->IsDirty(8));
        QVERIFY(f.Item(AddrMain, mlExt)->IsModified());
        // Nothing arrived, so unlike a partial pass no finish command is sent.
        QCOMPARE(f.Sim->FinishCount(AddrMain), 0);
    }

    // A whole-system write where the main unit fails in the middle: "Yes" goes on to the
    // next module (the main unit keeps what did not arrive pending); "No" ends the pass and
    // the next module gets nothing.
    void writeAllWithAModuleFailingMidway_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on") << true;
        QTest::newRow("stop") << false;
    }

    void writeAllWithAModuleFailingMidway()
    {
        // goOn picks the answer to the single question and so whether WriteAll throws.
        QFETCH(bool, goOn);
        TSimFixture f;
        TTestControl &a = f.Control(AddrMain, mlExt, 1, stByte);
        TTestControl &b = f.Control(AddrMain, mlExt, 20, stByte);
        // A GSM module change gives WriteAll a second device after the main unit.
        TTestControl &g = f.Control(AddrGSM, mlInt, 4, stByte);
        FreezeClock(f);
        f.Devices.ReadAll();
        const QByteArray mainBefore = f.Module(AddrMain, mlExt, 0, 32);
        const QByteArray gsmBefore = f.Module(AddrGSM, mlInt, 4, 1);
        a.UserSets(a.Value ^ 0x5A);
        b.UserSets(b.Value ^ 0x5A);
        g.UserSets(g.Value ^ 0x5A);
        f.Sim->ClearTrace();
        // The one answer confirms the cluster of byte 1; the cluster of byte 20 fails.
        SilentAfter(f, 1);
        f.Questions.Answers = {goOn ? TQuestionAnswer::Yes : TQuestionAnswer::No};
        bool raised = false;
        try {
            f.Devices.WriteAll();
        } catch (const ELanDev &e) {
            raised = true;
            QVERIFY2(e.Text().contains(QString::fromUtf16(u"модулю передано 1 байт из 2")),
                     qPrintable(e.Text()));
        }
        // Only No turns the failed cluster into an exception from WriteAll.
        QCOMPARE(raised, !goOn);
        CheckWriteQuestion(f.Questions.Asked, WriteQuestionStart,
                           QString::fromUtf16(u"модулю передано 1 байт из 2"));
        // The main unit: the first cluster arrived, the second did not and stays pending.
        QCOMPARE(f.Module(AddrMain, mlExt, 1, 1), QByteArray(1, char(a.Value)));
        QCOMPARE(f.Module(AddrMain, mlExt, 20, 1), mainBefore.mid(20, 1));
        QVERIFY(f.Item(AddrMain, mlExt)->IsDirty(20));
        QVERIFY(f.Item(AddrMain, mlExt)->IsModified());
        // Block writes to the GSM module (its memories have write commands of their own).
        std::size_t toGsm = 0, readBack = 0;
        for (const TLanMsg &m : f.Sent()) {
            toGsm += m.Dst == AddrGSM && m.Cmd >= 80 && m.Cmd <= 83 ? 1 : 0;
            readBack += m.Dst == AddrGSM && m.Cmd >= 87 && m.Cmd <= 90 ? 1 : 0;
        }
        // Yes: one block write and one read-back reach the GSM module, its change lands and is
        // finished.
        if (goOn) {
            QCOMPARE(toGsm, std::size_t{1});
            // What was written is read back.
            QCOMPARE(readBack, std::size_t{1});
            QCOMPARE(f.Module(AddrGSM, mlInt, 4, 1), QByteArray(1, char(g.Value)));
            QVERIFY(!f.Item(AddrGSM, mlInt)->IsModified());
            QTRY_COMPARE(f.Sim->FinishCount(AddrGSM), 1);
        } else {
            // No: the GSM module gets neither writes nor read-backs and keeps its change pending.
            QCOMPARE(toGsm + readBack, std::size_t{0});
            QCOMPARE(f.Module(AddrGSM, mlInt, 4, 1), gsmBefore);
            QVERIFY(f.Item(AddrGSM, mlInt)->IsModified());
        }
    }

    void wrongAnswersAreNotConfirmations_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("memory");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("question");
        // Each row names a device, a memory and a kind of wrong answer. The slave row expects its
        // own question start, because the failing memory belongs to the slave module.
        QTest::newRow("answer with another command")
            << int(AddrMain) << int(mlExt) << int(sim::TSimWrongAnswer::Command)
            << WriteQuestionStart;
        QTest::newRow("answer without the answer flag")
            << int(AddrMain) << int(mlExt) << int(sim::TSimWrongAnswer::NoFlag)
            << WriteQuestionStart;
        QTest::newRow("slave flash echo with a wrong count")
            << int(AddrSlave) << int(mlFlash) << int(sim::TSimWrongAnswer::Echo)
            << QString::fromUtf16(u"Элемент недоступен: \"Slave-модуль : Память данных\"\r\n");
    }

    void wrongAnswersAreNotConfirmations()
    {
        QFETCH(int, address);
        QFETCH(int, memory);
        QFETCH(int, kind);
        QFETCH(QString, question);
        TSimFixture f;
        const auto id = static_cast<TMemoryLocation>(memory);
        // One byte control at address 2, later changed by XOR with 0x0F so the byte always
        // differs.
        TTestControl &a = f.Control(static_cast<std::uint8_t>(address), id, 2, stByte);
        TLanDevice *device = f.Devices.DeviceByAddr(address);
        f.Devices.ReadDevice(device, StorableMemories);
        a.UserSets(a.Value ^ 0x0F);
        // Set after the read, so only the write meets wrong answers.
        f.Sim->SetWrongAnswers(address, static_cast<sim::TSimWrongAnswer>(kind));
        f.Sim->ClearTrace();
        f.Questions.Answers = {TQuestionAnswer::Yes};
        f.Devices.WriteDevice(device, StorableMemories);
        CheckWriteQuestion(f.Questions.Asked, question,
                           QString::fromUtf16(u"модулю передано 0 байт из 1"));
        TDeviceMemoryItem *item = f.Item(address, id);
        QVERIFY(item->IsDirty(2));
        QVERIFY(item->IsModified());
        // A wrong answer counts as no confirmation: the byte stays dirty and no finish command is
        // sent.
        QCOMPARE(f.Sent(0).size(), std::size_t{0});
        QCOMPARE(f.Sim->FinishCount(address), 0);
        // Once the module answers right, the write goes through and is finished.
        f.Sim->SetWrongAnswers(address, sim::TSimWrongAnswer::None);
        f.Devices.WriteDevice(device, StorableMemories);
        QVERIFY(!item->IsModified());
        QTRY_COMPARE(f.Sim->FinishCount(address), 1);
    }

    void wrongCommandReachesTheMonitor()
    {
        TSimFixture f;
        f.Sim->SetWrongAnswers(AddrGSM, sim::TSimWrongAnswer::Command);
        // RW is pointed at the GSM module's internal memory, so the read below goes straight to
        // that device.
        f.RW.SetDevice(f.Devices.DeviceByAddr(AddrGSM));
        f.RW.SetItem(f.Item(AddrGSM, mlInt));
        std::uint8_t buffer[4] = {};
        // A four-byte read answered only with the wrong command ends as no answer.
        QVERIFY_THROWS_EXCEPTION(ENoAnswer, f.RW.Read(0, 4, buffer));
        // The stray answer was not taken for the block; it is shown like any other message.
        QTRY_VERIFY(std::any_of(f.Log().Messages.begin(), f.Log().Messages.end(),
                                [](const TLanMsg &m) { return m.Src == AddrGSM && m.Cmd == 88; }));
    }

    void reloadOfASilentModuleFails()
    {
        TSimFixture f;
        TTestControl &c = f.Control(AddrGSM, mlInt, 4, stHL);
        f.Devices.ReadDevice(f.Devices.DeviceByAddr(AddrGSM), StorableMemories);
        // Loads counts how often the control took new data; a failed reload must leave it
        // unchanged.
        const int loads = c.Loads;
        f.Sim->SetSilent(AddrGSM, true);
        QVERIFY_THROWS_EXCEPTION(ENoAnswer, c.ReloadData());
        QCOMPARE(c.Loads, loads);
        f.Sim->SetSilent(AddrGSM, false);
        // With stHL, byte 4 is the high byte and byte 5 the low one: AB then CD give 0xABCD.
        QVERIFY(f.Sim->SetMemory(AddrGSM, sim::TSimMem::Int, 4, QByteArray("\xAB\xCD", 2)));
        c.ReloadData();
        QCOMPARE(c.Value, 0xABCD);
    }
};

// A console application is enough, since no test here shows a window.
QTEST_GUILESS_MAIN(TstTransferFailure)
#include "tst_transferfailure.moc"
