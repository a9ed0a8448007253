#include "bootloader.h"

#include <chrono>
#include <map>
#include <mutex>

#include <QList>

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
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        const QString fault = CheckRecord(line);
        if (!fault.isEmpty()) {
            check.ErrorLine = i + 1;
            check.Error = Text(u"Строка %1: %2.").arg(i + 1).arg(fault);
            return check;
        }
        ++check.Records;
    }
    if (check.Records == 0) {
        check.Error = Text(u"В файле нет ни одной записи HEX.");
        return check;
    }
    check.Ok = true;
    return check;
}

void RegisterBootLinkBackend(const QString &prefix, TLinkBackendFactory factory)
{
    std::lock_guard lock(g_bootRegistryMutex);
    BootRegistry()[prefix] = std::move(factory);
}

std::unique_ptr<TLinkBackend> CreateBootLinkBackend(const QString &description)
{
    {
        std::lock_guard lock(g_bootRegistryMutex);
        for (const auto &[prefix, factory] : BootRegistry()) {
            if (description == prefix || description.startsWith(prefix + QLatin1Char(':')))
                return factory(description.toStdString());
        }
    }
    if (description.startsWith(QLatin1Char('/')))
        return std::make_unique<TSerialBackend>(description.toStdString(), BootBaud);
    return std::make_unique<TFtdiBackend>(description.toStdString(), BootBaud);
}

QString BootResultText(const TBootReport &report, const QString &linkDescription)
{
    const QString again =
        Text(u"\r\nМодуль остался в режиме загрузчика: повторите запись ПО, не выключая питание.");
    switch (report.Result) {
    case TBootResult::Done:
        return Text(u"ПО записано: %1 записей.").arg(report.Records);
    case TBootResult::NoLink:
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
        return Text(u"Загрузчик не ответил на запись %1 из %2. Запись ПО прервана.")
                   .arg(report.RecordsAccepted + 1)
                   .arg(report.Records) +
               again;
    case TBootResult::Rejected:
        return Text(u"Загрузчик отклонил запись %1 из %2 (ответ 0x%3). Запись ПО прервана.")
                   .arg(report.RecordsAccepted + 1)
                   .arg(report.Records)
                   .arg(report.Reply, 2, 16, QLatin1Char('0')) +
               again;
    case TBootResult::LinkLost:
        return Text(u"Связь с адаптером загрузчика потеряна после %1 из %2 записей. Запись ПО "
                    u"прервана.")
                   .arg(report.RecordsAccepted)
                   .arg(report.Records) +
               again;
    case TBootResult::Cancelled:
        if (report.RecordsSent == 0) return Text(u"Запись ПО отменена. Ничего не записано.");
        return Text(u"Запись ПО отменена после %1 из %2 записей.")
                   .arg(report.RecordsAccepted)
                   .arg(report.Records) +
               again;
    }
    return {};
}

TBootUpload::TBootUpload(std::unique_ptr<TLinkBackend> link, QByteArray hex, TBootTimeouts timeouts)
    : link_(std::move(link)), hex_(std::move(hex)), timeouts_(timeouts)
{
}

TBootUpload::~TBootUpload()
{
    if (link_) link_->Close();
}

int TBootUpload::WaitByte(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (cancelled_) return -3;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return -1;
        // Short slices keep Cancel prompt.
        std::uint8_t byte = 0;
        const int got = link_->Read(&byte, 1, static_cast<int>(std::min<long long>(left, 50)));
        if (got < 0) return -2;
        if (got > 0) return byte;
    }
}

bool TBootUpload::WriteByte(std::uint8_t byte)
{
    return link_->Write(&byte, 1) == 1;
}

TBootReport TBootUpload::Run()
{
    TBootReport report;
    report.Records = CheckHexFile(hex_).Records;
    if (!link_ || !link_->Open()) return report;

    const auto stop = [&](TBootResult result, int reply = -1) {
        report.Result = result;
        if (reply >= 0) report.Reply = reply;
        link_->Close();
        return report;
    };
    const auto failure = [&](int got, TBootResult timeout) {
        if (got == -2) return stop(TBootResult::LinkLost);
        if (got == -3) return stop(TBootResult::Cancelled);
        return stop(timeout);
    };

    if (OnPhase) OnPhase(TPhase::WaitingStart);
    int got = WaitByte(timeouts_.HandshakeMs);
    if (got < 0) return failure(got, TBootResult::NotInBoot);
    if (got != BootStart) return stop(TBootResult::NotInBoot, got);
    if (!WriteByte(BootReadyAnswer)) return stop(TBootResult::LinkLost);
    if (OnPhase) OnPhase(TPhase::WaitingReady);
    got = WaitByte(timeouts_.HandshakeMs);
    if (got < 0) return failure(got, TBootResult::NoReady);
    if (got != BootReady) return stop(TBootResult::NoReady, got);

    if (OnPhase) OnPhase(TPhase::Sending);
    if (OnProgress) OnProgress(0, report.Records);
    // The reply to a record is awaited once the next record's ':' has gone out, and after
    // the file's last byte for the last record.
    const auto awaitReply = [&]() -> int {
        const int reply = WaitByte(timeouts_.RecordMs);
        if (reply < 0) return reply;
        if (reply != BootRecordAck) return -4 - reply;
        ++report.RecordsAccepted;
        if (OnProgress) OnProgress(report.RecordsAccepted, report.Records);
        return 0;
    };
    const auto replyFailure = [&](int code) {
        if (code <= -4) return stop(TBootResult::Rejected, -4 - code);
        return failure(code, TBootResult::NoReply);
    };
    bool inRecord = false;
    for (const char c : std::as_const(hex_)) {
        if (cancelled_) return stop(TBootResult::Cancelled);
        const auto byte = static_cast<std::uint8_t>(c);
        if (!WriteByte(byte)) return stop(TBootResult::LinkLost);
        if (byte == ':') {
            if (inRecord) {
                ++report.RecordsSent;
                if (const int code = awaitReply(); code != 0) return replyFailure(code);
            }
            inRecord = true;
        }
    }
    if (inRecord) {
        ++report.RecordsSent;
        if (const int code = awaitReply(); code != 0) return replyFailure(code);
    }
    return stop(TBootResult::Done);
}

} // namespace korvan
