/*
 * Builds the page entirely from MainPropertiesTable, with handlers_ as the builder's handler set.
 */
#include "mainproperties.h"

#include "catalogue/pagetables.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

TMainProperties::TMainProperties(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    TPageBuilder(*this, handlers_).Build(MainPropertiesTable());
}

} // namespace korvan
