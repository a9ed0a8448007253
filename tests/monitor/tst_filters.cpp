/*
 * Checks the filter record TFilterData through its factory functions, its Catches test against a
 * bus message and its SameAs comparison, mostly as data-driven tables. The helpers in the
 * anonymous namespace build messages with at most one data byte. They also derive filters by
 * switching on the data test or its inversion. SystemFilter builds the list filter used by several
 * tests: two excepted commands and two source–destination pairs. Each _data slot fills a table
 * that its same-named slot reads row by row, so column names and types must agree within each
 * pair.
 */
#include <QtTest>

#include "monitor/filterdata.h"
#include "monitor/logger.h"

using namespace korvan;

namespace {

// Every argument is cut to a byte by the casts, so 256 would become 0. DataLen decides whether
// Data[0] counts: the rows with length 0 expect the filter to read the data as 0 even when d0 is
// set.
TLanMsg Msg(int src, int dst, int cmd, int dataLen = 0, int d0 = 0)
{
    TLanMsg m;
    m.Src = static_cast<std::uint8_t>(src);
    m.Dst = static_cast<std::uint8_t>(dst);
    m.Cmd = static_cast<std::uint8_t>(cmd);
    m.DataLen = static_cast<std::uint8_t>(dataLen);
    m.Data[0] = static_cast<std::uint8_t>(d0);
    return m;
}

// Takes the filter by value and returns a changed copy, so a shared base such as the outputs
// filter below stays as it was.
TFilterData WithInvert(TFilterData f)
{
    f.DataInvert = true;
    return f;
}

// Clearing AnyData is what switches the mask test on; the row that sets mask and value but leaves
// AnyData true shows they are ignored then.
TFilterData WithData(TFilterData f, int mask, int value)
{
    f.AnyData = false;
    f.DataMask = static_cast<std::uint8_t>(mask);
    f.DataValue = static_cast<std::uint8_t>(value);
    return f;
}

// Parallel arrays: systemSrcs[i] pairs with systemDsts[i], giving the pairs 2->0 and 0->2, while
// systemCmds holds commands the filter excepts, so commands 3 and 7 fail in the list rows.
const std::uint8_t systemCmds[] = {3, 7};
const std::uint8_t systemSrcs[] = {2, 0};
const std::uint8_t systemDsts[] = {0, 2};

// The arrays are passed whole, so each list count is two, as defaults checks.
TFilterData SystemFilter()
{
    return TFilterData::Lists(systemCmds, systemSrcs, systemDsts);
}

} // namespace

// Lets QTest table columns and QFETCH hold these types by value.
Q_DECLARE_METATYPE(TFilterData)
Q_DECLARE_METATYPE(TLanMsg)

class TstFilters : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    // Qt Test runs each slot ending in _data first, then the slot of the same name once per row.
    void catches_data();
    void catches();
    void sameAs_data();
    void sameAs();
    void longListsAreCut();
    void countsBeyondTheListsAreSafe();
};

// A default filter tests nothing and holds no lists; each factory below switches on only the tests
// it names.
void TstFilters::defaults()
{
    const TFilterData f;
    QVERIFY(f.AnyData && f.AnySrc && f.AnyDst && f.AnyCmd);
    QVERIFY(f.NoCmdList && f.NoSrcList && f.NoDstList);
    QVERIFY(f.IsSimple());
    QVERIFY(!f.DataInvert);
    QCOMPARE(f.SrcCount, 0);

    // The third argument sets both mask and value, so the data test asks for bit 0x40 of the first
    // data byte to be set.
    const TFilterData bySrcCmd = TFilterData::BySourceCommand(2, 3, 0x40);
    QCOMPARE(bySrcCmd.DataMask, 0x40);
    QCOMPARE(bySrcCmd.DataValue, 0x40);
    QVERIFY(!bySrcCmd.AnyData && !bySrcCmd.AnySrc && !bySrcCmd.AnyCmd && bySrcCmd.AnyDst);

    // The destination test is on here, with MatchDst taken from the second argument.
    const TFilterData all = TFilterData::BySourceDestinationCommand(2, 1, 112, 0);
    QVERIFY(!all.AnyDst);
    QCOMPARE(all.MatchDst, 1);

    const TFilterData lists = SystemFilter();
    QVERIFY(!lists.IsSimple());
    QCOMPARE(lists.CmdCount, 2);
    QCOMPARE(lists.SrcCount, 2);
    QCOMPARE(lists.DstCount, 2);

    // Empty spans leave the source and destination lists marked absent while the command list is
    // present.
    const TFilterData onlyCmds = TFilterData::Lists(systemCmds, {}, {});
    QVERIFY(onlyCmds.NoSrcList && onlyCmds.NoDstList && !onlyCmds.NoCmdList);
}

void TstFilters::catches_data()
{
    QTest::addColumn<TFilterData>("filter");
    QTest::addColumn<TLanMsg>("msg");
    QTest::addColumn<bool>("caught");

    QTest::newRow("default catches everything") << TFilterData() << Msg(5, 9, 77, 1, 3) << true;
    QTest::newRow("by source") << TFilterData::BySource(21) << Msg(21, 2, 3) << true;
    QTest::newRow("by source other") << TFilterData::BySource(21) << Msg(2, 21, 3) << false;
    QTest::newRow("by destination") << TFilterData::ByDestination(21) << Msg(2, 21, 0) << true;
    QTest::newRow("by destination other")
        << TFilterData::ByDestination(21) << Msg(21, 2, 3) << false;
    // Program notices use source 0, so BySource(0) catches them.
    QTest::newRow("program notices") << TFilterData::BySource(0) << Msg(0, 0, 10) << true;

    // Mask and value 0x40: 0xC8 has bit 0x40 set and passes, 0x88 lacks it and fails, and a wrong
    // command or source fails whatever the data.
    const TFilterData outputs = TFilterData::BySourceCommand(2, 3, 0x40);
    QTest::newRow("output report") << outputs << Msg(2, 0, 3, 1, 0xC8) << true;
    QTest::newRow("input report") << outputs << Msg(2, 0, 3, 1, 0x88) << false;
    QTest::newRow("other command") << outputs << Msg(2, 0, 7, 1, 0x48) << false;
    QTest::newRow("other source") << outputs << Msg(3, 0, 3, 1, 0x48) << false;
    // DataLen 0 makes the data read as 0 although d0 is 0x40, so the bit test fails.
    QTest::newRow("no data counts as 0") << outputs << Msg(2, 0, 3, 0, 0x40) << false;

    // Inversion flips only the data result: source and command must still match, and a message
    // with no data, read as 0, now passes.
    const TFilterData inputs = WithInvert(outputs);
    QTest::newRow("inverted: bit clear passes") << inputs << Msg(2, 0, 3, 1, 0xBF) << true;
    QTest::newRow("inverted: bit set fails") << inputs << Msg(2, 0, 3, 1, 0x40) << false;
    QTest::newRow("inverted: no data passes") << inputs << Msg(2, 0, 3, 0, 0x40) << true;

    // With mask 0, data & 0 is 0 and equals value 0 for every byte.
    const TFilterData zeroMask = WithData(TFilterData::BySource(2), 0, 0);
    QTest::newRow("mask 0 passes 0x00") << zeroMask << Msg(2, 0, 3, 1, 0x00) << true;
    QTest::newRow("mask 0 passes 0xFF") << zeroMask << Msg(2, 0, 3, 1, 0xFF) << true;
    // Value 0x10 lies outside mask 0x0F, so data & 0x0F can never equal it; 0x1F gives 0x0F.
    const TFilterData impossible = WithData(TFilterData(), 0x0F, 0x10);
    QTest::newRow("value outside mask never passes")
        << impossible << Msg(2, 0, 3, 1, 0x1F) << false;
    // Mask and value are set but AnyData stays true, so the data test is off and 0x34 passes.
    const TFilterData anyData = [] {
        TFilterData f = TFilterData::BySource(2);
        f.DataMask = 0xFF;
        f.DataValue = 0x12;
        return f;
    }();
    QTest::newRow("data test off ignores mask") << anyData << Msg(2, 0, 3, 1, 0x34) << true;

    // Destination 1 is tested, so the broadcast to 0 fails although source and command match.
    const TFilterData remotes = TFilterData::BySourceDestinationCommand(2, 1, 112, 0);
    QTest::newRow("remotes") << remotes << Msg(2, 1, 112, 1, 0x80) << true;
    QTest::newRow("remotes broadcast") << remotes << Msg(2, 0, 112, 1, 0x80) << false;

    // A list filter catches a message whose source and destination match a listed pair at the same
    // index, unless its command is listed: 2->0 and 0->2 with command 5 pass, 2->2 crosses the
    // pairs and fails.
    const TFilterData system = SystemFilter();
    QTest::newRow("list: listed pair") << system << Msg(2, 0, 5) << true;
    QTest::newRow("list: second pair") << system << Msg(0, 2, 5) << true;
    QTest::newRow("list: excepted command") << system << Msg(2, 0, 3) << false;
    QTest::newRow("list: second excepted command") << system << Msg(0, 2, 7) << false;
    QTest::newRow("list: pair not listed") << system << Msg(2, 1, 5) << false;
    QTest::newRow("list: crossed pair") << system << Msg(2, 2, 5) << false;

    const std::uint8_t pairSrc[] = {2};
    const std::uint8_t pairDst[] = {0};
    // Without a source list there are no pairs, so nothing is caught, not even a message of all
    // zeros.
    QTest::newRow("list without source list never catches")
        << TFilterData::Lists(systemCmds, {}, pairDst) << Msg(2, 0, 5) << false;
    QTest::newRow("list without source list never catches 0")
        << TFilterData::Lists(systemCmds, {}, {}) << Msg(0, 0, 0) << false;
    // With no command list nothing is excepted; with no destination list the listed source pairs
    // with destination 0.
    QTest::newRow("list without command list")
        << TFilterData::Lists({}, pairSrc, pairDst) << Msg(2, 0, 3) << true;
    QTest::newRow("list without destinations pairs with 0")
        << TFilterData::Lists({}, pairSrc, {}) << Msg(2, 0, 3) << true;
    // The data test applies to list filters too: 0x7F lacks bit 0x80, so the message fails
    // although pair 2->0 matches.
    QTest::newRow("list data test first")
        << WithData(TFilterData::Lists({}, pairSrc, pairDst), 0x80, 0x80) << Msg(2, 0, 9, 1, 0x7F)
        << false;
}

// Compares Catches with the expected column for the current row of catches_data.
void TstFilters::catches()
{
    QFETCH(TFilterData, filter);
    QFETCH(TLanMsg, msg);
    QFETCH(bool, caught);
    QCOMPARE(filter.Catches(msg), caught);
}

// SameAs compares only the tests both filters switch on: fields one side leaves at Any are
// skipped, and DataValue and list pairs are not compared. DataInvert, mask, source, destination,
// command and the command list are compared.
void TstFilters::sameAs_data()
{
    QTest::addColumn<TFilterData>("a");
    QTest::addColumn<TFilterData>("b");
    QTest::addColumn<bool>("same");

    // Two filters that test nothing are not the same, so a catch-all filter matches none.
    QTest::newRow("two defaults") << TFilterData() << TFilterData() << false;
    QTest::newRow("same source") << TFilterData::BySource(21) << TFilterData::BySource(21) << true;
    QTest::newRow("other source") << TFilterData::BySource(21) << TFilterData::BySource(22)
                                  << false;
    QTest::newRow("source and destination")
        << TFilterData::BySource(21) << TFilterData::ByDestination(21) << false;
    QTest::newRow("same destination")
        << TFilterData::ByDestination(3) << TFilterData::ByDestination(3) << true;
    QTest::newRow("source, command, mask") << TFilterData::BySourceCommand(2, 3, 0x40)
                                           << TFilterData::BySourceCommand(2, 3, 0x40) << true;
    QTest::newRow("differ in DataInvert only")
        << TFilterData::BySourceCommand(2, 3, 0x40)
        << WithInvert(TFilterData::BySourceCommand(2, 3, 0x40)) << false;
    QTest::newRow("differ in mask") << TFilterData::BySourceCommand(2, 3, 0x40)
                                    << TFilterData::BySourceCommand(2, 3, 0x80) << false;
    QTest::newRow("differ in command") << TFilterData::BySourceCommand(2, 3, 0x40)
                                       << TFilterData::BySourceCommand(2, 4, 0x40) << false;
    QTest::newRow("DataValue is not compared")
        << WithData(TFilterData::BySource(2), 0x40, 0x40)
        << WithData(TFilterData::BySource(2), 0x40, 0x00) << true;
    // Only one side tests command and data; the shared source test agrees, so they count as the
    // same.
    QTest::newRow("test of one side only is ignored")
        << TFilterData::BySourceCommand(2, 3, 0x40) << TFilterData::BySource(2) << true;
    QTest::newRow("destination of one side only is ignored")
        << TFilterData::BySourceDestinationCommand(2, 1, 112, 0)
        << TFilterData::BySourceCommand(2, 112, 0) << true;
    QTest::newRow("same lists") << SystemFilter() << SystemFilter() << true;
    const std::uint8_t otherCmds[] = {3, 8};
    const std::uint8_t longerCmds[] = {3, 7, 9};
    const std::uint8_t otherSrcs[] = {4};
    const std::uint8_t otherDsts[] = {1};
    QTest::newRow("other command list")
        << SystemFilter() << TFilterData::Lists(otherCmds, systemSrcs, systemDsts) << false;
    QTest::newRow("longer command list")
        << SystemFilter() << TFilterData::Lists(longerCmds, systemSrcs, systemDsts) << false;
    // Command lists agree but pairs differ, and the result is still the same.
    QTest::newRow("pairs are not compared")
        << SystemFilter() << TFilterData::Lists(systemCmds, otherSrcs, otherDsts) << true;
    // List filters without command lists are not the same, as with two defaults.
    QTest::newRow("lists without command lists")
        << TFilterData::Lists({}, systemSrcs, systemDsts)
        << TFilterData::Lists({}, systemSrcs, systemDsts) << false;
    QTest::newRow("list and simple") << SystemFilter() << TFilterData::BySource(2) << false;
}

// Checks both directions, so SameAs must be symmetric for every row.
void TstFilters::sameAs()
{
    QFETCH(TFilterData, a);
    QFETCH(TFilterData, b);
    QFETCH(bool, same);
    QCOMPARE(a.SameAs(b), same);
    QCOMPARE(b.SameAs(a), same);
}

// Forty entries per list exceed MaxList, and Lists keeps only the first MaxList of each.
void TstFilters::longListsAreCut()
{
    std::uint8_t cmds[40];
    std::uint8_t srcs[40];
    std::uint8_t dsts[40];
    for (int i = 0; i < 40; ++i) {
        cmds[i] = static_cast<std::uint8_t>(100 + i);
        // Sources wrap at 32: index 31 holds source 31 with destination 31, and index 33 pairs
        // source 1 with destination 33.
        srcs[i] = static_cast<std::uint8_t>(i % 32);
        dsts[i] = static_cast<std::uint8_t>(i);
    }
    const TFilterData f = TFilterData::Lists(cmds, srcs, dsts);
    QCOMPARE(f.CmdCount, TFilterData::MaxList);
    QCOMPARE(f.SrcCount, TFilterData::MaxList);
    QCOMPARE(f.DstCount, TFilterData::MaxList);
    // Command 1 is not listed, since listed commands start at 100, so pair 31->31 catches it.
    QVERIFY(f.Catches(Msg(31, 31, 1)));
    QVERIFY(!f.Catches(Msg(31, 31, 131))); // entry 31 of the command list
    QVERIFY(f.Catches(Msg(31, 31, 132)));  // entry 32 was cut
    QVERIFY(!f.Catches(Msg(1, 33, 1)));    // pair 33 was cut
}

// Counts far past the stored entries must not read outside the lists; Catches and SameAs must
// answer as they do with counts of two.
void TstFilters::countsBeyondTheListsAreSafe()
{
    TFilterData f = SystemFilter();
    // 200 exceeds MaxList, so the list size, not the count alone, has to bound the loops.
    f.CmdCount = 200;
    f.SrcCount = 200;
    QVERIFY(f.Catches(Msg(2, 0, 5)));
    QVERIFY(!f.Catches(Msg(2, 0, 7)));
    QVERIFY(f.SameAs(SystemFilter())); // entries past the used ones are zero on both sides
    QVERIFY(f.SameAs(f));
}

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TstFilters)
#include "tst_filters.moc"
