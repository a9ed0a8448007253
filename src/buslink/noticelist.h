#pragma once

#include <vector>

#include "logsink.h"

namespace korvan {

// The simplest log sink: keeps every notice and message in order. The adapter uses it until
// a logger is installed; tests and tools read it.
class TNoticeList : public TLogSink
{
public:
    struct Notice
    {
        int Code;
        QString Text;
    };

    void AddNotice(int code, const QString &text) override { Notices.push_back({code, text}); }
    void AddMessage(const TLanMsg &msg) override { Messages.push_back(msg); }

    int CountOf(int code) const
    {
        int n = 0;
        for (const auto &notice : Notices)
            n += notice.Code == code ? 1 : 0;
        return n;
    }
    void Clear()
    {
        Notices.clear();
        Messages.clear();
    }

    std::vector<Notice> Notices;
    std::vector<TLanMsg> Messages;
};

} // namespace korvan
