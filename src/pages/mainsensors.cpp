/*
 * Builds every control of the sensors page from MainSensorsTable; the constructor adds no handlers
 * of its own.
 */
#include "mainsensors.h"

#include "catalogue/pagetables.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

TMainSensors::TMainSensors(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    TPageBuilder(*this, handlers_).Build(MainSensorsTable());
}

} // namespace korvan
