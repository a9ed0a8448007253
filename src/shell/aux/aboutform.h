#pragma once

#include <QDialog>

class QLabel;

namespace korvan {

// The about window: a borderless picture with the program's version ("%d.%d", major and
// minor of the project version compiled in). The main window shows it as the splash screen
// at start (show, then RepaintNow) and modally from aAbout (exec); a click on it closes it.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr);

    // "3.0" for version 3.0.x.
    static QString VersionText();
    QLabel *VersionLabel() const { return version_; }
    void RepaintNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *version_;
};

} // namespace korvan
