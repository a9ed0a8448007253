#pragma once

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QToolButton;

namespace korvan {

// The main unit's measuring, learning and restart commands: buttons for the main window's
// actions aMeasureTaho, aMeasureSpeed, aLearnWL and ResetSystem. A button follows its
// action's caption and enabled state; without the action it stays disabled.
class TMainLearn : public TKVFrame
{
    Q_OBJECT

public:
    TMainLearn(QWidget *owner, std::uint8_t deviceAddress);

    // The button of an action, by the action's name.
    QToolButton *Button(const QString &actionName) const;

    void AfterCreate() override;
    void Activate() override;

private:
    // Finds the main window's actions the buttons stand for (once they exist).
    void AttachActions();

    TPageHandlers handlers_;
};

} // namespace korvan
