/*
 * Chooses the Russian noun form for a count by its last two digits.
 */
#include "plural.h"

namespace korvan {

QString PluralForm(long long count, const char16_t *one, const char16_t *few,
                   const char16_t *many)
{
    const long long n = count < 0 ? -count : count;
    const long long lastTwo = n % 100;
    const long long last = n % 10;
    // The sign is ignored. Endings 11-14 are checked first because they take many although they
    // end in 1-4: 111 gives many, but 121 gives one.
    if (lastTwo >= 11 && lastTwo <= 14) return QString::fromUtf16(many);
    if (last == 1) return QString::fromUtf16(one);
    if (last >= 2 && last <= 4) return QString::fromUtf16(few);
    return QString::fromUtf16(many);
}

QString CountText(long long count, const char16_t *one, const char16_t *few,
                  const char16_t *many)
{
    return QString::number(count) + QLatin1Char(' ') + PluralForm(count, one, few, many);
}

} // namespace korvan
