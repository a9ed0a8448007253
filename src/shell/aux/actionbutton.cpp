/*
 * Binds a tool button to one action: on every change of the action it copies the action's caption
 * (unless the button was given its own), enabled state and tool tip, and a click triggers the
 * action while it is enabled.
 */
#include "actionbutton.h"

#include <QAction>

#include "bound/controls/controlhelpers.h"

namespace korvan {

TActionButton::TActionButton(QAction *action, const QString &caption, QWidget *parent)
    : QToolButton(parent), action_(action), caption_(caption)
{
    setCheckable(true);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFixedHeight(ButtonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action_) {
        setObjectName(QStringLiteral("bt") + action_->objectName());
        connect(action_, &QAction::changed, this, &TActionButton::FollowAction);
        // Only clicks while the action is enabled trigger it; after Detach this connection stays,
        // but it finds action_ null and does nothing.
        connect(this, &QToolButton::clicked, action_, [this] {
            if (action_ && action_->isEnabled()) action_->trigger();
        });
    }
    FollowAction();
}

void TActionButton::Detach()
{
    if (action_) disconnect(action_, nullptr, this, nullptr);
    action_ = nullptr;
}

void TActionButton::SetUnwritten(bool on)
{
    if (on == unwritten_) return;
    unwritten_ = on;
    SetUnwrittenLook(this, on);
}

void TActionButton::FollowAction()
{
    if (!action_) {
        setText(caption_);
        return;
    }
    setText(caption_.isEmpty() ? action_->iconText() : caption_);
    setEnabled(action_->isEnabled());
    // A tool tip that only repeats the caption is cleared.
    setToolTip(action_->toolTip() == action_->iconText() ? QString() : action_->toolTip());
}

} // namespace korvan
