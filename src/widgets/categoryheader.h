#pragma once

#include <QAbstractButton>

namespace korvan {

class TCategoryPanel;

// The caption bar of a category: paints the gradient, the plus/minus sign and the caption,
// toggles its category on a click, and handles the list's keyboard navigation.
class TCategoryHeader : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TCategoryHeader(TCategoryPanel *category);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The square of the plus/minus sign, in the bar's coordinates.
    QRect SignRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QFont CaptionFont() const;

    TCategoryPanel *category_;
};

} // namespace korvan
