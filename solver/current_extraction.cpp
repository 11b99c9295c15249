#include "solver/current_extraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "model/generation_parameters.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "solver/carrier_difference.h"
#include "solver/current_balance.h"
#include "ui/analysis.h"

namespace {

constexpr double kElementaryCharge = 1.602e-19;  // C; result files rely on this value

// Work arrays of the half-box integrals of recombination minus generation (variant 2) and of the
// median; fixed capacity, so the outer iteration can call this after every step.
std::array<double, MAX_NUM_MESHPOINTS> Uplus;
std::array<double, MAX_NUM_MESHPOINTS> Umin;
std::array<double, MAX_NUM_MESHPOINTS> medianWork;
// The rounding floor of each node's carrier currents, mA/cm2: the size of one rounding unit of the
// carrier variables (at least their offsets) carried through the flux factors of the interval.
std::array<double, MAX_NUM_MESHPOINTS> roundingFloor;
// The number of nodes of the last extraction (0: none yet).
int extractedNodes = 0;

// Node currents that differ from the median by no more than this many rounding units of their own
// intervals count as uniform: a majority-carrier flux through a fine interval is the small difference
// of two large terms, and no solution held in doubles can be more uniform than that. The allowance
// covers the few units the variables gather in the iterations and through the potential's
// exponentials.
constexpr double kRoundingUnits = 256.0;

// Where the fluxes exceed the current by many orders (a depletion region at zero and reverse bias),
// the solves of the continuity equations amplify the rounding of the variables: the node currents
// of a solved state scatter by many more rounding units than the uniformity test allows, some 1e5,
// and their median is noise. Within this many units (about 1e-9 of the fluxes) the scatter is the
// precision the solved state holds, not a current that changes along the device.
constexpr double kSolvedPrecisionUnits = 4194304.0;  // 2^22

// A per-interval tunnelling array read at a node; the last node of a full mesh has no entry.
double IntervalValue(const CalculationVariables::PerInterval& a, int i) {
    return i < static_cast<int>(a.size()) ? a[i] : 0.0;
}

// Variant 2: the integral of R - G from each node to the middle of the interval on its right
// (Uplus) and from the middle of the interval on its left (Umin), R interpolated linearly and G,
// which a node holds as its mean over its box, that mean.
void HalfBoxIntegrals(const CalculationVariables& cv, int first, int last) {
    const MeshData& mesh = cv.mesh;
    const auto R = [&cv](int i) { return cv.dc_total.rec[i]; };
    const auto G = [&cv](int i) { return cv.gp ? cv.gp->G[i] : 0.0; };
    for (int i = first; i <= last; ++i) {
        Uplus[i] = i < last ? 0.125 * mesh.h[i] * (3.0 * R(i) + R(i + 1)) - 0.5 * mesh.h[i] * G(i) : 0.0;
        Umin[i] = i > first ? 0.125 * mesh.h[i - 1] * (3.0 * R(i) + R(i - 1)) - 0.5 * mesh.h[i - 1] * G(i) : 0.0;
    }
}

// Turns interval values (entry i: interval i, i + 1) into node values over one layer: the mean of
// a node's two intervals inside, the only interval at each end.
void IntervalsToNodes(NodeArray& a, int first, int last) {
    if (last <= first) return;
    a[last] = a[last - 1];
    for (int i = last - 1; i > first; --i) a[i] = 0.5 * (a[i - 1] + a[i]);
}

}  // namespace

void extraheer_stroom(CalculationVariables* cv, int mode) {
    if (SuppressDisplayUpdating == 1) mode = -2;
    const CalculationParameters* calc = cv->calcParas;
    const MeshData& mesh = cv->mesh;
    const int N = std::min(mesh.N, MAX_NUM_MESHPOINTS);
    extractedNodes = 0;
    if (calc == nullptr || N <= 0) {
        cv->J_median = 0.0;
        cv->J_deviation = 0.0;
        cv->J_converged = 0;
        return;
    }
    const int K = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    const int variant = calculation_of_current == 2 ? 2 : (calculation_of_current != 0 ? 1 : 0);
    std::fill_n(roundingFloor.begin(), N, 0.0);

    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(mesh, k);
        if (nodes.count == 0) continue;
        const int f = nodes.first;
        const int l = nodes.first + nodes.count - 1;
        const double S = kElementaryCharge * schaal.diffusion * schaal.density[k] / schaal.length;
        if (variant == 2) HalfBoxIntegrals(*cv, f, l);
        for (int i = f; i <= l; ++i) {
            if (variant == 2) {
                Uplus[i] *= S;
                Umin[i] *= S;
            }
            if (i < l) {
                const double du = u_difference(cv, i + 1, i);
                const double dv = v_difference(cv, i, i + 1);
                // Flux factors of the interval: times the carrier difference they give the currents.
                const double fn =
                    (calc->Dn_x[i] + calc->Dn_x[i + 1]) * cv->exp_psi[i] * cv->Bern_n_min[i + 1] * calc->n0_x[i];
                const double fp =
                    (calc->Dp_x[i] + calc->Dp_x[i + 1]) * cv->exp_min_psi[i] * cv->Bern_p_plus[i + 1] * calc->p0_x[i];
                j_n[i] = (fn * du) / mesh.h[i] * (0.5 * S);
                j_p[i] = (fp * dv) / mesh.h[i] * (0.5 * S);
                const double un = std::max(std::fabs(cv->u[i]), std::fabs(cv->an)) +
                                  std::max(std::fabs(cv->u[i + 1]), std::fabs(cv->an));
                const double vp = std::max(std::fabs(cv->v[i]), std::fabs(cv->ap)) +
                                  std::max(std::fabs(cv->v[i + 1]), std::fabs(cv->ap));
                const double floor = std::fabs(fn * un) + std::fabs(fp * vp);
                roundingFloor[i] =
                    0.1 * std::numeric_limits<double>::epsilon() * floor / mesh.h[i] * std::fabs(0.5 * S);
            } else {
                // The last node has no interval of its own layer to its right.
                j_n[i] = i > f ? j_n[i - 1] : 0.0;
                j_p[i] = i > f ? j_p[i - 1] : 0.0;
                roundingFloor[i] = i > f ? roundingFloor[i - 1] : 0.0;
            }
            // The tunnelling fluxes of the same interval as the carrier currents: the interval across
            // an interface has no length and the last node of the mesh no interval at all, so a
            // layer's last node takes the fluxes of the interval to its left. The total of every node
            // is then the total current through one interval of its layer.
            const int interval = i < l ? i : i - 1;
            if (interval >= f) {
                jn_tunnel[i] = -S * IntervalValue(cv->Jn_tunnel, interval);
                jn_tunnel[i] += -S * IntervalValue(cv->J_b2b_n, interval);
                jp_tunnel[i] = S * IntervalValue(cv->Jp_tunnel, interval);
                jp_tunnel[i] += S * IntervalValue(cv->J_b2b_p, interval);
            } else {
                jn_tunnel[i] = jp_tunnel[i] = 0.0;
            }
        }
    }

    if (variant != 0) {
        for (int k = K - 1; k >= 0; --k) {
            const LayerNodes nodes = NodesOfLayer(mesh, k);
            if (nodes.count == 0) continue;
            const int f = nodes.first;
            const int l = nodes.first + nodes.count - 1;
            IntervalsToNodes(j_n, f, l);
            IntervalsToNodes(j_p, f, l);
            IntervalsToNodes(jn_tunnel, f, l);
            IntervalsToNodes(jp_tunnel, f, l);
        }
    }

    if (variant == 2) {
        for (int k = 0; k < K; ++k) {
            const LayerNodes nodes = NodesOfLayer(mesh, k);
            if (nodes.count < 2) continue;
            const int f = nodes.first;
            const int l = nodes.first + nodes.count - 1;
            for (int i = f; i <= l; ++i) {
                double c;
                if (i == f)
                    c = 0.5 * Uplus[i];
                else if (i == l)
                    c = -0.5 * Umin[i];
                else
                    c = 0.5 * (Uplus[i] - Umin[i]);
                j_n[i] -= c;
                j_p[i] += c;
            }
        }
    }

    for (int i = 0; i < N; ++i) {
        j_n[i] *= 0.1;
        j_p[i] *= 0.1;
        jn_tunnel[i] *= 0.1;
        jp_tunnel[i] *= 0.1;
        j_tot[i] = j_n[i] + j_p[i] + jn_tunnel[i] + jp_tunnel[i];
    }

    extractedNodes = N;
    double median = 0.0;
    ui::Median(j_tot.data(), N, median, medianWork.data());
    cv->J_median = median;
    double deviation = 0.0;
    const ConvergenceParameters& conv = calc->convParas;
    const double relative = conv.currentcheck_rel * std::fabs(median);
    const double threshold = relative >= conv.currentcheck_abs ? relative : conv.currentcheck_abs;
    bool uniform = true;
    bool withinPrecision = true;
    double largestFloor = 0.0;
    for (int i = 0; i < N; ++i) {
        const double d = std::fabs(j_tot[i] - median);
        if (d > deviation) deviation = d;
        // A node takes the floor of both its intervals (the variants average them into the node).
        const double floor = std::max(roundingFloor[i], i > 0 ? roundingFloor[i - 1] : 0.0);
        largestFloor = std::max(largestFloor, floor);
        if (!(d <= std::max(threshold, kRoundingUnits * floor))) uniform = false;
        if (!(d <= std::max(threshold, kSolvedPrecisionUnits * floor))) withinPrecision = false;
    }
    cv->J_deviation = deviation;
    cv->J_converged = uniform ? 1 : 0;
    // Node currents that are differences of fluxes so much larger than the current that their
    // rounding exceeds the current's own tolerance, and that scatter beyond that tolerance, but only
    // within the precision of those fluxes: their median is noise, however small the scatter is
    // beside the absolute tolerance (a dark diode at reverse bias carries far less than it, and its
    // nodes may then agree on the minority-carrier current of one depletion edge). The balance of
    // the continuity equations then gives the state's current from quantities that keep their
    // digits, when it lies within that scatter.
    const bool belowFluxes = kRoundingUnits * largestFloor > relative && deviation > relative;
    if ((deviation > threshold || belowFluxes) && withinPrecision) {
        const CurrentBalance balance = BalanceCurrent(*cv);
        if (balance.applicable == 1 && std::fabs(balance.current - median) <= deviation) cv->J_median = balance.current;
    } else if (deviation > threshold && !withinPrecision) {
        // The median itself can be the noise: where the nodes of thick, heavily doped layers round
        // their majority fluxes to a few quanta each and outnumber the nodes that resolve the
        // current, the median lies between the two and outside the precision of the resolving
        // nodes. Every node's current is then judged against the balance, within the same precision.
        const CurrentBalance balance = BalanceCurrent(*cv);
        if (balance.applicable == 1) {
            const double checked = std::max(conv.currentcheck_rel * std::fabs(balance.current), conv.currentcheck_abs);
            bool agree = true;
            double offBalance = 0.0;
            for (int i = 0; i < N && agree; ++i) {
                const double d = std::fabs(j_tot[i] - balance.current);
                const double floor = std::max(roundingFloor[i], i > 0 ? roundingFloor[i - 1] : 0.0);
                agree = d <= std::max(checked, kSolvedPrecisionUnits * floor);
                offBalance = std::max(offBalance, d);
            }
            if (agree) {
                cv->J_median = balance.current;
                cv->J_deviation = offBalance;
            }
        }
    }

    if (mode == 0 && runHooks.plotCurrents != nullptr) runHooks.plotCurrents(*cv);
}

double LayerCurrentOffset(const CalculationVariables& cv, double tolerance) {
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    if (cv.calcParas == nullptr || N < 2 || extractedNodes != N) return 0.0;
    const int K = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    double offset = 0.0;
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, k);
        if (nodes.count < 2) continue;
        const int f = nodes.first, l = nodes.first + nodes.count - 1;
        double m = 0.0;
        ui::Median(j_tot.data() + f, nodes.count, m, medianWork.data());
        double scatter = 0.0, floor = 0.0;
        for (int i = f; i <= l; ++i) {
            scatter = std::max(scatter, std::fabs(j_tot[i] - m));
            floor = std::max(floor, roundingFloor[i]);
        }
        const double precision = std::max({tolerance, scatter, kRoundingUnits * floor});
        offset = std::max(offset, std::fabs(m - cv.J_median) - precision);
    }
    return offset;
}

void TakeTheBalanceWhereTheNodesAgreeWithIt(CalculationVariables* cv) {
    const int N = std::min(cv->mesh.N, MAX_NUM_MESHPOINTS);
    if (cv->calcParas == nullptr || N < 2 || extractedNodes != N || cv->J_converged == 1) return;
    const CurrentBalance balance = BalanceCurrent(*cv);
    if (balance.applicable != 1) return;
    const ConvergenceParameters& conv = cv->calcParas->convParas;
    const double relative = conv.currentcheck_rel * std::fabs(balance.current);
    const double checked = relative >= conv.currentcheck_abs ? relative : conv.currentcheck_abs;
    const double negligible = kNegligibleCurrentShare * conv.termination_J_abs;
    const double threshold = std::fabs(balance.current) <= negligible ? std::max(checked, negligible) : checked;
    double deviation = 0.0;
    for (int i = 0; i < N; ++i) {
        const double d = std::fabs(j_tot[i] - balance.current);
        const double floor = std::max(roundingFloor[i], i > 0 ? roundingFloor[i - 1] : 0.0);
        if (!(d <= std::max(threshold, kRoundingUnits * floor))) return;
        deviation = std::max(deviation, d);
    }
    cv->J_median = balance.current;
    cv->J_deviation = deviation;
    cv->J_converged = 1;
}
