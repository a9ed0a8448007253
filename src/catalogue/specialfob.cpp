/*
 * Turns a fob button's stored byte into the item its list shows. A byte that matches no command
 * code falls back to that button's default item.
 */
#include "specialfob.h"

namespace korvan::specialfob {

const QStringList &Items()
{
    static const QStringList items = {
        QString::fromUtf16(u"поставить(полностью)"),
        QString::fromUtf16(u"дневной режим"),
        QString::fromUtf16(u"снять"),
        QString::fromUtf16(u"снять(полностью)"),
        QString::fromUtf16(u"открыть багажник"),
        QString::fromUtf16(u"открыть двери пассажиров"),
        QString::fromUtf16(u"запустить двигатель"),
        QString::fromUtf16(u"включить программируемый вход"),
    };
    return items;
}

int ShownIndex(int button, std::uint8_t code)
{
    const int index = IndexOf(code);
    // A known code wins for any button. An unknown code for a button outside 0..2 stays -1, which
    // ButtonText shows as an empty string.
    if (index >= 0 || button < 0 || button >= ButtonCount) return index;
    return DefaultIndex[static_cast<std::size_t>(button)];
}

QString ButtonText(int button, std::span<const std::uint8_t> bytes)
{
    // An empty span reads as byte 0, which is not a code, so it shows the button's default item.
    const int index = ShownIndex(button, bytes.empty() ? 0 : bytes[0]);
    return index >= 0 ? Items().at(index) : QString();
}

} // namespace korvan::specialfob
