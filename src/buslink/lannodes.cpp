/*
 * Maps a bus address to its display name through a fixed table of 32 UTF-16 literals indexed by
 * address; address 0 has an empty name.
 */
#include "lannodes.h"

namespace korvan {

QString LanNodeName(int address)
{
    static const char16_t *const names[32] = {
        u"",
        u"PC",
        u"Главный модуль",
        u"GSM",
        u"Slave-модуль",
        u"Трансивер",
        u"GSM-Пейджер",
        u"Расширитель-1",
        u"Расширитель-2",
        u"Расширитель-3",
        u"Расширитель-4",
        u"Модуль запуска",
        u"А12",
        u"А13",
        u"Validator",
        u"А15",
        u"А16",
        u"А17",
        u"А18",
        u"А19",
        u"Датчик удара",
        u"МКВ датчик-1",
        u"МКВ датчик-2",
        u"Датчик наклона",
        u"А24",
        u"А25",
        u"А26",
        u"А27",
        u"А28",
        u"А29",
        u"А30",
        u"А31",
    };
    // Checked before indexing, since the table has exactly 32 entries; out-of-range addresses give
    // an empty QString.
    if (address < 0 || address > 31)
        return {};
    return QString::fromUtf16(names[address]);
}

} // namespace korvan
