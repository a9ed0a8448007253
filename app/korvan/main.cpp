// korvan [--adapter DESC]: the configuration program's window.

#include <cstdio>
#include <memory>
#include <thread>

#include <fontconfig/fontconfig.h>

#include <QCommandLineParser>

#include "pages/pageset.h"
#include "shell/aux/aboutform.h"
#include "shell/main/exceptionhandler.h"
#include "shell/main/mainwindow.h"
#include "shell/main/russian.h"
#include "shell/main/singleinstance.h"
#include "shell/main/startupprobe.h"
#include "sim/simbackend.h"
#include "sim/simbootloader.h"
#include "widgets/programstyle.h"

namespace {

// Qt's own command-line options for a GUI program, accepted beside ours (QApplication takes
// them out of the arguments itself).
const char *const QtValueOptions[] = {"platform",
                                      "platformpluginpath",
                                      "platformtheme",
                                      "plugin",
                                      "qwindowgeometry",
                                      "qwindowicon",
                                      "qwindowtitle",
                                      "session",
                                      "display",
                                      "geometry",
                                      "style",
                                      "stylesheet",
                                      "title",
                                      "name",
                                      "visual",
                                      "ncols",
                                      "cmap",
                                      "fn",
                                      "font",
                                      "bg",
                                      "background",
                                      "fg",
                                      "foreground",
                                      "btn",
                                      "button",
                                      "im",
                                      "inputstyle"};
const char *const QtFlagOptions[] = {"reverse", "widgetcount", "nograb",
                                     "dograb",  "sync",        "graphicssystem"};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("korvan"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION_STRING));

    // The command line is read before the window system is asked for anything, so that
    // --help, --version and a wrong option work without a display.
    QCommandLineParser parser;
    parser.setApplicationDescription(korvan::TMainWindow::ProgramTitle());
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption adapter(
        QStringLiteral("adapter"),
        QStringLiteral("Adapter for this run instead of the saved one: a serial device path, "
                       "an FTDI USB description, or sim[:options] for the simulated system."),
        QStringLiteral("DESC"));
    parser.addOption(adapter);
    for (const char *name : QtValueOptions) {
        QCommandLineOption option(QLatin1String(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : QtFlagOptions) {
        QCommandLineOption option{QLatin1String(name)};
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString error = parser.positionalArguments().isEmpty()
                                  ? parser.errorText()
                                  : QStringLiteral("Unexpected argument '%1'.")
                                        .arg(parser.positionalArguments().constFirst());
        std::fputs(qPrintable(error + QLatin1Char('\n')), stderr);
        std::fputs("Usage: korvan [--adapter DESC] (korvan --help for more)\n", stderr);
        return 2;
    }
    if (parser.isSet(help)) {
        // No application object yet: the parser does not know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("korvan"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("korvan %s\n", KORVAN_VERSION_STRING);
        return 0;
    }

    // The font configuration (some forty files read and parsed) is loaded on a thread of its
    // own while the window system is connected: the first text measured needs it, and Qt
    // finds it loaded. Fontconfig is thread-safe.
    std::jthread fontConfiguration([] { FcInit(); });

    korvan::TApplication app(argc, argv);
    QApplication::setApplicationDisplayName(korvan::TMainWindow::ProgramTitle());
    korvan::UseRussian();
    korvan::TProgramStyle::Install();

    korvan::TSingleInstance instance;
    if (!instance.Start()) return 0;

    korvan::sim::RegisterSimBackend();
    korvan::sim::RegisterSimBootBackend();
    fontConfiguration.join();

    // The about window, without an owner, stands as the splash screen while the window is
    // built.
    auto splash = std::make_unique<korvan::TAboutForm>();
    splash->show();
    splash->RepaintNow();

    korvan::TMainWindow::TStartOptions start;
    start.AdapterOverride = parser.value(adapter);
    korvan::RegisterPages(start.Pages);
    korvan::TMainWindow window(start);
    instance.SetWindow(&window);
    korvan::TStartupProbe::Watch(&window);
    window.show();
    splash.reset();
    return QApplication::exec();
}
