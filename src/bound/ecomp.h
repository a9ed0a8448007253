#pragma once

#include "buslink/korvanerror.h"

namespace korvan {

// A bound control failed to load, store or decode its value.
class EComp : public EKorvan
{
public:
    using EKorvan::EKorvan;

    // "%s (%s): Ошибка инициализации": component name and caption.
    static EComp InitError(const QString &name, const QString &caption)
    {
        return EComp(QString::fromUtf16(u"%1 (%2): Ошибка инициализации").arg(name, caption));
    }

    // "%s: Недопустимый тип данных (%d)": component name and the data type's ordinal.
    static EComp InvalidType(const QString &name, int dataType)
    {
        return EComp(QString::fromUtf16(u"%1: Недопустимый тип данных (%2)")
                         .arg(name, QString::number(dataType)));
    }
};

} // namespace korvan
