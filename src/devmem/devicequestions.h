#pragma once

#include <QString>

namespace korvan {

enum class TQuestionAnswer {
    Yes,
    No,
    Cancel,
};

// How the device list asks the user during long operations. The GUI answers with message
// boxes; the command-line tool and the tests answer themselves.
class IDeviceQuestions
{
public:
    virtual ~IDeviceQuestions() = default;
    // A Yes/No/Cancel question; only Yes continues.
    virtual TQuestionAnswer Ask(const QString &text) = 0;
    // Information the user should see (for example what a damaged file lacked).
    virtual void Inform(const QString &text) = 0;
};

} // namespace korvan
