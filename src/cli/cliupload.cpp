// korvan-cli upload: firmware through a module's boot loader, with the window's upload code.

#include "cliapp.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <QFile>
#include <QSettings>

#include "buslink/bootloader.h"

namespace korvan {

namespace {

// The signal handler sets this and Upload's waiting loop polls it. It is atomic so the handler's
// store and the loop's read do not race.
std::atomic<bool> g_uploadInterrupted{false};

// Only stores the flag; the cancel itself happens in Upload's loop, outside signal context.
extern "C" void OnUploadInterrupt(int)
{
    g_uploadInterrupted = true;
}

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Test runs on a loaded machine under sanitizers may stretch the record wait by a whole factor
// (KORVAN_TIMEOUT_SCALE, 1 to 20), as the bus link does; the program itself always runs with 1.
int TimeoutScale()
{
    // Any value that fails to parse or lies outside 1..20 gives 1. For example, "5" gives 5, while
    // "0", "30" or "x" give 1.
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("KORVAN_TIMEOUT_SCALE", &ok);
    return ok && v >= 1 && v <= 20 ? v : 1;
}

} // namespace

// First parses the options, then reads and checks the firmware file whole. The boot upload then
// runs on a worker thread while this thread watches SIGINT and SIGTERM. Exit is 2 for bad options
// or a refused file, 0 only when every record was accepted, and 1 otherwise.
int TCliApp::Upload(const QStringList &args)
{
    QString fileName;
    QString boot;
    int waitSeconds = 25;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--boot")) {
            // --boot must be followed by a non-empty value.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return Usage(QStringLiteral("--boot needs a description"));
            boot = args[++i];
        } else if (a == QLatin1String("--wait")) {
            bool ok = false;
            // A missing or non-numeric value leaves ok false and gives a usage error. "--wait 90"
            // waits 90 seconds for the handshake.
            const int value = i + 1 < args.size() ? args[i + 1].toInt(&ok) : 0;
            if (!ok || value < 1 || value > 3600)
                return Usage(QStringLiteral("--wait: a number of seconds from 1 to 3600"));
            waitSeconds = value;
            ++i;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return Usage(QStringLiteral("upload: unknown option %1").arg(a));
        } else if (fileName.isEmpty()) {
            fileName = a;
        } else {
            return Usage(QStringLiteral("upload takes one file"));
        }
    }
    if (fileName.isEmpty()) return Usage(QStringLiteral("upload needs a firmware file"));
    // Without --boot the port comes from the saved BootPortName. When that is empty it comes from
    // BootDefaultDescription.
    if (boot.isEmpty()) {
        QSettings settings(QStringLiteral("Oskora"), QStringLiteral("Korvan"));
        settings.beginGroup(QStringLiteral("3"));
        boot = settings.value(QStringLiteral("BootPortName")).toString();
        if (boot.isEmpty()) boot = QLatin1String(BootDefaultDescription);
    }

    // The file is checked whole before the loader's port is opened.
    QFile file(fileName);
    constexpr qint64 MaxFirmwareSize = 16 * 1024 * 1024;
    // Files over 16 MiB are refused like unreadable ones, before any content is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFirmwareSize) {
        err_ << "korvan-cli: " << U(u"не удалось прочитать файл ПО ") << fileName << Qt::endl;
        return UsageError;
    }
    const QByteArray hex = file.readAll();
    const THexCheck check = CheckHexFile(hex);
    if (!check.Ok) {
        err_ << "korvan-cli: " << fileName << ": " << check.Error << U(u" Ничего не записано.")
             << Qt::endl;
        return UsageError;
    }

    TBootTimeouts timeouts;
    // The wait option bounds only the handshake; the per-record wait keeps its default multiplied
    // by the test scale.
    timeouts.HandshakeMs = waitSeconds * 1000;
    timeouts.RecordMs *= TimeoutScale();
    TBootUpload upload(CreateBootLinkBackend(boot), hex, timeouts);
    upload.OnPhase = [this, &boot](TBootUpload::TPhase phase) {
        if (phase == TBootUpload::TPhase::WaitingStart)
            out_ << U(u"ожидание загрузчика на «") << boot
                 << U(u"»: переведите модуль в режим загрузчика") << Qt::endl;
        else if (phase == TBootUpload::TPhase::Sending)
            out_ << U(u"загрузчик готов") << Qt::endl;
    };
    upload.OnProgress = [this](int done, int total) {
        if (done > 0) out_ << U(u"запись ") << done << U(u" из ") << total << Qt::endl;
    };

    // ^C stops the upload cleanly: the port is closed and the report says how far it got.
    g_uploadInterrupted = false;
    // The handlers live only for the upload and are reset to default after the join.
    std::signal(SIGINT, OnUploadInterrupt);
    std::signal(SIGTERM, OnUploadInterrupt);
    std::atomic<bool> finished{false};
    TBootReport report;
    // The worker writes report and finished. The main loop reads finished, and reads report only
    // after the join.
    std::thread worker([&] {
        report = upload.Run();
        finished = true;
    });
    // Polls every 20 ms. Once the flag is set, Cancel is called on each pass until Run returns.
    while (!finished) {
        if (g_uploadInterrupted) upload.Cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    const QString replies = BootRepliesText(report);
    if (!replies.isEmpty()) out_ << replies << Qt::endl;
    // CRLF breaks in the result text become spaces so the result prints on one line.
    const QString text = BootResultText(report, boot).replace(QLatin1String("\r\n"), QLatin1String(" "));
    // A Done result alone is not success; every record must also have been accepted.
    if (report.Result == TBootResult::Done && report.RecordsAccepted == report.Records) {
        out_ << text << Qt::endl;
        return Ok;
    }
    return Fail(text);
}

} // namespace korvan
