/*
 * Turns a layer index into its node range; both ends count, so nodes 10 to 14 give first 10, count
 * 5.
 */
#include "model/mesh.h"

#include <algorithm>

LayerNodes NodesOfLayer(const MeshData& mesh, int layer) {
    if (layer < 0 || layer >= MAX_NUM_LAYERS || layer >= mesh.numberOfLayers) return {};
    const int first = mesh.firstPoint[layer];
    const int last = mesh.lastPoint[layer];
    const int n = std::min(mesh.N, MAX_NUM_MESHPOINTS);
    if (first < 0 || last < first || last >= n) return {};
    return {first, last - first + 1};
}
