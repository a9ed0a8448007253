#pragma once

#include <QRadioButton>

namespace korvan {

class TKVRadioGroup;

// One item of a TKVRadioGroup. It asks the group before a click, Space or Backspace may change
// the selection; everything else is a plain radio button (the arrow keys move the selection
// within the group).
class TGroupButton : public QRadioButton
{
    Q_OBJECT

public:
    TGroupButton(TKVRadioGroup *group, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override;

private:
    TKVRadioGroup *group_;
};

} // namespace korvan
