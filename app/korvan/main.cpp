// korvan [--adapter DESC]: the configuration program's window.

#include <memory>

#include <QCommandLineParser>

#include "pages/pageset.h"
#include "shell/aux/aboutform.h"
#include "shell/main/exceptionhandler.h"
#include "shell/main/mainwindow.h"
#include "shell/main/singleinstance.h"
#include "sim/simbackend.h"
#include "sim/simbootloader.h"

int main(int argc, char **argv)
{
    korvan::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvan"));
    QApplication::setApplicationDisplayName(
        QString::fromUtf16(u"Korvan - программа настройки охранных систем Brenmar"));
    QApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION_STRING));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf16(u"Korvan - программа настройки охранных систем Brenmar"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption adapter(
        QStringLiteral("adapter"),
        QStringLiteral("Adapter for this run instead of the saved one: a serial device path, "
                       "an FTDI USB description, or sim[:options] for the simulated system."),
        QStringLiteral("DESC"));
    parser.addOption(adapter);
    parser.process(app);

    korvan::TSingleInstance instance;
    if (!instance.Start()) return 0;

    korvan::sim::RegisterSimBackend();
    korvan::sim::RegisterSimBootBackend();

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
    window.show();
    splash.reset();
    return QApplication::exec();
}
