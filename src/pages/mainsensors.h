#pragma once

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

namespace korvan {

// Sensitivity of the sensors the main unit drives: the shock sensor and two microwave
// sensors, each with a warning zone and an alarm zone.
class TMainSensors : public TKVFrame
{
    Q_OBJECT

public:
    TMainSensors(QWidget *owner, std::uint8_t deviceAddress);

private:
    TPageHandlers handlers_;
};

} // namespace korvan
