/*
 * A radio button that asks its group before Space, Backspace or a click may change its check
 * state.
 */
#include "groupbutton.h"

#include <QKeyEvent>

#include "kvradiogroup.h"

namespace korvan {

TGroupButton::TGroupButton(TKVRadioGroup *group, const QString &text)
    : QRadioButton(text, group), group_(group)
{
    setAutoExclusive(false); // the group's QButtonGroup keeps the buttons exclusive
}

void TGroupButton::keyPressEvent(QKeyEvent *event)
{
    // Space and Backspace stop here while the group refuses changes. Clicks are refused in
    // nextCheckState, so both ways of changing the selection ask the group.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Backspace) &&
        !group_->CanModify()) {
        event->accept();
        return;
    }
    QRadioButton::keyPressEvent(event);
}

void TGroupButton::nextCheckState()
{
    if (group_->CanModify()) QRadioButton::nextCheckState();
}

} // namespace korvan
