#pragma once

#include <QString>

namespace korvan {

// Display name of a bus address (0..31), as the log and the notices show it.
QString LanNodeName(int address);

} // namespace korvan
