#pragma once

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

namespace korvan {

class TKVData;
class TKVTrackBar;

// The slave module's options: recording duration (with the byte the module derives its
// sampling from) and detection accuracy, and the main unit's compatibility settings for the
// slave module.
class TSlaveOptions : public TKVFrame
{
    Q_OBJECT

public:
    TSlaveOptions(QWidget *owner, std::uint8_t deviceAddress);

    TKVTrackBar *Duration() const { return bar1_; }
    TKVTrackBar *Accuracy() const { return bar3_; }

private:
    TPageHandlers handlers_;
    TKVTrackBar *bar1_ = nullptr;
    TKVTrackBar *bar3_ = nullptr;
    TKVData *data1_ = nullptr;
};

} // namespace korvan
