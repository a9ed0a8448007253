/*
 * Builds each slider's list of value texts once, on its first call, from UTF-16 literals, and
 * turns a slider position into its label by indexing a list, giving "?" for any position the list
 * has no entry for. The melody and sensitivity labels are not looked up in a list: they are
 * computed from the position.
 */
#include "slidertexts.h"

namespace korvan {

namespace {

// Converts each UTF-16 literal to a QString in the order given. The list's size is reserved first,
// so appending never reallocates.
QStringList Texts(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const char16_t *text : texts)
        list.append(QString::fromUtf16(text));
    return list;
}

} // namespace

const QStringList &PulseTimes()
{
    // A function-local static, built on the first call and then shared by reference. C++ makes
    // that first initialisation thread-safe. Entries follow slider position order, so 0,5 секунды
    // is the last entry, position 8, even though it is the shortest time.
    static const QStringList list =
        Texts({u"0,8 секунды", u"1,2 секунды", u"5 секунд", u"10 секунд", u"15 секунд",
               u"20 секунд", u"25 секунд", u"30 секунд", u"0,5 секунды"});
    return list;
}

const QStringList &EngineRunTimes()
{
    static const QStringList list =
        Texts({u"5 минут", u"10 минут", u"15 минут", u"20 минут", u"25 минут", u"30 минут"});
    return list;
}

const QStringList &SelfArmIntervals()
{
    static const QStringList list = Texts({u"10 секунд", u"30 секунд", u"2 минуты", u"5 минут"});
    return list;
}

const QStringList &RearmIntervals()
{
    static const QStringList list =
        Texts({u"3 секунды", u"5 секунд", u"10 секунд", u"15 секунд", u"20 секунд", u"25 секунд",
               u"30 секунд", u"35 секунд", u"40 секунд", u"45 секунд"});
    return list;
}

const QStringList &CutOffDelays()
{
    static const QStringList list =
        Texts({u"нет", u"0,1 сек", u"0,2 сек", u"0,3 сек", u"0,4 сек", u"0,5 сек", u"0,6 сек",
               u"0,7 сек", u"0,8 сек", u"0,9 сек", u"1 сек", u"1,1 сек", u"1,2 сек", u"1,3 сек",
               u"1,4 сек", u"1,5 сек"});
    return list;
}

const QStringList &TurboTimes()
{
    static const QStringList list = Texts({u"30 секунд", u"1 минута", u"1,5 минуты", u"2 минуты",
                                           u"2,5 минуты", u"3 минуты", u"4 минуты", u"5 минут"});
    return list;
}

const QStringList &DayWords()
{
    static const QStringList list = Texts({u"день", u"дня", u"дней"});
    return list;
}

QString SliderText(const QStringList &list, int position)
{
    // Guards both ends. For example, PulseTimes has 9 entries (0..8), so position 9 or -1 gives
    // "?" instead of an out-of-range at().
    if (position < 0 || position >= list.size()) return QStringLiteral("?");
    return list.at(position);
}

QString PulseTimeText(int position)
{
    return SliderText(PulseTimes(), position);
}

QString SelfArmIntervalText(int position)
{
    return SliderText(SelfArmIntervals(), position);
}

QString RearmIntervalText(int position)
{
    return SliderText(RearmIntervals(), position);
}

QString CutOffDelayText(int position)
{
    return SliderText(CutOffDelays(), position);
}

QString MelodyText(int position)
{
    // Position 0 gives "#1" and position 7 gives "#8". There is no range check, so any int yields
    // a number.
    return QLatin1String("#") + QString::number(position + 1);
}

QString SensitivityText(int position)
{
    if (position == 0) return QString::fromUtf16(u"выкл");
    if (position == 15) return QString::fromUtf16(u"макимум");
    // Positions 1..14 show as 2..15, so the labels run выкл, 2, …, 15 and then the text at
    // position 15.
    return QString::number(position + 1);
}

} // namespace korvan
