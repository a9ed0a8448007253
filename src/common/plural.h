#pragma once

#include <QString>

namespace korvan {

// The Russian form of a noun after a count: `one` for 1, 21, 101..., `few` for 2-4, 22-24...,
// `many` for 0, 5-20, 25-30, 11-14... For example ("запись", "записи", "записей").
QString PluralForm(long long count, const char16_t *one, const char16_t *few,
                   const char16_t *many);

// The count and its noun: "1 запись", "2 записи", "5 записей", "21 запись".
QString CountText(long long count, const char16_t *one, const char16_t *few,
                  const char16_t *many);

} // namespace korvan
