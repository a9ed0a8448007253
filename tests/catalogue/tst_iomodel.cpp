// The main unit's I/O model: the three board layouts, the assignment bytes, the assignment
// rules and the operations the outputs and inputs pages map their gestures on.

#include <QtTest>

#include "catalogue/iomodel.h"

using namespace korvan;
using namespace korvan::io;

namespace {

// Builds a QString from a NUL-terminated UTF-16 literal, for the Cyrillic pin names, descriptions
// and hints.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A model with a configuration byte applied and every assignment at its factory place.
struct TFixture
{
    TIoModel m;
    // Loads the configuration, then marks every function present (third argument false), then,
    // unless defaults is false, puts each function on its factory place. The order matters:
    // LoadConfig drops every link (configReload), and a function whose present flag is clear is
    // unavailable (availability).
    explicit TFixture(std::uint8_t config, bool defaults = true)
    {
        m.LoadConfig(config);
        // The function-present flags of a main unit that has every function.
        for (const auto &t : m.Tasks())
            m.LoadOutput(t.get(), 0, false);
        for (const auto &t : m.TasksIn())
            m.LoadInput(t.get(), 0xFF, false);
        // With defaults false the present flags are set, but no function is assigned.
        if (!defaults) return;
        for (const auto &t : m.Tasks())
            m.RestoreOutputDefault(t.get());
        for (const auto &t : m.TasksIn())
            m.RestoreInputDefault(t.get());
    }
    // Out and In return null for row 0 or for a row past the end, as configByte shows. RowOf and
    // OutRowOf give -1 for an unassigned function.
    TOut *Out(int row) const { return m.PCB().OutputAtRow(row); }
    TIn *In(int row) const { return m.PCB().InputAtRow(row); }
    int RowOf(int inTask) const
    {
        const TTaskIn *t = m.TaskIn(inTask);
        return t->Input ? t->Input->Row : -1;
    }
    int OutRowOf(int task) const
    {
        const TTask *t = m.Task(task);
        return t->Output ? t->Output->Row : -1;
    }
};

} // namespace

class TstIoModel : public QObject
{
    Q_OBJECT

private slots:
    void configByte_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("siren");
        QTest::addColumn<int>("polarityMask");
        QTest::addColumn<int>("triggerMask");
        QTest::addColumn<int>("outRows");
        QTest::addColumn<int>("inRows");
        // Bit 0x04 selects layout A and wins over 0x20 (B); with neither bit the layout is C. 0x02
        // adds the siren option: two more output rows and, on B and C, one more input row. A keeps
        // polarity in 0x08 and trigger in 0x80, while B and C use 0x10 and 0x02. 0x99 sets only
        // bits none of these rows depend on.
        QTest::newRow("C") << 0x00 << int(TLayout::C) << false << 0x10 << 0x02 << 25 << 7;
        QTest::newRow("C siren") << 0x02 << int(TLayout::C) << true << 0x10 << 0x02 << 27 << 8;
        QTest::newRow("C other bits ignored")
            << 0x99 << int(TLayout::C) << false << 0x10 << 0x02 << 25 << 7;
        QTest::newRow("A") << 0x04 << int(TLayout::A) << false << 0x08 << 0x80 << 25 << 6;
        QTest::newRow("A siren") << 0x06 << int(TLayout::A) << true << 0x08 << 0x80 << 27 << 6;
        QTest::newRow("A before B") << 0x24 << int(TLayout::A) << false << 0x08 << 0x80 << 25 << 6;
        QTest::newRow("B") << 0x20 << int(TLayout::B) << false << 0x10 << 0x02 << 21 << 5;
        QTest::newRow("B siren") << 0x22 << int(TLayout::B) << true << 0x10 << 0x02 << 23 << 6;
        QTest::newRow("B out1") << 0x60 << int(TLayout::B) << false << 0x10 << 0x02 << 21 << 5;
    }
    void configByte()
    {
        QFETCH(int, config);
        QFETCH(int, layout);
        TIoModel m;
        m.LoadConfig(std::uint8_t(config));
        const TPCB &b = m.PCB();
        QCOMPARE(int(b.Layout()), layout);
        // Config keeps the whole byte, bits without effect included.
        QCOMPARE(int(b.Config), config);
        QTEST(b.SirenOption, "siren");
        QTEST(int(b.PolarityMask), "polarityMask");
        QTEST(int(b.TriggerMask), "triggerMask");
        QTEST(b.OutRowCount, "outRows");
        QTEST(b.InRowCount, "inRows");
        // Rows are numbered 1.. without gaps; row 0 and past the end have no item.
        QVERIFY(!b.OutputAtRow(0));
        // The counts are one past the last row. With OutRowCount 25, rows 1 to 24 exist and
        // OutputAtRow(25) is null.
        QVERIFY(!b.OutputAtRow(b.OutRowCount));
        QVERIFY(!b.InputAtRow(b.InRowCount));
        for (int r = 1; r < b.OutRowCount; ++r)
            QVERIFY(b.OutputAtRow(r));
        for (int r = 1; r < b.InRowCount; ++r)
            QVERIFY(b.InputAtRow(r));
        // One hidden LED output and one hidden button input.
        QCOMPARE(std::count_if(b.Outs.begin(), b.Outs.end(), [](auto &o) { return o->Hidden; }), 1);
        // Outs starts with the LED output, whose default function is task 1.
        QCOMPARE(b.Outs.front()->PinName, QStringLiteral("LED"));
        QCOMPARE(int(b.Outs.front()->DefaultTask), 1);
        const auto hiddenIn =
            std::find_if(b.Ins.begin(), b.Ins.end(), [](auto &i) { return i->Hidden; });
        QVERIFY(hiddenIn != b.Ins.end());
        QCOMPARE((*hiddenIn)->PinName, QStringLiteral("pin"));
        QCOMPARE((*hiddenIn)->Description, QStringLiteral("pin"));
    }

    void outputRows_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("defaultTask");
        QTest::addColumn<bool>("pager");
        QTest::addColumn<bool>("isVirtual");
        QTest::addColumn<int>("wire");
        // Each row gives the pin label, the byte the output answers to, and its default function
        // (0 for none). It also gives whether the pager may go there, whether it is a bus relay,
        // and the wire picture index (-1 for none). Layout A's "9.о" appears on rows 3 and 4, with
        // codes 0xAC and 0x6C, named + and - here.
        QTest::newRow("A 16.о") << 0x04 << 1 << U(u"16.о") << 0x8C << 2 << false << false << 6;
        QTest::newRow("A 9.о +") << 0x04 << 3 << U(u"9.о") << 0xAC << 0 << false << false << 7;
        QTest::newRow("A 9.о -") << 0x04 << 4 << U(u"9.о") << 0x6C << 0 << false << false << 3;
        QTest::newRow("A 1.о -") << 0x04 << 6 << U(u"1.о") << 0x89 << 0 << false << false << 3;
        QTest::newRow("A 10.о") << 0x04 << 7 << U(u"10.о") << 0x2C << 7 << true << false << 9;
        QTest::newRow("A 12.о") << 0x04 << 11 << U(u"12.о") << 0xE9 << 6 << false << false << 4;
        QTest::newRow("A MR") << 0x04 << 12 << U(u"MR") << 0x18 << 10 << false << true << -1;
        QTest::newRow("A SRI") << 0x04 << 13 << U(u"SRI") << 0x58 << 12 << false << true << -1;
        QTest::newRow("A SRH1") << 0x04 << 14 << U(u"SRH1") << 0x98 << 15 << false << true << -1;
        QTest::newRow("A SRA") << 0x04 << 16 << U(u"SRA") << 0x1C << 17 << false << true << -1;
        QTest::newRow("A SRL2") << 0x04 << 24 << U(u"SRL2") << 0xDC << 0 << false << true << -1;
        // With the siren option, MV1 and MV2 take rows 14 and 15. SRH1 moves down to row 16 and no
        // longer has a default function.
        QTest::newRow("A siren MV1") << 0x06 << 14 << U(u"MV1") << 0xF8 << 15 << false << true << 0;
        QTest::newRow("A siren MV2") << 0x06 << 15 << U(u"MV2") << 0xFC << 16 << false << true << 3;
        QTest::newRow("A siren SRH1")
            << 0x06 << 16 << U(u"SRH1") << 0x98 << 0 << false << true << -1;
        QTest::newRow("B 9+7.о") << 0x20 << 1 << U(u"9+7.о") << 0x4A << 2 << false << false << 6;
        // On B, "1.о" changes its default function with the siren option (6 to 7) and its code
        // with bit 0x40 (0x0E to 0xCF).
        QTest::newRow("B 1.о siren") << 0x20 << 4 << U(u"1.о") << 0x0E << 6 << true << false << 4;
        QTest::newRow("B 1.о pager") << 0x22 << 4 << U(u"1.о") << 0x0E << 7 << true << false << 4;
        QTest::newRow("B 1.о out1") << 0x60 << 4 << U(u"1.о") << 0xCF << 6 << true << false << 4;
        QTest::newRow("B 11.о") << 0x20 << 5 << U(u"11.о") << 0x6F << 8 << true << false << 14;
        QTest::newRow("B SRW") << 0x20 << 8 << U(u"SRW") << 0x38 << 11 << false << true << -1;
        QTest::newRow("B SRI") << 0x20 << 9 << U(u"SRI") << 0x58 << 12 << false << true << -1;
        QTest::newRow("B SRL2") << 0x20 << 20 << U(u"SRL2") << 0xDC << 0 << false << true << -1;
        QTest::newRow("C 18.о") << 0x00 << 1 << U(u"18.о") << 0x2A << 2 << false << false << 6;
        QTest::newRow("C 11.о siren") << 0x00 << 5 << U(u"11.о") << 0x4E << 6 << true << false << 4;
        QTest::newRow("C 13.о trunk") << 0x00 << 7 << U(u"13.о") << 0x6F << 8 << true << false << 2;
        QTest::newRow("C MR") << 0x00 << 9 << U(u"MR") << 0x18 << 10 << false << true << -1;
        QTest::newRow("C SRW") << 0x00 << 10 << U(u"SRW") << 0x38 << 11 << false << true << -1;
        QTest::newRow("C 10.о") << 0x00 << 12 << U(u"10.о") << 0x2F << 13 << true << false << 11;
        QTest::newRow("C SRH1") << 0x00 << 13 << U(u"SRH1") << 0x98 << 15 << false << true << -1;
        QTest::newRow("C SRI") << 0x00 << 16 << U(u"SRI") << 0x58 << 0 << false << true << -1;
        QTest::newRow("C SRL2") << 0x00 << 24 << U(u"SRL2") << 0xDC << 0 << false << true << -1;
        // On C the siren option moves 12.о, 11.о and 13.о to other rows with other default
        // functions, and SRW loses its default.
        QTest::newRow("C opt 12.о") << 0x02 << 5 << U(u"12.о") << 0x8E << 7 << true << false << 9;
        QTest::newRow("C opt 11.о") << 0x02 << 6 << U(u"11.о") << 0x4E << 8 << true << false << 4;
        QTest::newRow("C opt 13.о") << 0x02 << 9 << U(u"13.о") << 0x6F << 11 << true << false << 2;
        QTest::newRow("C opt MV1") << 0x02 << 12 << U(u"MV1") << 0xF8 << 15 << false << true << 0;
        QTest::newRow("C opt SRA") << 0x02 << 14 << U(u"SRA") << 0x1C << 17 << false << true << -1;
        QTest::newRow("C opt SRW") << 0x02 << 15 << U(u"SRW") << 0x38 << 0 << false << true << -1;
        QTest::newRow("C opt SRI") << 0x02 << 18 << U(u"SRI") << 0x58 << 0 << false << true << -1;
    }
    void outputRows()
    {
        QFETCH(int, config);
        QFETCH(int, row);
        TIoModel m;
        m.LoadConfig(std::uint8_t(config));
        const TOut *o = m.PCB().OutputAtRow(row);
        QVERIFY(o);
        QCOMPARE(o->Row, row);
        QTEST(o->PinName, "pin");
        QTEST(int(o->Code), "code");
        QTEST(int(o->DefaultTask), "defaultTask");
        QTEST(o->PagerCapable, "pager");
        QTEST(o->IsVirtual, "isVirtual");
        QTEST(o->WireImage, "wire");
        // Every checked row has a description, which the hints quote.
        QVERIFY(!o->Description.isEmpty());
    }

    void relayCodes()
    {
        // Layout B with the siren option has all sixteen relays.
        TIoModel m;
        m.LoadConfig(0x22);
        // The relay codes come in pairs four apart, from 0x18/0x1C up to 0xF8/0xFC, each pair 0x20
        // above the one before.
        const std::pair<const char *, int> relays[] = {
            {"MR", 0x18},   {"SRA", 0x1C},  {"SRW", 0x38},  {"SRT", 0x3C},
            {"SRI", 0x58},  {"SRS", 0x5C},  {"SR21", 0x78}, {"SR22", 0x7C},
            {"SRH1", 0x98}, {"SRH2", 0x9C}, {"SRD1", 0xB8}, {"SRD2", 0xBC},
            {"SRL1", 0xD8}, {"SRL2", 0xDC}, {"MV1", 0xF8},  {"MV2", 0xFC}};
        for (auto [name, code] : relays) {
            // OutputByCode looks an output up by its assignment byte. Every relay is a bus relay
            // and none takes the pager.
            const TOut *o = m.PCB().OutputByCode(std::uint8_t(code));
            QVERIFY2(o, name);
            QCOMPARE(o->PinName, QString::fromLatin1(name));
            QVERIFY(o->IsVirtual);
            QVERIFY(!o->PagerCapable);
        }
        QCOMPARE(m.PCB().OutputByCode(0xFC)->Description,
                 U(u"выход сирены Sonvel - 3, синий, \"-\" 0.7А"));
        // Layout A has no SRW.
        m.LoadConfig(0x04);
        QVERIFY(!m.PCB().OutputByCode(0x38));
    }

    void inputRows_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("defaultTask");
        QTest::addColumn<QString>("flags"); // P, T, S, R
        // Each position of the flag string sets one ability: polarity selectable, trigger
        // selectable, speed-capable and tacho-capable; a dash clears it. On B the siren option
        // puts the hood on "4.с" (0xA1) with no abilities, and 5.о moves to row 5 as the speed
        // input.
        QTest::newRow("A doors") << 0x04 << 1 << U(u"4.о") << 0x32 << 1 << "-TS-";
        QTest::newRow("A trunk") << 0x04 << 2 << U(u"5.о") << 0x6A << 2 << "PT--";
        QTest::newRow("A ign") << 0x04 << 4 << U(u"6.о") << 0x7C << 4 << "-TS-";
        QTest::newRow("A tacho") << 0x04 << 5 << U(u"7.о") << 0x39 << 9 << "-T--";
        QTest::newRow("B hood") << 0x20 << 3 << U(u"5.о") << 0x04 << 3 << "PTS-";
        QTest::newRow("B ign") << 0x20 << 4 << U(u"3.о") << 0x3C << 4 << "-T--";
        QTest::newRow("B opt hood") << 0x22 << 3 << U(u"4.с") << 0xA1 << 3 << "----";
        QTest::newRow("B opt speed") << 0x22 << 5 << U(u"5.о") << 0x04 << 9 << "PTS-";
        QTest::newRow("C doors") << 0x00 << 1 << U(u"5.о") << 0x04 << 1 << "-T--";
        QTest::newRow("C hood") << 0x00 << 3 << U(u"2.о") << 0x00 << 3 << "-TS-";
        QTest::newRow("C park") << 0x00 << 5 << U(u"3.о") << 0x20 << 7 << "-T--";
        // Among these rows only C's 8.о is tacho-capable.
        QTest::newRow("C tacho") << 0x00 << 6 << U(u"8.о") << 0x3C << 10 << "-TSR";
        QTest::newRow("C opt speed") << 0x02 << 6 << U(u"2.о") << 0x00 << 0 << "-TS-";
        QTest::newRow("C opt tacho") << 0x02 << 7 << U(u"8.о") << 0x3C << 10 << "-TSR";
    }
    void inputRows()
    {
        QFETCH(int, config);
        QFETCH(int, row);
        QFETCH(QString, flags);
        TIoModel m;
        m.LoadConfig(std::uint8_t(config));
        const TIn *i = m.PCB().InputAtRow(row);
        QVERIFY(i);
        QTEST(i->PinName, "pin");
        QTEST(int(i->Code), "code");
        QTEST(int(i->DefaultTask), "defaultTask");
        QCOMPARE(i->PolaritySelectable, flags[0] == QLatin1Char('P'));
        QCOMPARE(i->TriggerSelectable, flags[1] == QLatin1Char('T'));
        QCOMPARE(i->SpeedCapable, flags[2] == QLatin1Char('S'));
        QCOMPARE(i->TachoCapable, flags[3] == QLatin1Char('R'));
    }

    void taskCatalogues()
    {
        TIoModel m;
        // There are 25 output and 13 input functions, and columns skip the hidden ones. Task 1 is
        // hidden, so output column 1 is task 2. From column 13 on the offset is 2, because task 14
        // is hidden too; column 23 is then task 25, and column 24 is past the end.
        QCOMPARE(int(m.Tasks().size()), 25);
        QCOMPARE(int(m.TasksIn().size()), 13);
        QCOMPARE(m.TaskAtColumn(1)->Id, std::uint8_t(2));
        QCOMPARE(m.TaskAtColumn(13)->Id, std::uint8_t(15));
        QCOMPARE(m.TaskAtColumn(16)->Caption, U(u"Программа №1"));
        QCOMPARE(m.TaskAtColumn(23)->Id, std::uint8_t(25));
        QVERIFY(!m.TaskAtColumn(24));
        QVERIFY(!m.Task(1)->Visible);
        QVERIFY(!m.Task(1)->Available);
        QVERIFY(!m.Task(14)->Visible);
        // Input columns 1 and 2 are the polarity and trigger columns, as inputCells' headers show,
        // so the first function column is 3.
        QCOMPARE(m.TaskInAtColumn(3)->Id, std::uint8_t(1));
        QCOMPARE(m.TaskInAtColumn(7)->Id, std::uint8_t(7));
        QCOMPARE(m.TaskInAtColumn(13)->Id, std::uint8_t(13));
        QVERIFY(!m.TaskInAtColumn(2));
        QVERIFY(!m.TaskIn(5)->Visible);
        QCOMPARE(m.TaskIn(1)->ImageIndex, 18);
    }

    // Every output code of a layout loads into a function and stores back unchanged; a byte
    // of no output of the layout loads as unassigned and stores back as 0.
    void outputBytesRoundTrip_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("foreign"); // a code no output of this layout has
        QTest::newRow("A") << 0x04 << 0x4A;
        QTest::newRow("A siren") << 0x06 << 0x38;
        QTest::newRow("B") << 0x20 << 0x8C;
        QTest::newRow("B siren out1") << 0x62 << 0x0E;
        QTest::newRow("C") << 0x00 << 0xCC;
        QTest::newRow("C siren") << 0x02 << 0x4A;
    }
    void outputBytesRoundTrip()
    {
        QFETCH(int, config);
        QFETCH(int, foreign);
        TIoModel m;
        m.LoadConfig(std::uint8_t(config));
        // Layout A keeps its assignment bytes in flash and the other layouts in external memory.
        // The expected memory is taken from the layout bit and checked against AssignmentMemory.
        const TMemoryLocation mem = config & ConfigLayoutA ? mlFlash : mlExt;
        QCOMPARE(m.AssignmentMemory(), mem);
        for (const auto &out : m.PCB().Outs) {
            // Every output's code is loaded into every output function in turn. Each code must map
            // to exactly that output and store back as the same byte.
            for (int id = 1; id <= OutputTaskCount; ++id) {
                const int address = OutputByteAddress(id, mem);
                QVERIFY(m.LoadByte(mem, address, out->Code, false));
                QCOMPARE(m.Task(id)->Output, out.get());
                QCOMPARE(int(*m.StoreByte(mem, address)), int(out->Code));
            }
        }
        // Both 0 and a code no output of this layout has leave function 9 unassigned, and both
        // store as 0, so a foreign code is not kept.
        for (int value : {0x00, foreign}) {
            const int address = OutputByteAddress(9, mem);
            QVERIFY(m.LoadByte(mem, address, std::uint8_t(value), false));
            QVERIFY(!m.Task(9)->Output);
            QCOMPARE(int(*m.StoreByte(mem, address)), 0);
        }
        // A reload takes the function off its previous output.
        m.LoadByte(mem, OutputByteAddress(2, mem), m.PCB().Outs[1]->Code, false);
        m.LoadByte(mem, OutputByteAddress(2, mem), m.PCB().Outs[2]->Code, false);
        // After the second load, Outs[1] must no longer list task 2: a load removes the function
        // from its old output's list as well as setting the new one.
        for (TTask *t : m.PCB().Outs[1]->Tasks)
            QVERIFY(t->Id != 2);
    }

    // Bytes of the other memory are neither loaded nor stored: the image keeps them.
    void otherSetUntouched_data()
    {
        QTest::addColumn<int>("config");
        QTest::newRow("A") << 0x04;
        QTest::newRow("B") << 0x20;
        QTest::newRow("C") << 0x00;
    }
    void otherSetUntouched()
    {
        QFETCH(int, config);
        TFixture f{std::uint8_t(config)};
        // The own memory is the one AssignmentMemory names; the other one is external memory for A
        // and flash for B and C.
        const TMemoryLocation own = f.m.AssignmentMemory();
        const TMemoryLocation other = own == mlFlash ? mlExt : mlFlash;
        const TOut *before = f.m.Task(2)->Output;
        QVERIFY(before);
        // Loads into the other memory return false and leave both function 2's output and input
        // function 1's link as they were. Stores and default restores there give nothing, so an
        // image written back keeps those bytes unchanged.
        QVERIFY(!f.m.LoadByte(other, OutputByteAddress(2, other), 0x00, false));
        QVERIFY(!f.m.LoadByte(other, InputByteAddress(1, other), 0xFF, false));
        QCOMPARE(f.m.Task(2)->Output, before);
        QVERIFY(f.m.TaskIn(1)->Input);
        QVERIFY(!f.m.StoreByte(other, OutputByteAddress(2, other)));
        QVERIFY(!f.m.StoreByte(other, InputByteAddress(1, other)));
        QVERIFY(!f.m.RestoreByteDefault(other, OutputByteAddress(2, other)));
        // Neighbouring bytes are not assignment bytes.
        QVERIFY(!AssignmentAt(own, OutputByteAddress(0, own)));
        QVERIFY(!AssignmentAt(own, OutputByteAddress(26, own)));
        QVERIFY(!AssignmentAt(own, InputByteAddress(14, own)));
        // Ids 0 and 26, input id 14 and any mlInt address have no assignment.
        QVERIFY(!AssignmentAt(mlInt, 150));
    }

    void addresses()
    {
        // External memory holds one output byte per function from 144 (function 25 at 168) and
        // input bytes from 240 (function 13 at 252). Flash holds them from 62464 and 62720 (input
        // 13 at 62732). AssignmentAt maps an address back to its function id and says whether it
        // is an input byte.
        QCOMPARE(OutputByteAddress(1, mlExt), 144);
        QCOMPARE(OutputByteAddress(25, mlExt), 168);
        QCOMPARE(OutputByteAddress(1, mlFlash), 62464);
        QCOMPARE(InputByteAddress(1, mlExt), 240);
        QCOMPARE(InputByteAddress(13, mlExt), 252);
        QCOMPARE(InputByteAddress(13, mlFlash), 62732);
        QCOMPARE(AssignmentAt(mlExt, 168)->TaskId, 25);
        QVERIFY(!AssignmentAt(mlExt, 168)->Input);
        QCOMPARE(AssignmentAt(mlFlash, 62720)->TaskId, 1);
        QVERIFY(AssignmentAt(mlFlash, 62720)->Input);
    }

    void inputBytes_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("row"); // -1: unassigned, 0: the hidden input
        QTest::addColumn<int>("stored");
        // Every row loads the byte of input function 2. A byte matches an input when it is the
        // input's code plus only the option bits that input may select. A's doors take the trigger
        // bit (0xB2) but not the polarity bit, so 0x3A matches nothing and stores back as 0xFF.
        // Row 0 is the hidden button, and 0x24 is layout B's doors code.
        QTest::newRow("A doors") << 0x04 << 0x32 << 1 << 0x32;
        QTest::newRow("A doors trigger set") << 0x04 << 0xB2 << 1 << 0xB2;
        QTest::newRow("A doors polarity not selectable") << 0x04 << 0x3A << -1 << 0xFF;
        QTest::newRow("A trunk polarity set") << 0x04 << 0x62 << 2 << 0x62;
        QTest::newRow("A trunk both bits") << 0x04 << 0xE2 << 2 << 0xE2;
        QTest::newRow("A button") << 0x04 << 0x22 << 0 << 0x22;
        QTest::newRow("A unassigned") << 0x04 << 0xFF << -1 << 0xFF;
        QTest::newRow("A code of layout B") << 0x04 << 0x24 << -1 << 0xFF;
        QTest::newRow("B doors trigger set") << 0x20 << 0x26 << 1 << 0x26;
        QTest::newRow("B hood polarity set") << 0x20 << 0x14 << 3 << 0x14;
        QTest::newRow("B opt speed polarity set") << 0x22 << 0x16 << 5 << 0x16;
        QTest::newRow("B opt siren-connector hood") << 0x22 << 0xA1 << 3 << 0xA1;
        QTest::newRow("B opt hood no trigger") << 0x22 << 0xA3 << 3 << 0xA3;
        // On C the hood is 0x00. It accepts the trigger bit 0x02 but not the polarity bit 0x10, as
        // its flags "-TS-" allow.
        QTest::newRow("C hood") << 0x00 << 0x00 << 3 << 0x00;
        QTest::newRow("C hood trigger set") << 0x00 << 0x02 << 3 << 0x02;
        QTest::newRow("C hood polarity not selectable") << 0x00 << 0x10 << -1 << 0xFF;
        // On C with the siren option, 0x00 loads onto row 6, the speed input 2.о.
        QTest::newRow("C opt first of two 2.о") << 0x02 << 0x00 << 6 << 0x00;
        QTest::newRow("C tacho") << 0x00 << 0x3E << 6 << 0x3E;
        QTest::newRow("C button") << 0x00 << 0x0A << 0 << 0x0A;
    }
    void inputBytes()
    {
        QFETCH(int, config);
        QFETCH(int, value);
        QFETCH(int, row);
        TIoModel m;
        m.LoadConfig(std::uint8_t(config));
        const TMemoryLocation mem = m.AssignmentMemory();
        const int address = InputByteAddress(2, mem);
        QVERIFY(m.LoadByte(mem, address, std::uint8_t(value), false));
        const TTaskIn *t = m.TaskIn(2);
        if (row < 0) {
            QVERIFY(!t->Input);
        } else {
            QVERIFY(t->Input);
            QCOMPARE(t->Input->Row, row);
            QCOMPARE(t->Input->Hidden, row == 0);
            // The input points back at the function, so the load sets both ends of the link.
            QCOMPARE(t->Input->Task, t);
        }
        // The stored byte is the matched input's code including its option bits, or 0xFF when
        // nothing matched.
        QTEST(int(*m.StoreByte(mem, address)), "stored");
    }

    // The layout's rule and the main unit's function-present flags both decide.
    void availability_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<bool>("rightSide");
        QTest::addColumn<bool>("siren");
        QTest::addColumn<bool>("starter");
        QTest::addColumn<bool>("tacho");
        // Layout B makes output functions 3 and 13 and input function 10 unavailable. The siren
        // option makes output function 6 unavailable on every layout.
        QTest::newRow("A") << 0x04 << true << true << true << true;
        QTest::newRow("A siren") << 0x06 << true << false << true << true;
        QTest::newRow("B") << 0x20 << false << true << false << false;
        QTest::newRow("B siren") << 0x22 << false << false << false << false;
        QTest::newRow("C") << 0x00 << true << true << true << true;
        QTest::newRow("C siren") << 0x02 << true << false << true << true;
    }
    void availability()
    {
        QFETCH(int, config);
        QFETCH(bool, rightSide);
        QFETCH(bool, siren);
        QFETCH(bool, starter);
        QFETCH(bool, tacho);
        TIoModel m;
        m.LoadConfig(std::uint8_t(config));
        QCOMPARE(m.Task(3)->Available, rightSide);
        QCOMPARE(m.Task(6)->Available, siren);
        QCOMPARE(m.Task(13)->Available, starter);
        QCOMPARE(m.TaskIn(10)->Available, tacho);
        // The functions' own loads with their present flags set keep the layout's rule...
        for (const auto &t : m.Tasks())
            m.LoadOutput(t.get(), 0, false);
        for (const auto &t : m.TasksIn())
            m.LoadInput(t.get(), 0xFF, false);
        QCOMPARE(m.Task(3)->Available, rightSide);
        QCOMPARE(m.Task(6)->Available, siren);
        QCOMPARE(m.Task(13)->Available, starter);
        QCOMPARE(m.TaskIn(10)->Available, tacho);
        // ...a clear flag takes only its own function away...
        m.LoadOutput(m.Task(9), 0, true);
        m.LoadInput(m.TaskIn(2), 0xFF, true);
        QVERIFY(!m.Task(9)->Available);
        QVERIFY(!m.TaskIn(2)->Available);
        QVERIFY(m.Task(8)->Available);
        QVERIFY(m.TaskIn(3)->Available);
        // ...and the next configuration keeps the flags it learnt.
        m.LoadConfig(std::uint8_t(config));
        // LoadConfig applies the layout rule again but keeps the learnt flags. Function 9 stays
        // unavailable while function 3 follows the layout.
        QVERIFY(!m.Task(9)->Available);
        QCOMPARE(m.Task(3)->Available, rightSide);
    }

    void rules()
    {
        // Layout C at its defaults: row 6 is 12.о and takes the pager, row 9 is the MR relay, and
        // row 12 is 10.о, the starter's default.
        TFixture c(0x00);
        TTask *pager = c.m.Task(TaskPager);
        QVERIFY(!pager->CanAssign(c.Out(1))); // 18.о, not pager-capable
        QVERIFY(pager->CanAssign(c.Out(6)));  // 12.о
        QVERIFY(!pager->CanAssign(c.Out(9))); // MR
        QVERIFY(!pager->CanAssign(nullptr));
        TTask *starter = c.m.Task(TaskStarter);
        QVERIFY(!starter->CanAssign(c.Out(9))); // a bus relay
        QVERIFY(starter->CanAssign(c.Out(12)));
        // Function 10 may go on MR, where the starter may not; MR is also function 10's default
        // output on C.
        QVERIFY(c.m.Task(10)->CanAssign(c.Out(9)));
        // The hidden LED output takes no function from the user.
        QVERIFY(!c.m.Task(2)->CanAssign(c.m.PCB().Outs.front().get()));
        TTaskIn *speed = c.m.TaskIn(InTaskSpeed);
        TTaskIn *tacho = c.m.TaskIn(InTaskTacho);
        // On C, row 3 is 2.о and takes the speed input, row 6 is 8.о and takes the tacho, and row
        // 1, the doors, takes neither.
        QVERIFY(speed->CanAssign(c.In(3))); // 2.о, speed-capable
        QVERIFY(!speed->CanAssign(c.In(1)));
        QVERIFY(tacho->CanAssign(c.In(6))); // 8.о
        QVERIFY(!tacho->CanAssign(c.In(3)));
        // Function 2 may go on row 5 (3.о), which has no special abilities.
        QVERIFY(c.m.TaskIn(2)->CanAssign(c.In(5)));
        // An unavailable function can go nowhere; the user's gestures do nothing with it.
        TFixture b(0x20);
        // Function 3 is unavailable on B, so CanAssign fails and ToggleOutput leaves it
        // unassigned. The call with a null output must simply do nothing.
        QVERIFY(!b.m.Task(3)->CanAssign(b.Out(2)));
        b.m.ToggleOutput(b.m.Task(3), b.Out(2), true);
        QVERIFY(!b.m.Task(3)->Output);
        b.m.ToggleOutput(pager, nullptr, true);
    }

    void toggleOutput()
    {
        TFixture c(0x00);
        // On C at its defaults, function 2 is on row 1 (18.о) and function 3 on row 2.
        // ToggleOutput's third argument chooses exclusive placement or placement next to the
        // others.
        TTask *left = c.m.Task(2);
        TTask *right = c.m.Task(3);
        TOut *o1 = c.Out(1);
        QCOMPARE(left->Output, o1);
        // Exclusive: the output's other functions leave it.
        c.m.ToggleOutput(right, o1, true);
        QCOMPARE(right->Output, o1);
        QVERIFY(!left->Output);
        QCOMPARE(int(o1->Tasks.size()), 1);
        // Moving function 3 also freed row 2, so FirstTaskOn finds no function there.
        QVERIFY(!c.m.FirstTaskOn(c.Out(2))); // the right side left its own output
        // Not exclusive: added next to the ones there.
        c.m.ToggleOutput(left, o1, false);
        QCOMPARE(int(o1->Tasks.size()), 2);
        QCOMPARE(left->Output, o1);
        // Toggling at its own output takes the function off.
        c.m.ToggleOutput(left, o1, true);
        QVERIFY(!left->Output);
        QCOMPARE(int(o1->Tasks.size()), 1);
        // The stores follow the links: the unassigned function 2 stores 0, and function 3 on 18.о
        // stores that output's code, 0x2A.
        QCOMPARE(int(*c.m.StoreByte(mlExt, OutputByteAddress(2, mlExt))), 0);
        QCOMPARE(int(*c.m.StoreByte(mlExt, OutputByteAddress(3, mlExt))), 0x2A);
        // Unassigning at another output than its own does nothing.
        c.m.UnassignOutput(right, c.Out(2));
        QCOMPARE(right->Output, o1);
        // Unassigning at its own output clears both the function's link and the output's task
        // list.
        c.m.UnassignOutput(right, o1);
        QVERIFY(!right->Output);
        QVERIFY(o1->Tasks.empty());
    }

    // Layout A drives "9.о" and "1.о" from two rows each; a function on one row takes one
    // function off the other row.
    void layoutAPairs_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("pairRow");
        QTest::newRow("9.о + clears -") << 3 << 4;
        QTest::newRow("9.о - clears +") << 4 << 3;
        QTest::newRow("1.о + clears -") << 5 << 6;
        QTest::newRow("1.о - clears +") << 6 << 5;
    }
    void layoutAPairs()
    {
        QFETCH(int, row);
        QFETCH(int, pairRow);
        // At A's defaults functions 4 and 5 store 0, so both start unassigned.
        TFixture a(0x04);
        TTask *t4 = a.m.Task(4);
        TTask *t5 = a.m.Task(5);
        a.m.ToggleOutput(t4, a.Out(pairRow), true);
        QCOMPARE(t4->Output, a.Out(pairRow));
        // Placing function 5 on the partner row takes function 4 off the first row, although the
        // two rows are separate outputs. The pair row is then left with no function at all.
        a.m.ToggleOutput(t5, a.Out(row), true);
        QCOMPARE(t5->Output, a.Out(row));
        QVERIFY(!t4->Output);
        QVERIFY(a.Out(pairRow)->Tasks.empty());
    }

    void restoreOutputs_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<QList<int>>("bytes"); // tasks 1..17 after restoring every default
        // Each list is the byte that functions 1 to 17 store after every default is restored; 0
        // means no default output. On C, function 2 stores 0x2A (18.о) and function 13 stores 0x2F
        // (10.о). With the siren option, function 6 stores 0 and function 15 stores 0xF8, MV1's
        // code.
        QTest::newRow("A") << 0x04 << QList<int>{0xCC, 0x8C, 0xA9, 0, 0, 0xE9, 0x2C, 0,   0x2D,
                                                 0x18, 0,    0x58, 0, 0, 0x98, 0x9C, 0x1C};
        QTest::newRow("B") << 0x20
                           << QList<int>{0x2A, 0x4A, 0,    0xAA, 0x6A, 0x0E, 0,    0x6F, 0x0F,
                                         0x18, 0x38, 0x58, 0,    0,    0x98, 0x9C, 0x1C};
        QTest::newRow("B siren") << 0x22
                                 << QList<int>{0x2A, 0x4A, 0,    0xAA, 0x6A, 0,    0x0E, 0x6F, 0x0F,
                                               0x18, 0x38, 0x58, 0,    0,    0xF8, 0xFC, 0x1C};
        QTest::newRow("C") << 0x00
                           << QList<int>{0xA9, 0x2A, 0xCB, 0x8B, 0xAB, 0x4E, 0x8E, 0x6F, 0x0F,
                                         0x18, 0x38, 0xAE, 0x2F, 0,    0x98, 0x9C, 0x1C};
        QTest::newRow("C siren") << 0x02
                                 << QList<int>{0xA9, 0x2A, 0xCB, 0x8B, 0xAB, 0,    0x8E, 0x4E, 0x0F,
                                               0x18, 0x6F, 0xAE, 0x2F, 0,    0xF8, 0xFC, 0x1C};
    }
    void restoreOutputs()
    {
        QFETCH(int, config);
        QFETCH(QList<int>, bytes);
        TFixture f{std::uint8_t(config)};
        const TMemoryLocation mem = f.m.AssignmentMemory();
        for (int id = 1; id <= 17; ++id)
            QCOMPARE(int(*f.m.StoreByte(mem, OutputByteAddress(id, mem))), bytes[id - 1]);
        // None of functions 18 to 25 has a default output on these layouts.
        for (int id = 18; id <= 25; ++id)
            QCOMPARE(int(*f.m.StoreByte(mem, OutputByteAddress(id, mem))), 0);
        // The hidden LED output carries the LED function.
        QVERIFY(f.m.Task(TaskLed)->Output->Hidden);
    }

    void restoreOutputDefaultTakesOutputOver()
    {
        TFixture c(0x00);
        c.m.ToggleOutput(c.m.Task(9), c.Out(1), false); // 18.о carries 2 and 9
        c.m.RestoreOutputDefault(c.m.Task(3));          // 3 belongs to 9.о: nothing on 18.о
        QCOMPARE(int(c.Out(1)->Tasks.size()), 2);
        c.m.ToggleOutput(c.m.Task(3), c.Out(1), false);
        c.m.RestoreOutputDefault(c.m.Task(2)); // every function on 18.о leaves it
        QCOMPARE(int(c.Out(1)->Tasks.size()), 1);
        // Function 2 is back alone on its default output. The functions it pushed off end
        // unassigned and are not moved to their own defaults.
        QCOMPARE(c.m.Task(2)->Output, c.Out(1));
        QVERIFY(!c.m.Task(9)->Output);
        QVERIFY(!c.m.Task(3)->Output);
        // A function without a default output ends unassigned.
        c.m.RestoreOutputDefault(c.m.Task(20));
        QVERIFY(!c.m.Task(20)->Output);
        // The row's own default, alone on it.
        c.m.ToggleOutput(c.m.Task(3), c.Out(12), false);
        c.m.RestoreOutputRow(c.Out(12));
        // Only function 13 is left on row 12 (10.о), and function 3 ends with no output.
        QCOMPARE(c.Out(12)->Tasks, std::vector<TTask *>{c.m.Task(13)});
        QVERIFY(!c.m.Task(3)->Output);
        // The header's: the default output with nobody else on it.
        c.m.ToggleOutput(c.m.Task(10), c.Out(2), false);
        // Row 2 held only function 10, added after function 3 had left. Restoring function 3 alone
        // removes function 10.
        c.m.RestoreOutputDefaultAlone(c.m.Task(3));
        QCOMPARE(c.Out(2)->Tasks, std::vector<TTask *>{c.m.Task(3)});
    }

    void restoreInputs_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<QList<int>>("bytes"); // input tasks 1..13
        // These are the factory input bytes without option bits; 0xFF means the function has no
        // default input. On A, function 5 stores 0x22, the hidden button's code.
        QTest::newRow("A") << 0x04 << QList<int>{0x32, 0x62, 0x52, 0x7C, 0x22, 0xFF, 0xFF,
                                                 0xFF, 0x39, 0xFF, 0xFF, 0xFF, 0xFF};
        QTest::newRow("B") << 0x20 << QList<int>{0x24, 0x44, 0x04, 0x3C, 0xA4, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        QTest::newRow("B siren") << 0x22 << QList<int>{0x24, 0x44, 0xA1, 0x3C, 0xA4, 0xFF, 0xFF,
                                                       0xFF, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
        QTest::newRow("C") << 0x00 << QList<int>{0x04, 0x24, 0x00, 0x1C, 0x08, 0xFF, 0x20,
                                                 0xFF, 0xFF, 0x3C, 0xFF, 0xFF, 0xFF};
    }
    void restoreInputs()
    {
        QFETCH(int, config);
        QFETCH(QList<int>, bytes);
        TIoModel m;
        m.LoadConfig(std::uint8_t(config));
        const TMemoryLocation mem = m.AssignmentMemory();
        // Bits set from memory are cleared by the default.
        for (const auto &in : m.PCB().Ins)
            in->Code |= std::uint8_t(m.PCB().OptionMask(*in));
        for (int id = 1; id <= InputTaskCount; ++id)
            QVERIFY(m.RestoreByteDefault(mem, InputByteAddress(id, mem)));
        for (int id = 1; id <= InputTaskCount; ++id)
            QCOMPARE(int(*m.StoreByte(mem, InputByteAddress(id, mem))), bytes[id - 1]);
    }

    void polarityAndTrigger()
    {
        TFixture a(0x04);
        TIn *trunk = a.In(2);             // polarity selectable
        TIn *doors = a.In(1);             // not
        // On A the trunk's default code 0x62 has polarity bit 0x08 clear. A toggle sets it (0x6A)
        // and a second toggle clears it, and PolaritySet reads the bit back for the text.
        QCOMPARE(int(trunk->Code), 0x62); // the default clears the bit
        a.m.TogglePolarity(trunk);
        QCOMPARE(int(trunk->Code), 0x6A);
        QCOMPARE(PolarityText(a.m.PolaritySet(*trunk)), U(u"положительный"));
        a.m.TogglePolarity(trunk);
        QCOMPARE(PolarityText(a.m.PolaritySet(*trunk)), U(u"отрицательный"));
        // The doors cannot select polarity, so the toggle leaves 0x32. Their trigger bit 0x80 can
        // be set, giving 0xB2, which is then what input function 1's byte stores.
        a.m.TogglePolarity(doors);
        QCOMPARE(int(doors->Code), 0x32);
        a.m.ToggleTrigger(doors);
        QCOMPARE(int(doors->Code), 0xB2);
        QCOMPARE(TriggerText(a.m.TriggerSet(*doors)), U(u"при размыкании"));
        QCOMPARE(int(*a.m.StoreByte(mlFlash, InputByteAddress(1, mlFlash))), 0xB2);
        TFixture b(0x20);
        // On B the trigger bit is 0x02, so the doors' 0x24 becomes 0x26.
        b.m.ToggleTrigger(b.In(1));
        QCOMPARE(int(b.In(1)->Code), 0x26);
        QCOMPARE(TriggerText(false), U(u"при замыкании"));
    }

    void toggleInputOrdinary()
    {
        TFixture c(0x00);
        TTaskIn *trunk = c.m.TaskIn(2);
        TTaskIn *hood = c.m.TaskIn(3);
        // Another function on the trunk's input: the trunk loses it.
        QVERIFY(!c.m.ToggleInput(hood, c.In(2)));
        QCOMPARE(hood->Input, c.In(2));
        QCOMPARE(c.In(2)->Task, hood);
        QVERIFY(!trunk->Input);
        QVERIFY(!c.In(3)->Task); // the hood's old input is free
        // Toggling at its own input takes an ordinary function off.
        c.m.ToggleInput(hood, c.In(2));
        QVERIFY(!hood->Input);
        QVERIFY(!c.In(2)->Task);
        // Not allowed: nothing changes.
        c.m.ToggleInput(c.m.TaskIn(InTaskTacho), c.In(1));
        // The tacho is not allowed on the doors input, so the doors and the tacho keep their rows.
        QCOMPARE(c.RowOf(InTaskDoor), 1);
        QCOMPARE(c.RowOf(InTaskTacho), 6);
        // Unassign only undoes an existing link.
        c.m.UnassignInput(c.m.TaskIn(7), c.In(1));
        // Function 7 is not on row 1, so that unassign is ignored.
        QCOMPARE(c.In(1)->Task, c.m.TaskIn(InTaskDoor));
        c.m.UnassignInput(c.m.TaskIn(InTaskDoor), c.In(1));
        QVERIFY(!c.In(1)->Task);
        QVERIFY(!c.m.TaskIn(InTaskDoor)->Input);
    }

    // A function the main unit locks keeps its input whatever the inputs grid is told, and
    // nothing else is put on that input: layout C, the trunk (row 2) locked.
    void lockedInputStays_data()
    {
        QTest::addColumn<QByteArray>("gesture");
        QTest::newRow("hood onto the locked input") << QByteArray("toggle-other");
        QTest::newRow("locked function clicked") << QByteArray("toggle-locked");
        QTest::newRow("door moved on towards it") << QByteArray("door");
        QTest::newRow("unassign") << QByteArray("unassign");
        QTest::newRow("default alone") << QByteArray("default-alone");
        QTest::newRow("row restored") << QByteArray("row");
        QTest::newRow("another function's default there") << QByteArray("other-default");
    }
    void lockedInputStays()
    {
        QFETCH(QByteArray, gesture);
        TFixture c(0x00);
        TTaskIn *trunk = c.m.TaskIn(2);
        TTaskIn *hood = c.m.TaskIn(3);
        // The trunk on the hood's row and locked there; the hood free.
        c.m.ToggleInput(trunk, c.In(3));
        // Moving the trunk onto row 3 frees the hood. The load below keeps the trunk's code but
        // clears its present flag, which locks it there.
        QCOMPARE(c.RowOf(2), 3);
        QVERIFY(!hood->Input);
        c.m.LoadInput(trunk, trunk->Input->Code, true);
        QVERIFY(!trunk->Present);
        if (gesture == "toggle-other") c.m.ToggleInput(hood, c.In(3));
        if (gesture == "toggle-locked") c.m.ToggleInput(trunk, c.In(1));
        if (gesture == "door") {
            // The door clicked at its own row moves on row by row: it passes the locked one.
            c.m.ToggleInput(c.m.TaskIn(InTaskIgnition), c.In(1));
            c.m.ToggleInput(c.m.TaskIn(InTaskDoor), c.In(2));
            c.m.ToggleInput(c.m.TaskIn(InTaskDoor), c.In(2));
        }
        if (gesture == "unassign") c.m.UnassignInput(trunk, c.In(3));
        if (gesture == "default-alone") c.m.RestoreInputDefaultAlone(trunk);
        if (gesture == "row") c.m.RestoreInputRow(c.In(3));
        // Restoring the hood aims at row 3, its factory input, which is locked; neither call may
        // displace the trunk.
        if (gesture == "other-default") {
            c.m.RestoreInputDefault(hood);
            c.m.RestoreInputDefaultAlone(hood);
        }
        QCOMPARE(c.RowOf(2), 3);
        QCOMPARE(c.In(3)->Task, trunk);
        // No other function may point at row 3, which checks the functions' side of the links as
        // well as the input's.
        for (const auto &t : c.m.TasksIn())
            if (t.get() != trunk) QVERIFY2(t->Input != c.In(3), qPrintable(t->Caption));
    }

    // Door and ignition are never left without an input: they move on to the next row that
    // carries neither of them, wrapping to row 1.
    void doorAndIgnitionMove_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("task"); // function clicked
        QTest::addColumn<int>("row");  // at this row
        QTest::addColumn<int>("doorRow");
        QTest::addColumn<int>("ignRow");
        // Layout C rows: 1 doors, 2 trunk, 3 hood, 4 ignition, 5 park, 6 tacho.
        QTest::newRow("door at its own row") << 0x00 << 1 << 1 << 2 << 4;
        QTest::newRow("ignition at its own row") << 0x00 << 4 << 4 << 1 << 5;
        QTest::newRow("trunk onto doors") << 0x00 << 2 << 1 << 2 << 4;
        QTest::newRow("trunk onto ignition") << 0x00 << 2 << 4 << 1 << 5;
        QTest::newRow("door onto ignition") << 0x00 << 1 << 4 << 4 << 5;
        // Ignition onto row 1 sends the door to row 2, and door onto row 4 sends the ignition to
        // row 5.
        QTest::newRow("ignition onto doors") << 0x00 << 4 << 1 << 2 << 1;
        // Layout A rows: 1 doors, 2 trunk, 3 hood, 4 ignition, 5 tacho.
        QTest::newRow("A ignition at its own row") << 0x04 << 4 << 4 << 1 << 5;
        // Function 7 onto A's row 4 pushes the ignition to row 5.
        QTest::newRow("A park onto ignition") << 0x04 << 7 << 4 << 1 << 5;
    }
    void doorAndIgnitionMove()
    {
        QFETCH(int, config);
        QFETCH(int, task);
        QFETCH(int, row);
        TFixture f{std::uint8_t(config)};
        // One toggle may move the clicked function and push the door or the ignition along as
        // well.
        f.m.ToggleInput(f.m.TaskIn(task), f.In(row));
        QTEST(f.RowOf(InTaskDoor), "doorRow");
        QTEST(f.RowOf(InTaskIgnition), "ignRow");
        // Every link is kept in both directions.
        for (const auto &t : f.m.TasksIn())
            if (t->Input) QCOMPARE(t->Input->Task, t.get());
        for (const auto &in : f.m.PCB().Ins)
            if (in->Task) QCOMPARE(in->Task->Input, in.get());
    }

    void moveWrapsToRowOne()
    {
        // Layout C: ignition taken to the last row (the tacho's), then clicked there: row 1
        // carries the door, so it goes on to row 2 and the trunk loses its input.
        TFixture c(0x00);
        c.m.ToggleInput(c.m.TaskIn(InTaskIgnition), c.In(6));
        QCOMPARE(c.RowOf(InTaskIgnition), 6);
        QVERIFY(!c.m.TaskIn(InTaskTacho)->Input);
        QVERIFY(!c.In(4)->Task);
        c.m.ToggleInput(c.m.TaskIn(InTaskIgnition), c.In(6));
        QCOMPARE(c.RowOf(InTaskIgnition), 2);
        QCOMPARE(c.RowOf(InTaskDoor), 1);
        QVERIFY(!c.m.TaskIn(2)->Input);
        // Row 6 is left with no function: nothing is given back to the tacho.
        QVERIFY(!c.In(6)->Task);
    }

    void restartRequests_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("task");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("polarity"); // polarity bit of the input set first
        QTest::addColumn<bool>("restart");
        // ToggleInput returns true only when function 8 or 9 comes from another input onto B's 5.о
        // or C's 8.о. A function already there, function 7 there, function 8 elsewhere, B's 3.о
        // (code 0x3C, like C's 8.о) and layout A all give false.
        QTest::newRow("B speed on 5.о") << 0x22 << 9 << 5 << false << false; // already there
        QTest::newRow("B speed onto hood 5.о") << 0x20 << 9 << 3 << false << true;
        QTest::newRow("B speed onto 5.о polarity set") << 0x20 << 9 << 3 << true << true;
        QTest::newRow("B trunk on 5.о") << 0x20 << 2 << 3 << false << false;
        QTest::newRow("C charge on 8.о") << 0x00 << 8 << 6 << false << true;
        QTest::newRow("C speed on 8.о") << 0x00 << 9 << 6 << false << true;
        QTest::newRow("C park on 8.о") << 0x00 << 7 << 6 << false << false;
        QTest::newRow("C charge elsewhere") << 0x00 << 8 << 5 << false << false;
        QTest::newRow("B ignition 3C is no tacho") << 0x20 << 8 << 4 << false << false;
        QTest::newRow("A speed") << 0x04 << 9 << 1 << false << false;
    }
    void restartRequests()
    {
        QFETCH(int, config);
        QFETCH(int, task);
        QFETCH(int, row);
        QFETCH(bool, polarity);
        TFixture f{std::uint8_t(config)};
        TIn *in = f.In(row);
        // The polarity bit is toggled before the move, so the input's code differs from its
        // factory value; the answer stays true.
        if (polarity) f.m.TogglePolarity(in);
        QTEST(f.m.ToggleInput(f.m.TaskIn(task), in), "restart");
    }

    void outputCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("hint");
        using M = TIoModel::TMark;
        // Layout C at its defaults; "Левый борт" (column 1) on 18.о (row 1).
        QTest::newRow("own cell") << 1 << 1 << int(M::Assigned)
                                  << U(u"Левый борт => выход на левый борт, 18, серый с черным. "
                                       u"Основной разъем, реле 15А");
        // A function assigned elsewhere gets no mark here. Its hint names it and, in brackets, the
        // output it actually sits on.
        QTest::newRow("another output")
            << 2 << 1 << int(M::None)
            << U(u"Левый борт (выход на правый борт, 9, серый. Основной разъем, реле 15А)");
        // The pager on 18.о and the starter on MR are not allowed and have no hint. Program 1 in
        // column 16 is allowed but unassigned, so it shows Free.
        QTest::newRow("pager not here") << 1 << 6 << int(M::NotAllowed) << QString();
        QTest::newRow("starter not on a relay") << 9 << 12 << int(M::NotAllowed) << QString();
        QTest::newRow("unassigned program") << 1 << 16 << int(M::Free) << QString();
        // Column 0 gives the pin's description and row 0 a function's caption. The corner cell and
        // row 25, one past C's last row, have no text.
        QTest::newRow("pin column") << 9 << 0 << int(M::None) << U(u"микроиммобилайзер");
        QTest::newRow("header") << 0 << 12 << int(M::None) << U(u"Включение реле стартера");
        QTest::newRow("header program") << 0 << 23 << int(M::None) << U(u"Программа №8");
        QTest::newRow("header column 0") << 0 << 0 << int(M::None) << QString();
        QTest::newRow("past the rows") << 25 << 1 << int(M::None) << QString();
    }
    void outputCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        TFixture c(0x00);
        // OutputMark and OutputHint take grid coordinates: row 0 is the header and column 0 the
        // pin.
        QTEST(int(c.m.OutputMark(row, column)), "mark");
        QTEST(c.m.OutputHint(row, column), "hint");
    }

    void freeMarkOnEmptyOutput()
    {
        TFixture c(0x00);
        // An output without functions shows every allowed function as free.
        c.m.UnassignOutput(c.m.Task(2), c.Out(1));
        // Column 2 is function 3, which sits on row 2. On the emptied row 1 it shows Free, on row
        // 2 Assigned, and on row 3 no mark.
        QCOMPARE(c.m.OutputMark(1, 2), TIoModel::TMark::Free);
        QCOMPARE(c.m.OutputMark(2, 2), TIoModel::TMark::Assigned);
        QCOMPARE(c.m.OutputMark(3, 2), TIoModel::TMark::None);
    }

    void inputCells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("mark");
        QTest::addColumn<QString>("hint");
        using M = TIoModel::TMark;
        // Layout A at its defaults, the trunk input's polarity set to positive.
        QTest::newRow("doors") << 1 << 3 << int(M::Assigned)
                               << U(u"Датчик открытия дверей => вход датчиков дверей");
        QTest::newRow("doors elsewhere")
            << 2 << 3 << int(M::None) << U(u"Датчик открытия дверей (вход датчика багажника)");
        // Speed is allowed on the doors input but sits on another input, so it gets no mark and a
        // bracketed hint, as outputs do.
        QTest::newRow("speed on doors input") << 1 << 9 << int(M::None)
                                              << U(u"Датчик скорости автомобиля (вход датчиков "
                                                   u"дверей)");
        QTest::newRow("speed not on trunk") << 2 << 9 << int(M::NotAllowed) << QString();
        // A's tacho row (row 5) is not tacho-capable, so function 10 is not allowed there.
        // Function 7 has no input at A's defaults and shows Free on row 3.
        QTest::newRow("tacho nowhere") << 5 << 10 << int(M::NotAllowed) << QString();
        QTest::newRow("park unassigned") << 3 << 7 << int(M::Free) << QString();
        // Columns 1 and 2 show a row's polarity and trigger as text. Row 2 reads positive because
        // its bit was set above.
        QTest::newRow("polarity set") << 2 << 1 << int(M::None) << U(u"положительный");
        QTest::newRow("polarity clear") << 1 << 1 << int(M::None) << U(u"отрицательный");
        QTest::newRow("trigger") << 1 << 2 << int(M::None) << U(u"при замыкании");
        QTest::newRow("pin column") << 5 << 0 << int(M::None) << U(u"вход тахометра");
        QTest::newRow("header polarity") << 0 << 1 << int(M::None) << U(u"Полярность");
        QTest::newRow("header trigger") << 0 << 2 << int(M::None) << U(u"Тип срабатывания");
        QTest::newRow("header task")
            << 0 << 13 << int(M::None) << U(u"Сигнал включения защиты от захвата");
    }
    void inputCells()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        TFixture a(0x04);
        a.m.TogglePolarity(a.In(2));
        QTEST(int(a.m.InputMark(row, column)), "mark");
        QTEST(a.m.InputHint(row, column), "hint");
    }

    // The memory may put a function where the layout does not offer it (another board's
    // installation, another program): the grid shows it where it is, its hint says the board
    // does not provide it, the user's gestures there still do nothing, and the byte is kept.
    void assignedWhereTheLayoutDoesNotOffer_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("task");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("hint");
        // Each expected hint is the usual own-cell hint followed by a space and NotOfferedText().
        const QString no = QLatin1Char(' ') + NotOfferedText();
        QTest::newRow("A: speed on the tachometer input")
            << 0x04 << true << 9 << 0x39
            << U(u"Датчик скорости автомобиля => вход тахометра") + no;
        QTest::newRow("A: pager on the left side")
            << 0x04 << false << 7 << 0x8C << U(u"Пейджер => выход на левый борт") + no;
        QTest::newRow("B: engine speed, which B lacks")
            << 0x20 << true << 10 << 0x24
            << U(u"Датчик оборотов двигателя => вход датчиков дверей, 4, белый, основной "
                 u"разъем") + no;
        QTest::newRow("B: starter on a bus relay")
            << 0x20 << false << 13 << 0x18
            << U(u"Включение реле стартера => микроиммобилайзер") + no;
        QTest::newRow("C: speed on the doors input")
            << 0x00 << true << 9 << 0x04
            << U(u"Датчик скорости автомобиля => вход датчиков дверей, 5, белый, основной "
                 u"разъем") + no;
        QTest::newRow("C: pager on the left side")
            << 0x00 << false << 7 << 0x2A
            << U(u"Пейджер => выход на левый борт, 18, серый с черным. Основной разъем, реле "
                 u"15А") + no;
    }
    void assignedWhereTheLayoutDoesNotOffer()
    {
        QFETCH(int, config);
        QFETCH(bool, input);
        QFETCH(int, task);
        QFETCH(int, code);
        TFixture f{static_cast<std::uint8_t>(config)};
        const TMemoryLocation mem = f.m.AssignmentMemory();
        const int address = input ? InputByteAddress(task, mem) : OutputByteAddress(task, mem);
        // The load returns true because the address belongs to this layout's memory. It does not
        // ask whether the layout offers the function there.
        QVERIFY(f.m.LoadByte(mem, address, std::uint8_t(code), false));
        if (input) {
            TTaskIn *t = f.m.TaskIn(task);
            QVERIFY(t->Input);
            const int row = t->Input->Row;
            // CanAssign refuses the place the function holds, yet the mark is Assigned. A toggle
            // there returns false and keeps the link, so the byte stores back unchanged.
            QVERIFY(!t->CanAssign(f.In(row)));
            QCOMPARE(f.m.InputMark(row, t->Column), TIoModel::TMark::Assigned);
            QTEST(f.m.InputHint(row, t->Column), "hint");
            // A click there changes nothing.
            QVERIFY(!f.m.ToggleInput(t, f.In(row)));
            QCOMPARE(t->Input, f.In(row));
        } else {
            TTask *t = f.m.Task(task);
            QVERIFY(t->Output);
            const int row = t->Output->Row;
            QVERIFY(!t->CanAssign(f.Out(row)));
            QCOMPARE(f.m.OutputMark(row, t->Column), TIoModel::TMark::Assigned);
            QTEST(f.m.OutputHint(row, t->Column), "hint");
            // Even an exclusive toggle at its own output, which otherwise takes a function off,
            // leaves it in place.
            f.m.ToggleOutput(t, f.Out(row), true);
            QCOMPARE(t->Output, f.Out(row));
        }
        QCOMPARE(f.m.StoreByte(mem, address), std::optional<std::uint8_t>(code));
    }

    // A program the main unit lacks says so in its header's hint.
    void absentProgramHeader()
    {
        TFixture c(0x00);
        // Program 6's present flag clear.
        c.m.LoadOutput(c.m.Task(23), 0, true);
        // Function 23's column header then reads "Программа №6 " followed by ProgramAbsentText(),
        // while function 22, still present, keeps its plain caption.
        QCOMPARE(c.m.OutputHint(0, c.m.Task(23)->Column),
                 U(u"Программа №6 ") + ProgramAbsentText());
        QCOMPARE(c.m.OutputHint(0, c.m.Task(22)->Column), U(u"Программа №5"));
    }

    // The configuration reload drops every link and calls the inputs page's hooks.
    void configReload()
    {
        TFixture c(0x00);
        int before = 0, after = 0;
        // Each hook counts its calls. OnBeforeRebuild checks that OnAfterRebuild has not run yet,
        // and OnAfterRebuild checks that layout A is already built, which fixes the order: before,
        // rebuild, after.
        c.m.OnBeforeRebuild = [&] {
            ++before;
            QCOMPARE(after, 0);
        };
        c.m.OnAfterRebuild = [&] {
            ++after;
            QCOMPARE(c.m.PCB().Layout(), TLayout::A);
        };
        // Going from C to A calls each hook exactly once, leaves no function on any output or
        // input, and switches the assignment memory to flash.
        c.m.LoadConfig(0x04);
        QCOMPARE(before, 1);
        QCOMPARE(after, 1);
        for (const auto &t : c.m.Tasks())
            QVERIFY(!t->Output);
        for (const auto &t : c.m.TasksIn())
            QVERIFY(!t->Input);
        QCOMPARE(c.m.AssignmentMemory(), mlFlash);
    }
};

QTEST_APPLESS_MAIN(TstIoModel)
#include "tst_iomodel.moc"
