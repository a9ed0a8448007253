#pragma once

#include <QIcon>

namespace korvan {

// The main tool bar's pictures, drawn when painted (see TDrawnIcon): the page list, reading
// the modules, writing them, the defaults, back and forward through the pages, and the
// program's settings.
enum class TToolPicture { Pages, Read, Write, Defaults, Back, Forward, Settings };

QIcon ToolIcon(TToolPicture picture);

} // namespace korvan
