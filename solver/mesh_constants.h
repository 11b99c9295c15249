// Factors of the solver's rows that depend on the mesh and on material values only, kept over the
// steps of a fixed mesh: a key holding a copy of everything they were formed from.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>

#include "model/capacities.h"
#include "model/mesh.h"

// What a set of kept factors was formed from: the node and layer counts, every layer's first and
// last node, the steps and one or two per-node material arrays or one per-layer array. A set formed
// from the same values bit for bit is the set those values give, so it is used as it stands;
// anything else forms it again.
class MeshConstantsKey {
public:
    using NodeArray = std::array<double, MAX_NUM_MESHPOINTS>;
    using LayerArray = std::array<double, MAX_NUM_LAYERS>;

    // True when the key holds exactly these values (b may be left out).
    bool Matches(const MeshData& m, int nodes, int layers, const NodeArray& a, const NodeArray* b = nullptr) const {
        if (!formed_ || N_ != nodes || L_ != layers ||
            !std::equal(first_.begin(), first_.begin() + layers, m.firstPoint.begin()) ||
            !std::equal(last_.begin(), last_.begin() + layers, m.lastPoint.begin()))
            return false;
        const int e = Extent(m, nodes, layers);
        return Same(h_.data(), m.h.data(), e - 1) && Same(a_.data(), a.data(), e) && hasB_ == (b != nullptr) &&
               (b == nullptr || Same(b_.data(), b->data(), e)) && !hasLayers_;
    }
    // The same for factors formed from the mesh and one value per layer.
    bool Matches(const MeshData& m, int nodes, int layers, const LayerArray& perLayer) const {
        if (!formed_ || N_ != nodes || L_ != layers || !hasLayers_ ||
            !std::equal(first_.begin(), first_.begin() + layers, m.firstPoint.begin()) ||
            !std::equal(last_.begin(), last_.begin() + layers, m.lastPoint.begin()))
            return false;
        return Same(h_.data(), m.h.data(), Extent(m, nodes, layers) - 1) &&
               Same(layers_.data(), perLayer.data(), layers);
    }

    // Takes these values as the ones the factors are now formed from.
    void Take(const MeshData& m, int nodes, int layers, const NodeArray& a, const NodeArray* b = nullptr) {
        formed_ = true;
        N_ = nodes;
        L_ = layers;
        std::copy_n(m.firstPoint.begin(), layers, first_.begin());
        std::copy_n(m.lastPoint.begin(), layers, last_.begin());
        const int e = Extent(m, nodes, layers);
        std::copy_n(m.h.begin(), std::max(e - 1, 0), h_.begin());
        std::copy_n(a.begin(), e, a_.begin());
        hasB_ = b != nullptr;
        if (b != nullptr) std::copy_n(b->begin(), e, b_.begin());
        hasLayers_ = false;
    }
    void Take(const MeshData& m, int nodes, int layers, const LayerArray& perLayer) {
        formed_ = true;
        N_ = nodes;
        L_ = layers;
        std::copy_n(m.firstPoint.begin(), layers, first_.begin());
        std::copy_n(m.lastPoint.begin(), layers, last_.begin());
        std::copy_n(m.h.begin(), std::max(Extent(m, nodes, layers) - 1, 0), h_.begin());
        std::copy_n(perLayer.begin(), layers, layers_.begin());
        hasB_ = false;
        hasLayers_ = true;
    }

private:
    // The nodes the factors may read: the mesh's and every layer's.
    static int Extent(const MeshData& m, int nodes, int layers) {
        int e = nodes;
        for (int i = 0; i < layers; ++i) e = std::max(e, m.lastPoint[i] + 1);
        return std::clamp(e, 0, MAX_NUM_MESHPOINTS);
    }
    static bool Same(const double* x, const double* y, int count) {
        return count <= 0 || std::memcmp(x, y, sizeof(double) * static_cast<std::size_t>(count)) == 0;
    }

    bool formed_ = false;  // nothing formed yet (all zero: no initialised data to load)
    int N_ = 0;
    int L_ = 0;
    std::array<int, MAX_NUM_LAYERS> first_{};
    std::array<int, MAX_NUM_LAYERS> last_{};
    std::array<double, MAX_NUM_MESHPOINTS - 1> h_{};
    NodeArray a_{};
    NodeArray b_{};
    bool hasB_ = false;
    LayerArray layers_{};
    bool hasLayers_ = false;
};
