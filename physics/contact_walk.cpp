// The walk of one carrier between the bulk and a contact through the barrier at the contact: slice
// by slice down from the contact's band edge to the lowest band edge of the device, each slice's
// WKB path sum, its current and its elements gathered, until what the slices still ahead can add
// weighs nothing. The gathered currents and elements are handed over once the walk is done
// (contact_walk_handover.cpp).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/input_set.h"
#include "model/sparse_list.h"
#include "physics/intraband_internal.h"
#include "physics/intraband_tunnelling.h"
#include "physics/tunnelling.h"

namespace intraband {
namespace {

// A contact walk sums a path of at least this many intervals by blocks (shorter ones have no block
// far enough above the slice to pay for its series).
constexpr int kBlockedPath = 2 * WKBWalkSums::kLeaf;
// A contact walk also ends once every slice still ahead, together, weighs less than one rounding
// unit of the emission over the barrier at the contact (weight 1 in the walk's units).
constexpr double kNegligibleWeight = 0x1p-53;
constexpr int kReducedMassRule = 4;  // the pairwise reduced mass: the carried mass can fall without bound

// What the steps of one walk share: the walk's fixed numbers, then where it stands and what it has
// summed.
struct Walk {
    CalculationVariables& cv;
    CarrierView cw;
    TunnelWork& work;
    const MeshData& mesh;
    const double* Ecv;
    SparseList* list;
    int k;    // the contact node
    int dir;  // the direction of the walk: 1 from the left contact, -1 from the right
    int q;    // the node of the lowest band edge: the walk's end
    int layers;
    int contactLayer;
    int rule;      // the tunnelling mass rule
    bool bounded;  // whether the bound of the rest of the walk holds for the mass rule
    bool paired;   // whether two path sums cost about one (`WKBPathSumsPaired`)
    double wc;     // the value of w at which the carriers at the contact are in equilibrium with it
    double P;      // the contact's factor of the slice currents
    double Emin;   // the lowest band edge
    double K;      // TunnelConstant x sqrt(mass)
    double hair;   // how far below a slice an interval's end may lie and still count
    // The slice: its lower energy; a drop at a layer boundary is cut into n sub-slices of `step`, c of
    // them taken.
    double Ecv_k;
    double step = 1.0;
    int n = 0, c = 0;
    double carried;  // the carried mass
    // The layer the walk is in and its density factor, the node at which the walk enters the next
    // layer (none past the last) and the first node of the present layer in the walk's order.
    int L;
    double f = 1.0;
    int nextEntry = -1, layerFirst = -1;
    // The walk's total and weight so far, and the farthest node at which a slice emerges.
    double D = 0.0, Gsum = 0.0;
    int last;
    // The slice summed ahead: its node, energy and sum.
    int aheadNode = -1;
    double aheadEnergy = 0.0, aheadSum = 0.0;
    // K sqrt(mass) of the carried and of the lightest mass, formed again only when the mass changes.
    double rootOf = std::numeric_limits<double>::quiet_NaN(), carriedFactor = 0.0;
    double lightestRootOf = std::numeric_limits<double>::quiet_NaN(), lightestFactor = 0.0;
    bool lightestFormed = false;  // `work.lightest`, formed when a slice first needs it
};

// A slice: its upper energy and whether it is cut from the drop at a layer boundary.
struct Slice {
    double Eu;
    bool layerStart;
};

// The node at which a walk in direction `dir` enters the layer after layer l (-1 past the last).
int EntryNode(const MeshData& mesh, int layers, int dir, int l) {
    return dir == -1 ? (l >= 1 ? mesh.lastPoint[l - 1] : -1) : (l + 1 < layers ? mesh.firstPoint[l + 1] : -1);
}

void EnterNextLayer(Walk& w) {
    const auto& du = schaal.density;
    w.L += w.dir;
    w.f = du[w.contactLayer] / du[w.L];
    w.nextEntry = EntryNode(w.mesh, w.layers, w.dir, w.L);
    w.layerFirst = w.dir == 1 ? w.mesh.firstPoint[w.L] : w.mesh.lastPoint[w.L];
}

// The next slice at node m, whose band edge lies below the last slice: down to node m's band edge,
// or at the first node of a layer the next sub-slice of the drop there.
Slice NextSlice(Walk& w, int m) {
    const double* Ecv = w.Ecv;
    double Eu = w.Ecv_k;
    const bool layerStart = m == w.layerFirst;
    if (layerStart) {
        if (w.c == 0) {
            w.n = static_cast<int>((Eu - Ecv[m]) / w.step);
            if (w.n < 1) {
                w.n = 0;
                Eu = Ecv[m] + 1.0;
                w.step = 1.0;
            } else {
                w.step = (Eu - Ecv[m]) / w.n;
            }
        }
        w.Ecv_k = Eu - w.step;
    } else {
        w.Ecv_k = Ecv[m];
    }
    return {Eu, layerStart};
}

// The WKB sum of the slice's path from the contact to node m (a node whose band edge lies below the
// slice ends its segment beyond the turning point): taken with the slice most likely next where two
// sums cost about one, by blocks on a long path.
double PathSum(Walk& w, int m) {
    const double* Ecv = w.Ecv;
    const int k = w.k, dir = w.dir, q = w.q;
    const double Ecv_k = w.Ecv_k;
    if (m == w.aheadNode && std::bit_cast<std::uint64_t>(Ecv_k) == std::bit_cast<std::uint64_t>(w.aheadEnergy))
        return w.aheadSum;
    double sum;
    if (std::abs(m - k) >= kBlockedPath) {
        const int next = w.n > 0 && w.c + 1 < w.n ? m : m + dir;
        const bool onWalk = (q - next) * dir >= 0;
        const double nextEnergy = !onWalk ? 0.0 : next == m ? Ecv_k - w.step : Ecv[next];
        if (w.paired && onWalk && nextEnergy <= Ecv_k) {
            // With the slice most likely next, as below.
            const double energies[2] = {Ecv_k, nextEnergy};
            const int nodes[2] = {m, next};
            double sums[2];
            w.work.walkSums.SumPair(energies, nodes, w.hair, sums);
            sum = sums[0];
            w.aheadNode = next;
            w.aheadEnergy = energies[1];
            w.aheadSum = sums[1];
        } else {
            sum = w.work.walkSums.Sum(Ecv_k, m, w.hair);
        }
    } else {
        // The slice that most likely comes next: the drop's next sub-slice, or the next node's. Where
        // two sums cost about one, its sum is taken with this one; it is used only if the walk
        // comes to that very slice (same node, same energy).
        const int next = w.n > 0 && w.c + 1 < w.n ? m : m + dir;
        const bool onWalk = (q - next) * dir >= 0;  // a node beyond the walk's end may lie off the mesh
        const double nextEnergy = !onWalk ? 0.0 : next == m ? Ecv_k - w.step : Ecv[next];
        if (w.paired && onWalk) {
            const double energies[2] = {Ecv_k, nextEnergy};
            const int from[2] = {std::min(k, m), std::min(k, next)}, to[2] = {std::max(k, m), std::max(k, next)};
            double sums[2];
            WKBPathSumPair(Ecv, w.mesh.h.data(), energies, from, to, dir, w.hair, sums);
            sum = sums[0];
            w.aheadNode = next;
            w.aheadEnergy = nextEnergy;
            w.aheadSum = sums[1];
        } else {
            sum = WKBPathSum(Ecv, w.mesh.h.data(), Ecv_k, std::min(k, m), std::max(k, m), dir, w.hair);
        }
    }
    return sum;
}

// K sqrt(carried mass).
double CarriedFactor(Walk& w) {
    if (!(w.carried == w.rootOf)) {
        w.rootOf = w.carried;
        w.carriedFactor = w.K * std::sqrt(w.carried);
    }
    return w.carriedFactor;
}

// The slice of weight dd emerges at node m: its current into the walk's total and the node's
// emergence, its elements gathered.
void EmergeAt(Walk& w, int m, const Slice& slice, double dd) {
    const int dir = w.dir;
    const CarrierView& cw = w.cw;
    TunnelWork& work = w.work;
    // The slice is weighted by the mean w of its emergence interval (m - dir, m): the shares of
    // the interval's two nodes in that weight. The carriers of a slice cut from the drop at a
    // layer boundary exist on node m's side only: they are weighted by node m's variable alone.
    const bool layerStart = slice.layerStart;
    const double shareOwn = layerStart ? 1.0 : 0.5;
    const double shareBefore = layerStart ? 0.0 : 0.5;
    const double we = layerStart ? cw.w[m] : (cw.w[m - dir] + cw.w[m]) / 2.0;
    const double d = (we - w.wc) * dd;
    // The derivatives of what node m's row takes, the loss f P delta, through the weighting w, the
    // contact value being fixed. The contact's own row takes nothing: the slice's carriers pass
    // from node m straight into the metal, not through the contact node, whose row balances only
    // what crosses its boundary with the metal (the contact total is the metal's share of the
    // terminal current).
    const double Y = w.P * dd;
    if (w.list != nullptr) {
        Gather(work.nodeOwn, work.inNodeOwn, m, -w.f * Y * shareOwn);
        if (shareBefore != 0.0) Gather(work.nodeBefore, work.inNodeBefore, m, -w.f * Y * shareBefore);
    }

    // The slice's current passes every interval between the contact and m: gathered per node here and
    // laid onto the intervals once the walk is done.
    work.emerging[m] += d;
    w.last = m;
    // The slice emerges at m; a boundary row there does not read the interval currents.
    if (BoundaryNode(w.cv, m)) cw.end[m] -= w.f * w.P * d;

    w.D += d;
    w.Gsum += dd;
}

// Whether every slice still ahead weighs less than kNegligibleWeight, by the bound of the rest of
// the walk: every later slice lies lower, its path holds the present one (each segment at least as
// high above it) and its mass is no smaller than the smallest of the carried mass and the masses
// still ahead (every mass rule but the reduced mass), so its exponent is at least that of the
// present path with that mass; its mid energy lies above Emin, and the widths still ahead sum to at
// most the energy still below plus 1 kT for each layer boundary whose drop is under one step.
bool RestNegligible(Walk& w, int m, double sum) {
    const double* Ecv = w.Ecv;
    const int k = w.k, dir = w.dir, q = w.q;
    NodeArray& lightest = w.work.lightest;
    if (!w.lightestFormed) {
        double lightestAhead = w.cw.mass[q];
        for (int l = q; (l - k) * dir > 0; l -= dir)
            lightest[l] = lightestAhead = std::min(lightestAhead, w.cw.mass[l]);
        w.lightestFormed = true;
    }
    const double lightestMass = std::min(w.carried, lightest[m]);
    if (!(lightestMass == w.lightestRootOf)) {
        w.lightestRootOf = lightestMass;
        w.lightestFactor = w.K * std::sqrt(lightestMass);
    }
    const double Slow = w.lightestFactor * sum * (1.0 - 1e-12);
    const double exponent = Ecv[k] - w.Emin - Slow;
    // The factor is at least 1 (the slice lies at or above Emin, one layer at least): the rest
    // weighs at least e^-36 = 2.3e-16, above the bound, while the exponent is not below -36.
    if (exponent < -36.0) {
        const double rest = (w.Ecv_k - w.Emin + w.layers) * std::exp(exponent);
        if (rest < kNegligibleWeight) return true;
    }
    return false;
}

// Whether the walk ends after the slice of weight dd and path sum `sum` that emerged at node m.
bool WalkEnds(Walk& w, int m, const Slice& slice, double dd, double sum) {
    const double R = (w.Ecv_k - w.Emin) * dd / (slice.Eu - w.Ecv_k);
    if (!(R >= kCutOff * w.Gsum)) return true;
    // The bound with the carried mass instead of the lightest mass ahead (no larger) is an exponent
    // no higher: where that is not below the limit (with K and the sum not negative, so that each
    // operation keeps the order), neither is the bound's own exponent (or it is not a number), and
    // the walk goes on either way. Only otherwise the lightest masses ahead are needed.
    const bool goesOn =
        w.K >= 0.0 && sum >= 0.0 && w.Ecv[w.k] - w.Emin - w.carriedFactor * sum * (1.0 - 1e-12) >= -36.0;
    return w.bounded && !goesOn && RestNegligible(w, m, sum);
}

// Whether the drop being cut into sub-slices has another one at the same node; resets the cut once
// it has none.
bool MoreSubSlices(Walk& w) {
    if (w.n > 0) {
        ++w.c;
        if (w.c < w.n) return true;
        w.n = 0;
        w.c = 0;
        w.step = 1.0;
    }
    return false;
}

}  // namespace

void ContactWalk(CalculationVariables& cv, int side, int carrier, SparseList* list, const double* Ecv) {
    const CalculationParameters& calc = *cv.calcParas;
    const bool right = side == 1;
    const ContactParameters contact =
        right ? parameterset1.cellParas.rightContact : parameterset1.cellParas.leftContact;
    const int N = Nodes(cv), layers = Layers(cv);
    const bool electrons = carrier == 1;
    CarrierView cw = View(cv, carrier);
    const MeshData& mesh = cv.mesh;
    const int k = right ? N - 1 : 0;
    const int dir = right ? -1 : 1;
    const int contactLayer = right ? layers - 1 : 0;
    // The value of w at which the carriers at the contact are in equilibrium with it.
    const double offset = electrons ? cv.an : cv.ap;
    const double ER = right ? (electrons ? cv.exp_Va : 1.0 / cv.exp_Va) : 1.0;
    const double wc = ER - offset;
    const double S0 = electrons ? (right ? calc.Sn_right : calc.Sn_left) : (right ? calc.Sp_right : calc.Sp_left);
    const double P = S0 * cw.fac[k] * cw.E[k];
    const int q = LowestNode(Ecv, N, k, dir);
    const double Emin = Ecv[q];
    if (!(Emin < Ecv[k])) return;

    const int rule = parameterset1.convParas.TunnelMassChoice;
    TunnelWork& work = Work();
    work.walkSums.Start(Ecv, mesh.h.data(), N, k, dir);
    // `emerging` and the gathered rows' marks are zero between walks: each walk clears what it used.
    Walk w{.cv = cv,
           .cw = cw,
           .work = work,
           .mesh = mesh,
           .Ecv = Ecv,
           .list = list,
           .k = k,
           .dir = dir,
           .q = q,
           .layers = layers,
           .contactLayer = contactLayer,
           .rule = rule,
           .bounded = rule != kReducedMassRule,
           .paired = WKBPathSumsPaired(),
           .wc = wc,
           .P = P,
           .Emin = Emin,
           .K = TunnelConstant(1.0, calc.kTq) * schaal.length,
           .hair = 1e-9 * std::max(1.0, std::fabs(Ecv[k])),
           .Ecv_k = Ecv[k],
           .carried = electrons ? contact.me : contact.mh,
           .L = contactLayer,
           .last = k};
    w.nextEntry = EntryNode(mesh, layers, dir, w.L);
    w.layerFirst = dir == 1 ? mesh.firstPoint[w.L] : mesh.lastPoint[w.L];
    // Slice by slice: the next slice, the carried mass, the path's sum, the slice's weight, its
    // emergence at m, the test of the end; every node's band edge and every sub-slice of a drop.
    bool stop = false;
    for (int m = k + dir; (q - m) * dir >= 0 && !stop;) {
        if (m == w.nextEntry) EnterNextLayer(w);
        if (!(Ecv[m] < w.Ecv_k)) {
            m += dir;
            continue;
        }
        const Slice slice = NextSlice(w, m);
        w.carried = ChooseTunnelMass(w.carried, cw.mass[m], rule);
        const double sum = PathSum(w, m);
        const double S = CarriedFactor(w) * sum;
        const double dd = (slice.Eu - w.Ecv_k) * std::exp(Ecv[k] - (slice.Eu + w.Ecv_k) / 2.0 - S);
        EmergeAt(w, m, slice, dd);
        stop = WalkEnds(w, m, slice, dd, sum);
        if (MoreSubSlices(w)) continue;
        m += dir;
    }
    LayEmergingCurrents(cv, cw.flux, work.emerging, k, w.last, dir, contactLayer, P);
    if (list != nullptr) HandOverGathered(work, list, k, w.last, dir);
    (electrons ? cv.Jn_tunnel_contact : cv.Jp_tunnel_contact)[right ? 1 : 0] = w.D;
}

}  // namespace intraband
