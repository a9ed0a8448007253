#pragma once

#include <QToolButton>

namespace korvan {

// One lamp of the indicator window: a tool button that shows a signal of the main unit. On
// is drawn pressed with a lit lamp, off released, disabled and dark. The user cannot toggle
// it. Program lamps (tags 81..88) carry the digit of their program inside the lamp.
class TLampButton : public QToolButton
{
    Q_OBJECT

public:
    static constexpr int LampSize = 22;

    TLampButton(int tag, const QString &hint, QWidget *parent = nullptr);

    int Tag() const { return tag_; }
    bool IsProgramLamp() const { return tag_ >= 81 && tag_ <= 88; }
    bool IsOutputLamp() const { return tag_ >= 65 && tag_ <= 88; }
    // The digit a program lamp shows ('1'..'8', the character tag - 32); empty otherwise.
    QString Digit() const;
    // On: pressed and enabled; off: released and disabled.
    void SetLit(bool on);
    bool Lit() const { return isChecked() && isEnabled(); }

    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    int tag_;
};

} // namespace korvan
