/*
 * Copies records and messages into records, and cuts and cleans text for storage.
 */
#include "logdata.h"

#include "cp1251.h"

namespace korvan {

void TLogData::Assign(const TLanMsg &source)
{
    TLanMsg::Assign(source);
    if (const auto *record = dynamic_cast<const TLogData *>(&source)) Text = record->Text;
}

QString LogText(const QString &text)
{
    QString result = text.left(TLogData::MaxText);
    for (QChar &c : result) {
        if (!IsCp1251(c)) c = u'?';
    }
    return result;
}

} // namespace korvan
