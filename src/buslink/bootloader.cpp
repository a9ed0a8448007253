/*
 * Checks Intel HEX firmware files, picks the link to the boot loader, streams the file to it and
 * turns the outcome into Russian messages. Run uses CheckHexFile only for the record count. It
 * opens the link and does the 'S', CR, 'R' handshake through WaitFor. It then sends one record at
 * a time: before each one, Drain drops stray bytes, and afterwards WaitByte waits for one reply
 * byte. Backends come from a mutex-guarded prefix registry, with serial and libftdi fallbacks.
 * Cancel sets an atomic flag that WaitByte and the sending loop poll.
 */
#include "bootloader.h"

#include <chrono>
#include <map>
#include <mutex>

#include <QList>
#include <QStringList>

#include "common/plural.h"
#include "ftdibackend.h"
#include "serialbackend.h"

namespace korvan {

namespace {

QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The fault of one line, or an empty string when it is a sound record.
QString CheckRecord(const QByteArray &line)
{
    if (!line.startsWith(':')) return Text(u"строка не начинается с «:»");
    const QByteArray digits = line.mid(1);
    // The shortest record, with length, address, type and checksum but no data, is five bytes or
    // ten digits. An odd count cannot be split into bytes.
    if (digits.size() < 10 || digits.size() % 2 != 0) return Text(u"неполная запись");
    int sum = 0;
    int length = 0;
    for (int i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        const int low = HexDigit(digits[i + 1]);
        if (high < 0 || low < 0) return Text(u"недопустимый символ в записи");
        const int value = high * 16 + low;
        if (i == 0) length = value;
        sum += value;
    }
    // The first byte is the data length, so the digits must cover that many bytes plus five. The
    // end record :00000001FF has length 0 and ten digits, and sums to 0x01 + 0xFF = 0x100, whose
    // low byte is 0.
    if (digits.size() != 2 * (length + 5)) return Text(u"длина записи не совпадает с указанной");
    if ((sum & 0xFF) != 0) return Text(u"неверная контрольная сумма записи");
    return {};
}

std::mutex g_bootRegistryMutex;
std::map<QString, TLinkBackendFactory> &BootRegistry()
{
    static std::map<QString, TLinkBackendFactory> registry;
    return registry;
}

} // namespace

THexCheck CheckHexFile(const QByteArray &bytes)
{
    THexCheck check;
    const QList<QByteArray> lines = bytes.split('\n');
    // Every refusal zeroes Records, so a refused file reports no records; the lambda returns a
    // copy of the filled-in result.
    const auto fail = [&check](int line, const QString &fault) {
        check.Records = 0;
        check.ErrorLine = line;
        check.Error = Text(u"Строка %1: %2.").arg(line).arg(fault);
        return check;
    };
    int endLine = 0;  // the line of the end-of-file record
    int lastLine = 0; // the line of the last record
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        // Blank lines, including those that were only a CR, are skipped but still counted, so the
        // reported line numbers match the file.
        if (line.isEmpty()) continue;
        const QString fault = CheckRecord(line);
        if (!fault.isEmpty()) return fail(i + 1, fault);
        // The end record is noted only after its line passes CheckRecord, so any later sound
        // record is refused, even a second end record.
        if (endLine > 0)
            return fail(i + 1, Text(u"запись после записи конца файла (строка %1)").arg(endLine));
        // The record type is the fourth byte: digits 7 and 8 after the ':'.
        if (HexDigit(line[7]) == 0 && HexDigit(line[8]) == 1) endLine = i + 1;
        lastLine = i + 1;
        ++check.Records;
    }
    // An empty file leaves ErrorLine at 0 and Ok false.
    if (check.Records == 0) {
        check.Error = Text(u"В файле нет ни одной записи HEX.");
        return check;
    }
    if (endLine == 0)
        return fail(lastLine, Text(u"файл обрывается: после этой строки нет записи конца файла "
                                   u"(:00000001FF)"));
    check.Ok = true;
    return check;
}

void RegisterBootLinkBackend(const QString &prefix, TLinkBackendFactory factory)
{
    std::lock_guard lock(g_bootRegistryMutex);
    // Registering the same prefix again replaces the earlier factory.
    BootRegistry()[prefix] = std::move(factory);
}

std::unique_ptr<TLinkBackend> CreateBootLinkBackend(const QString &description)
{
    {
        std::lock_guard lock(g_bootRegistryMutex);
        // The map is walked in key order, so when several prefixes match, the lexicographically
        // first wins. A prefix matches the whole description, or a description that continues with
        // ':' right after it.
        for (const auto &[prefix, factory] : BootRegistry()) {
            if (description == prefix || description.startsWith(prefix + QLatin1Char(':')))
                return factory(description.toStdString());
        }
    }
    // The lock is already released here. A leading '/' marks a device path; anything else is taken
    // as a USB description for libftdi.
    if (description.startsWith(QLatin1Char('/')))
        return std::make_unique<TSerialBackend>(description.toStdString(), BootBaud);
    return std::make_unique<TFtdiBackend>(description.toStdString(), BootBaud);
}

namespace {

// "42 записи" and, after "из", "42 записей" / "21 записи".
QString RecordCount(int count)
{
    return CountText(count, u"запись", u"записи", u"записей");
}
QString OfRecords(int count)
{
    return CountText(count, u"записи", u"записей", u"записей");
}

} // namespace

QString BootResultText(const TBootReport &report, const QString &linkDescription)
{
    const QString again =
        Text(u"\r\nМодуль остался в режиме загрузчика: повторите запись ПО, не выключая питание.");
    // A value outside the enum falls out of the switch and yields an empty string.
    switch (report.Result) {
    case TBootResult::Done:
        return Text(u"ПО записано: %1.").arg(RecordCount(report.Records));
    case TBootResult::NoLink:
        if (report.LinkBusy)
            return Text(u"Порт загрузчика «%1» занят другой программой. Ничего не записано.")
                .arg(linkDescription);
        return Text(u"Адаптер загрузчика «%1» не найден. Ничего не записано.").arg(linkDescription);
    case TBootResult::NotInBoot:
        if (report.Reply >= 0)
            return Text(u"Модуль не в режиме загрузчика (ответ 0x%1 вместо «S»). Ничего не "
                        u"записано.")
                .arg(report.Reply, 2, 16, QLatin1Char('0'));
        return Text(u"Загрузчик не ответил: модуль не в режиме загрузчика. Ничего не записано.");
    case TBootResult::NoReady:
        return Text(u"Загрузчик не подтвердил готовность («R»). Ничего не записано.");
    case TBootResult::NoReply:
        // RecordsAccepted + 1 is the unanswered record: after 41 replies, it is record 42.
        return Text(u"Загрузчик не ответил на запись %1 из %2. Запись ПО прервана.")
                   .arg(report.RecordsAccepted + 1)
                   .arg(OfRecords(report.Records)) +
               again;
    case TBootResult::LinkLost:
        // Nothing counts as written while no record has been sent in full; otherwise the retry
        // hint is appended.
        if (report.RecordsSent == 0)
            return Text(u"Связь с адаптером загрузчика потеряна. Ничего не записано.");
        return Text(u"Связь с адаптером загрузчика потеряна после %1 из %2. Запись ПО "
                    u"прервана.")
                   .arg(report.RecordsAccepted)
                   .arg(OfRecords(report.Records)) +
               again;
    case TBootResult::Cancelled:
        if (report.RecordsSent == 0) return Text(u"Запись ПО отменена. Ничего не записано.");
        return Text(u"Запись ПО отменена после %1 из %2.")
                   .arg(report.RecordsAccepted)
                   .arg(OfRecords(report.Records)) +
               again;
    }
    return {};
}

QString BootRepliesText(const TBootReport &report)
{
    if (report.Replies.isEmpty()) return {};
    // The std::map lists values in byte order. For example, replies R, R, x give 0x52 twice, then
    // 0x78 once.
    std::map<std::uint8_t, int> counts;
    for (const char c : report.Replies)
        ++counts[static_cast<std::uint8_t>(c)];
    QStringList parts;
    for (const auto &[byte, count] : counts)
        parts << Text(u"0x%1 — %2")
                     .arg(byte, 2, 16, QLatin1Char('0'))
                     .arg(CountText(count, u"раз", u"раза", u"раз"));
    return Text(u"Ответы загрузчика: %1.").arg(parts.join(QStringLiteral(", ")));
}

TBootUpload::TBootUpload(std::unique_ptr<TLinkBackend> link, QByteArray hex, TBootTimeouts timeouts)
    : link_(std::move(link)), hex_(std::move(hex)), timeouts_(timeouts)
{
}

TBootUpload::~TBootUpload()
{
    // The link is null when none was passed in.
    if (link_) link_->Close();
}

int TBootUpload::WaitByte(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Cancellation is checked before every read slice, so it takes effect within about 50 ms
        // and wins over a byte already waiting.
        if (cancelled_) return -3;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return -1;
        // Short slices keep Cancel prompt.
        std::uint8_t byte = 0;
        const int got = link_->Read(&byte, 1, static_cast<int>(std::min<long long>(left, 50)));
        // Any negative Read result counts as a lost link. Zero bytes means the slice passed
        // quietly, and the loop goes on.
        if (got < 0) return -2;
        if (got > 0) return byte;
    }
}

int TBootUpload::WaitFor(std::uint8_t expected, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Keeps the latest unexpected byte so that a failed handshake can report it. For example, 'X'
    // followed by silence returns 0x58.
    int other = -1;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The remaining time is recomputed after each unexpected byte, so the whole wait stays
        // within timeoutMs. A negative remainder becomes 0, which makes WaitByte return -1 at
        // once.
        const int got = WaitByte(static_cast<int>(std::max<long long>(left, 0)));
        if (got == -1) return other;
        if (got < 0 || got == expected) return got;
        // Noise before the loader's byte, or a wrong byte: keep waiting for the right one.
        other = got;
    }
}

void TBootUpload::NoteReply(TBootReport &report, std::uint8_t byte)
{
    constexpr int MaxKept = 4096;
    // Bytes past 4096 are still read but no longer kept.
    if (report.Replies.size() < MaxKept) report.Replies.append(static_cast<char>(byte));
}

int TBootUpload::Drain(int quietMs, TBootReport &report)
{
    // A line that never goes quiet is not waited for longer than a record's reply.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(std::max(quietMs, timeouts_.RecordMs));
    while (std::chrono::steady_clock::now() < until) {
        const int got = WaitByte(quietMs);
        if (got == -1) return 0;
        if (got < 0) return got;
        // Drained bytes are logged too, so Replies holds every byte received after 'R'.
        NoteReply(report, static_cast<std::uint8_t>(got));
    }
    return 0;
}

bool TBootUpload::WriteByte(std::uint8_t byte)
{
    return link_->Write(&byte, 1) == 1;
}

TBootReport TBootUpload::Run()
{
    TBootReport report;
    // The check's verdict is ignored here, so a refused file yields 0 records.
    report.Records = CheckHexFile(hex_).Records;
    if (!link_ || !link_->Open()) {
        // Without a link, or when Open fails, the report keeps its default NoLink result.
        report.LinkBusy = link_ && link_->Busy();
        return report;
    }

    // After a successful Open, every exit goes through stop, which closes the link and records a
    // handshake's wrong byte when one was seen.
    const auto stop = [&](TBootResult result, int reply = -1) {
        report.Result = result;
        if (reply >= 0) report.Reply = reply;
        link_->Close();
        return report;
    };
    // -2 and -3 become LinkLost and Cancelled. Anything else, a wrong byte or -1, becomes the
    // given time-out result.
    const auto failure = [&](int got, TBootResult timeout) {
        if (got == -2) return stop(TBootResult::LinkLost);
        if (got == -3) return stop(TBootResult::Cancelled);
        return stop(timeout, got);
    };

    if (OnPhase) OnPhase(TPhase::WaitingStart);
    int got = WaitFor(BootStart, timeouts_.HandshakeMs);
    if (got != BootStart) return failure(got, TBootResult::NotInBoot);
    if (!WriteByte(BootReadyAnswer)) return stop(TBootResult::LinkLost);
    if (OnPhase) OnPhase(TPhase::WaitingReady);
    got = WaitFor(BootReady, timeouts_.HandshakeMs);
    if (got != BootReady) return failure(got, TBootResult::NoReady);

    if (OnPhase) OnPhase(TPhase::Sending);
    if (OnProgress) OnProgress(0, report.Records);
    // Record k goes out from the byte after its ':' up to and including the next record's
    // ':' (the first also with the bytes before it, the last up to the file's end); then its
    // reply is awaited.
    qsizetype position = 0;
    while (position < hex_.size()) {
        // What is left of an earlier reply (a second byte, noise) is not this record's reply.
        if (const int code = Drain(timeouts_.SettleMs, report); code != 0)
            return failure(code, TBootResult::LinkLost);
        qsizetype end = -1;
        // For example, ":10…\r\n:00000001FF\r\n" goes out as ":10…\r\n:" followed by
        // "00000001FF\r\n", so each ':' is written exactly once.
        if (position == 0) {
            const qsizetype first = hex_.indexOf(':');
            if (first >= 0) end = hex_.indexOf(':', first + 1);
        } else {
            end = hex_.indexOf(':', position);
        }
        // With no further ':', the rest of the file is the last chunk; otherwise end + 1 includes
        // that ':'.
        end = end < 0 ? hex_.size() : end + 1;
        for (; position < end; ++position) {
            // Cancellation is checked between bytes, so a cancel can stop a record halfway.
            if (cancelled_) return stop(TBootResult::Cancelled);
            if (!WriteByte(static_cast<std::uint8_t>(hex_[position])))
                return stop(TBootResult::LinkLost);
        }
        ++report.RecordsSent;
        // Any byte counts as the record's answer, whatever its value.
        const int reply = WaitByte(timeouts_.RecordMs);
        if (reply < 0) return failure(reply, TBootResult::NoReply);
        NoteReply(report, static_cast<std::uint8_t>(reply));
        ++report.RecordsAccepted;
        if (OnProgress) OnProgress(report.RecordsAccepted, report.Records);
    }
    // Every record must have had its reply.
    if (report.RecordsAccepted != report.Records) return stop(TBootResult::NoReply);
    return stop(TBootResult::Done);
}

} // namespace korvan
