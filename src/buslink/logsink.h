#pragma once

#include <QString>

#include "lanmsg.h"

namespace korvan {

// Where the adapter sends its notices and the bus messages that pass the monitor filters.
// The bus monitor's logger implements it.
class TLogSink
{
public:
    virtual ~TLogSink() = default;
    virtual void AddNotice(int code, const QString &text) = 0;
    virtual void AddMessage(const TLanMsg &msg) = 0;
};

} // namespace korvan
