#include "solver/floating_region.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/calculation_parameters.h"
#include "physics/band_to_band_tunnelling.h"

namespace {

// Net doping of node k of `layer` (donors positive), in the units of the input, so that layers compare.
double NetDoping(const CalculationVariables& cv, int layer, int k) {
    return cv.calcParas->Ndop_x[k] * schaal.density[layer];
}

}  // namespace

// Two sub-cells joined by a tunnel junction: the region between the junctions of the two sub-cells
// (bounded by the nearest changes of the doping type on either side of the tunnel junction) floats,
// and its quasi-Fermi levels follow from nothing but the balance of the two sub-cells' currents.
// The share of a shift of that region at every node, for the potential and each carrier's level
// (`t` with three rows of MAX_NUM_MESHPOINTS: potential, electrons, holes): 1 inside, 0 at and
// beyond the contacts' sides. The lighter-doped layer of each bounding junction holds its
// depletion region: there the potential and the majority carriers' level keep the values of the
// side the layer lies on (the bias of the sub-cell drops across the junction), and the minority
// carriers' level, which diffuses in from the other side, follows a linear ramp across the layer
// between the shares of the two sides (the tunnel junction ties both levels of the floating side).
// The tunnel junction is the change of type that the band-to-band paths
// cross most strongly. Returns the last node on the left of the tunnel junction, -1 when the cell
// has no such region.
int FloatingRegionOf(const CalculationVariables& cv, double* t) {
    const MeshData& m = cv.mesh;
    const int K = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    std::array<int, MAX_NUM_LAYERS> junction{};
    int count = 0;
    for (int l = 0; l + 1 < K; ++l) {
        const double a = NetDoping(cv, l, m.lastPoint[l]), b = NetDoping(cv, l + 1, m.firstPoint[l + 1]);
        if (a * b < 0.0) junction[count++] = l;
    }
    if (count < 3) return -1;
    const BandToBandCoupling* e = nullptr;
    const int entries = BandToBandCouplings(cv, &e);
    int tunnel = -1;
    double strongest = 0.0;
    for (int j = 1; j + 1 < count; ++j) {
        const int edge = m.lastPoint[junction[j]];
        double sum = 0.0;
        for (int q = 0; q < entries; ++q)
            if ((e[q].row <= edge) != (e[q].column <= edge)) sum += std::fabs(e[q].value);
        if (sum > strongest) {
            strongest = sum;
            tunnel = j;
        }
    }
    if (tunnel < 0) return -1;
    const int a = junction[tunnel - 1], b = junction[tunnel + 1];
    double* tpsi = t;
    double* tn = t + MAX_NUM_MESHPOINTS;
    double* tp = t + 2 * MAX_NUM_MESHPOINTS;
    std::fill_n(tpsi, N, 0.0);
    std::fill_n(tn, N, 0.0);
    std::fill_n(tp, N, 0.0);
    for (int k = m.firstPoint[a + 1]; k <= m.lastPoint[b]; ++k) tpsi[k] = tn[k] = tp[k] = 1.0;
    auto lighter = [&](int l) {
        return std::fabs(NetDoping(cv, l, m.lastPoint[l])) < std::fabs(NetDoping(cv, l + 1, m.firstPoint[l + 1]));
    };
    // The lighter layer of a bounding junction; `floating` when it lies on the floating region's side.
    auto ramp = [&](int layer, bool rising, bool floating) {
        const int f = m.firstPoint[layer], l = m.lastPoint[layer];
        const double width = m.x[l] - m.x[f];
        const bool nType = NetDoping(cv, layer, (f + l) / 2) > 0.0;
        double* minority = nType ? tp : tn;
        double* majority = nType ? tn : tp;
        for (int k = f; k <= l; ++k) {
            const double r = width > 0.0 ? (m.x[k] - m.x[f]) / width : 0.5;
            tpsi[k] = majority[k] = floating ? 1.0 : 0.0;
            minority[k] = rising ? r : 1.0 - r;
        }
    };
    ramp(lighter(a) ? a : a + 1, true, !lighter(a));
    ramp(lighter(b) ? b : b + 1, false, lighter(b));
    return m.lastPoint[junction[tunnel]];
}

// Whether the last band-to-band evaluation was for `cv` and the cell has a floating region between
// two sub-cells joined by a tunnel junction.
bool HasTunnelJunction(const CalculationVariables& cv) {
    static std::array<double, 3 * MAX_NUM_MESHPOINTS> shares;
    return BandToBandCouplings(cv, nullptr) > 0 && FloatingRegionOf(cv, shares.data()) >= 0;
}

// Whether the outer iteration may stop on a state whose current is negligible, and how many solves
// met one (see StopOnNegligibleCurrent).
