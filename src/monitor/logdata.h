#pragma once

#include <cstdint>

#include <QString>

#include "buslink/lanmsg.h"
#include "decodestate.h"

namespace korvan {

// One record of the bus monitor: a bus message, a program notice or an event the program
// builds itself, with its capture time and number.
class TLogData : public TLanMsg
{
public:
    // Longest text a record keeps; longer texts are cut.
    static constexpr int MaxText = 255;

    // Local time of day at capture, as a fraction of a day (millisecond resolution).
    double Stamp = 0;
    // The number shown in the log.
    std::uint32_t Number = 0;
    // Empty for bus messages; the notice or event text otherwise.
    QString Text;
    // The decoding state as it stood when the record arrived (set by the logger), so that the
    // record reads the same whenever and however often it is decoded.
    TDecodeState Context;

    // Copies the message fields and, from another record, its text; never Stamp, Number or
    // Context.
    void Assign(const TLanMsg &source) override;

    // Data byte i, or 0 beyond DataLen.
    std::uint8_t DataByte(int i) const
    {
        return i >= 0 && i < DataLen && i < LanMaxData ? Data[static_cast<std::size_t>(i)] : 0;
    }
};

// Text as a record keeps it: at most TLogData::MaxText characters, each representable in
// code page 1251 (others become "?"), so that the saved log can always be written.
QString LogText(const QString &text);

} // namespace korvan
