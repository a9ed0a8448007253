/*
 * Tests the command window that sends raw bus messages through an adapter. The parse rows check
 * how typed command and cell text become bytes. The remaining slots build the form over an
 * adapter, which is either standalone (left unconnected or pointed at a pseudo-terminal peer) or
 * supplied by TAuxFixture with its simulated modules. They drive the form through its accessors
 * and Send or SendLoop, then compare its cells, status texts and the messages the far side
 * received. One slot checks that a shown form takes over the adapter's message hook and hands it
 * back when hidden or destroyed.
 */
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>

#include "auxfixture.h"
#include "common/ptypeer.h"
#include "shell/aux/testform.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Reads all LanMaxData cells as text, so a comparison covers the whole grid and not just the bytes
// within the chosen length.
QStringList Cells(const TTestForm &form)
{
    QStringList cells;
    for (int i = 0; i < LanMaxData; ++i)
        cells << form.Cell(i);
    return cells;
}

// Formats count bytes from `from` as upper-case two-digit hex joined by spaces, e.g. 0x11, 0x22
// gives "11 22", the same form the grid shows. The uint8_t cast keeps bytes such as 0x88 from
// sign-extending to a negative value.
QString Hex(const QByteArray &bytes, int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out << QStringLiteral("%1")
                   .arg(std::uint8_t(bytes.at(i)), 2, 16, QLatin1Char('0'))
                   .toUpper();
    return out.join(QLatin1Char(' '));
}

// A one-byte message from the main unit to the broadcast address; each call in the hook test uses
// its own command, so every broadcast is a separate event.
TLanMsg Broadcast(std::uint8_t cmd)
{
    TLanMsg msg;
    msg.Src = AddrMain;
    msg.Dst = AddrBroadcast;
    msg.Cmd = cmd;
    msg.DataLen = 1;
    msg.Data[0] = 0x42;
    return msg;
}

} // namespace

class TstTestForm : public QObject
{
    Q_OBJECT

private slots:
    // Offered items parse by their leading hex code, whatever the spacing before the name. A bare
    // hex code is accepted up to 0x7F, so 0x80 (eight bits) is rejected along with names, empty
    // text and a sign.
    void parseCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("cmd");
        QTest::newRow("offered item") << QStringLiteral("05 lmDoControlCmd") << true << 5;
        QTest::newRow("offered item, two spaces") << QStringLiteral("02  lmEvent") << true << 2;
        QTest::newRow("first item") << QStringLiteral("00 lmMessage") << true << 0;
        QTest::newRow("typed hex") << QStringLiteral("58") << true << 0x58;
        QTest::newRow("lower case, blanks") << QStringLiteral("  7f ") << true << 0x7F;
        QTest::newRow("beyond 7 bits") << QStringLiteral("80") << false << 0;
        QTest::newRow("not hex") << QStringLiteral("lmList") << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
        QTest::newRow("negative") << QStringLiteral("-1") << false << 0;
    }

    void parseCommand()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, cmd);
        // Preset to a value no valid row expects, so a parse that reports success without storing
        // a code fails the comparison.
        std::uint8_t parsed = 0xEE;
        QCOMPARE(TTestForm::ParseCommand(text, parsed), valid);
        // After a rejected parse the output byte is not checked.
        if (valid) QCOMPARE(int(parsed), cmd);
    }

    void parseCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("two digits") << QStringLiteral("AB") << 0xAB;
        QTest::newRow("one digit") << QStringLiteral("7") << 7;
        QTest::newRow("lower case") << QStringLiteral("ff") << 0xFF;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("not hex") << QStringLiteral("G1") << 0;
        // "100" is 0x100 = 256, beyond a byte, and must give 0 just like text that is not hex.
        QTest::newRow("more than a byte") << QStringLiteral("100") << 0;
    }

    void parseCell()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(int(TTestForm::ParseCell(text)), value);
    }

    // The destination box has one address more than the source box (23 at index 9), and the
    // slider's range 0..14 matches the grid's 14 columns.
    void controls()
    {
        TAdapter adapter;
        TTestForm form(adapter, {});
        QCOMPARE(form.windowTitle(), QStringLiteral("Команды"));
        QStringList sources;
        QList<int> sourceAddresses;
        for (int i = 0; i < form.SourceBox()->count(); ++i) {
            sources << form.SourceBox()->itemText(i);
            sourceAddresses << form.SourceBox()->itemData(i).toInt();
        }
        QCOMPARE(sources.first(), QStringLiteral("-----"));
        QCOMPARE(sources.last(), QStringLiteral("laRarar2"));
        QCOMPARE(sourceAddresses, (QList<int>{0, 1, 2, 3, 4, 5, 20, 21, 22}));
        QList<int> destinations;
        for (int i = 0; i < form.DestinationBox()->count(); ++i)
            destinations << form.DestinationBox()->itemData(i).toInt();
        QCOMPARE(destinations, (QList<int>{0, 1, 2, 3, 4, 5, 20, 21, 22, 23}));
        QCOMPARE(form.DestinationBox()->itemText(9), QStringLiteral("laTilt"));
        QCOMPARE(form.CommandBox()->count(), 9);
        QCOMPARE(form.CommandBox()->itemText(8), QStringLiteral("08 lmSetAccessMode"));
        QCOMPARE(form.LengthSlider()->minimum(), 0);
        QCOMPARE(form.LengthSlider()->maximum(), 14);
        // Moving the slider must update the length label at once.
        form.LengthSlider()->setValue(9);
        QCOMPARE(form.LengthLabel()->text(), QStringLiteral("9"));
        QCOMPARE(form.Cells()->columnCount(), 14);
    }

    // The window opens showing every byte of the grid, and every caption of the window.
    void opensShowingTheWholeGrid()
    {
        TAdapter adapter;
        TTestForm form(adapter, {});
        form.show();
        // Geometry is only meaningful once the window is exposed, so measurement waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTableWidget *grid = form.Cells();
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
        for (int i = 0; i < grid->columnCount(); ++i) {
            const QRect cell = grid->visualRect(grid->model()->index(0, i));
            // The column index is the failure message, naming the cell that lies outside the
            // viewport.
            QVERIFY2(grid->viewport()->rect().contains(cell), qPrintable(QString::number(i)));
            // "FF" is the widest text a cell holds, so every cell must be at least that wide.
            QVERIFY(cell.width() >= grid->fontMetrics().horizontalAdvance(QStringLiteral("FF")));
        }
        QVERIFY(form.width() >= form.minimumSizeHint().width());
    }

    void remoteRequestFillsTheCells()
    {
        TAuxFixture f;
        const QByteArray bytes("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
        // Known bytes at 0x110 of the main unit's external memory, so the answer to the request
        // can be recognised in the grid.
        QVERIFY(f.Sim->SetMemory(AddrMain, sim::TSimMem::Ext, 0x110, bytes));
        TTestForm form(f.Adapter, {});
        form.SetSource(AddrPC);
        form.SetDestination(AddrMain);
        form.RemoteBox()->setChecked(true);
        form.CommandBox()->setEditText(QStringLiteral("58"));
        form.LengthSlider()->setValue(3);
        form.SetCell(0, QStringLiteral("08"));
        form.SetCell(1, QStringLiteral("10"));
        form.SetCell(2, QStringLiteral("01"));
        // Cell 5 lies beyond the length of 3; the answer must still overwrite it, which shows the
        // whole grid is replaced.
        form.SetCell(5, QStringLiteral("EE"));

        QVERIFY(form.Send());
        const QByteArray memory = f.Sim->Memory(AddrMain, sim::TSimMem::Ext);
        // Eight answer bytes land in cells 0..7 and the remaining six cells read 00.
        QCOMPARE(Cells(form).mid(0, 8).join(QLatin1Char(' ')), Hex(memory, 0x110, 8));
        QCOMPARE(Cells(form).mid(8), QStringList(6, QStringLiteral("00")));

        const std::vector<TLanMsg> sent = f.Sim->ReceivedMessages();
        QCOMPARE(sent.size(), std::size_t{1});
        QCOMPARE(sent[0].Cmd, std::uint8_t{0x58});
        QCOMPARE(sent[0].Src, std::uint8_t{AddrPC});
        QCOMPARE(sent[0].Dst, std::uint8_t{AddrMain});
        QVERIFY(sent[0].IsRequest);
        QCOMPARE(sent[0].DataLen, std::uint8_t{3});
        // Only the first three cells travel as data, with the remote box setting the request flag.
        QCOMPARE(sent[0].Data[2], std::uint8_t{0x01});
    }

    void remoteWithoutAnswerKeepsTheCells()
    {
        // With this option string the main unit leaves the request unanswered, as the status text
        // checked below shows.
        TAuxFixture f(QStringLiteral("broadcast=0;poll=0;silent=2"));
        TTestForm form(f.Adapter, {});
        form.RemoteBox()->setChecked(true);
        form.SetDestination(AddrMain);
        form.CommandBox()->setEditText(QStringLiteral("03"));
        form.SetCell(0, QStringLiteral("5A"));
        const QStringList before = Cells(form);
        // Send reports failure and leaves the grid as it was, including the 5A typed in cell 0.
        QVERIFY(!form.Send());
        QCOMPARE(Cells(form), before);
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Нет ответа"));
        QCOMPARE(f.Log().CountOf(0), 1);
    }

    void plainSend_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Answer checked: request flag") << true;
        QTest::newRow("Answer unchecked") << false;
    }

    void plainSend()
    {
        QFETCH(bool, answer);
        TAuxFixture f;
        // The two bytes at 0x20 must differ from AB CD beforehand, otherwise a stored write could
        // not be seen.
        const QByteArray before = f.Sim->Memory(AddrMain, sim::TSimMem::Ext).mid(0x20, 2);
        QVERIFY(before != QByteArray("\xAB\xCD", 2));
        TTestForm form(f.Adapter, {});
        form.SetDestination(AddrMain);
        form.AnswerBox()->setChecked(answer);
        form.CommandBox()->setEditText(QStringLiteral("51 write"));
        form.LengthSlider()->setValue(4);
        // Five cells but length 4: the fifth value, 99, must not travel, so DataLen is 4.
        const char *cells[] = {"20", "00", "AB", "CD", "99"};
        for (int i = 0; i < 5; ++i)
            form.SetCell(i, QLatin1String(cells[i]));
        QVERIFY(form.Send());
        // A plain send does not wait for the module, so its arrival is polled.
        QTRY_COMPARE(f.Sim->ReceivedMessages().size(), std::size_t{1});
        const TLanMsg sent = f.Sim->ReceivedMessages().front();
        QCOMPARE(sent.Cmd, std::uint8_t{0x51});
        QCOMPARE(sent.IsRequest, answer);
        // Only the request flag follows the answer box; the answer flag stays clear in both rows.
        QVERIFY(!sent.IsAnswer);
        QCOMPARE(sent.DataLen, std::uint8_t{4});
        // The module stores a write only when it is asked to.
        if (answer) {
            QTRY_COMPARE(f.Sim->Memory(AddrMain, sim::TSimMem::Ext).mid(0x20, 2),
                         QByteArray("\xAB\xCD", 2));
        } else {
            QCOMPARE(f.Sim->Memory(AddrMain, sim::TSimMem::Ext).mid(0x20, 2), before);
        }
    }

    void invalidCommandSendsNothing()
    {
        TAuxFixture f;
        TTestForm form(f.Adapter, {});
        // A name without a hex code is refused, both for a plain send and for a remote request,
        // and nothing reaches the simulator.
        form.CommandBox()->setEditText(QStringLiteral("lmList"));
        QVERIFY(!form.Send());
        QVERIFY(form.StatusLabel()->text().startsWith(QStringLiteral("Неверный код команды")));
        form.RemoteBox()->setChecked(true);
        QVERIFY(!form.Send());
        QVERIFY(f.Sim->ReceivedMessages().empty());
    }

    void offlineSendsNothing()
    {
        TAdapter adapter;
        // A port path that does not exist leaves the adapter unconnected, and Send reports it in
        // the status label.
        adapter.SetDescription(QStringLiteral("/dev/korvan-test-no-such-port"));
        TTestForm form(adapter, {});
        QVERIFY(!form.Send());
        QCOMPARE(form.StatusLabel()->text(), QStringLiteral("Адаптер не подключен"));
    }

    void messageHookTakenWhileShown()
    {
        TAuxFixture f;
        int hooked = 0;
        // Counts every message the adapter hands to this hook, giving a before-and-after check of
        // who receives traffic.
        const TAdapter::TMessageHook hook = [&](TAdapter &, const TLanMsg &, bool &) { ++hooked; };
        f.Adapter.SetMessageHook(hook);
        f.Sim->SendFromModule(Broadcast(100));
        QTRY_COMPARE(hooked, 1);

        auto form = std::make_unique<TTestForm>(f.Adapter, hook);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The log size before the broadcast that arrives while the form is shown.
        const std::size_t logged = f.Log().Messages.size();
        f.Sim->SendFromModule(Broadcast(101));
        QTRY_COMPARE(f.Log().Messages.size(), logged + 1);
        // Broadcast 101 went to the form's log, not to the original hook.
        QCOMPARE(hooked, 1);

        form->hide();
        f.Sim->SendFromModule(Broadcast(102));
        QTRY_COMPARE(hooked, 2);

        // Closing for good gives the hook back too.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Destroying the form while it is still shown must restore the hook just as hiding does.
        form.reset();
        f.Sim->SendFromModule(Broadcast(103));
        QTRY_COMPARE(hooked, 3);
    }

    void sendLoop_data()
    {
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("wrongAt");  // counter answered with another value
        QTest::addColumn<int>("silentAt"); // counter not answered
        QTest::addColumn<int>("errors");
        QTest::addColumn<QList<int>>("counters");
        QTest::newRow("every answer right")
            << 4 << -1 << -1 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("one wrong answer")
            << 4 << 4 << -1 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("a missing answer ends its pass")
            << 4 << -1 << 4 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("both") << 3 << 1 << 6 << 2 << QList<int>{0, 1, 2, 3, 4, 5, 6};
    }

    void sendLoop()
    {
        QFETCH(int, passes);
        QFETCH(int, wrongAt);
        QFETCH(int, silentAt);
        QFETCH(int, errors);
        QFETCH(QList<int>, counters);
        TPtyPeer peer;
        std::mutex mutex;
        QList<int> heard;
        // The handler writes heard under the mutex, and the test reads it under the same mutex
        // after the loop.
        peer.SetHandler([&](TPtyPeer &p, const TLanMsg &m) {
            // Only the loop command from the PC to its own address is answered; any other traffic
            // is ignored.
            if (m.Cmd != TTestForm::LoopCommand || m.Src != AddrPC || m.Dst != AddrPC) return;
            // The counter is little-endian in the first two data bytes, and the reply is encoded
            // the same way.
            const int counter = m.Data[0] | m.Data[1] << 8;
            {
                std::lock_guard lock(mutex);
                heard << counter;
            }
            if (counter == silentAt) return;
            // A wrong answer echoes counter + 1, which the form must count as one error.
            const int back = counter == wrongAt ? counter + 1 : counter;
            p.SendMessage(AddrPC, AddrPC, m.Cmd,
                          {std::uint8_t(back & 0xFF), std::uint8_t(back >> 8)}, true);
        });
        TAdapter adapter;
        adapter.SetDescription(QString::fromStdString(peer.SlavePath()));
        // The adapter opens the pseudo-terminal's slave end, so the peer's handler sees everything
        // the form sends.
        QVERIFY(adapter.IsConnected());

        TTestForm form(adapter, {});
        form.SetLoopPasses(passes);
        QCOMPARE(form.SendLoop(), errors);
        QCOMPARE(form.ErrorsLabel()->text(), QStringLiteral("Ошибок: %1").arg(errors));
        {
            std::lock_guard lock(mutex);
            QCOMPARE(heard, counters);
        }
        // The send button is enabled again once the loop has finished.
        QVERIFY(form.SendButton()->isEnabled());
        adapter.Disconnect();
    }

    // On the simulated system the line test passes: every request to the PC's own address
    // comes back as the adapter heard it on the bus.
    void sendLoopOnTheSimulatedSystem()
    {
        TAuxFixture f;
        TTestForm form(f.Adapter, {});
        form.SetLoopPasses(20);
        QCOMPARE(form.SendLoop(), 0);
        std::size_t sent = 0;
        for (const TLanMsg &m : f.Sim->ReceivedMessages())
            sent += m.Cmd == TTestForm::LoopCommand && m.Dst == AddrPC ? 1 : 0;
        // Twenty passes of three messages each make 60 loop requests, all answered correctly.
        QCOMPARE(sent, std::size_t{60});
    }

    void sendLoopWhileOffline()
    {
        TAdapter adapter;
        adapter.SetDescription(QStringLiteral("/dev/korvan-test-no-such-port"));
        TTestForm form(adapter, {});
        form.SetLoopPasses(7);
        // Offline, every pass fails, so 7 passes give 7 errors.
        QCOMPARE(form.SendLoop(), 7);
    }
};

QTEST_MAIN(TstTestForm)
#include "tst_testform.moc"
