#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "buslink/korvanerror.h"
#include "buslink/logsink.h"
#include "decoder.h"
#include "filterdata.h"
#include "logdata.h"

namespace korvan {

class TAdapter;

// The log could not be written; the text names the file and the system's reason.
class ELogFile : public EKorvan
{
public:
    using EKorvan::EKorvan;
};

// The bus monitor's record store: every received bus message, the program's notices and its
// own events, numbered and time-stamped, with the filters that decide which are visible.
// Records are decoded to text only when asked for (a row drawn, the log saved). No lock: all
// calls come from the UI thread.
class TLogger : public TLogSink
{
public:
    using TNotify = std::function<void(TLogger &)>;
    // Local time of day as a fraction of a day.
    using TClock = std::function<double()>;

    static constexpr int DefaultCapacity = 10240;

    explicit TLogger(int capacity = DefaultCapacity);
    ~TLogger() override;
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    // Producers.
    void AddMessage(const TLanMsg &msg) override;
    // A notice repeating the text of the last record (a program notice) only refreshes its time.
    void AddNotice(int code, const QString &text) override;
    void AddEvent(std::uint8_t src, std::uint8_t cmd, std::uint8_t b0, std::uint8_t b1,
                  std::uint8_t b2, const QString &text = {});

    // Filtering. A filter switched on is appended unless one the same is present; switched
    // off, the first one the same is removed.
    void SetFilter(const TFilterData &filter, bool on);
    void SetInverse(bool on);
    bool Inverse() const { return inverse_; }
    // Normal filtering hides what a filter catches; inverse filtering shows only that.
    bool IsVisible(const TLanMsg &msg) const;
    const std::vector<TFilterData> &Filters() const { return filters_; }

    // Viewing.
    int VisibleCount() const { return static_cast<int>(visible_.size()); }
    const TLogData *VisibleRecord(int position) const;
    QString RecordText(int position) const;
    QString TimeText(const TLogData *record) const;
    // Relative times against the visible record at position; -1 (or any position without a
    // record) returns to clock times.
    void SetReference(int position);
    int ReferenceIndex() const { return referenceIndex_; }
    bool RelativeTime() const { return relativeTime_; }
    void Clear();
    // Writes all records, or the visible ones, as text in code page 1251 with CR LF line
    // ends, replacing the file atomically. Throws ELogFile; the store is never changed.
    void SaveToFile(const QString &fileName, bool all);

    // The whole store in capture order, and the number of the newest record.
    const std::vector<TLogData> &Records() const { return records_; }
    int Count() const { return static_cast<int>(records_.size()); }
    int Capacity() const { return capacity_; }
    std::uint32_t NextNumber() const { return nextNumber_; }

    // A batch of changes fires OnChange once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Notifications: the store or the view changed; a visible record was added or the last
    // record refreshed; the filter set changed. Keep them cheap: they run on every capture.
    TNotify OnChange;
    TNotify OnAdd;
    TNotify OnFilterChange;

    // Decoding. Each record keeps the decoding state as it stood when it arrived (its
    // Context), so it reads the same in the window, in the saved log and on every repaint,
    // whatever was decoded before. The logger follows the records in arrival order; the mode
    // source, when set, supplies LastMode for every record that is not itself a mode report
    // (the adapter's remembered mode, which also counts the reports the log never saw).
    void SetModeSource(std::function<std::uint8_t()> source) { modeSource_ = std::move(source); }
    // The state the next record will get.
    const TDecodeState &ArrivalState() const { return arrival_; }
    QString DecodeRecord(const TLogData &record) const;

    // Replaces the clock that stamps records (tests, replays).
    void SetClock(TClock clock);
    static double CurrentTimeOfDay();

private:
    void Store(const TLogData &record);
    void RebuildVisible();
    void Fire(const TNotify &notify);

    std::vector<TFilterData> filters_;
    std::vector<TLogData> records_;
    std::vector<int> visible_;
    std::uint32_t nextNumber_ = 0;
    int updateLock_ = 0;
    int referenceIndex_ = -1;
    bool relativeTime_ = false;
    double referenceTime_ = 0;
    bool inverse_ = false;
    int capacity_;
    TDecodeState arrival_;
    std::function<std::uint8_t()> modeSource_;
    TClock clock_;
};

// Creates the program's logger (10240 records) and gives it to the adapter, which owns it:
// its AddMessage becomes the monitor hook, the adapter's notices go to AddNotice and the
// adapter's LastMode is the mode source.
TLogger &InstallLogger(TAdapter &adapter);

} // namespace korvan
