#pragma once

#include <QApplication>

#include "shell/frame/errorreport.h"

namespace korvan {

// The GUI application: an exception that escapes an event handler is reported instead of
// ending the program.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace korvan
