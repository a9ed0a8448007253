#pragma once

#include <deque>
#include <functional>

#include <QStringList>

#include "devmem/devicequestions.h"

namespace korvan::test {

// Answers the device list's questions from a script (No once the script is used up) and
// keeps every question and notice.
class TTestQuestions : public IDeviceQuestions
{
public:
    TQuestionAnswer Ask(const QString &text) override
    {
        Asked << text;
        if (OnAsk) OnAsk(text);
        if (Answers.empty()) return TQuestionAnswer::No;
        const TQuestionAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void Inform(const QString &text) override { Told << text; }

    std::deque<TQuestionAnswer> Answers;
    // Runs before the answer is given (for example to let a silent module answer again).
    std::function<void(const QString &)> OnAsk;
    QStringList Asked;
    QStringList Told;
};

} // namespace korvan::test
