#pragma once

#include <QPushButton>

namespace korvan {

// A colour box of the settings dialog: a button showing a colour swatch with its caption
// beside it; a click opens the colour picker. The value is a stored colour (blue-green-red
// integer or a system colour code); it stays exactly as given until the user picks another
// colour, so a system colour keeps following the desktop.
class TColorBox : public QPushButton
{
    Q_OBJECT

public:
    TColorBox(const QString &caption, QWidget *parent = nullptr);

    int Value() const { return value_; }
    void SetValue(int bgr);
    // The colour as shown.
    QColor Color() const;
    // As if the user had picked it.
    void SetColor(const QColor &color);

    // Blue-green-red integer <-> colour; system colour codes (0xFF0000nn) map to the palette.
    static QColor ToColor(int bgr);
    static int ToBgr(const QColor &color);

signals:
    void valueChanged(int bgr);

private:
    void Pick();
    void UpdateSwatch();

    int value_ = 0;
};

} // namespace korvan
