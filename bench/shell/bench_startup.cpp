// Start-up time of the program against a bare Qt Widgets window.
//
//     bench_startup [runs [program [pause]]]     (7 runs; the program built beside it; 0 ms)
//
// Starts `korvan --adapter sim` (the simulated system, with configuration, data and runtime
// folders of its own) and bench_barewindow in turn, `runs` times each after one unmeasured
// start of each, `pause` milliseconds apart, and prints every time and the medians. Started
// right after the program has exited, the bare window takes some milliseconds longer than on
// a quiet machine; a pause of a few hundred milliseconds measures both undisturbed (a program
// "-" is the one built beside it). A time runs from just before the
// process is started to the moment the process reports its main window exposed and painted
// (KORVAN_STARTUP_PROBE: both read CLOCK_MONOTONIC), so it holds the process start, the
// libraries' loading and everything the program does before its first paint.
//
// The window system is the caller's: without QT_QPA_PLATFORM and DISPLAY the offscreen
// platform is used; under `xvfb-run -a` the X server. The goal: the program within 1.5 times
// the bare window (exit status 0), 1 otherwise.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr double Goal = 1.5;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from the start to the reported expose; negative when there was none.
double StartOnce(const QString &program, const QStringList &arguments,
                 const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = MonotonicNs();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return -1;
    QByteArray out;
    while (!out.contains('\n') && process.waitForReadyRead(30000))
        out += process.readAllStandardOutput();
    process.waitForFinished(30000);
    out += process.readAllStandardOutput();
    const int at = out.indexOf("exposed ");
    if (at < 0) return -1;
    const long long exposed = out.mid(at + 8, out.indexOf('\n', at) - at - 8).toLongLong();
    return static_cast<double>(exposed - started) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVAN_STARTUP_PROBE"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")) &&
        !environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *folder : {"config", "data", "cache", "runtime"}) {
        const QString path = home.filePath(QLatin1String(folder));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));

    // Another build of the program (an older one, to compare) may be named.
    const QString korvan = argc > 2 && qstrcmp(argv[2], "-") != 0 ? QString::fromLocal8Bit(argv[2])
                                                                   : QStringLiteral(KORVAN_PROGRAM);
    const unsigned long pauseMs = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
    const QStringList korvanArguments = {QStringLiteral("--adapter"), QStringLiteral("sim")};
    const QString bare = QStringLiteral(BARE_PROGRAM);

    std::printf("platform: %s\n",
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"),
                                             QStringLiteral("xcb (DISPLAY ") +
                                                 environment.value(QStringLiteral("DISPLAY")) +
                                                 QLatin1Char(')'))));
    // One start of each first: the files in the cache, the program's settings written once.
    if (StartOnce(korvan, korvanArguments, environment) < 0 ||
        StartOnce(bare, {}, environment) < 0) {
        std::fprintf(stderr, "a program did not report its window\n");
        return 2;
    }
    std::vector<double> korvanTimes;
    std::vector<double> bareTimes;
    for (int run = 0; run < runs; ++run) {
        QThread::msleep(pauseMs);
        const double k = StartOnce(korvan, korvanArguments, environment);
        QThread::msleep(pauseMs);
        const double b = StartOnce(bare, {}, environment);
        if (k < 0 || b < 0) {
            std::fprintf(stderr, "a program did not report its window\n");
            return 2;
        }
        korvanTimes.push_back(k);
        bareTimes.push_back(b);
        std::printf("run %d: korvan %.1f ms, bare window %.1f ms\n", run + 1, k, b);
    }
    const double k = Median(korvanTimes);
    const double b = Median(bareTimes);
    std::printf("median of %d: korvan %.1f ms, bare window %.1f ms, ratio %.2f (goal %.1f)\n", runs,
                k, b, k / b, Goal);
    return k <= Goal * b ? 0 : 1;
}
