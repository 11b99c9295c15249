// The one-dimensional mesh of a solver state: nodes from the left contact (0) to the right
// contact (N - 1) through all layers. Every interface is carried by two nodes at the same
// position, the last node of the layer on its left and the first node of the layer on its right.
#pragma once

#include <algorithm>
#include <array>

#include "model/capacities.h"

struct MeshData {
    int N = 0;                                        // nodes in use, 0 to 1000
    std::array<int, MAX_NUM_LAYERS> pointsInLayer{};  // nodes of each layer
    std::array<int, MAX_NUM_LAYERS> firstPoint{};     // first node of each layer
    std::array<int, MAX_NUM_LAYERS> lastPoint{};      // last node of each layer
    int numberOfLayers = 0;                           // layers the record was made for
    std::array<double, MAX_NUM_MESHPOINTS> x{};       // positions in the solver length unit
    std::array<double, MAX_NUM_MESHPOINTS> x_m{};     // positions in metres
    std::array<double, MAX_NUM_MESHPOINTS> x_um{};    // positions in micrometres
    std::array<double, MAX_NUM_MESHPOINTS - 1> h{};   // step to the next node, solver length unit
    std::array<double, MAX_NUM_MESHPOINTS> y{};       // composition at each node
};

// First node and number of nodes of layer `layer` of `mesh`; a count of 0 when the mesh holds no
// nodes for that layer (no mesh yet, a layer beyond the mesh's layers, an inconsistent range).
struct LayerNodes {
    int first = 0;
    int count = 0;
};
// Inline: the term and solver loops ask it for every layer at every step.
inline LayerNodes NodesOfLayer(const MeshData& mesh, int layer) {
    if (layer < 0 || layer >= MAX_NUM_LAYERS || layer >= mesh.numberOfLayers) return {};
    const int first = mesh.firstPoint[layer];
    const int last = mesh.lastPoint[layer];
    const int n = std::min(mesh.N, MAX_NUM_MESHPOINTS);
    if (first < 0 || last < first || last >= n) return {};
    return {first, last - first + 1};
}
