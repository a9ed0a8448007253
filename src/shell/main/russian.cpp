#include "russian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace korvan {

namespace {

// What Qt's Russian translations leave in Latin letters: "OK" becomes the "ОК" the
// program's own dialogs write.
class TRussianGaps : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(sourceText, "OK") == 0 || qstrcmp(sourceText, "&OK") == 0)
            return qstrcmp(context, "QPlatformTheme") == 0 ||
                           qstrcmp(context, "QDialogButtonBox") == 0
                       ? QString::fromUtf16(u"ОК")
                       : QString();
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

bool UseRussian()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool loaded = false;
    // qtbase: the widgets and dialogs; qtserialport: the serial port's error texts.
    for (const char *module : {"qtbase", "qtserialport"}) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(russian, QLatin1String(module), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            loaded = loaded || QLatin1String(module) == QLatin1String("qtbase");
        } else {
            delete translator;
        }
    }
    // Installed last, so asked first.
    if (loaded) QCoreApplication::installTranslator(new TRussianGaps(QCoreApplication::instance()));
    return loaded;
}

} // namespace korvan
