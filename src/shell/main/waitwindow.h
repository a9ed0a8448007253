#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace korvan {

// "Подождите, пожалуйста...": a text line and a bar, shown by the main window during busy
// sections and driven by its progress callback. Stays on top, centred on its owner.
class TWaitWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TWaitWindow(QWidget *owner = nullptr);

    void SetText(const QString &text);
    QString Text() const;
    void SetMaximum(int maximum);
    void SetPosition(int position);
    int Maximum() const;
    int Position() const;
    // Clears the bar (position 0).
    void ResetBar();
    // Shows the window centred on its owner.
    void ShowCentred();

private:
    QWidget *owner_;
    QLabel *text_;
    QProgressBar *bar_;
};

} // namespace korvan
