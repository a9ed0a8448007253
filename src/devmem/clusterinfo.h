#pragma once

#include <vector>

namespace korvan {

// One run of bytes of a transfer plan.
struct TClusterInfo
{
    int Start = 0;
    int Count = 0;

    bool operator==(const TClusterInfo &other) const = default;
};

using TClusterList = std::vector<TClusterInfo>;

// Cuts the marked bytes 0 .. marked.size() - 1 into runs that never cross an address that is
// a multiple of clusterSize and are never longer than it (clusterSize must be positive).
TClusterList BuildClusters(const std::vector<bool> &marked, int size, int clusterSize);

} // namespace korvan
