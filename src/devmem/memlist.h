#pragma once

#include <vector>

namespace korvan {

class TDeviceMemoryItem;

// A selection of memory items (not owned), as the user chose them for a file.
using TMemList = std::vector<TDeviceMemoryItem *>;

} // namespace korvan
