// The yardstick of the start-up benchmark: a bare Qt Widgets window (an empty QMainWindow of
// the size of the program's first start) shown and reported like the program's own.

#include <QApplication>
#include <QMainWindow>

#include "shell/main/startupprobe.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1280, 800);
    korvan::TStartupProbe::Watch(&window);
    window.show();
    return QApplication::exec();
}
