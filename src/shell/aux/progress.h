#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace korvan {

// The progress window shown during every device-list operation ("Подождите,
// пожалуйста..."): a text line and a bar, no title-bar buttons, above the other windows.
//
// The main window creates it once and drives it alone: its busy section shows and hides it
// (Reset before showing), and its progress callback sets the text and the bar and repaints.
class TProgress : public QDialog
{
    Q_OBJECT

public:
    explicit TProgress(QWidget *parent = nullptr);

    void SetText(const QString &text);
    QString Text() const;
    // Bar range 0..maximum at position (clamped into the range).
    void SetProgress(int maximum, int position);
    int Maximum() const;
    int Position() const;
    // Bar back to 0.
    void Reset();
    // Shows the window centred on its parent (or the screen) and paints it at once.
    void ShowCentered();
    // Paints text and bar now, for callers that block the event loop.
    void RepaintNow();

private:
    QString fullText_;
    QLabel *text_;
    QProgressBar *bar_;
};

} // namespace korvan
