/*
 * Exercises TLogger, the record store behind the monitor. The tests cover how it numbers and
 * stamps records and folds repeated notices. They cover how TFilterData filters and an inverse
 * switch choose visible records, and how the OnChange, OnAdd and OnFilterChange callbacks are
 * told. They also cover clock or relative time formatting, saving the log as a code page 1251 text
 * file, and decoding texts with the mode known when each record arrived. A settable clock fixes
 * stamps, TCounts counts callback calls, and ReadLog turns a saved file back into lines.
 * initTestCase fixes the time zone before any slot runs, and the last slot checks that an adapter
 * with an installed logger feeds it.
 */
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <ctime>
#include <sys/resource.h>

#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "monitor/logger.h"

using namespace korvan;

namespace {

// Builds the expected Cyrillic texts from UTF-16 literals, so they do not depend on how narrow
// literals are encoded.
QString U(const char16_t *s)
{
    return QString::fromUtf16(s);
}

// Appends each given byte and counts DataLen up from the value a fresh TLanMsg starts with; the
// request flag is set only when asked.
TLanMsg Msg(int src, int dst, int cmd, std::initializer_list<int> data = {}, bool request = false)
{
    TLanMsg m;
    m.Src = static_cast<std::uint8_t>(src);
    m.Dst = static_cast<std::uint8_t>(dst);
    m.Cmd = static_cast<std::uint8_t>(cmd);
    m.IsRequest = request;
    for (int b : data)
        m.Data[m.DataLen++] = static_cast<std::uint8_t>(b);
    return m;
}

// Converts a time of day to the fraction of a day the logger stamps with: 12:00:00 gives 43200000
// / 86400000 = 0.5.
double At(int h, int m, int s, int ms = 0)
{
    return (((h * 60 + m) * 60 + s) * 1000 + ms) / 86400000.0;
}

// A clock the test sets; every record is stamped with its current value.
struct TTestClock
{
    // Starts at noon so records have a known stamp before a test moves the clock.
    double Now = At(12, 0, 0);
    // The lambda captures this, so the clock must outlive the logger that calls it, and later
    // changes to Now reach the logger.
    TLogger::TClock Fn()
    {
        return [this] { return Now; };
    }
};

// Counts how often each logger callback fires; Attach replaces whatever handlers the logger had.
struct TCounts
{
    int Change = 0;
    int Add = 0;
    int FilterChange = 0;

    void Attach(TLogger &logger)
    {
        logger.OnChange = [this](TLogger &) { ++Change; };
        logger.OnAdd = [this](TLogger &) { ++Add; };
        logger.OnFilterChange = [this](TLogger &) { ++FilterChange; };
    }
};

// Returns no lines if the file cannot be opened, and a single marker line if the file does not end
// in CR LF, so a missing final line ending fails any comparison. The last CR LF is cut before
// splitting, so a date line plus three records gives four lines.
QStringList ReadLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.endsWith("\r\n")) return {QStringLiteral("<no CR LF at the end>")};
    // Decodes from code page 1251, the encoding the logger saves in.
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(bytes.chopped(2));
    return text.split(QStringLiteral("\r\n"));
}

// Collects record numbers in visible order, so a filter result compares as one list.
QList<std::uint32_t> VisibleNumbers(const TLogger &logger)
{
    QList<std::uint32_t> numbers;
    for (int i = 0; i < logger.VisibleCount(); ++i)
        numbers << logger.VisibleRecord(i)->Number;
    return numbers;
}

} // namespace

class TstLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stampsAreLocalTimeOfDay();
    void storesCopiesWithNumbers();
    void fullStoreStartsAfresh();
    void fullStoreWithSmallCapacity();
    void repeatedNoticeRefreshesTime();
    void noticeDoesNotRefreshBusMessage();
    void textsAreCutAndKeptInCodePage();
    void eventsAreStored();
    void noFiltersShowAllInverseShowsNone();
    void filtersHideInverseShows();
    void listFilterInLogger();
    void switchingFilters();
    void switchingCatchAllFilter();
    void updateLockFiresOnce();
    void notificationsOnCapture();
    void visibleRecordBounds();
    void clockTimes_data();
    void clockTimes();
    void relativeTimes();
    void relativeTimeAcrossMidnight();
    void relativeTimeUsesLocaleSeparator();
    void clearRestartsNumbering();
    void saveAllAndVisible();
    void saveEmptyLog();
    void saveRelativeTimes();
    void saveKeepsLinesWhole();
    void saveReplacesOldFile();
    void saveToMissingFolderFails();
    void saveTextOutsideTheCodePage();
    void failedWriteKeepsOldFile();
    void recordTextFollowsDecodingOrder_data();
    void recordTextFollowsDecodingOrder();
    void modeSourceDecidesTheModeOfOtherRecords();
    void adapterFeedsTheLogger();
};

// tzset makes the C library reread TZ; the local-time stamps checked in the next slot depend on
// it.
void TstLogger::initTestCase()
{
    // A zone five hours east of UTC, without daylight saving, so that local time differs from
    // UTC whatever the machine's zone.
    qputenv("TZ", "KVT-5");
    ::tzset();
}

// CurrentTimeOfDay must be local time of day as a fraction of a day; matching both local time and
// UTC plus five hours shows the zone from initTestCase is used.
void TstLogger::stampsAreLocalTimeOfDay()
{
    const auto msOfDay = [](double stamp) { return std::llround(stamp * 86400000.0); };
    const long long day = 86400000;
    // Distance on a 24-hour circle: 23:59:59 and 00:00:01 give |86399000 - 1000| = 86398000, and
    // the minimum with 86400000 - 86398000 is 2000 ms. The 2000 ms allowance covers the time
    // between readings.
    const auto distance = [day](long long a, long long b) {
        const long long d = std::llabs(a - b) % day;
        return std::min(d, day - d);
    };
    const long long local = QTime::currentTime().msecsSinceStartOfDay();
    const long long utc = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
    const long long stamp = msOfDay(TLogger::CurrentTimeOfDay());
    QVERIFY2(distance(stamp, local) < 2000, qPrintable(QString::number(stamp - local)));
    QVERIFY(distance(stamp, utc + 5 * 3600000) < 2000);

    // Without SetClock, records take their stamp from the real clock.
    TLogger logger;
    logger.AddMessage(Msg(2, 0, 3));
    QVERIFY(distance(msOfDay(logger.Records().back().Stamp), local) < 2000);
}

void TstLogger::storesCopiesWithNumbers()
{
    TLogger logger;
    TTestClock clock;
    logger.SetClock(clock.Fn());
    TLanMsg m = Msg(2, 1, 116, {7, 14, 4, 0x62});
    m.IsAnswer = true;
    logger.AddMessage(m);
    m.Data[0] = 99; // the store keeps its own copy
    clock.Now = At(12, 0, 5);
    logger.AddMessage(Msg(3, 0, 3, {0x80}));

    // Numbers start at 1 and rise by one per record; each record keeps the clock value at the
    // moment it was added.
    QCOMPARE(logger.Count(), 2);
    QCOMPARE(logger.VisibleCount(), 2);
    const TLogData *first = logger.VisibleRecord(0);
    QCOMPARE(first->Number, 1u);
    QCOMPARE(first->Src, 2);
    QCOMPARE(first->Dst, 1);
    QCOMPARE(first->Cmd, 116);
    QVERIFY(first->IsAnswer);
    QCOMPARE(first->DataLen, 4);
    QCOMPARE(first->Data[0], 7);
    QCOMPARE(first->Stamp, At(12, 0, 0));
    // A bus message stores no text; RecordText decodes one from the stored fields.
    QVERIFY(first->Text.isEmpty());
    QCOMPARE(logger.VisibleRecord(1)->Number, 2u);
    QCOMPARE(logger.VisibleRecord(1)->Stamp, At(12, 0, 5));
    QCOMPARE(logger.RecordText(0), U(u"Главный модуль->PC: Время системы: 05.03.2009, 14:07"));
    QCOMPARE(logger.RecordText(1), U(u"GSM: Режим активной работы"));

    // A record given as a message keeps its text, never its number or time.
    TLogData record;
    record.Assign(Msg(0, 0, 4));
    record.Text = U(u"своё");
    record.Number = 77;
    record.Stamp = 0.5;
    // The record's own text is kept, but it takes the next number, 3, and the current clock value.
    logger.AddMessage(record);
    QCOMPARE(logger.VisibleRecord(2)->Text, U(u"своё"));
    QCOMPARE(logger.VisibleRecord(2)->Number, 3u);
    QCOMPARE(logger.VisibleRecord(2)->Stamp, At(12, 0, 5));
}

// The default capacity is 10240. The record that finds the store full clears it first and is
// stored alone, still numbered 10241. The record after it is numbered 1, so numbering restarts
// from the clearing.
void TstLogger::fullStoreStartsAfresh()
{
    TLogger logger;
    TCounts counts;
    counts.Attach(logger);
    QCOMPARE(logger.Capacity(), 10240);
    for (int i = 0; i < 10240; ++i)
        logger.AddMessage(Msg(2, 0, 7, {i & 0xFF}));
    QCOMPARE(logger.Count(), 10240);
    QCOMPARE(logger.VisibleCount(), 10240);
    QCOMPARE(logger.VisibleRecord(10239)->Number, 10240u);
    // Additions fire only OnAdd; OnChange fires once, for the clearing.
    QCOMPARE(counts.Change, 0);
    QCOMPARE(counts.Add, 10240);

    logger.AddMessage(Msg(3, 0, 3, {0x80}));
    QCOMPARE(logger.Count(), 1);
    QCOMPARE(logger.VisibleCount(), 1);
    QCOMPARE(logger.VisibleRecord(0)->Number, 10241u);
    QCOMPARE(logger.VisibleRecord(0)->Src, 3);
    QCOMPARE(counts.Change, 1); // the clearing
    QCOMPARE(counts.Add, 10241);

    logger.AddMessage(Msg(4, 0, 3, {1}));
    QCOMPARE(logger.Count(), 2);
    QCOMPARE(logger.VisibleRecord(1)->Number, 1u);
    QCOMPARE(logger.RecordText(1), U(u"Slave-модуль: 03 < 01>"));
}

void TstLogger::fullStoreWithSmallCapacity()
{
    // A hidden record that overflows the store clears it just the same.
    TLogger logger(3);
    // Source 5 is hidden, so the overflowing record is stored (Count 1, number 4) yet nothing is
    // visible.
    logger.SetFilter(TFilterData::BySource(5), true);
    for (int i = 0; i < 3; ++i)
        logger.AddMessage(Msg(2, 0, 5, {i}));
    logger.AddMessage(Msg(5, 0, 9));
    QCOMPARE(logger.Count(), 1);
    QCOMPARE(logger.VisibleCount(), 0);
    QCOMPARE(logger.Records().front().Number, 4u);
    logger.AddMessage(Msg(2, 0, 5, {9}));
    // The next record is visible and starts again at number 1.
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({1}));
}

// A notice with the same code as the last record is not stored again: its stamp moves to now and
// OnAdd fires. Three identical notices leave one record numbered 1, and NextNumber stays at 1.
void TstLogger::repeatedNoticeRefreshesTime()
{
    TLogger logger;
    TTestClock clock;
    TCounts counts;
    logger.SetClock(clock.Fn());
    counts.Attach(logger);
    const QString lost = AdapterText(NoticeAdapterLost);

    logger.AddNotice(NoticeAdapterLost, lost);
    clock.Now = At(12, 0, 1);
    logger.AddNotice(NoticeAdapterLost, lost);
    clock.Now = At(12, 0, 2);
    logger.AddNotice(NoticeAdapterLost, lost);
    QCOMPARE(logger.Count(), 1);
    QCOMPARE(logger.NextNumber(), 1u);
    QCOMPARE(logger.Records().back().Stamp, At(12, 0, 2));
    // Notices are stored with source 0, no data and their code as command.
    QCOMPARE(logger.Records().back().Cmd, NoticeAdapterLost);
    QCOMPARE(logger.Records().back().Src, 0);
    QCOMPARE(logger.Records().back().DataLen, 0);
    QCOMPARE(counts.Add, 3);
    QCOMPARE(logger.RecordText(0), lost);

    // A different notice in between breaks the run, so the next lost notice gets a record of its
    // own, number 3.
    logger.AddNotice(NoticeAdapterFound, AdapterText(NoticeAdapterFound));
    logger.AddNotice(NoticeAdapterLost, lost);
    QCOMPARE(logger.Count(), 3);
    QCOMPARE(logger.Records().back().Number, 3u);

    // A hidden last notice is refreshed all the same, and the window told.
    logger.SetFilter(TFilterData::BySource(0), true);
    QCOMPARE(logger.VisibleCount(), 0);
    const int added = counts.Add;
    clock.Now = At(13, 0, 0);
    logger.AddNotice(NoticeAdapterLost, lost);
    QCOMPARE(logger.Count(), 3);
    QCOMPARE(logger.Records().back().Stamp, At(13, 0, 0));
    QCOMPARE(counts.Add, added + 1);
}

// The notice differs from the bus message before it, so it is added rather than refreshing it. The
// second identical notice then refreshes only the notice, leaving two records with the first still
// at noon.
void TstLogger::noticeDoesNotRefreshBusMessage()
{
    TLogger logger;
    TTestClock clock;
    logger.SetClock(clock.Fn());
    logger.AddMessage(Msg(2, 0, 7, {2}));
    clock.Now = At(14, 0, 0);
    logger.AddNotice(0, QString()); // a bus message has no text either
    QCOMPARE(logger.Count(), 2);
    QCOMPARE(logger.Records().front().Stamp, At(12, 0, 0));
    logger.AddNotice(0, QString());
    QCOMPARE(logger.Count(), 2);
    QCOMPARE(logger.Records().back().Stamp, At(14, 0, 0));
}

void TstLogger::textsAreCutAndKeptInCodePage()
{
    TLogger logger;
    const QString longText = QString(300, QChar(u'ж'));
    logger.AddNotice(1, longText);
    QCOMPARE(logger.Records().back().Text.size(), 255);
    QCOMPARE(logger.Records().back().Text, QString(255, QChar(u'ж')));
    // The same notice again: its first 255 characters are the record's text.
    logger.AddNotice(1, longText + QStringLiteral("x"));
    QCOMPARE(logger.Count(), 1);

    logger.AddNotice(1, U(u"файл \u4e2d\u6587 № 5"));
    QCOMPARE(logger.Records().back().Text, U(u"файл ?? № 5"));
    // AddEvent cuts a given text the same way.
    logger.AddEvent(14, 3, 1, 2, 3, QString(256, QChar(u'a')));
    QCOMPARE(logger.Records().back().Text.size(), 255);
}

// AddEvent stores destination 0 and its last three numbers as three data bytes (0x30, 0x10, 1);
// without a text, RecordText decodes them.
void TstLogger::eventsAreStored()
{
    TLogger logger;
    TCounts counts;
    counts.Attach(logger);
    logger.AddEvent(14, 3, 0x30, 0x10, 1);
    QCOMPARE(logger.Count(), 1);
    const TLogData &r = logger.Records().back();
    QCOMPARE(r.Src, 14);
    QCOMPARE(r.Dst, 0);
    QCOMPARE(r.Cmd, 3);
    QCOMPARE(r.DataLen, 3);
    QCOMPARE(r.Data[2], 1);
    QCOMPARE(counts.Add, 1);
    QCOMPARE(logger.RecordText(0), U(u"Validator: Выход  (1-)  активен"));

    // Data 0x81 has bit 0x80 set, so the new event is stored but hidden, and OnAdd does not fire.
    logger.SetFilter(TFilterData::BySourceCommand(14, 3, 0x80), true); // validator inputs
    logger.AddEvent(14, 3, 0x81, 0x01, 1, U(u"вход"));
    QCOMPARE(logger.Count(), 2);
    QCOMPARE(logger.VisibleCount(), 1);
    QCOMPARE(counts.Add, 1);
    QCOMPARE(logger.Records().back().Text, U(u"вход"));
}

// With no filters every record is visible. Inverse shows only what some filter catches, so with
// none nothing is visible and additions fire no OnAdd. Switching inverse fires OnChange but not
// OnFilterChange.
void TstLogger::noFiltersShowAllInverseShowsNone()
{
    TLogger logger;
    for (int i = 0; i < 5; ++i)
        logger.AddMessage(Msg(2 + i, 0, 3, {i}));
    logger.AddNotice(3, U(u"помехи"));
    QCOMPARE(logger.VisibleCount(), 6);
    QVERIFY(logger.IsVisible(Msg(9, 9, 9)));

    logger.SetInverse(true);
    QVERIFY(logger.Inverse());
    QCOMPARE(logger.VisibleCount(), 0);
    QVERIFY(!logger.IsVisible(Msg(9, 9, 9)));
    TCounts counts;
    counts.Attach(logger);
    logger.AddMessage(Msg(2, 0, 3));
    QCOMPARE(counts.Add, 0);
    QCOMPARE(logger.VisibleCount(), 0);

    logger.SetInverse(false);
    QCOMPARE(logger.VisibleCount(), 7);
    QCOMPARE(counts.Change, 1);
    QCOMPARE(counts.FilterChange, 0);
}

void TstLogger::filtersHideInverseShows()
{
    TLogger logger;
    logger.AddMessage(Msg(21, 2, 3, {0x80}));       // 1: microwave sensor
    logger.AddMessage(Msg(2, 21, 0, {0x45}));       // 2: to the microwave sensor
    logger.AddMessage(Msg(2, 0, 3, {0xC8}));        // 3: output report
    logger.AddMessage(Msg(2, 0, 3, {0x08}));        // 4: input report
    logger.AddMessage(Msg(14, 0, 3, {0x80, 1, 1})); // 5: validator inputs
    logger.AddMessage(Msg(14, 0, 3, {0x00, 1, 1})); // 6: validator outputs
    logger.AddNotice(2, U(u"адаптер не найден"));   // 7: program notice

    // The filters on source 21 and destination 21 hide records 1 and 2.
    logger.SetFilter(TFilterData::BySource(21), true);
    logger.SetFilter(TFilterData::ByDestination(21), true);
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({3, 4, 5, 6, 7}));

    // System outputs: the main unit's outputs and the validator's outputs.
    logger.SetFilter(TFilterData::BySourceCommand(2, 3, 0x40), true);
    // The inverted 0x80 test catches validator records whose bit 0x80 is clear: record 6 (0x00) is
    // hidden and record 5 (0x80) stays. The outputs filter hides record 3 (0xC8 has bit 0x40) but
    // not record 4 (0x08).
    TFilterData validatorOutputs = TFilterData::BySourceCommand(14, 3, 0x80);
    validatorOutputs.DataInvert = true;
    logger.SetFilter(validatorOutputs, true);
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({4, 5, 7}));

    // Source 0 hides the program notice, leaving records 4 and 5; five filters are now on.
    logger.SetFilter(TFilterData::BySource(0), true);
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({4, 5}));
    QCOMPARE(logger.Filters().size(), std::size_t(5));

    // Inverse: only what a filter catches.
    logger.SetInverse(true);
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({1, 2, 3, 6, 7}));
    QVERIFY(logger.IsVisible(Msg(21, 0, 3)));
    QVERIFY(!logger.IsVisible(Msg(4, 0, 3)));
    logger.AddMessage(Msg(0, 0, 3)); // caught by the notice filter
    QCOMPARE(logger.VisibleRecord(logger.VisibleCount() - 1)->Number, 8u);

    // Removing the two sensor filters drops records 1 and 2 from the inverse view, while record 8
    // stays caught.
    logger.SetFilter(TFilterData::BySource(21), false);
    logger.SetFilter(TFilterData::ByDestination(21), false);
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({3, 6, 7, 8}));
}

void TstLogger::listFilterInLogger()
{
    // The main unit's own traffic without its input/output and mode reports.
    const std::uint8_t cmds[] = {3, 7};
    const std::uint8_t srcs[] = {2, 0};
    const std::uint8_t dsts[] = {0, 2};
    TLogger logger;
    logger.AddMessage(Msg(2, 0, 5, {1})); // 1: caught
    logger.AddMessage(Msg(2, 0, 3, {1})); // 2: excepted command
    logger.AddMessage(Msg(2, 0, 7, {1})); // 3: excepted command
    logger.AddMessage(Msg(2, 1, 5, {1})); // 4: pair not listed
    logger.AddMessage(Msg(0, 2, 96));     // 5: caught
    // Not inverse: the records the list filter catches, 1 and 5, are hidden.
    logger.SetFilter(TFilterData::Lists(cmds, srcs, dsts), true);
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({2, 3, 4}));
    logger.SetInverse(true);
    QCOMPARE(VisibleNumbers(logger), QList<std::uint32_t>({1, 5}));
    // SameAs compares command lists but not pairs, so this filter without pairs removes the stored
    // one.
    logger.SetFilter(TFilterData::Lists(cmds, {}, {}), false); // same command list: removed
    // No filters with inverse on: nothing is visible.
    QCOMPARE(logger.Filters().size(), std::size_t(0));
    QCOMPARE(logger.VisibleCount(), 0);
}

// Every SetFilter call fires OnChange and OnFilterChange once, even when it adds or removes
// nothing, so four calls give counts of 4.
void TstLogger::switchingFilters()
{
    TLogger logger;
    TCounts counts;
    counts.Attach(logger);
    logger.AddMessage(Msg(3, 0, 3, {0x80}));
    logger.AddMessage(Msg(2, 0, 3, {0x80}));

    logger.SetFilter(TFilterData::BySource(3), true);
    QCOMPARE(counts.Change, 1);
    QCOMPARE(counts.FilterChange, 1);
    QCOMPARE(logger.VisibleCount(), 1);
    logger.SetFilter(TFilterData::BySource(3), true); // the same again: nothing new
    QCOMPARE(logger.Filters().size(), std::size_t(1));
    QCOMPARE(counts.Change, 2);
    QCOMPARE(counts.FilterChange, 2);
    QCOMPARE(logger.VisibleCount(), 1);

    logger.SetFilter(TFilterData::BySource(3), false);
    QCOMPARE(logger.Filters().size(), std::size_t(0));
    QCOMPARE(logger.VisibleCount(), 2);
    logger.SetFilter(TFilterData::BySource(3), false); // not present: nothing removed
    QCOMPARE(logger.Filters().size(), std::size_t(0));
    QCOMPARE(counts.Change, 4);
    QCOMPARE(counts.FilterChange, 4);

    // Switching off removes the first one the same, whichever was switched on first.
    logger.SetFilter(TFilterData::BySourceCommand(2, 3, 0x40), true);
    logger.SetFilter(TFilterData::BySource(2), false); // the same as far as both test
    QCOMPARE(logger.Filters().size(), std::size_t(0));

    // Two filters that differ only in DataInvert both stay.
    TFilterData inverted = TFilterData::BySourceCommand(2, 3, 0x40);
    inverted.DataInvert = true;
    logger.SetFilter(TFilterData::BySourceCommand(2, 3, 0x40), true);
    logger.SetFilter(inverted, true);
    QCOMPARE(logger.Filters().size(), std::size_t(2));
    logger.SetFilter(inverted, false);
    QCOMPARE(logger.Filters().size(), std::size_t(1));
    // The filter removed is the one SameAs matches, the inverted one, so the plain filter stays.
    QVERIFY(!logger.Filters().front().DataInvert);
}

void TstLogger::switchingCatchAllFilter()
{
    // A filter without tests is never the same as another: each switch on adds one and no
    // switch off removes any.
    TLogger logger;
    logger.AddMessage(Msg(2, 0, 3));
    logger.SetFilter(TFilterData(), true);
    logger.SetFilter(TFilterData(), true);
    QCOMPARE(logger.Filters().size(), std::size_t(2));
    // A catch-all filter hides every record.
    QCOMPARE(logger.VisibleCount(), 0);
    logger.SetFilter(TFilterData(), false);
    QCOMPARE(logger.Filters().size(), std::size_t(2));
}

// BeginUpdate and EndUpdate nest. OnChange from Clear, SetInverse and SetFilter waits for the
// outer EndUpdate and then fires once, while OnFilterChange fires at once. An extra EndUpdate
// keeps the depth at 0 and fires OnChange again. A balanced pair with no change in between still
// fires it.
void TstLogger::updateLockFiresOnce()
{
    TLogger logger;
    TCounts counts;
    counts.Attach(logger);
    logger.BeginUpdate();
    logger.BeginUpdate();
    logger.Clear();
    logger.SetInverse(true);
    logger.SetFilter(TFilterData::BySource(2), true);
    QCOMPARE(counts.Change, 0);
    QCOMPARE(counts.FilterChange, 1);
    logger.EndUpdate();
    QCOMPARE(counts.Change, 0);
    logger.EndUpdate();
    QCOMPARE(counts.Change, 1);
    logger.EndUpdate(); // unbalanced: stays at 0 and tells again
    QCOMPARE(counts.Change, 2);
    logger.BeginUpdate();
    QCOMPARE(counts.Change, 2);
    logger.EndUpdate();
    QCOMPARE(counts.Change, 3);
}

// Source 20 is hidden, so of three additions only the two visible ones fire OnAdd, and adding
// fires neither OnChange nor OnFilterChange.
void TstLogger::notificationsOnCapture()
{
    TLogger logger;
    TCounts counts;
    counts.Attach(logger);
    logger.SetFilter(TFilterData::BySource(20), true);
    // Resets the counters after SetFilter, so only the additions below are counted.
    counts = {};
    counts.Attach(logger);
    logger.AddMessage(Msg(2, 0, 3));
    logger.AddMessage(Msg(20, 0, 3));
    logger.AddNotice(10, AdapterText(NoticeAdapterFound));
    QCOMPARE(counts.Add, 2);
    QCOMPARE(counts.Change, 0);
    QCOMPARE(counts.FilterChange, 0);

    // A handler may read the logger: the new record is already in place.
    int seen = -1;
    logger.OnAdd = [&seen](TLogger &l) {
        seen = int(l.VisibleRecord(l.VisibleCount() - 1)->Number);
    };
    logger.AddMessage(Msg(4, 0, 3));
    QCOMPARE(seen, 4);
}

// Indexes below 0 or past the end give nullptr and an empty text, on an empty store too, and
// TimeText of nullptr is empty.
void TstLogger::visibleRecordBounds()
{
    TLogger logger;
    QCOMPARE(logger.VisibleRecord(0), nullptr);
    QCOMPARE(logger.RecordText(0), QString());
    logger.AddMessage(Msg(2, 0, 7, {2}));
    QVERIFY(logger.VisibleRecord(0));
    QCOMPARE(logger.VisibleRecord(-1), nullptr);
    QCOMPARE(logger.VisibleRecord(1), nullptr);
    QCOMPARE(logger.RecordText(-1), QString());
    QCOMPARE(logger.RecordText(1), QString());
    QCOMPARE(logger.TimeText(nullptr), QString());
}

// Clock times are hh.mm.ss with milliseconds cut, not rounded: 13:14:15.999 shows as 13.14.15.
void TstLogger::clockTimes_data()
{
    QTest::addColumn<double>("stamp");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << 0.0 << QStringLiteral("00.00.00");
    QTest::newRow("morning") << At(9, 5, 3) << QStringLiteral("09.05.03");
    QTest::newRow("milliseconds are cut") << At(13, 14, 15, 999) << QStringLiteral("13.14.15");
    QTest::newRow("last second") << At(23, 59, 59, 999) << QStringLiteral("23.59.59");
}

void TstLogger::clockTimes()
{
    QFETCH(double, stamp);
    QFETCH(QString, text);
    TLogger logger;
    // The row's stamp is returned for every record, so the one added has exactly that time.
    logger.SetClock([stamp] { return stamp; });
    logger.AddMessage(Msg(2, 0, 3));
    QCOMPARE(logger.TimeText(logger.VisibleRecord(0)), text);
}

void TstLogger::relativeTimes()
{
    TLogger logger;
    TTestClock clock;
    TCounts counts;
    logger.SetClock(clock.Fn());
    counts.Attach(logger);
    logger.AddMessage(Msg(2, 0, 3));
    clock.Now = At(12, 0, 1, 250);
    logger.AddMessage(Msg(3, 0, 3));
    clock.Now = At(12, 2, 0);
    logger.AddMessage(Msg(4, 0, 3));

    // Reference 1 makes times seconds from record 1's stamp, with two decimals and a left pad:
    // 12:00:00 is 1.25 s from 12:00:01.250 and shows as " 1.25", and 12:02:00 is 118.75 s after
    // it. SetReference fires OnChange.
    logger.SetReference(1);
    QCOMPARE(counts.Change, 1);
    QVERIFY(logger.RelativeTime());
    QCOMPARE(logger.ReferenceIndex(), 1);
    QCOMPARE(logger.TimeText(logger.VisibleRecord(0)), QStringLiteral(" 1.25"));
    QCOMPARE(logger.TimeText(logger.VisibleRecord(1)), QStringLiteral(" 0.00"));
    QCOMPARE(logger.TimeText(logger.VisibleRecord(2)), QStringLiteral("118.75"));

    logger.SetReference(3); // no such visible record: back to clock times
    QVERIFY(!logger.RelativeTime());
    QCOMPARE(logger.ReferenceIndex(), -1);
    QCOMPARE(logger.TimeText(logger.VisibleRecord(2)), QStringLiteral("12.02.00"));
    // Index 0 is visible, so relative times return: 12:02:00 minus 12:00:00 is 120.00.
    logger.SetReference(0);
    QCOMPARE(logger.TimeText(logger.VisibleRecord(2)), QStringLiteral("120.00"));
    // A negative index also switches relative times off; the four SetReference calls have fired
    // OnChange four times.
    logger.SetReference(-7);
    QVERIFY(!logger.RelativeTime());
    QCOMPARE(counts.Change, 4);

    // The reference time is a copy: clearing the store does not disturb it.
    logger.SetReference(2);
    logger.Clear();
    QVERIFY(logger.RelativeTime());
    clock.Now = At(12, 2, 3);
    logger.AddMessage(Msg(2, 0, 3));
    // The kept reference time 12:02:00 puts the new record at 12:02:03 at 3.00.
    QCOMPARE(logger.TimeText(logger.VisibleRecord(0)), QStringLiteral(" 3.00"));
}

// Stamps hold only the time of day, so the distance is the plain difference 23:59:59 - 00:00:01 =
// 86398 s in either direction, not the two seconds across midnight.
void TstLogger::relativeTimeAcrossMidnight()
{
    TLogger logger;
    TTestClock clock;
    logger.SetClock(clock.Fn());
    clock.Now = At(23, 59, 59);
    logger.AddMessage(Msg(2, 0, 3));
    clock.Now = At(0, 0, 1);
    logger.AddMessage(Msg(2, 0, 3));
    logger.SetReference(1);
    QCOMPARE(logger.TimeText(logger.VisibleRecord(0)), QStringLiteral("86398.00"));
    logger.SetReference(0);
    QCOMPARE(logger.TimeText(logger.VisibleRecord(1)), QStringLiteral("86398.00"));
}

// The decimal separator follows the default QLocale, a comma for Russian; the default is restored
// before comparing, so a failure does not leave the locale changed for later slots.
void TstLogger::relativeTimeUsesLocaleSeparator()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TLogger logger;
    TTestClock clock;
    logger.SetClock(clock.Fn());
    logger.AddMessage(Msg(2, 0, 3));
    clock.Now = At(12, 0, 2, 500);
    logger.AddMessage(Msg(2, 0, 3));
    logger.SetReference(0);
    const QString text = logger.TimeText(logger.VisibleRecord(1));
    QLocale::setDefault(saved);
    QCOMPARE(text, QStringLiteral(" 2,50"));
}

// Clear fires OnChange once, empties the store, resets NextNumber to 0 and keeps the filters, so
// the next record is number 1.
void TstLogger::clearRestartsNumbering()
{
    TLogger logger;
    TCounts counts;
    counts.Attach(logger);
    for (int i = 0; i < 5; ++i)
        logger.AddMessage(Msg(2, 0, 3));
    logger.SetFilter(TFilterData::BySource(9), true);
    counts = {};
    counts.Attach(logger);
    logger.Clear();
    QCOMPARE(counts.Change, 1);
    QCOMPARE(logger.Count(), 0);
    QCOMPARE(logger.VisibleCount(), 0);
    QCOMPARE(logger.NextNumber(), 0u);
    QCOMPARE(logger.Filters().size(), std::size_t(1)); // filters stay
    logger.AddMessage(Msg(2, 0, 3));
    QCOMPARE(logger.VisibleRecord(0)->Number, 1u);
}

// A saved log starts with today's date as dd.MM.yyyy, then one line per record: a three-digit
// number, the clock time and the text, each line ended by CR LF.
void TstLogger::saveAllAndVisible()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TLogger logger;
    TTestClock clock;
    logger.SetClock(clock.Fn());
    clock.Now = At(8, 30, 0);
    logger.AddMessage(Msg(2, 0, 7, {0x02}));
    clock.Now = At(8, 30, 1);
    logger.AddMessage(Msg(21, 2, 3, {0x80}));
    clock.Now = At(8, 30, 2);
    logger.AddNotice(NoticeAdapterFound, AdapterText(NoticeAdapterFound));
    logger.SetFilter(TFilterData::BySource(21), true);

    const QString all = dir.filePath(QStringLiteral("korvan3_log.txt"));
    const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // true saves every record, so the hidden sensor record 2 is included.
    logger.SaveToFile(all, true);
    const QStringList lines = ReadLog(all);
    // The date may turn over between saving and reading; then only the date differs.
    QCOMPARE(lines.value(0).size(), 10);
    QCOMPARE(lines.mid(1),
             QStringList({U(u"001 08.30.00 Главный модуль: Режим <охрана> [метка не опознана, "
                            u"иммобилайзер выключен]"),
                          U(u"002 08.30.01 МКВ датчик-1->Главный модуль: Устройство присутствует "),
                          U(u"003 08.30.02 адаптер обнаружен")}));
    QVERIFY(lines.value(0) == date || lines.value(0) == QDate::currentDate().addDays(-1).toString(
                                                            QStringLiteral("dd.MM.yyyy")));

    // The bytes are code page 1251: "адаптер" starts with 0xE0.
    QFile raw(all);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(bytes.contains("\r\n003 08.30.02 \xE0\xE4\xE0\xEF\xF2\xE5\xF0 "));
    // Four line endings, each a CR LF with no bare LF.
    QCOMPARE(bytes.count('\n'), 4);
    QCOMPARE(bytes.count("\r\n"), 4);

    const QString visible = dir.filePath(QStringLiteral("visible.txt"));
    // false saves only the visible records with their own numbers, and saving leaves the store
    // unchanged.
    logger.SaveToFile(visible, false);
    QCOMPARE(ReadLog(visible).mid(1),
             QStringList({U(u"001 08.30.00 Главный модуль: Режим <охрана> [метка не опознана, "
                            u"иммобилайзер выключен]"),
                          U(u"003 08.30.02 адаптер обнаружен")}));
    QCOMPARE(logger.Count(), 3);
}

// An empty store still saves the date line: ten characters plus CR LF make 12 bytes.
void TstLogger::saveEmptyLog()
{
    QTemporaryDir dir;
    TLogger logger;
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    logger.SaveToFile(empty, true);
    QFile file(empty);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 12);
    QVERIFY(bytes.endsWith("\r\n"));
    QVERIFY(QDate::fromString(QString::fromLatin1(bytes.left(10)), QStringLiteral("dd.MM.yyyy"))
                .isValid());

    // Records exist but none is visible.
    logger.AddMessage(Msg(2, 0, 3));
    logger.SetInverse(true);
    logger.SaveToFile(empty, false);
    // Only the date line is saved.
    QCOMPARE(ReadLog(empty).size(), 1);
}

// Records 100 s apart, saved with reference 0: times are padded to eight characters, and 1000 ×
// 100 s = 100000.00 is cut to its first eight characters, 100000.0.
void TstLogger::saveRelativeTimes()
{
    QTemporaryDir dir;
    TLogger logger;
    TTestClock clock;
    logger.SetClock(clock.Fn());
    for (int i = 0; i < 1001; ++i) {
        // Adds 100 s per record as a fraction of a day.
        clock.Now = At(12, 0, 0) + i * 100 / 86400.0;
        // Data is cut to a byte: i = 1000 gives 1000 & 0xFF = 232, the number in the last line.
        logger.AddMessage(Msg(2, 0, 5, {i & 0xFF}));
    }
    logger.SetReference(0);
    const QString path = dir.filePath(QStringLiteral("relative.txt"));
    logger.SaveToFile(path, true);
    const QStringList lines = ReadLog(path);
    // The date line plus 1001 record lines.
    QCOMPARE(lines.size(), 1002);
    QCOMPARE(lines.at(1), U(u"001     0.00 Главный модуль: Выполнить команду управления № 0"));
    QCOMPARE(lines.at(2), U(u"002   100.00 Главный модуль: Выполнить команду управления № 1"));
    // Times longer than eight characters are cut; numbers grow past three digits.
    QCOMPARE(lines.at(1001),
             U(u"1001 100000.0 Главный модуль: Выполнить команду управления № 232"));
}

// Data bytes LF and CR would split a saved line; each record still takes one line, and both lines
// end the same way, so neither byte is written as it is.
void TstLogger::saveKeepsLinesWhole()
{
    QTemporaryDir dir;
    TLogger logger;
    logger.AddMessage(Msg(3, 1, 41, {'\n'}));
    logger.AddMessage(Msg(3, 1, 41, {'\r'}));
    const QString path = dir.filePath(QStringLiteral("dtmf.txt"));
    logger.SaveToFile(path, true);
    const QStringList lines = ReadLog(path);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).endsWith(U(u"GSM->PC: DTMF =  ")));
    QVERIFY(lines.at(2).endsWith(U(u"GSM->PC: DTMF =  ")));
}

// A longer existing file is replaced whole, not overwritten in part, and no other file is left in
// the folder.
void TstLogger::saveReplacesOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvan3_log.txt"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
    }
    TLogger logger;
    logger.AddNotice(2, AdapterText(NoticeAdapterLost));
    logger.SaveToFile(path, true);
    const QStringList lines = ReadLog(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(1).endsWith(AdapterText(NoticeAdapterLost)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("korvan3_log.txt")}));
}

// Text that code page 1251 cannot hold is taken in as '?' when the record is made, so the
// saved log is whole and readable (never a 0x1A byte, never a save that stops half-way).
void TstLogger::saveTextOutsideTheCodePage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvan3_log.txt"));
    TLogger logger;
    logger.AddMessage(Msg(2, 0, 3));
    logger.AddNotice(2, QString::fromUtf16(u"порт \u2603 занят"));
    logger.SaveToFile(path, true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains('\x1A'));
    const QStringList lines = ReadLog(path);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(2).endsWith(U(u"порт ? занят")), qPrintable(lines.at(2)));
}

// Saving into a folder that does not exist throws ELogFile, whose text starts with the failure
// message and names the path; the store is kept and no file is created.
void TstLogger::saveToMissingFolderFails()
{
    QTemporaryDir dir;
    TLogger logger;
    logger.AddMessage(Msg(2, 0, 3));
    const QString path = dir.filePath(QStringLiteral("no such folder/korvan3_log.txt"));
    try {
        logger.SaveToFile(path, true);
        QFAIL("saving into a missing folder succeeded");
    } catch (const ELogFile &e) {
        QVERIFY2(e.Text().contains(QStringLiteral("no such folder")), qPrintable(e.Text()));
        QVERIFY2(e.Text().startsWith(U(u"Не удалось сохранить журнал")), qPrintable(e.Text()));
    }
    QCOMPARE(logger.Count(), 1);
    QVERIFY(!QFile::exists(path));

    // The base class is what the window's error dialog catches.
    const QString underFile = dir.filePath(QStringLiteral("plain"));
    QFile plain(underFile);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A path under a plain file cannot be created either; this check passes only if the thrown
    // exception is an EKorvan or derived from it.
    QVERIFY_THROWS_EXCEPTION(EKorvan,
                             logger.SaveToFile(underFile + QStringLiteral("/log.txt"), true));
}

void TstLogger::failedWriteKeepsOldFile()
{
    // A file size limit makes the write itself fail half-way, as a full disk would.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvan3_log.txt"));
    const QByteArray oldContents("01.01.2020\r\n001 10.00.00 old\r\n");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(oldContents);
    }
    TLogger logger;
    // 2000 records make a file far larger than the 4096-byte limit set below.
    for (int i = 0; i < 2000; ++i)
        logger.AddMessage(Msg(2, 0, 7, {i & 0x3F}));

    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it makes
    // the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so it can be raised back afterwards.
    limited.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    try {
        logger.SaveToFile(path, true);
    } catch (const ELogFile &e) {
        error = e.Text();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // The error names the file, the old contents are untouched, and no partial file is left beside
    // it.
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(QStringLiteral("korvan3_log.txt")), qPrintable(error));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), oldContents);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("korvan3_log.txt")}));
    QCOMPARE(logger.Count(), 2000);

    // Without the limit the same log saves.
    logger.SaveToFile(path, true);
    // The date line plus 2000 record lines.
    QCOMPARE(ReadLog(path).size(), 2001);
}

void TstLogger::recordTextFollowsDecodingOrder_data()
{
    // The records in arrival order, then the record whose text is checked and that text.
    QTest::addColumn<QList<TLanMsg>>("records");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    const QString counts = U(u"Главный модуль->PC: Количество брелков: 3; меток: 2");
    const QString diagnostics =
        U(u"Главный модуль->PC: Диагностика при снятии: \"открыт капот при постановке в охрану\"");
    // Command 115 with data 23 from the main unit reads as counts when mode report 0 directly
    // follows mode report 5, and as diagnostics after a second 115, after 4 then 0, or with
    // another mode in between.
    QTest::newRow("leaving car service")
        << QList<TLanMsg>{Msg(2, 0, 7, {5}), Msg(2, 0, 7, {0}), Msg(2, 1, 115, {23})} << 2
        << counts;
    QTest::newRow("records between the report and the counts")
        << QList<TLanMsg>{Msg(2, 0, 7, {5}), Msg(2, 0, 7, {0}), Msg(2, 0, 3, {1}),
                          Msg(3, 1, 37, {1}), Msg(2, 1, 115, {23})}
        << 4 << counts;
    QTest::newRow("the second diagnostics are diagnostics")
        << QList<TLanMsg>{Msg(2, 0, 7, {5}), Msg(2, 0, 7, {0}), Msg(2, 1, 115, {23}),
                          Msg(2, 1, 115, {23})}
        << 3 << diagnostics;
    QTest::newRow("learning to disarmed")
        << QList<TLanMsg>{Msg(2, 0, 7, {4}), Msg(2, 0, 7, {0}), Msg(2, 1, 115, {23})} << 2
        << diagnostics;
    QTest::newRow("another mode in between")
        << QList<TLanMsg>{Msg(2, 0, 7, {5}), Msg(2, 0, 7, {0}), Msg(2, 0, 7, {2}),
                          Msg(2, 1, 115, {23})}
        << 3 << diagnostics;
    // A notice with code 7 is not a mode report, so it does not break the sequence of 5 then 0.
    QTest::newRow("a notice numbered like a mode report is none")
        << QList<TLanMsg>{Msg(2, 0, 7, {5}), Msg(0, 0, 7), Msg(2, 0, 7, {0}), Msg(2, 1, 115, {23})}
        << 3 << counts;
}

void TstLogger::recordTextFollowsDecodingOrder()
{
    QFETCH(QList<TLanMsg>, records);
    QFETCH(int, position);
    QFETCH(QString, text);
    TLogger logger;
    // Rows with source 0 are added as notices with their command as code, the rest as bus
    // messages.
    for (const TLanMsg &msg : records) {
        if (msg.Src == 0)
            logger.AddNotice(msg.Cmd, U(u"уведомление"));
        else
            logger.AddMessage(msg);
    }
    // The same text however often and in whatever order the rows are decoded: first the row
    // alone, then after every other row, then backwards.
    QCOMPARE(logger.RecordText(position), text);
    for (int i = 0; i < logger.VisibleCount(); ++i)
        logger.RecordText(i);
    QCOMPARE(logger.RecordText(position), text);
    for (int i = logger.VisibleCount() - 1; i >= 0; --i)
        logger.RecordText(i);
    QCOMPARE(logger.RecordText(position), text);

    // Hidden records still count: a filter that hides the mode reports changes no text.
    logger.SetFilter(TFilterData::BySourceDestinationCommand(2, 0, 7, 0), true);
    const TLogData *shown = nullptr;
    for (int i = 0; i < logger.VisibleCount(); ++i) {
        if (logger.VisibleRecord(i)->Number == static_cast<std::uint32_t>(position + 1))
            shown = logger.VisibleRecord(i);
    }
    QVERIFY(shown);
    QCOMPARE(logger.DecodeRecord(*shown), text);
}

void TstLogger::modeSourceDecidesTheModeOfOtherRecords()
{
    // The mode source (the adapter's remembered mode) is the mode for records that are not
    // mode reports themselves, read when they arrive.
    TLogger logger;
    std::uint8_t mode = 5;
    // The lambda reads mode by reference, so each AddMessage sees its value at that moment.
    logger.SetModeSource([&mode] { return mode; });
    logger.AddMessage(Msg(2, 0, 3, {1}));
    // A record that is not a mode report takes LastMode from the source when it arrives.
    QCOMPARE(logger.ArrivalState().LastMode, std::uint8_t(5));
    logger.AddMessage(Msg(2, 0, 7, {0}));
    QVERIFY(logger.ArrivalState().ServiceExit);
    mode = 0;
    logger.AddMessage(Msg(2, 1, 115, {23}));
    // The counts record clears ServiceExit in ArrivalState, yet its own text still reads as
    // counts.
    QVERIFY(!logger.ArrivalState().ServiceExit);
    QCOMPARE(logger.RecordText(2), U(u"Главный модуль->PC: Количество брелков: 3; меток: 2"));
    // A later change of the source changes nothing already captured.
    mode = 5;
    QCOMPARE(logger.RecordText(2), U(u"Главный модуль->PC: Количество брелков: 3; меток: 2"));
    // The mode report at index 1 holds the mode 5 that was current before it.
    QCOMPARE(logger.VisibleRecord(1)->Context.LastMode, std::uint8_t(5));
}

// InstallLogger gives the adapter a logger of default capacity as its log sink and monitor hook,
// so processed messages and notices become records. The repeated mode report and the broadcasts of
// commands 6, 8 and 127 to destination 0 are not visible. Command 6 addressed to 1 is visible,
// leaving six visible records.
void TstLogger::adapterFeedsTheLogger()
{
    TAdapter adapter;
    TLogger &logger = InstallLogger(adapter);
    QCOMPARE(adapter.Logger(), static_cast<TLogSink *>(&logger));
    QVERIFY(adapter.HasMonitorHook());
    QCOMPARE(logger.Capacity(), 10240);

    adapter.ProcessMessage(Msg(2, 0, 7, {5}));
    adapter.ProcessMessage(Msg(2, 0, 7, {5})); // repeated mode report: not shown
    adapter.ProcessMessage(Msg(2, 0, 6, {1})); // masked broadcasts
    adapter.ProcessMessage(Msg(2, 0, 8, {1}));
    adapter.ProcessMessage(Msg(2, 0, 127));
    adapter.ProcessMessage(Msg(2, 1, 6, {1})); // addressed: shown
    adapter.ProcessMessage(Msg(2, 0, 7, {0}));
    adapter.ProcessMessage(Msg(2, 1, 115, {23}));
    adapter.Notify(NoticeAdapterLost, AdapterText(NoticeAdapterLost));
    // NotifyCode's record takes NoticeNoAnswer as its command, with a text built from the given
    // address.
    adapter.NotifyCode(NoticeNoAnswer, AddrGSM);

    QCOMPARE(logger.VisibleCount(), 6);
    QCOMPARE(logger.RecordText(0),
             U(u"Главный модуль: Режим <автосервис> [метка не опознана, иммобилайзер выключен]"));
    QCOMPARE(logger.RecordText(1), U(u"Главный модуль->PC: 06 < 01>"));
    QCOMPARE(logger.RecordText(4), U(u"адаптер не найден"));
    QCOMPARE(logger.RecordText(5), U(u"GSM не отвечает на запрос"));
    QCOMPARE(logger.VisibleRecord(5)->Cmd, NoticeNoAnswer);

    // Every record reads with the mode of its arrival: the diagnostics after leaving car
    // service are the counts, whatever the adapter's mode is now and whatever was drawn.
    QCOMPARE(logger.RecordText(2),
             U(u"Главный модуль: Режим <снято с охраны> [метка не опознана, иммобилайзер "
               u"выключен]"));
    QCOMPARE(logger.RecordText(3), U(u"Главный модуль->PC: Количество брелков: 3; меток: 2"));
    QCOMPARE(adapter.LastMode(), 0);
    // Changing the adapter's mode and decoding another record first leave the texts of records 3
    // and 1 unchanged.
    adapter.SetLastMode(5);
    logger.RecordText(0);
    QCOMPARE(logger.RecordText(3), U(u"Главный модуль->PC: Количество брелков: 3; меток: 2"));
    QCOMPARE(logger.RecordText(1), U(u"Главный модуль->PC: 06 < 01>"));
}

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for this file's class.
QTEST_GUILESS_MAIN(TstLogger)
#include "tst_logger.moc"
