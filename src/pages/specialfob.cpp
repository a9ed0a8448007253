/*
 * Builds once, on first use, the eight captions of the special fob's actions (arming, day mode,
 * disarming, trunk, passenger doors, engine start, programmable input) and returns them by
 * reference.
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

} // namespace korvan::specialfob
