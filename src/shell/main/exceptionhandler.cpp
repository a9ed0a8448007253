/*
 * Wraps Qt's event dispatch so that a thrown exception is reported over the active window, and the
 * event counts as unhandled.
 */
#include "exceptionhandler.h"

namespace korvan {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(activeWindow(), std::current_exception());
    }
    return false;
}

} // namespace korvan
