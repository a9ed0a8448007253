/*
 * Turns what the modules report into the texts of the version information page. Main, Gsm and
 * Module format version bytes. MainModel classifies the main unit's model byte into a letter and a
 * variant, ModelName names that letter, and MainCaption puts the resulting text after the category
 * name.
 */
#include "versiontexts.h"

#include "devmem/landevices.h"

namespace korvan::versiontext {

QString Main(const std::array<std::uint8_t, 5> &b)
{
    // %2.2x prints each byte as two hex digits, so BCD bytes read as decimal and the year gets a
    // fixed "20". For example, bytes 02 05 15 03 09 give "02.05 от 15.03.2009".
    return QString::asprintf("%2.2x.%2.2x", b[0], b[1]) + QString::fromUtf16(u" от ") +
           QString::asprintf("%2.2x.%2.2x.20%2.2x", b[2], b[3], b[4]);
}

QString Gsm(std::uint8_t major, std::uint8_t minor)
{
    if (major == PagerMark) return QStringLiteral("P.") + QString::number(minor);
    return Module(major, minor);
}

QString GsmCaption(std::uint8_t major)
{
    return major == PagerMark ? QString::fromUtf16(u"GSM (пейджер)")
                              : QString::fromUtf16(u"GSM (модуль)");
}

QString Module(std::uint8_t major, std::uint8_t minor)
{
    return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

QString ModelName(char model)
{
    switch (model) {
    case '3':
        return QStringLiteral("Brenmar 3");
    case 'A':
        return QStringLiteral("Brenmar 2 Start Plus");
    case 'B':
        return QStringLiteral("Brenmar 2 Start");
    case 'C':
        return QStringLiteral("Brenmar 2 Plus");
    default:
        return QStringLiteral("Brenmar 2");
    }
}

TMainModel MainModel(std::uint8_t modelByte)
{
    TMainModel model;
    // Byte 0 keeps the defaults: empty text and variant 2.
    if (modelByte == 0) return model;
    char name = 'D';
    model.Variant = TLanDevices::VariantOfModel(modelByte);
    if (model.Variant == 3) {
        // The third generation, whatever the other bits say.
        name = '3';
    } else if ((modelByte & 0x20) && (modelByte & 0x02)) {
        name = 'A';
    } else if (modelByte & 0x20) {
        name = 'B';
    } else if (modelByte & 0x02) {
        name = 'C';
    }
    model.Text = QStringLiteral(" (") + ModelName(name) + QLatin1Char(')');
    return model;
}

QString MainCaption(const TMainModel &model)
{
    return QString::fromUtf16(u"Главный модуль") + model.Text;
}

} // namespace korvan::versiontext
