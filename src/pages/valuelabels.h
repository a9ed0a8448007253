#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "bound/controls/boundevents.h"

namespace korvan {

// Change handlers of sliders: each writes the text for the slider's position into the
// slider's value label.
TNotifyEvent ValueLabelText(std::function<QString(int position)> text);
// The entry of a text list at the position ("?" outside the list).
TNotifyEvent ValueLabelList(const QStringList &list);

} // namespace korvan
