#pragma once

#include <exception>

#include <QApplication>

class QWidget;

namespace korvan {

// Shows an exception the way the program reports errors: adapter errors are not shown (the
// adapter has logged them already), every other one in a message box with its text.
void ShowException(QWidget *owner, std::exception_ptr error);

// Runs a user command and reports what it throws.
template <class F> void Guarded(QWidget *owner, F &&command)
{
    try {
        command();
    } catch (...) {
        ShowException(owner, std::current_exception());
    }
}

// The GUI application: an exception that escapes an event handler is reported instead of
// ending the program.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace korvan
