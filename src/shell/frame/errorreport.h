#pragma once

#include <exception>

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

} // namespace korvan
