/*
 * A frame with a raised border whose SetColor paints its background in the given Window colour.
 */
#include "kvpanel.h"

namespace korvan {

TKVPanel::TKVPanel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TKVPanel::SetColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

} // namespace korvan
