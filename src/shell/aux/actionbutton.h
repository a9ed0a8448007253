#pragma once

#include <QPointer>
#include <QToolButton>

class QAction;

namespace korvan {

// A button of the modules window bound to a main-window action: it shows the action's
// caption (or a caption of its own) and enabled state, and a click triggers the action.
// The button can be shown as the selected one; clicking never changes that by itself.
class TActionButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int ButtonHeight = 21;

    // caption empty: the action's caption, kept up to date.
    TActionButton(QAction *action, const QString &caption, QWidget *parent = nullptr);

    QAction *Action() const { return action_; }
    // Stops following the action (done before the action or the button goes away).
    void Detach();
    void SetSelected(bool selected) { setChecked(selected); }
    bool Selected() const { return isChecked(); }
    // Its page holds settings changed but not written (italic, in the unwritten colour).
    void SetUnwritten(bool on);
    bool Unwritten() const { return unwritten_; }

protected:
    void nextCheckState() override {}

private:
    void FollowAction();

    QPointer<QAction> action_;
    QString caption_;
    bool unwritten_ = false;
};

} // namespace korvan
