/*
 * Builds slider change handlers: each finds the sending TKVTrackBar and, if it has a value label,
 * sets that label to the text for its position, taken from a function or a list.
 */
#include "valuelabels.h"

#include "bound/controls/kvboundlabel.h"
#include "bound/controls/kvtrackbar.h"
#include "slidertexts.h"

namespace korvan {

TNotifyEvent ValueLabelText(std::function<QString(int position)> text)
{
    return [text = std::move(text)](QObject *sender) {
        auto *bar = qobject_cast<TKVTrackBar *>(sender);
        if (bar && bar->ValueLabel()) bar->ValueLabel()->setText(text(bar->Position()));
    };
}

TNotifyEvent ValueLabelList(const QStringList &list)
{
    return ValueLabelText([list](int position) { return SliderText(list, position); });
}

} // namespace korvan
