// The remote-start and diagnostics pages against korvan-sim on a pseudo-terminal: the
// tachometer period and the engine speeds it gives, the double-pulse flag sharing its byte,
// the version answer that enables the categories, the record texts, the dates and the clock;
// and the tachometer window with its message hook and the stream it plots.

#include <array>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "bound/controls/kvboundlabel.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvmemo.h"
#include "bound/controls/kvtrackbar.h"
#include "pages/maindiag.h"
#include "pages/maingraph.h"
#include "pages/mainrstart.h"
#include "pagesfixture.h"
#include "widgets/categorypanels.h"

using namespace korvan;
using namespace korvan::test;

namespace {

const QString RStart = QStringLiteral("MainRStart");
const QString Diag = QStringLiteral("MainDiag");

TLanMsg Message(int src, int dst, int cmd, std::initializer_list<int> data)
{
    TLanMsg msg;
    msg.Src = static_cast<std::uint8_t>(src);
    msg.Dst = static_cast<std::uint8_t>(dst);
    msg.Cmd = static_cast<std::uint8_t>(cmd);
    for (int b : data)
        msg.Data[msg.DataLen++] = static_cast<std::uint8_t>(b);
    return msg;
}

} // namespace

class TstRStartDiag : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;

    template <class T> T *Find(const QString &page, const char *name)
    {
        T *control = f->Find<T>(page, name);
        if (!control) qWarning("no %s on %s", name, qPrintable(page));
        return control;
    }
    TKVTrackBar *Bar(const char *name) { return Find<TKVTrackBar>(RStart, name); }
    QString Label(const char *name)
    {
        TKVTrackBar *bar = Bar(name);
        return bar && bar->ValueLabel() ? bar->ValueLabel()->text() : QString();
    }
    // The last message the simulated system received from the program, as korvan-sim
    // prints it: "SRC DST CMD FLAGS HEX".
    QString Last() { return f->Command(QStringLiteral("last")); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }

    void init()
    {
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start());
    }

    void cleanup() { f.reset(); }

    // The period 1250 without double pulses: 100 ms and 300 per minute; the maximum speed
    // coefficient 4 then gives 1200 per minute. Double pulses halve every speed.
    void tachometerLabels()
    {
        QVERIFY(f->Set(2, "ext", 224, QByteArray::fromHex("04e240")));
        QVERIFY(f->Show(RStart));
        QCOMPARE(Bar("tbTaho")->Position(), 1250);
        QCOMPARE(Label("tbTaho"), QString::fromUtf16(u"100.00 мс [  300 об/мин]"));
        QCOMPARE(Bar("tbMaxRPM")->Position(), 64);
        QCOMPARE(Label("tbMaxRPM"), QString::fromUtf16(u"T x 4.00= 1200 об/мин"));

        auto *doublePulse = Find<TKVCheckBox>(RStart, "cbDoubleImpulse");
        QVERIFY(!doublePulse->isChecked());
        doublePulse->click();
        QCOMPARE(Label("tbTaho"), QString::fromUtf16(u"200.00 мс [  150 об/мин]"));
        QCOMPARE(Label("tbMaxRPM"), QString::fromUtf16(u"T x 4.00=  600 об/мин"));
        // Every threshold follows, not only the first.
        QCOMPARE(Label("tbTTRun"), QString::fromUtf16(u"T x 2.00=  300 об/мин"));

        // Without a period the thresholds show their coefficients alone.
        Bar("tbTaho")->setValue(0);
        QCOMPARE(Label("tbTaho"), QStringLiteral("0.00 "));
        QCOMPARE(Label("tbMaxRPM"), QStringLiteral("4.00"));
        QCOMPARE(Label("tbStarter"), QStringLiteral("0.50"));
        Bar("tbMaxRPM")->setValue(80);
        QCOMPARE(Label("tbMaxRPM"), QStringLiteral("5.00"));
        // The value as text is what the label shows, as the lists of settings give it.
        Bar("tbTaho")->setValue(1250);
        QCOMPARE(Bar("tbMaxRPM")->AsString(), Label("tbMaxRPM"));
        QCOMPARE(Bar("tbTaho")->AsString(), Label("tbTaho"));
        QVERIFY(Label("tbTaho").contains(QString::fromUtf16(u"об/мин")));
    }

    // 0x84 0xE2: the period 0x04E2 with the double-pulse flag; a write that changes only the
    // period keeps the flag, also when the flag's own box may not be changed.
    void periodSharesItsByte_data()
    {
        QTest::addColumn<int>("flags261");
        QTest::newRow("flag free") << 0xFF;
        QTest::newRow("flag locked") << 0xEF;
    }
    void periodSharesItsByte()
    {
        QFETCH(int, flags261);
        QVERIFY(f->Set(2, "ext", 224, QByteArray::fromHex("84e2")));
        QVERIFY(f->SetByte(261, flags261));
        QVERIFY(f->Show(RStart));
        QCOMPARE(Bar("tbTaho")->Position(), 0x04E2);
        auto *doublePulse = Find<TKVCheckBox>(RStart, "cbDoubleImpulse");
        QVERIFY(doublePulse->isChecked());
        QCOMPARE(doublePulse->isEnabled(), flags261 == 0xFF);
        QCOMPARE(Label("tbTaho"), QString::fromUtf16(u"200.00 мс [  150 об/мин]"));

        Bar("tbTaho")->setValue(1000);
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 224, 2), QByteArray::fromHex("83e8"));

        if (flags261 == 0xFF) {
            doublePulse->click();
            f->Write();
            QCOMPARE(f->Memory(2, "ext", 224, 2), QByteArray::fromHex("03e8"));
        }
    }

    void sliderTexts_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QString::fromUtf16(u"1 день");
        QTest::newRow("2") << 2 << QString::fromUtf16(u"2 дня");
        QTest::newRow("5") << 5 << QString::fromUtf16(u"5 дней");
        QTest::newRow("11") << 11 << QString::fromUtf16(u"11 дней");
        QTest::newRow("14") << 14 << QString::fromUtf16(u"14 дней");
    }
    void sliderTexts()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        QVERIFY(f->SetByte(237, days));
        // Engine run 10 min (high nibble 1), turbo 1.5 min (low nibble 2), injector warm-up
        // 10 s (low nibble of 201 = 2), level 50, speedometer 800, charge lamp 0.3 s.
        QVERIFY(f->SetByte(202, 0x12));
        QVERIFY(f->SetByte(201, 0x32));
        QVERIFY(f->Set(2, "ext", 231, QByteArray::fromHex("320320")));
        QVERIFY(f->SetByte(207, 3));
        QVERIFY(f->Show(RStart));
        QCOMPARE(Label("KVTrackBar2"), text);
        QCOMPARE(Label("KVTrackBar1"), QString::fromUtf16(u"10 минут"));
        QCOMPARE(Label("KVTrackBar4"), QString::fromUtf16(u"1,5 минуты"));
        QCOMPARE(Label("KVTrackBar3"), QString::fromUtf16(u"10 секунд"));
        QCOMPARE(Label("KVTrackBar5"), QString::fromUtf16(u"2.00 В"));
        QCOMPARE(Label("KVTrackBar6"), QString::fromUtf16(u"64.00  мс"));
        QCOMPARE(Label("KVTrackBar7"), QString::fromUtf16(u"0.3  с"));
    }

    // The version answer enables the start's categories, but never a setting the module
    // locks: such a control would otherwise be written.
    void versionKeepsLockedSettings()
    {
        QVERIFY(f->SetByte(261, 0xBF)); // bit 6: the maximum engine speed
        TDeviceMemoryItem *messages = f->Devices.ItemByAddr(2, mlMsg);
        QVERIFY(messages);
        QVERIFY(f->Show(RStart));
        // The version poll goes out with the paced queue; its answer loads the version.
        QTRY_COMPARE(int(messages->GetByte(130)), 3);
        QVERIFY(!Bar("tbMaxRPM")->isEnabled());
        QVERIFY(Bar("tbStarter")->isEnabled());
        QVERIFY(Find<QPushButton>(RStart, "ShowTaho")->isEnabled());

        Bar("tbStarter")->setValue(10);
        Bar("tbMaxRPM")->setValue(90); // as a program would; the control is disabled
        f->Write();
        QCOMPARE(f->Byte(227), 10);
        QCOMPARE(f->Byte(226), 0x40);
    }

    // The records as event texts, one line per byte; codes without a text give empty lines;
    // the memos cannot be edited.
    void diagRecords()
    {
        QVERIFY(f->Set(2, "ext", 176, QByteArray::fromHex("0b0f0d00")));
        QVERIFY(f->Show(Diag));
        auto *alarms = Find<TKVMemo>(Diag, "KVMemo1");
        QVERIFY(alarms);
        const QStringList lines = alarms->Text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString::fromUtf16(u"тревога при открытии двери"));
        QCOMPARE(lines[1], QString::fromUtf16(u"тревога по датчику удара"));
        QCOMPARE(lines[2], QString::fromUtf16(u"тревога при открытии капота"));
        QCOMPARE(lines[3], QString());
        for (const char *name : {"KVMemo1", "KVMemo2", "KVMemo3", "KVMemo4"})
            QVERIFY(Find<TKVMemo>(Diag, name)->isReadOnly());
        QVERIFY(!Find<TKVMemo>(Diag, "KVMemo5")->isReadOnly());
        QCOMPARE(Find<TKVMemo>(Diag, "KVMemo5")->Text(),
                 QString::fromUtf16(u"Демонстрационная система"));

        // The owner's text refuses what code page 1251 cannot hold as it is entered; a write of
        // it leaves the records as they are.
        auto *user = Find<TKVMemo>(Diag, "KVMemo5");
        user->clear();
        user->insertPlainText(QString::fromUtf16(u"O\u2713k"));
        QCOMPARE(user->Text(), QStringLiteral("Ok"));
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 176, 4), QByteArray::fromHex("0b0f0d00"));
        QCOMPARE(f->Memory(2, "ext", 432, 3), QByteArray("Ok\0", 3));
    }

    // Every memo shows all its lines without scroll bars: the records, and the one-line user
    // text also when its longest text wraps.
    void diagMemosFit()
    {
        QVERIFY(f->Set(2, "ext", 176, QByteArray::fromHex("0b0f0d01")));
        QVERIFY(f->Set(2, "ext", 432, QByteArray(63, 'W') + QByteArray(1, '\0')));
        QVERIFY(f->Show(Diag));
        auto *page = f->Host->Page(Diag);
        for (auto *panels : page->findChildren<TCategoryPanels *>())
            panels->ExpandAll();
        for (const char *name : {"KVMemo1", "KVMemo2", "KVMemo3", "KVMemo4", "KVMemo5"}) {
            auto *memo = Find<TKVMemo>(Diag, name);
            QVERIFY(memo);
            QTRY_VERIFY(memo->isVisible());
            QTRY_VERIFY2(!memo->verticalScrollBar()->isVisible(), name);
            QVERIFY2(!memo->horizontalScrollBar()->isVisible(), name);
            QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
            QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
        }
    }

    // A module without an installation date shows none (never the PC's date).
    void diagDates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("production");
        QTest::addColumn<QString>("installation");
        QTest::newRow("5 March 2009")
            << QByteArray::fromHex("04620e64") << QStringLiteral("05.03.2009")
            << QStringLiteral("15.05.2009");
        QTest::newRow("none") << QByteArray::fromHex("00000000")
                              << QString::fromUtf16(u"неизвестна") << QString();
        QTest::newRow("impossible")
            << QByteArray::fromHex("1e611e6c") << QString::fromUtf16(u"неизвестна") << QString();
    }
    void diagDates()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, production);
        QFETCH(QString, installation);
        auto *picker = Find<QDateEdit>(Diag, "DateTimePicker1");
        // Nothing before the read.
        QCOMPARE(picker->text(), QString());
        // Another date first: an impossible one must not leave it shown.
        QVERIFY(f->Set(2, "ext", 504, QByteArray::fromHex("0a650a65")));
        QVERIFY(f->Show(Diag));
        auto *label = Find<QLabel>(Diag, "lblMainProduction");
        QCOMPARE(label->text(), QStringLiteral("11.06.2009"));
        QCOMPARE(picker->text(), QStringLiteral("11.06.2009"));
        QVERIFY(f->Set(2, "ext", 504, bytes));
        f->Read();
        QCOMPARE(label->text(), production);
        QCOMPARE(picker->text(), installation);
        QVERIFY(picker->isReadOnly());

        // Defaults keep the module's bytes and the date shown.
        f->Defaults();
        QCOMPARE(picker->text(), installation);
        f->Write();
        QCOMPARE(f->Memory(2, "ext", 504, 4), bytes);
    }

    // The set-time command sends minute, hour, day - 1 and the year-and-month byte; a year
    // the module cannot hold is sent only when the user agrees to the warning.
    void diagClock()
    {
        QVERIFY(f->Show(Diag));
        auto *page = qobject_cast<TMainDiag *>(f->Host->Page(Diag));
        QVERIFY(page);
        auto *setButton = Find<QPushButton>(Diag, "Button1");
        auto *askButton = Find<QPushButton>(Diag, "Button2");
        QVERIFY(!setButton->isVisible());
        QVERIFY(!askButton->isVisible());
        QStringList asked;
        bool agree = false;
        page->OnConfirm = [&](const QString &text) {
            asked << text;
            return agree;
        };

        page->Now = [] { return QDateTime(QDate(2015, 7, 20), QTime(14, 35)); };
        setButton->click();
        QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 116 - 230e13c6"));
        QVERIFY(asked.isEmpty());

        page->Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(5, 30)); };
        askButton->click();
        QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 116 r"));
        setButton->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains(QStringLiteral("2026")));
        QVERIFY(asked[0].contains(QStringLiteral("2010")));
        QCOMPARE(Last(), QStringLiteral("ok 1 2 116 r"));

        agree = true;
        setButton->click();
        QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 116 - 1e050c7b"));
        QCOMPARE(asked.size(), 2);
    }

    // The tachometer window on the real link: it starts the stream, plots what the module
    // sends, keeps it out of the log, passes other command-4 messages on and stops the
    // stream when closed.
    void graphPlotsTheStream()
    {
        int passed = 0;
        QList<int> passedValues;
        TAdapter::TMessageHook dispatcher = f->Adapter->MessageHook();
        f->Adapter->SetMessageHook([&](TAdapter &a, const TLanMsg &m, bool &handled) {
            if (m.Cmd == 4) {
                ++passed;
                passedValues << m.Data[0] + 256 * m.Data[1];
            }
            if (dispatcher) dispatcher(a, m, handled);
        });
        {
            TMainGraph graph(*f->Adapter, 1);
            graph.resize(500, 320);
            graph.show();
            QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 4 - 01"));
            QCOMPARE(graph.StatusText(), QString());
            QCOMPARE(graph.Scale(), TMainGraph::Scale16);
            QTRY_VERIFY(graph.Plotted() >= 10);
            QVERIFY(graph.LastValue() > 400 && graph.LastValue() < 520);
            QCOMPARE(passed, 0);

            // Another module's command 4 to the program is not the stream.
            const int plotted = graph.Plotted();
            QCOMPARE(f->Command(QStringLiteral("send 4 1 4 ffff")), QStringLiteral("ok"));
            QTRY_COMPARE(passed, 1);
            QVERIFY(graph.LastValue() != 0xFFFF);
            QVERIFY(graph.Plotted() >= plotted);
            graph.close();
        }
        QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 4 - 00"));
        // The hook given back: the stream's stragglers reach it again.
        QCOMPARE(f->Command(QStringLiteral("send 2 1 4 0102")), QStringLiteral("ok"));
        QTRY_VERIFY(passedValues.contains(0x0201));
        f->Adapter->SetMessageHook(dispatcher);
    }

    // The hook takes only command 4 from the main unit to the program; everything else goes
    // on to the hook it replaced, which is back once the window closes.
    void graphHookFilter()
    {
        QList<TLanMsg> passed;
        const TAdapter::TMessageHook counting = [&](TAdapter &, const TLanMsg &m, bool &) {
            passed << m;
        };
        f->Adapter->SetMessageHook(counting);
        TMainGraph graph(*f->Adapter, 1);
        graph.show();
        QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 4 - 01"));
        // The stream of the simulated unit is stopped behind the window's back, so that
        // only the messages below arrive.
        f->Adapter->Send(1, 2, 4, 1, std::array<std::uint8_t, 1>{0}.data(), false, false);
        TAdapter::TAnswer answer{};
        QVERIFY(f->Adapter->RequestNoData(1, 2, 3, answer));
        QCoreApplication::processEvents();
        const int plotted = graph.Plotted();
        passed.clear();

        const TLanMsg others[] = {Message(4, 1, 4, {0xFF, 0xFF}), Message(14, 1, 4, {1, 2}),
                                  Message(2, 0, 4, {3, 4}), Message(2, 1, 5, {5, 6}),
                                  Message(2, 3, 4, {7, 8})};
        for (const TLanMsg &m : others)
            f->Adapter->ProcessMessage(m);
        QCOMPARE(graph.Plotted(), plotted);
        QCOMPARE(passed.size(), int(std::size(others)));
        QCOMPARE(int(passed[0].Src), 4);

        f->Adapter->ProcessMessage(Message(2, 1, 4, {0x2C, 0x01}));
        QCOMPARE(graph.Plotted(), plotted + 1);
        QCOMPARE(graph.LastValue(), 300);
        QCOMPARE(passed.size(), int(std::size(others)));

        graph.close();
        f->Adapter->ProcessMessage(Message(2, 1, 4, {0x2C, 0x01}));
        QCOMPARE(graph.Plotted(), plotted + 1);
        QCOMPARE(passed.size(), int(std::size(others)) + 1);
    }

    // Without a link the window says so and sends nothing; the plot: a blue dot at the value
    // times the factor, the white cursor column after it, the columns wrapping at the edge;
    // the scales and "Найти сигнал".
    void graphDrawing()
    {
        TAdapter offline;
        TMainGraph graph(offline, 1);
        graph.resize(500, 320);
        graph.show();
        QVERIFY(QTest::qWaitForWindowExposed(&graph));
        QCOMPARE(graph.StatusText(), QString::fromUtf16(u"нет связи"));
        QCOMPARE(graph.Scale(), 512);
        const int height = graph.Box()->height();
        const int width = graph.Box()->width();
        QCOMPARE(graph.Factor(), (height - 2) / 512.0);

        graph.Plot(256);
        const QImage image = graph.Box()->Canvas().toImage();
        const int y = int(std::lround(256 * (height - 2) / 512.0));
        QCOMPARE(image.pixel(0, y), TMainGraph::PlotColor);
        QCOMPARE(image.pixel(1, y + 1), TMainGraph::PlotColor);
        QVERIFY(image.pixel(0, y > 10 ? 0 : height - 1) != TMainGraph::PlotColor);
        QCOMPARE(image.pixel(2, 0), TMainGraph::CursorColor);
        QCOMPARE(image.pixel(3, height - 1), TMainGraph::CursorColor);
        QCOMPARE(graph.Column(), 2);
        QCOMPARE(graph.LastValue(), 256);

        // Only the new column and the cursor are repainted.
        QTRY_COMPARE(graph.Box()->LastPainted(), QRect(0, 0, 4, height));
        graph.Plot(200);
        QTRY_COMPARE(graph.Box()->LastPainted(), QRect(2, 0, 4, height));

        // Wrapping: the column never runs past the edge.
        for (int i = 0; i < width; ++i) {
            graph.Plot(100);
            QVERIFY(graph.Column() + 2 <= width);
        }
        QVERIFY(graph.Column() < width);

        auto buttons = graph.findChildren<QRadioButton *>();
        QCOMPARE(buttons.size(), 3);
        QVERIFY(buttons[2]->isChecked());
        buttons[0]->click();
        QCOMPARE(graph.Scale(), 8192);
        buttons[1]->click();
        QCOMPARE(graph.Scale(), 1024);
        graph.Plot(300);
        graph.findChild<QPushButton *>(QStringLiteral("FindSignal"))->click();
        QCOMPARE(graph.Scale(), 600);
        QCOMPARE(graph.Factor(), (height - 2) / 600.0);
        graph.Plot(0);
        graph.findChild<QPushButton *>(QStringLiteral("FindSignal"))->click();
        QCOMPARE(graph.Scale(), 600);
        buttons[2]->click();
        QCOMPARE(graph.Scale(), 512);
        graph.close();
    }

    // A stop command that does not get through is reported (the module would go on
    // streaming).
    void graphReportsAFailedStop()
    {
        TMainGraph graph(*f->Adapter, 1);
        QStringList reports;
        graph.OnReport = [&](const QString &text) { reports << text; };
        graph.show();
        QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 4 - 01"));
        QCOMPARE(f->Command(QStringLiteral("vanish")), QStringLiteral("ok"));
        graph.close();
        QCOMPARE(reports.size(), 1);
    }

    // "Диагностика" opens the window modally and frees it when closed.
    void showTahoOpensTheWindow()
    {
        QVERIFY(f->Show(RStart));
        auto *page = qobject_cast<TMainRStart *>(f->Host->Page(RStart));
        QVERIFY(page);
        // The page's message-memory polls stay queued: only the window's commands go out.
        f->Pump.stop();
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            TMainGraph *graph = page->Graph();
            seen = graph && graph->isModal() && graph->isVisible() &&
                   graph->windowTitle() == QString::fromUtf16(u"Данные тахометра");
            if (graph) graph->reject();
        });
        Find<QPushButton>(RStart, "ShowTaho")->click();
        QVERIFY(seen);
        QVERIFY(!page->Graph());
        QTRY_COMPARE(Last(), QStringLiteral("ok 1 2 4 - 00"));
    }
};

QTEST_MAIN(TstRStartDiag)
#include "tst_rstartdiag.moc"
