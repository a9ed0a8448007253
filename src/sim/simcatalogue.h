#pragma once

#include <memory>
#include <vector>

#include "simmodule.h"

namespace korvan::sim {

// Bus addresses of the catalogue's modules, in catalogue order.
const std::vector<int> &SimCatalogue();

// The module of the catalogue at that address with factory contents, or none.
std::unique_ptr<TSimModule> CreateSimModule(int address, TSimContext &context);

} // namespace korvan::sim
