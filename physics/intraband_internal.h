// Shared pieces of the intraband tunnelling files (physics/intraband_tunnelling.cpp, contact_walk.cpp,
// contact_walk_handover.cpp, band_edge_search.cpp, wkb_path_sums.cpp, wkb_walk_sums.cpp): the
// kernels' work storage, a carrier's view of the state, the small node helpers the walks inline, and
// the routines one file gives another. Only those files include this header.
#pragma once

#include <algorithm>
#include <array>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/input_set.h"
#include "model/sparse_list.h"
#include "physics/intraband_tunnelling.h"
#include "physics/tunnelling.h"

#if defined(__SSE2__) && !defined(VELDO_PORTABLE_LANES) && defined(__GNUC__) && \
    (defined(__x86_64__) || defined(__i386__))
// The processor's vector width is asked when the program runs (`WideLanes`).
#define VELDO_WIDE_LANES 1
#endif

namespace intraband {

// A walk ends once what its slices below may still add falls below this fraction of its sum so far.
constexpr double kCutOff = 1e-6;

using NodeArray = std::array<double, MAX_NUM_MESHPOINTS>;

// Work storage of the kernels, kept between calls: one evaluation runs on one thread.
struct TunnelWork {
    NodeArray Ecv{};
    NodeArray emerging{};  // contact walk: the slice currents emerging at each node, then their sums beyond it
    NodeArray lightest{};  // contact walk: the smallest node mass from each node to the walk's end
    // Contact walk: its elements, gathered per position in the order of the walk and handed to the
    // list once it is done, row by row (the list takes ascending positions at no search cost): node
    // m's own element and the one to its emergence neighbour m - dir. `emerging` and the marks of the
    // gathered positions are zero between walks.
    NodeArray nodeOwn{};
    NodeArray nodeBefore{};
    std::array<unsigned char, MAX_NUM_MESHPOINTS> inNodeOwn{};
    std::array<unsigned char, MAX_NUM_MESHPOINTS> inNodeBefore{};
    // Contact walk: its gathered elements in ascending positions, handed to the list in one pass.
    std::array<int, 2 * MAX_NUM_MESHPOINTS> handRows{};
    std::array<int, 2 * MAX_NUM_MESHPOINTS> handColumns{};
    std::array<double, 2 * MAX_NUM_MESHPOINTS> handValues{};
    std::array<int, MAX_NUM_MESHPOINTS> minima{};
    std::array<int, MAX_NUM_MESHPOINTS> maxima{};
    // One slice's path: each node's height above the slice and its root, each interval's segment.
    NodeArray above{};
    NodeArray root{};
    NodeArray segment{};
    // A contact walk's long paths, far stretches by blocks.
    WKBWalkSums walkSums;
};

inline TunnelWork& Work() {
    static TunnelWork work;
    return work;
}

inline int Nodes(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }
inline int Layers(const CalculationVariables& cv) {
    return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
}

// The distance of a band edge above an energy; a negative distance of a rounding hair counts as 0.
inline double Above(double edge, double energy) { return std::max(0.0, edge - energy); }

// Whether node k is the first or the last node of a layer (the contact nodes included).
inline bool BoundaryNode(const CalculationVariables& cv, int k) {
    const int L = Layers(cv);
    for (int l = 0; l < L; ++l)
        if (k == cv.mesh.firstPoint[l] || k == cv.mesh.lastPoint[l]) return true;
    return false;
}

// The layer holding node k: the last layer whose first node is at or before k.
inline int LayerOf(const CalculationVariables& cv, int k) {
    const int L = Layers(cv);
    int layer = 0;
    for (int l = 0; l < L; ++l)
        if (cv.mesh.firstPoint[l] <= k) layer = l;
    return layer;
}

// The segments of one slice's path into the work storage; `shortened` replaces the step of
// interval `cut`.
inline void PathSegments(const double* Ecv, const double* h, double E, int i0, int i1, int order, TunnelWork& w,
                         int cut = -1, double shortened = 0.0) {
    WKBPathSegments(Ecv, h, E, i0, i1, order, w.above.data(), w.root.data(), w.segment.data());
    if (cut >= 0 && cut >= i0 && cut < i1 && cut + 1 < MAX_NUM_MESHPOINTS) {
        const double a = order == 1 ? w.above[cut] : w.above[cut + 1];
        const double b = order == 1 ? w.above[cut + 1] : w.above[cut];
        w.segment[cut] = WKBSegment(shortened, a, b);
    }
}

inline void Add(SparseList* list, int row, int column, double value) {
    if (list != nullptr) AddSparseElementToList(list, row, column, value);
}

// Adds `value` at node `l` of a gathered row, in the order of the additions.
inline void Gather(NodeArray& values, std::array<unsigned char, MAX_NUM_MESHPOINTS>& present, int l, double value) {
    if (present[l]) {
        values[l] += value;
    } else {
        values[l] = value;
        present[l] = 1;
    }
}

struct CarrierView {
    const NodeArray& w;
    const NodeArray& E;    // exp(psi) or exp(-psi)
    const NodeArray& fac;  // band-edge density factor
    const NodeArray& mass;
    const NodeArray& vth;
    const std::array<double, MAX_NUM_LAYERS>& vif;
    TunnelFluxArray& flux;
    NodeArray& end;
    std::array<double, MAX_NUM_LAYERS>& ifLast;
    std::array<double, MAX_NUM_LAYERS>& ifFirst;
    SparseList* list;
};

// The view through which the tunnelling paths write their carrier's results: the state's mark of
// results known to be zero is dropped.
inline CarrierView View(CalculationVariables& cv, int carrier) {
    const CalculationParameters& c = *cv.calcParas;
    cv.tunnelZeroEntries = 0;
    if (carrier == 1)
        return {cv.u,
                cv.exp_psi,
                c.n0_x,
                c.Massn_x,
                c.vthn_x,
                c.vthermionic_n,
                cv.Jn_tunnel,
                cv.Jn_tunnel_end,
                cv.Jn_tunnel_left,
                cv.Jn_tunnel_right,
                &cv.sparse_n};
    return {cv.v,
            cv.exp_min_psi,
            c.p0_x,
            c.Massp_x,
            c.vthp_x,
            c.vthermionic_p,
            cv.Jp_tunnel,
            cv.Jp_tunnel_end,
            cv.Jp_tunnel_left,
            cv.Jp_tunnel_right,
            &cv.sparse_p};
}

inline double InterfaceMass(int b, int carrier) {
    const InterfaceParameters& face = parameterset1.cellParas.interface[b];
    return carrier == 1 ? face.me : face.mh;
}

inline bool LayerTunnels(int layer) { return parameterset1.cellParas.layer[layer].material.TunnelingInLayer != 0; }

#if defined(VELDO_WIDE_LANES)
// Whether the processor (and the system) runs 256-bit vector instructions; asked once.
inline bool WideLanes() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return wide;
}
#endif

// The walk of tunnelingToContacts, switched on (ContactPathOn), on the carrier's band edge `Ecv`
// (as BandEdges forms it, left unchanged). In contact_walk.cpp.
void ContactWalk(CalculationVariables& cv, int side, int carrier, SparseList* list, const double* Ecv);

// The end of a contact walk from contact node k in direction `dir` whose farthest slice emerges at
// `last`: interval l - sigma carries the currents of every slice emerging at l or beyond (`emerging`,
// per node, left zero again), in the density unit of its layer, weighted by the contact's factor P.
// In contact_walk_handover.cpp.
void LayEmergingCurrents(const CalculationVariables& cv, TunnelFluxArray& flux, NodeArray& emerging, int k, int last,
                         int dir, int contactLayer, double P);

// The walk's gathered elements (rows of the work storage between k and `last`) handed to `list` in
// ascending positions, the marks of the gathered positions left zero again. In
// contact_walk_handover.cpp.
void HandOverGathered(TunnelWork& work, SparseList* list, int k, int last, int dir);

}  // namespace intraband
