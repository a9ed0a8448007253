// korvan-sim: the simulated alarm system on a pseudo-terminal. Prints the device path on its
// first line, then serves until SIGINT or SIGTERM (or the command "quit"); control commands
// are read from standard input, one per line, each answered with one line.

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include "sim/simbootloader.h"
#include "sim/simbootpty.h"
#include "sim/simcontrol.h"
#include "sim/simptyserver.h"
#include "sim/simulator.h"

using namespace korvan::sim;

namespace {

// Writes the line in the local 8-bit encoding and flushes at once, so a process reading the pipe
// gets the device path and each command reply as soon as it is printed.
void Print(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Repeated list options are merged with commas, so "--modules 3 --modules 5" becomes "3,5", the
// same as "--modules 3,5".
QString Joined(const QStringList &values)
{
    return values.join(QLatin1Char(','));
}

} // namespace

int main(int argc, char *argv[])
{
    // Signals are taken by one thread with sigwait, so block them before any thread starts.
    static sigset_t stopSignals;
    // stopSignals is static so the capture-less signal-waiter lambda further down can reach it;
    // threads created later inherit the blocked mask.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvan-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION_STRING));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The simulated alarm system on a pseudo-terminal. Prints the device path, then "
        "serves until stopped; reads control commands from standard input."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption modules(QStringLiteral("modules"),
                                     QStringLiteral("Bus addresses of the modules present."),
                                     QStringLiteral("list"));
    const QCommandLineOption refuse(QStringLiteral("refuse"),
                                    QStringLiteral("Modules that refuse access."),
                                    QStringLiteral("list"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Modules that never answer."),
                                    QStringLiteral("list"));
    const QCommandLineOption pace(
        QStringLiteral("pace"), QStringLiteral("Pace the link at the baud rate, 11 bits a byte."));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Link rate."),
                                  QStringLiteral("rate"));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Time a message spends on the bus."),
                                   QStringLiteral("ms"));
    const QCommandLineOption broadcast(
        QStringLiteral("broadcast"),
        QStringLiteral("Interval of the live state broadcasts, 0 for none."), QStringLiteral("ms"));
    const QCommandLineOption poll(QStringLiteral("poll"),
                                  QStringLiteral("Interval of the modules' polls, 0 for none."),
                                  QStringLiteral("ms"));
    const QCommandLineOption learn(QStringLiteral("learn"),
                                   QStringLiteral("Time a learning run takes."),
                                   QStringLiteral("ms"));
    const QCommandLineOption tacho(
        QStringLiteral("tacho"),
        QStringLiteral("Interval of the main unit's tachometer samples, 0 for line rate."),
        QStringLiteral("ms"));
    const QCommandLineOption variant(QStringLiteral("variant"),
                                     QStringLiteral("Main-unit generation, 2 or 3."),
                                     QStringLiteral("n"));
    const QCommandLineOption board(
        QStringLiteral("board"),
        QStringLiteral("The main unit's board configuration byte (0x04 layout A, 0x20 layout B, "
                       "0x00 layout C, +0x02 siren option, +0x40 output-1 option)."),
        QStringLiteral("byte"));
    const QCommandLineOption pager(QStringLiteral("pager"),
                                   QStringLiteral("The GSM module is the pager variant."));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Load the memories from this file and save "
                                                  "them there when stopping."),
                                   QStringLiteral("file"));
    const QCommandLineOption link(
        QStringLiteral("link"),
        QStringLiteral("Keep a symlink at this path to the current device (and print it)."),
        QStringLiteral("path"));
    const QCommandLineOption exec(QStringLiteral("exec"),
                                  QStringLiteral("Run a control command at start (repeatable)."),
                                  QStringLiteral("command"));
    const QCommandLineOption boot(
        QStringLiteral("boot"),
        QStringLiteral("Also serve a module's boot loader on a second pseudo-terminal "
                       "(its path: the command \"boot path\")."));
    parser.addOptions({modules, refuse, silent, pace, baud, delay, broadcast, poll, learn, tacho,
                       variant, board, pager, state, link, exec, boot});
    // process() ends the program by itself on --help, --version or an unknown option.
    parser.process(app);

    // The command line maps onto the options of the "sim:" description.
    QStringList items;
    // Each option set becomes one item, and the items are joined with ';'. For example, "--modules
    // 3 --pace --baud 9600" yields "modules=3;pace;baud=9600" for ParseSimOptions.
    if (parser.isSet(modules)) items << QStringLiteral("modules=") + Joined(parser.values(modules));
    if (parser.isSet(refuse)) items << QStringLiteral("refuse=") + Joined(parser.values(refuse));
    if (parser.isSet(silent)) items << QStringLiteral("silent=") + Joined(parser.values(silent));
    if (parser.isSet(pace)) items << QStringLiteral("pace");
    // Value options are copied as key=value, in this table's order and only when given; unset ones
    // leave the defaults of TSimOptions in place.
    for (const auto &[option, key] :
         {std::pair{&baud, "baud"}, std::pair{&delay, "delay"}, std::pair{&broadcast, "broadcast"},
          std::pair{&poll, "poll"}, std::pair{&learn, "learn"}, std::pair{&tacho, "tacho"},
          std::pair{&variant, "variant"}, std::pair{&board, "board"}})
        if (parser.isSet(*option))
            items << QLatin1String(key) + QLatin1Char('=') + parser.value(*option);
    if (parser.isSet(pager)) items << QStringLiteral("pager");
    if (parser.isSet(state)) items << QStringLiteral("state=") + parser.value(state);
    TSimOptions options;
    QString error;
    // A bad value is reported with the parser's message and exit status 2, before any simulator or
    // terminal exists.
    if (!ParseSimOptions(items.join(QLatin1Char(';')), options, &error)) {
        std::fprintf(stderr, "korvan-sim: %s\n", error.toLocal8Bit().constData());
        return 2;
    }

    TSimulator simulator(options);
    // A state file that fails to load is not fatal: the message is printed and the simulator runs
    // on its factory contents.
    if (!simulator.StateError().isEmpty())
        std::fprintf(stderr, "korvan-sim: %s (factory contents used instead)\n",
                     simulator.StateError().toLocal8Bit().constData());
    TSimControl control(simulator);
    // The boot pseudo-terminal object always exists, so the shutdown code can stop it
    // unconditionally; it is started only when --boot is given.
    TSimBootPty bootPty(Bootloader());
    if (parser.isSet(boot)) {
        if (!bootPty.Start(&error)) {
            std::fprintf(stderr, "korvan-sim: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        // Passing the path to the control lets the "boot path" command answer with it.
        control.SetBootPath(bootPty.SlavePath());
    }
    // The --exec commands run in the given order before the server starts. The first reply
    // beginning with "error" aborts with status 2, and the commands after it do not run.
    for (const QString &command : parser.values(exec)) {
        const QString reply = control.Execute(command);
        if (reply.startsWith(QLatin1String("error"))) {
            std::fprintf(stderr, "korvan-sim: %s: %s\n", command.toLocal8Bit().constData(),
                         reply.toLocal8Bit().constData());
            return 2;
        }
    }

    // parser.value(link) is empty when --link is not given.
    TSimPtyServer server(simulator, parser.value(link));
    // Start failing leaves nothing printed on standard output, so a reader that expects the path
    // on the first line sees end of file instead.
    if (!server.Start(&error)) {
        std::fprintf(stderr, "korvan-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    Print(server.DevicePath());
    // The reopen callback only queues the print onto the application object, so the "returned
    // <path>" line is written from the event loop's thread.
    server.SetOnReopened([](const QString &path) {
        QMetaObject::invokeMethod(
            qApp, [path] { Print(QStringLiteral("returned ") + path); }, Qt::QueuedConnection);
    });

    // Control commands on standard input; at its end the simulator keeps serving.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // pending holds the bytes of an unfinished line between reads, so a command split across two
    // reads is still executed whole.
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of file or a read error disables the notifier; left enabled, a notifier on a
        // descriptor at end of file would keep firing.
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        // Only complete lines are taken. For "state\nmo" the command "state" runs and "mo" stays
        // in pending until its newline arrives.
        while ((end = pending.indexOf('\n')) >= 0) {
            // trimmed() also removes a trailing '\r', so CRLF input works.
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (line.isEmpty()) continue;
            // "quit" is answered with "ok" before the loop is asked to end; any lines still in
            // pending after it are not executed.
            if (line == QLatin1String("quit")) {
                Print(QStringLiteral("ok"));
                QCoreApplication::quit();
                return;
            }
            Print(control.Execute(line));
        }
    });

    // sigwait takes SIGINT or SIGTERM only because both are blocked in every thread. The thread
    // then queues quit() onto the application object, so the event loop ends in its own thread.
    std::thread signalWaiter([] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    // Detached: the thread may still be blocked in sigwait when main returns.
    signalWaiter.detach();

    const int result = app.exec();
    // The servers are stopped only after the event loop has returned, whether the loop ended by
    // signal or by "quit".
    server.Stop();
    bootPty.Stop();
    return result;
}
