#include "timecode.h"

#include <QLocale>

namespace korvan {

QString LocalFixed(const char *format, double value)
{
    QString text = QString::asprintf(format, value);
    // The default locale is the system's unless the program chose another.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

int TimeCodePosition(int code)
{
    return TimeCodeToPosition(static_cast<std::uint8_t>(code));
}

int TimeCodeOfPosition(int position)
{
    return PositionToTimeCode(position);
}

QString TimeCodeText(int position)
{
    return LocalFixed("%4.2f c", TimeCodeSeconds(position));
}

} // namespace korvan
