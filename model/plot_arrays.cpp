/*
 * Holds the display arrays and sizes the occupation slices. Shape must run for a layer and defect
 * before values can be stored there, since an unshaped slice has no nodes and ignores them. AC
 * responses stay pending until CompleteACPlots forms them through a function pointer.
 */
#include "model/plot_arrays.h"

#include <algorithm>

EnergyBandPlots EBplots;
ACPlots ACplots;
GenerationPlots Genplots;
void (*formACPlots)(ACPlots& plots, int N) = nullptr;

void CompleteACPlots() {
    const int N = std::clamp(ACplots.pendingNodes, 0, MAX_NUM_MESHPOINTS);
    // Cleared before the call, so a second reader finds 0 and does not convert the same values
    // again.
    ACplots.pendingNodes = 0;
    if (N > 0 && formACPlots != nullptr) formACPlots(ACplots, N);
}

NodeArray j_n{};
NodeArray j_p{};
NodeArray jn_tunnel{};
NodeArray jp_tunnel{};
NodeArray j_tot{};

namespace {

bool InTable(int layer, int defect) {
    return layer >= 0 && layer < MAX_NUM_LAYERS && defect >= 0 && defect < MAX_NUM_DEFECTS;
}

}  // namespace

void OccupationSlices::Shape(int layer, int defect, int nodes, int points) {
    if (!InTable(layer, defect)) return;
    Slice& s = slices_[layer][defect];
    s.nodes = std::clamp(nodes, 0, MAX_NUM_MESHPOINTS);
    s.points = std::clamp(points, 0, MAX_NUM_ENERGYLEVELS);
    // With 2 slots and 10 points, node 3, slot 1, point 4 is entry (3 * 2 + 1) * 10 + 4 = 74.
    s.values.assign(static_cast<std::size_t>(s.nodes) * slots_ * s.points, 0.0);
}

void OccupationSlices::Clear() {
    for (auto& row : slices_)
        for (Slice& s : row) s = Slice{};
}

const OccupationSlices::Slice* OccupationSlices::Find(int layer, int defect) const {
    return InTable(layer, defect) ? &slices_[layer][defect] : nullptr;
}

int OccupationSlices::Nodes(int layer, int defect) const {
    const Slice* s = Find(layer, defect);
    return s ? s->nodes : 0;
}

int OccupationSlices::Points(int layer, int defect) const {
    const Slice* s = Find(layer, defect);
    return s ? s->points : 0;
}

void ResetOccupationRange() {
    EBplots.ft_min = 1e30;
    EBplots.ft_max = -1e30;
}
