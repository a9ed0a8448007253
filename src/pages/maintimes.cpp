/*
 * Builds every control of the times page from MainTimesTable; the constructor adds no handlers of
 * its own.
 */
#include "maintimes.h"

#include "catalogue/pagetables.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

TMainTimes::TMainTimes(QWidget *owner, std::uint8_t deviceAddress) : TKVFrame(owner, deviceAddress)
{
    TPageBuilder(*this, handlers_).Build(MainTimesTable());
}

} // namespace korvan
