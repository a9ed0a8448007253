#pragma once

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

namespace korvan {

// The main unit's times: pulse lengths of the door, window, bonnet and boot actuators,
// automatic arming and immobiliser re-arming, the light road and the engine-block delays.
class TMainTimes : public TKVFrame
{
    Q_OBJECT

public:
    TMainTimes(QWidget *owner, std::uint8_t deviceAddress);

private:
    TPageHandlers handlers_;
};

} // namespace korvan
