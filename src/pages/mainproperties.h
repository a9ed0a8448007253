#pragma once

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

namespace korvan {

// The main unit's properties: sounds, alarm signalling, protection, automatic arming and
// disarming, door locking and the pager's channel check.
class TMainProperties : public TKVFrame
{
    Q_OBJECT

public:
    TMainProperties(QWidget *owner, std::uint8_t deviceAddress);

private:
    TPageHandlers handlers_;
};

} // namespace korvan
