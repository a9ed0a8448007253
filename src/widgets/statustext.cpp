/*
 * Sets a status text and clears it with a single-shot timer, except when the text is lasting or
 * empty, which stops any pending clear.
 */
#include "statustext.h"

namespace korvan {

TStatusText::TStatusText(QWidget *parent) : QLabel(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { clear(); });
}

void TStatusText::Show(const QString &text, bool lasting)
{
    setText(text);
    if (lasting || text.isEmpty())
        timer_.stop();
    else
        timer_.start(expiryMs_);
}

} // namespace korvan
