/*
 * Reports the block size of the selected device, or 1 when no device is set.
 */
#include "rw.h"

#include "landevice.h"

namespace korvan {

int TRW::BlockSize() const
{
    return device_ ? device_->BlockSize() : 1;
}

} // namespace korvan
