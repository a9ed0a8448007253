#pragma once

#include <QToolButton>

namespace korvan {

// One lamp of the indicator window: a tool button that shows a signal of the main unit. On
// is drawn pressed with a lit lamp, off released and dark; either way it stays enabled, so
// its hint names the signal. The user cannot press or toggle it. Program lamps (tags 81..88)
// carry the digit of their program inside the lamp.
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
    // On: pressed; off: released.
    void SetLit(bool on);
    bool Lit() const { return isChecked(); }

    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int tag_;
};

} // namespace korvan
