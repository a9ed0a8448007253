/*
 * Splits the marked bytes of a transfer plan into runs, each ending before the next multiple of
 * clusterSize and at the first unmarked byte.
 */
#include "clusterinfo.h"

#include <algorithm>

namespace korvan {

TClusterList BuildClusters(const std::vector<bool> &marked, int size, int clusterSize)
{
    TClusterList clusters;
    if (clusterSize <= 0) return clusters;
    const int limit = std::min(size, static_cast<int>(marked.size()));
    int start = -1;
    int count = 0;
    for (int a = 0; a < limit; ++a) {
        const bool isMarked = marked[static_cast<std::size_t>(a)];
        if (isMarked) {
            if (start == -1) start = a;
            ++count;
        }
        // A run closes at an unmarked byte or when the next address is a multiple of clusterSize;
        // with size 4 and bytes 2..6 marked this gives {2,2} and {4,3}.
        const bool close = start != -1 && (!isMarked || (start + count) % clusterSize == 0 ||
                                           count == clusterSize);
        if (close) {
            clusters.push_back({start, count});
            start = -1;
            count = 0;
        }
    }
    if (start != -1) clusters.push_back({start, count});
    return clusters;
}

} // namespace korvan
