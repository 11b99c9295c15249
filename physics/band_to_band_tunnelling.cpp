#include "physics/band_to_band_tunnelling.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/input_set.h"
#include "physics/intraband_tunnelling.h"
#include "physics/tunnelling.h"

namespace {

using NodeArray = std::array<double, MAX_NUM_MESHPOINTS>;
using NodeList = std::array<int, MAX_NUM_MESHPOINTS>;

// Slices of a band rise at a layer edge are about this wide, kT.
constexpr double kSliceWidth = 1.0;
// A WKB exponent beyond which exp(-S) is exactly 0 in double precision: a path whose barrier has
// passed it adds nothing, and its walk can stop.
constexpr double kOpaque = 746.0;
// Barrier segments are computed this many intervals at a time ahead of the running sum, whose
// opacity test stays one interval at a time.
constexpr int kSegmentBlock = 32;
// Nodes are grouped in blocks of this many for the search of a path's end: a block where the
// path's band stays at or above the energy and the end band stays at or below it is passed at
// once, and its lowest band height gives a lower bound of the path's barrier.
constexpr int kNodeBlock = 16;
constexpr int kMaxBlocks = MAX_NUM_MESHPOINTS / kNodeBlock + 1;
// A path whose barrier bound exceeds the opaque exponent by this relative margin (far above the
// rounding of either sum) turns opaque on its walk for certain.
constexpr double kBoundMargin = 1e-9;

// Work storage kept between calls.
struct BandToBandWork {
    NodeArray Ec{};  // conduction-band edge, kT, electron axis
    NodeArray Ev{};  // valence-band edge, kT, hole axis (sign reversed)
    NodeArray Oc{};  // -Ev: the valence-band edge on the electron axis
    NodeArray Ov{};  // -Ec: the conduction-band edge on the hole axis
    NodeList cbPoints{};
    NodeList vbPoints{};
    // The highest end band of a pass at or before each node and at or after it: a path whose
    // energy the end band never passes in its direction has no end, and is not walked.
    NodeArray endMaxLeft{};
    NodeArray endMaxRight{};
    // Per block of nodes of a pass: the lowest start band, the highest end band, and the length
    // of the intervals inside the block.
    std::array<double, kMaxBlocks> blockLow{};
    std::array<double, kMaxBlocks> blockHigh{};
    std::array<double, kMaxBlocks> blockLength{};
    // Heights above the path energy, their roots and the barrier segments of one path.
    NodeArray above{};
    NodeArray root{};
    NodeArray segment{};
    // The slopes of the rates to the carrier variable of their own row, for the state `owner`.
    NodeArray slopeN{};
    NodeArray slopeP{};
    // The slopes of each path's rate to the variable at its far end, two per path; the storage
    // grows to the largest count seen and is kept.
    std::vector<BandToBandCoupling> couplings;
    const CalculationVariables* owner = nullptr;
};

BandToBandWork& Work() {
    static BandToBandWork work;
    return work;
}

bool LayerTunnels(int layer) { return parameterset1.cellParas.layer[layer].material.TunnelingInLayer == 1; }

// One carrier's view of the state: the band its paths start in (E1) and the other band on the same
// axis (O), the arrays it writes and what its rate reads.
struct PathCarrier {
    const NodeArray& E1;
    const NodeArray& O;
    const CalculationParameters::PerNode<double>& mass;
    const CalculationParameters::PerNode<double>& vth;
    const CalculationParameters::PerNode<double>& states;  // NC or NV, in the layer's density unit
    const NodeArray& wStart;                               // u at the start (electrons), v (holes)
    double aStart;
    const NodeArray& wEnd;  // v at the end (electrons), u (holes)
    double aEnd;
    std::array<double, MAX_NUM_MESHPOINTS - 1>& flux;
    NodeArray& start;
    NodeArray& end;
    NodeArray& startSlope;  // what the start node loses more per unit of its own variable
    NodeArray& endSlope;    // what the end node gains less per unit of its own variable
    int carrier;            // of the start node's row: 1 electrons, 0 holes
    std::vector<BandToBandCoupling>& couplings;
};

class Walker {
public:
    Walker(CalculationVariables& cv, const PathCarrier& c, BandToBandWork& w)
        : cv_(cv),
          c_(c),
          w_(w),
          m_(cv.mesh),
          N_(std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS)),
          layers_(std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS)) {}

    // Every path of start node i in direction d (layer Li), sliced at a rising layer edge.
    void Start(int i, int d, int Li) {
        if ((i == 0 && d == -1) || (i == N_ - 1 && d == 1)) return;
        const auto& E1 = c_.E1;
        const bool sliced = d == 1 ? i == m_.lastPoint[Li] && i + 1 < N_ && E1[i] < E1[i + 1]
                                   : i == m_.firstPoint[Li] && i > 1 && E1[i] < E1[i - 1];
        if (!sliced) {
            Path(i, d, Li, E1[i], E1[i + d] - E1[i]);
            return;
        }
        const double D = E1[i + d] - E1[i];
        const int n = static_cast<int>(D / kSliceWidth);
        if (n == 0) return;  // a window of 0: nothing
        const double width = D / n;
        double E = E1[i];
        for (int s = 0; s < n; ++s, E += width) Path(i, d, Li, E, width);
    }

private:
    // Width of the segment between node k - d and node k.
    double Step(int k, int d) const { return d == 1 ? m_.h[k - 1] : m_.h[k]; }

    void Path(int i, int d, int Li, double E, double dE) {
        // A window of zero width, or one that falls (the first node lies below the energy), adds
        // nothing.
        if (!(dE > 0.0)) return;
        const auto& E1 = c_.E1;
        const auto& O = c_.O;
        // No node in this direction has its end band above the energy: no end.
        if (!((d == 1 ? w_.endMaxRight[i + 1] : w_.endMaxLeft[i - 1]) > E)) return;
        // The end: the node j where the other band first lies above the energy, unless the path's
        // own band falls below it first (then no path). Whole blocks without either event are
        // passed at once; their heights bound the barrier from below (the height of a segment's
        // lower end bounds it: 1.5 h sqrt(a) for a flat segment, more for a sloping one), and a
        // path whose bound is opaque stops as its walk would.
        const double K = TunnelConstant(c_.mass[i], cv_.calcParas->kTq) * schaal.length;
        const double opaque = kOpaque * (1.0 + kBoundMargin);
        double bound = 0.0;
        int j = -1;
        for (int k = i + d; k >= 0 && k < N_;) {
            const int b = k / kNodeBlock;
            const int first = b * kNodeBlock, last = std::min(first + kNodeBlock, N_) - 1;
            if (k == (d == 1 ? first : last) && w_.blockLow[b] >= E && !(w_.blockHigh[b] > E)) {
                bound += 1.5 * std::sqrt(w_.blockLow[b] - E) * w_.blockLength[b];
                if (K * bound > opaque) return;
                k = d == 1 ? last + 1 : first - 1;
                continue;
            }
            if (E1[k] < E) return;
            if (O[k] > E) {
                j = k;
                break;
            }
            k += d;
        }
        if (j < 0) return;
        // The barrier of the finished segments on the way, summed in the path's order; the walk
        // stops once the path turns opaque (the zero-width segment of a sliced start has its near
        // end below the energy: its height counts as 0, and it adds 0).
        double sum = 0.0;
        const double* h = m_.h.data();
        if (d == 1) {
            for (int s = i; s < j - 1; s += kSegmentBlock) {
                const int e = std::min(s + kSegmentBlock, j - 1);
                WKBPathSegments(E1.data(), h, E, s, e, 1, w_.above.data(), w_.root.data(), w_.segment.data());
                for (int t = s; t < e; ++t) {
                    sum += w_.segment[t];
                    if (K * sum > kOpaque) return;
                }
            }
        } else {
            for (int e = i; e > j + 1; e -= kSegmentBlock) {
                const int s = std::max(e - kSegmentBlock, j + 1);
                WKBPathSegments(E1.data(), h, E, s, e, -1, w_.above.data(), w_.root.data(), w_.segment.data());
                for (int t = e - 1; t >= s; --t) {
                    sum += w_.segment[t];
                    if (K * sum > kOpaque) return;
                }
            }
        }
        const double afst = (O[j] - E) / (O[j] - O[j - d]);
        assert(afst >= 0.0 && afst <= 1.0);
        sum += WKBSegment(Step(j, d) * (1.0 - afst), std::max(0.0, E1[j - d] - E), E1[j] - E);
        const double S = K * sum;

        // Both ends with the same nondegenerate statistics: zero when the quasi-Fermi levels of
        // the start band and of the end band meet.
        const auto& du = schaal.density;
        const double occupation = (c_.wStart[i] + c_.aStart) * (c_.wEnd[j] + c_.aEnd) - 1.0;
        const double C = c_.vth[i] * c_.states[i] * du[Li] * std::exp(-S) * dE;
        const double R = C * occupation;

        int layer = Li;
        double crossing = d * R / du[layer];
        for (int k = i + d; d == 1 ? k <= j : k >= j; k += d) {
            if (d == 1 && layer + 1 < layers_ && k == m_.firstPoint[layer + 1]) crossing = d * R / du[++layer];
            if (d == -1 && layer - 1 >= 0 && k == m_.lastPoint[layer - 1]) crossing = d * R / du[--layer];
            c_.flux[d == 1 ? k - 1 : k] += crossing;
        }
        c_.start[i] += R / du[Li];
        c_.end[j] -= R / du[layer];
        c_.startSlope[i] += C * (c_.wEnd[j] + c_.aEnd) / du[Li];
        c_.endSlope[j] += C * (c_.wStart[i] + c_.aStart) / du[layer];
        // The start row to the other carrier's variable at the end node, the end row to the
        // path carrier's variable at the start node.
        if (C != 0.0) {
            c_.couplings.push_back({i, j, c_.carrier, C * (c_.wStart[i] + c_.aStart) / du[Li]});
            c_.couplings.push_back({j, i, 1 - c_.carrier, C * (c_.wEnd[j] + c_.aEnd) / du[layer]});
        }
    }

    CalculationVariables& cv_;
    const PathCarrier& c_;
    BandToBandWork& w_;
    const MeshData& m_;
    int N_;
    int layers_;
};

}  // namespace

void BandToBandTunneling(CalculationVariables& cv) {
    BandToBandWork& w = Work();
    w.owner = nullptr;
    w.couplings.clear();
    if (cv.calcParas == nullptr) return;
    const CalculationParameters& calc = *cv.calcParas;
    if (calc.convParas.TunnelBtoB_allowed == 0) return;
    const int layers = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    bool any = false;
    for (int l = 0; l < layers; ++l) any = any || LayerTunnels(l);
    if (!any) return;
    cv.tunneling_active = 1;
    cv.tunnelZeroEntries = 0;  // the paths below add to the results

    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    if (N < 2) return;
    std::fill_n(w.slopeN.begin(), N, 0.0);
    std::fill_n(w.slopeP.begin(), N, 0.0);
    w.owner = &cv;
    double maxEv = -HUGE_VAL, minEc = HUGE_VAL;
    for (int k = 0; k < N; ++k) {
        w.Ec[k] = CarrierBandEdge(cv, 1, k);
        w.Ev[k] = CarrierBandEdge(cv, 0, k);
        w.Oc[k] = -w.Ev[k];
        w.Ov[k] = -w.Ec[k];
        maxEv = std::max(maxEv, w.Oc[k]);
        minEc = std::min(minEc, w.Ec[k]);
    }
    int cb = 0, vb = 0;
    for (int k = 0; k < N; ++k) {
        if (w.Ec[k] < maxEv) w.cbPoints[cb++] = k;
        if (w.Oc[k] > minEc) w.vbPoints[vb++] = k;
    }
    if (cb == 0 || vb == 0) return;

    // The layer of each node: the last layer whose first node is at or before it.
    std::array<int, MAX_NUM_MESHPOINTS> layerOf{};
    for (int l = 0; l < layers; ++l)
        for (int k = std::max(cv.mesh.firstPoint[l], 0); k < N; ++k) layerOf[k] = l;

    const PathCarrier electrons{w.Ec, w.Oc,  calc.Massn_x, calc.vthn_x,        calc.NC_x,      cv.u,     cv.an,
                                cv.v, cv.ap, cv.J_b2b_n,   cv.b2b_n_electrons, cv.b2b_n_holes, w.slopeN, w.slopeP,
                                1,    w.couplings};
    const PathCarrier holes{w.Ev, w.Ov,  calc.Massp_x, calc.vthp_x,    calc.NV_x,          cv.v,     cv.ap,
                            cv.u, cv.an, cv.J_b2b_p,   cv.b2b_p_holes, cv.b2b_p_electrons, w.slopeP, w.slopeN,
                            0,    w.couplings};
    struct Pass {
        const PathCarrier& carrier;
        const NodeList& points;
        int count;
    };
    for (const Pass& p : {Pass{electrons, w.cbPoints, cb}, Pass{holes, w.vbPoints, vb}}) {
        const NodeArray& O = p.carrier.O;
        double high = -HUGE_VAL;
        for (int k = 0; k < N; ++k) w.endMaxLeft[k] = high = std::max(high, O[k]);
        high = -HUGE_VAL;
        for (int k = N - 1; k >= 0; --k) w.endMaxRight[k] = high = std::max(high, O[k]);
        const NodeArray& E1 = p.carrier.E1;
        for (int b = 0; b * kNodeBlock < N; ++b) {
            const int first = b * kNodeBlock, last = std::min(first + kNodeBlock, N) - 1;
            // A block with a band value that is not a number is never passed at once.
            double low = HUGE_VAL, top = -HUGE_VAL, length = 0.0;
            bool number = true;
            for (int k = first; k <= last; ++k) {
                number = number && !std::isnan(E1[k]);
                low = std::min(low, E1[k]);
                top = std::max(top, O[k]);
                if (k < last) length += cv.mesh.h[k];
            }
            w.blockLow[b] = number ? low : -HUGE_VAL;
            w.blockHigh[b] = top;
            w.blockLength[b] = length;
        }
        Walker walker(cv, p.carrier, w);
        for (int d : {-1, 1})
            for (int s = 0; s < p.count; ++s) {
                const int i = p.points[s];
                const int Li = layerOf[i];
                if (!LayerTunnels(Li)) continue;
                walker.Start(i, d, Li);
            }
    }
}

double BandToBandSlope(const CalculationVariables& cv, int carrier, int k) {
    const BandToBandWork& w = Work();
    if (w.owner != &cv || k < 0 || k >= std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS)) return 0.0;
    return carrier == 1 ? w.slopeN[k] : w.slopeP[k];
}

const double* BandToBandSlopes(const CalculationVariables& cv, int carrier) {
    const BandToBandWork& w = Work();
    if (w.owner != &cv) return nullptr;
    return carrier == 1 ? w.slopeN.data() : w.slopeP.data();
}

int BandToBandCouplings(const CalculationVariables& cv, const BandToBandCoupling** entries) {
    const BandToBandWork& w = Work();
    if (w.owner != &cv || w.couplings.empty()) {
        if (entries != nullptr) *entries = nullptr;
        return 0;
    }
    if (entries != nullptr) *entries = w.couplings.data();
    return static_cast<int>(w.couplings.size());
}
