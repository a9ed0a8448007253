#pragma once

#include <QPointer>
#include <QWidget>

#include "devmem/devicequestions.h"

namespace korvan {

// The device list's questions as message boxes over the main window.
class TMessageBoxQuestions : public IDeviceQuestions
{
public:
    explicit TMessageBoxQuestions(QWidget *owner) : owner_(owner) {}

    TQuestionAnswer Ask(const QString &text) override;
    void Inform(const QString &text) override;

    // A Yes/No/Cancel confirmation; only Yes returns true.
    static bool Confirm(QWidget *owner, const QString &text);

private:
    QPointer<QWidget> owner_;
};

} // namespace korvan
