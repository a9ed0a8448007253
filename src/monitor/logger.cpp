/*
 * Stores bus messages, notices and events as numbered, time-stamped records, keeps the indices of
 * the visible ones under the filter list, and turns records into text for the view and the saved
 * log. Store is the one path in: it stamps, numbers and snapshots the decoding state, then updates
 * the visible list. BeginUpdate and EndUpdate nest so that OnChange fires once per batch; Clear,
 * RebuildVisible and SetFilter each run inside such a pair.
 */
#include "logger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QStringEncoder>

#include "buslink/adapter.h"
#include "common/safefile.h"

namespace korvan {

namespace {

constexpr double MsPerDay = 86400000.0;

[[noreturn]] void ThrowSaveError(const QString &fileName, const QString &reason)
{
    throw ELogFile(QString::fromUtf16(u"Не удалось сохранить журнал в файл \"%1\": %2")
                       .arg(QDir::toNativeSeparators(fileName), reason));
}

// One line of the saved log: control characters (a DTMF byte, say) must not break it.
void AppendLine(QString &out, QString line)
{
    for (QChar &c : line) {
        // Code points below 0x20, CR and LF among them, become spaces, so each record takes
        // exactly one line.
        if (c.unicode() < 0x20) c = u' ';
    }
    out += line;
    out += QLatin1String("\r\n");
}

} // namespace

// A capacity below 1 becomes 1; both vectors reserve room for a full store.
TLogger::TLogger(int capacity) : capacity_(std::max(1, capacity))
{
    records_.reserve(static_cast<std::size_t>(capacity_));
    visible_.reserve(static_cast<std::size_t>(capacity_));
}

TLogger::~TLogger()
{
    OnChange = nullptr;
    OnAdd = nullptr;
    OnFilterChange = nullptr;
}

double TLogger::CurrentTimeOfDay()
{
    // Asking the C library for local time on every record costs microseconds (it looks at the
    // time zone each time), so the local offset is taken once per second: a change of the
    // offset (daylight saving) always falls on a whole second.
    thread_local long long secondStart = std::numeric_limits<long long>::min();
    thread_local long long offsetMs = 0;
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    if (now < secondStart || now >= secondStart + 1000) {
        // Floors now to its whole second, negative values too: now = 1500 gives 1000, now = -500
        // gives -1000.
        secondStart = now - ((now % 1000) + 1000) % 1000;
        offsetMs = QDateTime::fromMSecsSinceEpoch(secondStart).offsetFromUtc() * 1000LL;
    }
    const long long day = 86400000;
    // Adds the local offset and wraps into one day, the double modulo keeping negative sums in
    // range; at 12:00 local time the result is 0.5.
    return (((now + offsetMs) % day + day) % day) / MsPerDay;
}

void TLogger::SetClock(TClock clock)
{
    clock_ = std::move(clock);
}

void TLogger::Fire(const TNotify &notify)
{
    if (notify) notify(*this);
}

void TLogger::Store(const TLogData &record)
{
    const double stamp = clock_ ? clock_() : CurrentTimeOfDay();
    // The number is taken before the store may be cleared: with 10240 records stored, the new
    // record gets 10241 and the next one 1, since Clear resets the counter.
    const std::uint32_t number = ++nextNumber_;
    // A full store starts afresh; the record that did not fit keeps its number.
    if (records_.size() >= static_cast<std::size_t>(capacity_)) Clear();
    TLogData &stored = records_.emplace_back();
    stored.Assign(record);
    stored.Stamp = stamp;
    stored.Number = number;
    // A broadcast mode report (command 7 from a nonzero source to address 0) keeps the LastMode
    // the records before it left; for every other record the mode source overrides it.
    const bool modeReport = stored.Src != 0 && stored.Dst == 0 && stored.Cmd == 7;
    if (modeSource_ && !modeReport) arrival_.LastMode = modeSource_();
    // The snapshot is taken before Advance, so a record is decoded with the state that stood
    // before it, never with its own effect.
    stored.Context = arrival_;
    arrival_.Advance(stored);
    if (IsVisible(stored)) {
        visible_.push_back(static_cast<int>(records_.size()) - 1);
        Fire(OnAdd);
    }
}

void TLogger::AddMessage(const TLanMsg &msg)
{
    // A record with text has its text cut and cleaned; a plain message, or a record without text,
    // contributes only the message fields.
    if (const auto *record = dynamic_cast<const TLogData *>(&msg);
        record && !record->Text.isEmpty()) {
        TLogData copy;
        copy.Assign(*record);
        copy.Text = LogText(copy.Text);
        Store(copy);
        return;
    }
    TLogData record;
    record.TLanMsg::Assign(msg);
    Store(record);
}

void TLogger::AddNotice(int code, const QString &text)
{
    TLogData record;
    record.Cmd = static_cast<std::uint8_t>(code);
    record.Text = LogText(text);
    // The same notice again (a link that keeps failing) refreshes the time of the one shown.
    if (!records_.empty() && records_.back().Src == 0 && records_.back().Text == record.Text) {
        records_.back().Stamp = clock_ ? clock_() : CurrentTimeOfDay();
        Fire(OnAdd);
        return;
    }
    Store(record);
}

void TLogger::AddEvent(std::uint8_t src, std::uint8_t cmd, std::uint8_t b0, std::uint8_t b1,
                       std::uint8_t b2, const QString &text)
{
    TLogData record;
    record.Src = src;
    record.Dst = 0;
    record.Cmd = cmd;
    record.DataLen = 3;
    record.Data[0] = b0;
    record.Data[1] = b1;
    record.Data[2] = b2;
    record.Text = LogText(text);
    Store(record);
}

bool TLogger::IsVisible(const TLanMsg &msg) const
{
    for (const TFilterData &filter : filters_) {
        // The first filter that catches the message decides. With no filters, or none catching,
        // the record is visible exactly when filtering is not inverse.
        if (filter.Catches(msg)) return inverse_;
    }
    return !inverse_;
}

void TLogger::SetFilter(const TFilterData &filter, bool on)
{
    // RebuildVisible nests its own update pair inside this one, so OnChange fires once, at the
    // EndUpdate here. OnFilterChange fires even when the set did not change, such as for a
    // duplicate switched on.
    BeginUpdate();
    const auto same = std::find_if(filters_.begin(), filters_.end(),
                                   [&filter](const TFilterData &f) { return f.SameAs(filter); });
    if (same != filters_.end()) {
        if (!on) filters_.erase(same);
    } else if (on) {
        filters_.push_back(filter);
    }
    RebuildVisible();
    EndUpdate();
    Fire(OnFilterChange);
}

void TLogger::SetInverse(bool on)
{
    inverse_ = on;
    RebuildVisible();
}

void TLogger::RebuildVisible()
{
    BeginUpdate();
    visible_.clear();
    const int n = static_cast<int>(records_.size());
    // Without filters every record is visible, or none is when inverse, which is what IsVisible
    // would give, without testing each record.
    if (filters_.empty()) {
        if (!inverse_) {
            visible_.resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                visible_[static_cast<std::size_t>(i)] = i;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            if (IsVisible(records_[static_cast<std::size_t>(i)])) visible_.push_back(i);
        }
    }
    EndUpdate();
}

const TLogData *TLogger::VisibleRecord(int position) const
{
    if (position < 0 || position >= VisibleCount()) return nullptr;
    return &records_[static_cast<std::size_t>(visible_[static_cast<std::size_t>(position)])];
}

QString TLogger::DecodeRecord(const TLogData &record) const
{
    TDecodeState state = record.Context;
    return Decode(record, state);
}

QString TLogger::RecordText(int position) const
{
    const TLogData *record = VisibleRecord(position);
    return record ? DecodeRecord(*record) : QString();
}

QString TLogger::TimeText(const TLogData *record) const
{
    if (!record) return {};
    if (relativeTime_) {
        // Relative time is the distance in seconds in either direction: 1.5 s before or after the
        // reference both give " 1.50", with the locale's decimal point.
        const double seconds = std::fabs(record->Stamp - referenceTime_) * 86400.0;
        QString text = QString::asprintf("%5.2f", seconds);
        const QString point = QLocale().decimalPoint();
        if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
        return text;
    }
    const long long ms =
        std::clamp<long long>(std::llround(record->Stamp * MsPerDay), 0, 86400000 - 1);
    const int seconds = static_cast<int>(ms / 1000);
    return QString::asprintf("%02d.%02d.%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void TLogger::SetReference(int position)
{
    // Any position without a visible record returns to clock times; referenceTime_ then keeps its
    // old value, unused while relativeTime_ is false.
    if (position < 0 || position >= VisibleCount()) position = -1;
    relativeTime_ = position != -1;
    referenceIndex_ = position;
    if (const TLogData *record = VisibleRecord(position)) referenceTime_ = record->Stamp;
    Fire(OnChange);
}

void TLogger::Clear()
{
    BeginUpdate();
    records_.clear(); // keeps the room reserved for a full store
    nextNumber_ = 0;
    RebuildVisible();
    EndUpdate();
}

void TLogger::BeginUpdate()
{
    ++updateLock_;
}

void TLogger::EndUpdate()
{
    // An EndUpdate without its BeginUpdate does not go below zero and still fires OnChange.
    if (updateLock_ > 0) --updateLock_;
    if (updateLock_ == 0) Fire(OnChange);
}

void TLogger::SaveToFile(const QString &fileName, bool all)
{
    QStringEncoder encoder("windows-1251");
    // Both encoding checks come before the file is touched, so a failure leaves an existing log
    // file as it was.
    if (!encoder.isValid())
        ThrowSaveError(fileName, QString::fromUtf16(u"нет кодовой страницы 1251"));

    QString text;
    AppendLine(text, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    const auto appendRecord = [this, &text](const TLogData &record) {
        // Numbers are padded with zeros to at least three digits and the time is cut or padded to
        // eight characters, giving lines like "007 12.00.00 text".
        QString line = QString::number(record.Number).rightJustified(3, QLatin1Char('0'));
        line += QLatin1Char(' ');
        line += TimeText(&record).left(8).rightJustified(8, QLatin1Char(' '));
        line += QLatin1Char(' ');
        line += DecodeRecord(record);
        AppendLine(text, line);
    };
    if (all) {
        for (const TLogData &record : records_)
            appendRecord(record);
    } else {
        for (int index : visible_)
            appendRecord(records_[static_cast<std::size_t>(index)]);
    }
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        ThrowSaveError(fileName,
                       QString::fromUtf16(u"текст не представим в кодовой странице 1251"));

    const QString error = WriteFileAtomically(fileName, bytes);
    if (!error.isEmpty()) ThrowSaveError(fileName, error);
}

TLogger &InstallLogger(TAdapter &adapter)
{
    auto logger = std::make_unique<TLogger>(TLogger::DefaultCapacity);
    TLogger &installed = *logger;
    // The mode source holds the adapter by reference, so the logger must not outlive the adapter,
    // which owns it from the next line.
    installed.SetModeSource([&adapter] { return adapter.LastMode(); });
    adapter.SetLogger(std::move(logger));
    return installed;
}

} // namespace korvan
