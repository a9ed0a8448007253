// korvan [--adapter DESC]: the configuration program's window.

#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>

#include "shell/main/exceptionhandler.h"
#include "shell/main/mainwindow.h"
#include "shell/main/singleinstance.h"
#include "sim/simbackend.h"

namespace {

QPixmap SplashPicture()
{
    QPixmap picture(360, 160);
    picture.fill(QColor(0xFF, 0xFB, 0xF0));
    QPainter painter(&picture);
    painter.setPen(QColor(0x20, 0x30, 0x60));
    QFont font = painter.font();
    font.setPointSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 20, 360, 60), Qt::AlignCenter, QStringLiteral("Korvan"));
    font.setPointSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 80, 360, 30), Qt::AlignCenter,
                     QString::fromUtf16(u"программа настройки охранных систем Brenmar"));
    painter.drawText(QRect(0, 115, 360, 30), Qt::AlignCenter,
                     QStringLiteral("%1.%2").arg(KORVAN_VERSION_MAJOR).arg(KORVAN_VERSION_MINOR));
    return picture;
}

} // namespace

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

    QSplashScreen splash(SplashPicture());
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    korvan::TMainWindow::TStartOptions start;
    start.AdapterOverride = parser.value(adapter);
    korvan::TMainWindow window(start);
    instance.SetWindow(&window);
    window.show();
    splash.finish(&window);
    return QApplication::exec();
}
