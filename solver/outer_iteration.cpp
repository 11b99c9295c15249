#include "solver/outer_iteration.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>
#include <limits>
#include <memory>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "model/generation_parameters.h"
#include "model/run_hooks.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/bernoulli.h"
#include "solver/carrier_difference.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/continuity_iteration.h"
#include "solver/coupled_iteration.h"
#include "solver/current_balance.h"
#include "solver/current_extraction.h"
#include "solver/floating_region.h"
#include "solver/mesh_refinement.h"
#include "solver/node_levels.h"
#include "solver/poisson_iteration.h"
#include "solver/reference_densities.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "solver/term_updates.h"
#include "solver/trap_loop.h"

namespace {

// Copies the node block between a state and a saved record, in either direction.
template <typename From, typename To>
void CopyBlock(const From& a, To& b) {
    b.psi = a.psi;
    b.exp_psi = a.exp_psi;
    b.exp_min_psi = a.exp_min_psi;
    b.Bern_n_plus = a.Bern_n_plus;
    b.Bern_n_min = a.Bern_n_min;
    b.Bern_p_plus = a.Bern_p_plus;
    b.Bern_p_min = a.Bern_p_min;
    b.Bern_deriv_n_plus = a.Bern_deriv_n_plus;
    b.Bern_deriv_n_min = a.Bern_deriv_n_min;
    b.Bern_deriv_p_plus = a.Bern_deriv_p_plus;
    b.Bern_deriv_p_min = a.Bern_deriv_p_min;
    b.u = a.u;
    b.an = a.an;
    b.v = a.v;
    b.ap = a.ap;
    b.EFp = a.EFp;
    b.EFn = a.EFn;
    b.Va = a.Va;
    b.Va_kT = a.Va_kT;
    b.exp_Va = a.exp_Va;
    b.max_dpsi = a.max_dpsi;
    b.max_dEFn = a.max_dEFn;
    b.max_dEFp = a.max_dEFp;
    b.J_median = a.J_median;
    b.J_deviation = a.J_deviation;
    b.J_converged = a.J_converged;
}

constexpr int kScheme12 = 12;

// Runs ended by StationaryPastTheTest (RunsStationaryBeforeTheLimit).
long runsStationaryBeforeTheLimit = 0;

// Whether the last run was Gummel iterations that ended, unconverged, at their limit (not searched
// along a drift, not cycling, not a floating region's trial).
bool gummelAtItsLimit = false;

// Whether a state whose iterations ended holds the carrier balance of its continuity rows. A junction
// that passes current by band-to-band tunnelling has a slope of its rates to either carrier's variable
// that dwarfs every other slope of the rows: in the Jacobian of either scheme a current imbalance of
// many mA/cm2 across the cell then maps onto a step far below the tolerance, and the iterations stop
// on small steps while the current of one part of the cell differs from that of the other (two
// sub-cells in series whose photocurrents differ). Such a state is no solution and is not reported
// as one: the running sums of the rows' residues must stay within the current check, or within twice
// the rounding of the fluxes they are made of. Only cells with band-to-band paths are checked, and
// states reached by a damped potential update (whose last steps are a fraction of the Poisson
// solution's).
bool BalanceHolds(CalculationVariables& cv, bool damped) {
    if (BandToBandCouplings(cv, nullptr) == 0 && !damped) return true;
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const ContinuityImbalance m = ContinuityImbalanceOf(cv);
    const double limit =
        std::max({s.currentcheck_abs, s.currentcheck_rel * std::fabs(cv.J_median), 2.0 * m.rounding});
    return std::max(m.electrons, m.holes) <= limit;
}

// Whether a state under light whose sub-iterations all stopped without a change, before the current
// test began, leaves its current unresolved: its node totals are not the same within their tolerances and the
// rounding of their fluxes, and nothing else gives the current, the carrier balance not applying
// because the minority carriers of both contacts are of one kind (without tunnelling and outside
// the MIS form, which have their own tests). The sub-iterations' own tests are on the size of their
// steps; where the current is small beside the fluxes across the mesh (a nearly dead cell under
// light), steps below those tests can leave the current of one part of the cell several times that
// of another, and the state then depends on the road to it. Such a state is no solution: another
// scheme, or a smaller step, is to be tried.
bool CurrentUnresolved(CalculationVariables& cv) {
    if (cv.tunneling_active != 0 || IsMISModeAllowed(*cv.calcParas)) return false;
    const int K = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (K < 1) return false;
    const bool leftHoles = cv.calcParas->dopingTypeLeft[0] == -1;
    const bool rightElectrons = cv.calcParas->dopingTypeRight[K - 1] == 1;
    if (leftHoles == rightElectrons) return false;  // the balance gives the current
    // Under light only: there the current is the small difference of generation and recombination.
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    bool lit = false;
    for (int i = 0; i < N && cv.gp != nullptr && !lit; ++i) lit = cv.gp->G[i] > 0.0;
    if (!lit) return false;
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    return cv.J_converged != 1;
}

// The solves made while a floating region is balanced; they end without the balance of their own.
bool balancingFloatingRegion = false;

bool negligibleCurrentStop = false;
long stalledOnNegligibleCurrent = 0;
// Share of the absolute current tolerance below which a current counts as negligible.
constexpr double kNegligibleShare = kNegligibleCurrentShare;

// Whether every current of the state just extracted is negligible: each node's total and, where the
// balance of the continuity equations applies, its current.
bool CurrentsNegligible(const CalculationVariables& cv) {
    const double limit = kNegligibleShare * cv.calcParas->convParas.termination_J_abs;
    if (!(std::fabs(cv.J_median) + cv.J_deviation <= limit)) return false;
    const CurrentBalance b = BalanceCurrent(cv);
    return b.applicable != 1 || std::fabs(b.current) <= limit;
}

// Whether the mesh is still the one of N nodes whose positions `x0` holds.
bool MeshUnchanged(const CalculationVariables& cv, int N, const std::array<double, MAX_NUM_MESHPOINTS>& x0) {
    return cv.mesh.N == N && std::equal(x0.begin(), x0.begin() + N, cv.mesh.x.begin());
}

// A solved state of two sub-cells joined by a tunnel junction whose currents differ. The junction's
// band-to-band slopes pin each carrier's level on one side to the other carrier's on the other side,
// so that neither scheme moves the floating region between the sub-cells by more than a sliver per
// step: near zero bias the restoring slope of its shift (the sub-cells' diode currents) lies far
// below the rounding of the Jacobian along it, and the iterations stop with the current jumping at
// the junction by the difference of the sub-cells' currents. Here that shift is the one unknown of
// a scalar equation, the running sum of the electron rows' residues up to the junction (the jump):
// each trial shifts the region rigidly from the solved state and solves again (the iterations
// relax every other direction and keep the shift), a bracket is found by doubling the shift in the
// direction that lessens the jump, and the Illinois form of false position closes it to the current
// check. When no shift balances the currents the solved state is put back as it was. Returns true
// when the state left is a balanced one that its trial solved.
bool BalanceFloatingRegion(CalculationVariables& cv) {
    constexpr int kEvaluations = 48;
    constexpr double kFirstShift = 0.5, kLargestShift = 64.0;  // kT
    constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
    static std::array<double, 3 * MAX_NUM_MESHPOINTS> t;
    static std::array<double, MAX_NUM_MESHPOINTS> x0;
    static NodeLevels solved, balancedLevels;
    const double* tpsi = t.data();
    const double* tn = t.data() + MAX_NUM_MESHPOINTS;
    const double* tp = t.data() + 2 * MAX_NUM_MESHPOINTS;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int last = FloatingRegionOf(cv, t.data());
    if (last < 0) return false;
    ConvergenceParameters& s = cv.calcParas->convParas;
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    const auto tolerance = [&]() { return std::max(s.currentcheck_abs, s.currentcheck_rel * std::fabs(cv.J_median)); };
    const double f0 = RowsRunningSum(cv, KIND_ELECTRONS, last);
    if (!(std::fabs(f0) > tolerance())) return false;
    std::copy_n(cv.mesh.x.begin(), N, x0.begin());
    solved.Keep(cv, N);
    const int recalculateMesh = s.recalculate_mesh;
    s.recalculate_mesh = 0;  // the trials share the mesh of the solved state
    balancingFloatingRegion = true;
    // The trials' carrier variables hold no offsets: a shift of a few kT takes the minority density
    // of the junction layers below the rounding of an offset carrier variable, where the carrier
    // iteration steps to and fro at the last digit of its variable and never converges.
    const CarrierVariablesWithoutOffsets exactCarriers;
    // The trials relax with Gummel iterations: a Newton iteration of the coupled system does not
    // start from a state shifted by many kT, the separate sub-iterations do and keep the shift.
    const int scheme = s.couplingscheme;
    std::optional<CouplingSchemeFor> trials;
    if (scheme == kFullyCoupled || scheme == kGummelThenCoupled) trials.emplace(s, kGummel);
    int evaluations = 0;
    const auto trial = [&](double d, double& f) {
        if (++evaluations > kEvaluations || !MeshUnchanged(cv, N, x0))
            return false;
        solved.PutBackShifted(cv, N, tpsi, tn, tp, d);
        // A trial the sub-iterations do not relax is made again by the coupled iteration.
        int result = dc_Gummel_iteration_all(cv);
        if ((result == -1 || cv.iter_all == -1) && MeshUnchanged(cv, N, x0)) {
            solved.PutBackShifted(cv, N, tpsi, tn, tp, d);
            const CouplingSchemeFor coupled(s, kFullyCoupled);
            result = dc_Gummel_iteration_all(cv);
        }
        if (result == -1 || cv.iter_all == -1) return false;
        RefreshSolvedStateTerms(&cv);
        extraheer_stroom(&cv, -2);
        f = RowsRunningSum(cv, KIND_ELECTRONS, last);
        return std::isfinite(f);
    };
    bool balanced = false;
    // The jump of the solved state relaxed as the trials are (the state of another scheme may hold
    // its imbalance elsewhere).
    double lo = 0.0, flo = f0, hi = 0.0, fhi = 0.0, f = 0.0;
    bool bracketed = false, usable = scheme == s.couplingscheme || trial(0.0, flo);
    usable = usable && trial(kFirstShift, f);
    double direction = 1.0;
    if (usable && (f > 0.0) == (flo > 0.0) && std::fabs(f) >= std::fabs(flo)) {
        direction = -1.0;
        usable = trial(-kFirstShift, f);
    }
    double step = kFirstShift;
    while (usable && !bracketed) {
        if (std::fabs(f) <= tolerance()) {
            balanced = true;
            break;
        }
        if ((f > 0.0) != (flo > 0.0)) {
            hi = direction * step;
            fhi = f;
            bracketed = true;
            break;
        }
        lo = direction * step;
        flo = f;
        step *= 2.0;
        if (step > kLargestShift) break;
        usable = trial(direction * step, f);
    }
    int side = 0;
    while (bracketed && !balanced) {
        const double d = (lo * fhi - hi * flo) / (fhi - flo);
        if (!trial(d, f)) break;
        if (std::fabs(f) <= tolerance()) {
            balanced = true;
            break;
        }
        // The shift closed in to its own rounding: the jump that is left is what the state's digits
        // allow; the state is kept when it is better balanced than the solved one, and the balance
        // of the whole state decides.
        if (std::fabs(hi - lo) <= 64.0 * kEpsilon * std::max(1.0, std::fabs(d))) {
            balanced = std::fabs(f) < std::fabs(f0);
            break;
        }
        if ((f > 0.0) == (flo > 0.0)) {
            lo = d;
            flo = f;
            if (side == -1) fhi *= 0.5;
            side = -1;
        } else {
            hi = d;
            fhi = f;
            if (side == 1) flo *= 0.5;
            side = 1;
        }
    }
    // The coupled scheme's own solve, from the balanced state. Both schemes solve the same equations:
    // when the coupled iteration fails there or its last step moves the jump beyond the check (near
    // the root the jump holds the rounding of the state, which is of the check's size), the balanced
    // state stands.
    trials.reset();
    const bool sameMesh = MeshUnchanged(cv, N, x0);
    if (balanced && sameMesh && scheme != kGummel) {
        balancedLevels.Keep(cv, N);
        const bool solves = dc_Gummel_iteration_all(cv) != -1 && cv.iter_all != -1;
        bool keeps = false;
        if (solves) {
            RefreshSolvedStateTerms(&cv);
            extraheer_stroom(&cv, -2);
            keeps = std::fabs(RowsRunningSum(cv, KIND_ELECTRONS, last)) <= tolerance();
        }
        if (!keeps) balancedLevels.PutBack(cv, N);
    }
    balancingFloatingRegion = false;
    s.recalculate_mesh = recalculateMesh;
    if (!balanced && sameMesh) solved.PutBack(cv, N);
    return balanced && sameMesh;
}

// The search along a drifting region (see SearchDriftingRegion): whether one runs, whether it is
// the wider one of a SealedRegionSearch, the number of solves that ended at their limit on a drift,
// and the levels at the start of the outer iteration that reached the limit.
bool searchingDriftingRegion = false;
bool sealedRegionSearch = false;
long driftsAtTheLimit = 0;
bool driftLevelsKept = false;
int driftNodes = 0;
NodeLevels driftStart;

// The direction of a drift at the limit: into `t` the share of each node in the last outer
// iteration's change, scaled so that the largest is 1, with the sign of a rise of the quasi-Fermi
// levels. Only where the change is a rigid shift of a region: at every node that moved by nine
// tenths of the largest change or more, the potential fell by what each quasi-Fermi level rose, to a
// tenth of the largest change (the densities, the charge and the recombination of the region stay as
// they are and only the currents over its bounds change). Returns the largest change of the potential, 0 when it is no such shift.
// With `t` null only the largest change is formed.
double DriftDirection(const CalculationVariables& cv, int N, double* t) {
    double largest = 0.0;
    for (int k = 0; k < N; ++k) largest = std::max(largest, std::fabs(cv.psi[k] - driftStart.psi[k]));
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0.0;
    for (int k = 0; k < N; ++k) {
        const double dpsi = cv.psi[k] - driftStart.psi[k];
        if (std::fabs(dpsi) >= 0.9 * largest) {
            const double dn = cv.EFn[k] - driftStart.EFn[k], dp = cv.EFp[k] - driftStart.EFp[k];
            if (std::fabs(dn + dpsi) > 0.1 * largest || std::fabs(dp + dpsi) > 0.1 * largest) return 0.0;
        }
        if (t != nullptr) t[k] = -dpsi / largest;
    }
    return largest;
}

// A Gummel solve that reached its limit while a region drifted: each outer iteration shifted the
// region rigidly by less than the one before (the shift changes nothing in the region but the
// currents over the band steps that bound it, and the restoring current falls off exponentially
// with the shift, so that the steps shrink as one over the iteration count), and the balance lies
// many kT away, beyond thousands of iterations. The shift is the one unknown: trials shift the region
// rigidly from the state at the limit by doubling amounts along the drift and relax with the full
// solve, until one converges or its drift turns back (the balance passed); then the interval is
// halved. A trial's state is taken only where its solve converges and passes the solve's own tests;
// when none does, the state at the limit is put back and the solve has failed. For the last try of a
// solve that is lost otherwise only (while second carrier runs are allowed).
void SearchDriftingRegion(CalculationVariables& cv) {
    constexpr int kTrials = 12;
    constexpr double kFirstShift = 1.0;  // kT
    const double kLargestShift = sealedRegionSearch ? 256.0 : 64.0;
    static std::array<double, MAX_NUM_MESHPOINTS> t, x0;
    static NodeLevels atLimit;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    cv.iter_all = -1;
    if (driftNodes != N || DriftDirection(cv, N, t.data()) <= 0.0) return;
    std::copy_n(cv.mesh.x.begin(), N, x0.begin());
    atLimit.Keep(cv, N);
    searchingDriftingRegion = true;  // the trials share the mesh of the state at the limit
    // 1: converged; 0: not, its drift still onwards; -1: not, turned back; -2: unusable.
    const auto trial = [&](double d) {
        if (!MeshUnchanged(cv, N, x0)) return -2;
        atLimit.PutBackShifted(cv, N, t.data(), d);
        driftLevelsKept = false;
        if (dc_Gummel_iteration_all(cv) == -1) return -2;
        if (cv.iter_all != -1) return 1;
        if (!driftLevelsKept || driftNodes != N || cv.mesh.N != N) return -2;
        if (sealedRegionSearch && cv.iter_psi == 0 && cv.iter_u == 0 && cv.iter_v == 0) {
            // A still state: the sub-iterations' steps lie below their tolerance while the current
            // is not yet uniform; the coupled iteration takes the last step with all carriers at once.
            const CouplingSchemeFor coupled(cv.calcParas->convParas, kFullyCoupled);
            return dc_Gummel_iteration_all(cv) != -1 && cv.iter_all != -1 ? 1 : -2;
        }
        double onwards = 0.0;
        for (int k = 0; k < N; ++k) onwards -= t[k] * (cv.psi[k] - driftStart.psi[k]);
        return onwards > 0.0 ? 0 : -1;
    };
    int trials = 0, outcome = 0;
    double lo = 0.0, hi = 0.0;
    for (double d = kFirstShift; d <= kLargestShift && trials < kTrials; d *= 2.0) {
        ++trials;
        outcome = trial(d);
        if (outcome != 0) {
            hi = d;
            break;
        }
        lo = d;
    }
    while ((outcome == -1 || (outcome == 0 && hi > 0.0)) && trials < kTrials) {
        ++trials;
        const double d = 0.5 * (lo + hi);
        outcome = trial(d);
        if (outcome == 0) lo = d;
        if (outcome == -1) hi = d;
    }
    searchingDriftingRegion = false;
    if (outcome == 1) return;  // iter_all of the converged trial
    if (MeshUnchanged(cv, N, x0)) atLimit.PutBack(cv, N);
    cv.iter_all = -1;
}

// A trial of the search along a drifting region runs until it converges or reaches its limit, where
// the direction of its last outer iteration's shift is what the search goes on from. A trial whose
// region keeps shifting rigidly, by steps that shrink too slowly to fall below the potential's
// tolerance within its limit (the geometric mean of the ratios of the last kTrialSpan steps taken as
// it goes on), does not converge there, and its last shift already gives that direction: it ends at
// once, as at its limit. Not before kTrialIterations outer iterations.
constexpr int kTrialSpan = 10;
constexpr int kTrialIterations = 50;
long trialsEndedEarly = 0;

// The solves under Gummel iterations before the coupling whose coupled iteration failed.
long switchOversFailed = 0;
long cyclingRunsEnded = 0;

// What one outer iteration's sub-iterations changed: the potential, the carriers, and the mesh (1
// changed and counting as a change, -1 the refined mesh would have too many nodes, 0 none).
struct OuterChanges {
    bool psi = false, electrons = false, holes = false;
    int meshFlag = 0;
};

// What an outer iteration run carries from one outer iteration to the next.
struct OuterRun {
    explicit OuterRun(ConvergenceParameters& settings) : s(settings) {}
    ConvergenceParameters& s;
    bool adaptiveMesh = false;
    int meshOnlyLimit = 0;
    int K0 = 0;                 // the outer iterations before the current test
    double J1 = 0.0, J2 = 0.0;  // the currents of the last two outer iterations past K0
    // The state the current test averages with: saved at each outer iteration past K0. The state at
    // the start is never averaged with (J1 and J2 are equal until the first such save), so the record
    // is made only when an iteration gets that far: most solves end before and allocate nothing.
    std::unique_ptr<NodeVariables> saved;
    bool meshChangedSinceSave = false;
    bool trapsChanged = true;  // counts as changed in the first outer iteration
    int meshOnly = 0;          // outer iterations in a row that changed only the mesh
    int psiSteps = 0, electronSteps = 0, holeSteps = 0;
    bool haveLastChange = false;  // false again after a mesh change: the last change was on the old mesh
    bool stalled = false;         // met a state that stopped moving with a negligible current
    int lastMeshChange = 0, nodesTwoAgo = 0;  // the outer iteration of the last mesh change, the count before it
    int repeatedCycles = 0;  // swings in a row that brought the state back as well (SwingRecord)
    bool cycling = false;    // ended by them
    // Under Gummel iterations before the coupling: whether the state at the switch-over was kept,
    // and whether the coupled iteration failed from it (the run then goes on with Gummel iterations).
    bool switchKept = false;
    bool coupledGaveUp = false;
    CurrentSettling settling;          // of the continuation past K0
    bool stalledContinuation = false;  // ended by it
    bool unmoved = false;  // ended because nothing moved, before the current test
    // Past the start of the current test (StationaryPastTheTest): the outer iterations in a row whose
    // state did not change, and the nodes of the levels kept of the last one (0: none kept).
    int stationaryIterations = 0;
    int keptNodes = 0;
    StateAlternation alternation;  // of the Gummel iterations (see StateAlternation)
    // In a trial of the search along a drifting region: the largest change of the potential of each
    // of the last outer iterations (by iteration, modulo their count), where it was a rigid shift.
    std::array<double, kTrialSpan + 1> trialShifts{};
};

// The state at the switch-over of the Gummel iterations before the coupling: kept at the first
// coupled iteration, put back when the coupled iteration fails. The failure path's only; too large
// for the stack.
NodeVariables& SwitchOverState() {
    static NodeVariables kept;
    return kept;
}

// The mesh of that state: the coupled iteration refines the mesh at its steps, and the state is
// put back only on the mesh it was kept on (its node arrays laid on another mesh would put a node's
// values at another position, and the right contact's potential at an inner node or at none).
MeshData& SwitchOverMesh() {
    static MeshData kept;
    return kept;
}

void KeepSwitchOverState(const CalculationVariables& cv) {
    SaveNodeVariables(cv, SwitchOverState());
    SwitchOverMesh() = cv.mesh;
}

// Puts the state at the switch-over back, first its mesh where the coupled iteration changed it.
// False where that mesh no longer fits the state: the run cannot go on from it.
bool ReturnToSwitchOverState(CalculationVariables& cv) {
    const MeshData& kept = SwitchOverMesh();
    if (!MeshUnchanged(cv, kept.N, kept.x) && ReturnToMesh(cv, kept) != 1) return false;
    RestoreNodeVariables(SwitchOverState(), cv);
    return true;
}

// Whether the outer iteration changed anything.
bool Moved(const OuterChanges& c, bool trapsChanged) {
    return c.psi || c.electrons || c.holes || trapsChanged || c.meshFlag == 1;
}

// The state at the end of the last two outer iterations that refined the mesh (by the parity of
// the iteration): where the mesh swings back to its nodes of two iterations ago, whether the state
// came back with it. A run whose mesh and state cycle so, exactly, kRepeatedCycles times in a row
// repeats the same two iterations up to the outer limit: it is ended at once, failed, and the
// point's retries start without the rest of the limit (a swing alone is no such sign: converging
// runs were seen swinging hundreds of times in a row, their state closing in meanwhile). Static:
// copied at each refinement, allocating nothing.
struct SwingRecord {
    int N = 0;
    int k = -1;
    std::array<double, MAX_NUM_MESHPOINTS> x;
    NodeLevels levels;
};
std::array<SwingRecord, 2> swingRecords;
// Changes of the levels (kT) up to which a state that came back with its mesh is the same state.
constexpr double kSameCycleState = 1e-9;
// Cycles in a row of the mesh and the state together after which the run cannot converge.
constexpr int kRepeatedCycles = 10;

// The start of outer iteration k: the carriers' offsets of the ad-hoc form, the coupling scheme
// used, and at the last Gummel iteration the levels a drift is measured from. Returns the scheme.
int StartOuterIteration(CalculationVariables& cv, ConvergenceParameters& s, int k, const OuterRun& run) {
    if (s.uv_style == UV_AD_HOC) Set_an_And_ap(cv, cv.an, cv.ap);
    int scheme = s.couplingscheme;
    if (scheme == kGummelThenCoupled)
        scheme = k < s.maxiter_beforecoupling || run.coupledGaveUp ? kGummel : kFullyCoupled;
    s.couplingscheme_used = scheme;
    if (scheme == kGummel && (k == s.maxiter || searchingDriftingRegion)) {
        driftNodes = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
        driftStart.Keep(cv, driftNodes);
        driftLevelsKept = true;
    }
    return scheme;
}

// The Poisson sub-iteration of outer iteration k, its update damped where the damping is on; where
// it is off, a reversal that the damping would have cut is counted.
int PotentialSubIteration(CalculationVariables& cv, OuterRun& run, int k, OuterChanges& c) {
    const bool watched = k > kDampedFrom;
    if (watched) KeepPotentialBeforeUpdate(cv);
    if (dc_Gummel_iteration_psi(cv, 0, &run.psiSteps) == -1 || cv.iter_psi == -1) return -1;
    c.psi = cv.iter_psi > 0;
    if (watched) DampOrWatchPotentialUpdate(cv, run.haveLastChange);
    return 0;
}

// The fully coupled iteration, followed by a pass of the separate sub-iterations where its steps
// met intraband tunnelling.
int CoupledSubIteration(CalculationVariables& cv, OuterRun& run, OuterChanges& c) {
    if (fully_coupled_iteration(cv, &run.electronSteps) == -1 || cv.iter_psi == -1) return -1;
    // A refinement at one of its steps leaves the state the current test saved on another mesh:
    // it is not averaged with.
    if (CoupledIterationRefinedTheMesh()) run.meshChangedSinceSave = true;
    // As for the Gummel sub-iterations, a coupled iteration that needed more than its first step
    // has changed the state, and the loop goes on until one converges at once. The last update
    // of a converging Newton run leaves an error of its square: on fine intervals where the
    // current is a small difference of large fluxes, that error can still swamp the current,
    // and one more step removes it.
    c.psi = c.electrons = c.holes = cv.iter_psi > 0;
    run.trapsChanged = false;
    // The coupled Jacobian holds the derivatives of the tunnelling terms in the carrier
    // variables but not in the potential: near the solution its steps shrink only linearly,
    // and a step below the tolerance can leave the current far from uniform. A pass of the
    // separate sub-iterations, each with its exact Jacobian, follows; the loop goes on until
    // neither changes the state.
    if (CoupledStepHadIntrabandTunnelling()) {
        if (dc_Gummel_iteration_psi(cv, 0, &run.psiSteps) == -1 || cv.iter_psi == -1) return -1;
        c.psi = c.psi || cv.iter_psi > 0;
        if (dc_Gummel_iteration_u_or_v(cv, KIND_ELECTRONS, &run.electronSteps) == -1 || cv.iter_u == -1) return -1;
        c.electrons = c.electrons || cv.iter_u > 0;
        if (dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, &run.holeSteps) == -1 || cv.iter_v == -1) return -1;
        c.holes = c.holes || cv.iter_v > 0;
    }
    return 0;
}

// The carriers' sub-iterations of the Gummel schemes: both carriers in one (scheme 12) or one
// after the other.
int CarrierSubIterations(CalculationVariables& cv, OuterRun& run, int scheme, OuterChanges& c) {
    if (scheme == kScheme12) {
        if (dc_Gummel_iteration_uv(cv, &run.electronSteps) == -1 || cv.iter_u == -1) return -1;
        c.electrons = c.holes = cv.iter_u > 0;
        return 0;
    }
    if (dc_Gummel_iteration_u_or_v(cv, KIND_ELECTRONS, &run.electronSteps) == -1 || cv.iter_u == -1) return -1;
    c.electrons = cv.iter_u > 0;
    if (dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, &run.holeSteps) == -1 || cv.iter_v == -1) return -1;
    c.holes = cv.iter_v > 0;
    return 0;
}

// The adaptive mesh's refinement after the sub-iterations of outer iteration k: records whether the
// mesh and the state came back to those of two outer iterations ago, and a refinement that alone
// changed anything more often than allowed no longer counts as a change.
void RefineOuterMesh(CalculationVariables& cv, OuterRun& run, int k, OuterChanges& c) {
    const int nodesBefore = cv.mesh.N;
    int& meshFlag = c.meshFlag;
    // The next outer iteration's potential run forms the Bernoulli values of a new mesh; the loop
    // forms them itself before anything else reads them.
    meshFlag = RecalculateIntervals(cv, true);
    {
        // Whether the mesh and the state came back to those of two outer iterations ago.
        const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
        SwingRecord& r = swingRecords[static_cast<std::size_t>(k % 2)];
        bool same = false;
        if (meshFlag == 1 && run.lastMeshChange == k - 1 && cv.mesh.N == run.nodesTwoAgo && r.k == k - 2 && r.N == N &&
            std::equal(r.x.begin(), r.x.begin() + N, cv.mesh.x.begin())) {
            same = r.levels.LargestChange(cv, N) <= kSameCycleState;
        }
        run.repeatedCycles = same ? run.repeatedCycles + 1 : 0;
        if (meshFlag == 1) {
            r.N = N;
            r.k = k;
            std::copy_n(cv.mesh.x.begin(), N, r.x.begin());
            r.levels.Keep(cv, N);
        }
    }
    if (meshFlag == 1) {
        run.lastMeshChange = k;
        run.nodesTwoAgo = nodesBefore;
    }
    if (meshFlag == -1) issueMeshWarning = 0;
    if (meshFlag == 1) run.meshChangedSinceSave = true;
    if (meshFlag == 1) run.haveLastChange = false;
    if (meshFlag == 1 && !c.psi && !c.electrons && !c.holes && !run.trapsChanged) {
        if (++run.meshOnly > run.meshOnlyLimit) meshFlag = 0;
    } else {
        run.meshOnly = 0;
    }
}

// The change of the current below which the current test ends the outer iteration, at current J.
double CurrentTestBound(const ConvergenceParameters& s, double J) {
    const double rel = s.termination_J_rel * std::fabs(J);
    return rel > s.termination_J_abs ? rel : s.termination_J_abs;
}

// The current test of an outer iteration past K0: whether the outer iteration ends (the current
// settled, or a state that stopped moving with a negligible current where that stops it). A current
// that swings back is averaged with the state saved before; the state is saved for the next test.
bool CurrentTestEnds(CalculationVariables& cv, OuterRun& run, const OuterChanges& c) {
    const ConvergenceParameters& s = run.s;
    extraheer_stroom(&cv, -2);
    if (!Moved(c, run.trapsChanged) && CurrentsNegligible(cv)) {
        if (!run.stalled) ++stalledOnNegligibleCurrent;
        run.stalled = true;
        if (negligibleCurrentStop) return true;
    }
    double J = cv.J_median;
    const double T = CurrentTestBound(s, J);
    if (std::fabs(J - run.J1) < T && cv.J_converged == 1) return true;
    // A current swinging back towards its value of two iterations ago: average with the saved
    // state, but only on the mesh that state was saved on.
    if (run.saved != nullptr && std::fabs(J - run.J1) > std::fabs(J - run.J2) && std::fabs(J - run.J2) < 1e10 * T &&
        !run.meshChangedSinceSave) {
        AverageDynamicVariables(*run.saved, cv);
        extraheer_stroom(&cv, -2);
        J = cv.J_median;
    }
    run.J2 = run.J1;
    run.J1 = J;
    if (run.saved == nullptr) run.saved = std::make_unique_for_overwrite<NodeVariables>();
    SaveNodeVariables(cv, *run.saved);
    run.meshChangedSinceSave = false;
    return false;
}

// The largest change of the levels (kT) over an outer iteration up to which a state that moved nothing
// counts as not changing: the rounding of the levels and of the sub-iterations' last steps.
constexpr double kStationaryChange = 1e-12;

// Whether the run's state stopped changing past the start of its current test: this outer iteration
// and the two before it moved nothing, and the levels changed by at most kStationaryChange over
// each of the last two. The levels are kept where an outer iteration moved nothing.
bool StationaryPastTheTest(const CalculationVariables& cv, OuterRun& run, const OuterChanges& c) {
    static NodeLevels last;
    if (Moved(c, run.trapsChanged)) {
        run.stationaryIterations = 0;
        run.keptNodes = 0;
        return false;
    }
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const bool same = N > 0 && run.keptNodes == N && last.LargestChange(cv, N) <= kStationaryChange;
    run.stationaryIterations = same ? run.stationaryIterations + 1 : 0;
    last.Keep(cv, N);
    run.keptNodes = N;
    return run.stationaryIterations >= 2;
}

// Whether a trial of the search along a drifting region ends after outer iteration k (see
// kTrialSpan): records the iteration's shift and judges the last kTrialSpan + 1 of them.
bool TrialShiftsOnPastItsLimit(const CalculationVariables& cv, const ConvergenceParameters& s, int k, OuterRun& run) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    double& shift = run.trialShifts[static_cast<std::size_t>(k % (kTrialSpan + 1))];
    shift = driftLevelsKept && driftNodes == N ? DriftDirection(cv, N, nullptr) : 0.0;
    if (k < kTrialIterations || !(shift > 0.0)) return false;
    const double earlier = run.trialShifts[static_cast<std::size_t>((k + 1) % (kTrialSpan + 1))];
    if (!(earlier > 0.0)) return false;
    const double ratio = std::pow(shift / earlier, 1.0 / kTrialSpan);
    if (ratio >= 1.0) return true;
    // The outer iterations the shift needs to fall below the tolerance at this ratio.
    const double needed = std::log(s.termination_psi / shift) / std::log(ratio);
    return k + needed > s.maxiter;
}

// The end of an outer iteration run after k outer iterations: the counts, a drifting region
// searched where the Gummel iteration drifted at its limit, a floating region balanced, and the
// iteration count reported (-1 where the run did not converge or the balance does not hold).
int FinishOuterIteration(CalculationVariables& cv, const ConvergenceParameters& s, int k, bool unmoved,
                         bool cycling) {
    if (cycling) {
        ++cyclingRunsEnded;
        cv.iter_all = -1;
        return 0;
    }
    if (balancingFloatingRegion) {
        cv.iter_all = k < s.maxiter ? k : -1;
        return 0;
    }
    if (k >= s.maxiter && driftLevelsKept && !searchingDriftingRegion && s.couplingscheme_used == kGummel) {
        if (driftNodes == std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS) && DriftDirection(cv, driftNodes, nullptr) > 0.0)
            ++driftsAtTheLimit;
        if (SecondCarrierRunsAllowed()) {
            driftLevelsKept = false;
            SearchDriftingRegion(cv);
            return 0;
        }
    }
    const int damped = DampedOuterIterations();
    // A stack with a tunnel junction whose outer iteration crept to its limit (the floating region
    // drifting towards the balance a step at a time) is balanced as well: a balanced state that
    // its trial solved is a solution.
    bool balancedAtLimit = false;
    if (BandToBandCouplings(cv, nullptr) > 0 && (k < s.maxiter || HasTunnelJunction(cv)))
        balancedAtLimit = BalanceFloatingRegion(cv) && k >= s.maxiter;
    SetDampedOuterIterations(damped);
    cv.iter_all = (k < s.maxiter || balancedAtLimit) && BalanceHolds(cv, damped > 0) && !(unmoved && CurrentUnresolved(cv))
                      ? k
                      : -1;
    gummelAtItsLimit = cv.iter_all == -1 && k >= s.maxiter && s.couplingscheme_used == kGummel;
    return 0;
}

}  // namespace

void FormCurrentTermsOfNewMesh(CalculationVariables& cv) {
    if (solveHook != nullptr) return;
    if (cv.tunneling_active == 0 && calculation_of_current != 2) return;
    UpdateAllRecombination(cv, 0);
    UpdateTunnellingTermsOnly(cv);
}

bool StackedThroughTunnelJunction(const CalculationVariables& cv) { return HasTunnelJunction(cv); }

int LastNodeLeftOfTunnelJunction(const CalculationVariables& cv) {
    static std::array<double, 3 * MAX_NUM_MESHPOINTS> shares;
    return FloatingRegionOf(cv, shares.data());
}

void SaveNodeVariables(const CalculationVariables& cv, NodeVariables& saved) { CopyBlock(cv, saved); }
void RestoreNodeVariables(const NodeVariables& saved, CalculationVariables& cv) { CopyBlock(saved, cv); }

void AverageDynamicVariables(const NodeVariables& saved, CalculationVariables& cv) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int i = 0; i < N; ++i) {
        cv.psi[i] = 0.5 * cv.psi[i] + 0.5 * saved.psi[i];
        cv.EFn[i] = 0.5 * cv.EFn[i] + 0.5 * saved.EFn[i];
        cv.EFp[i] = 0.5 * cv.EFp[i] + 0.5 * saved.EFp[i];
        CarrierVariablesFromLevels(cv, i);
    }
    update_psivar(cv);
}

CouplingSchemeFor::CouplingSchemeFor(ConvergenceParameters& settings, int scheme)
    : settings_(settings), former_(settings.couplingscheme) {
    settings.couplingscheme = scheme;
}

CouplingSchemeFor::~CouplingSchemeFor() { settings_.couplingscheme = former_; }

int dc_Gummel_iteration_all(CalculationVariables& cv) {
    gummelAtItsLimit = false;
    if (solveHook != nullptr) {
        FormBernoulliValuesBehind(cv);
        return solveHook->SteadyStateSolve(cv);
    }
    // A stack of sub-cells joined by a tunnel junction solves with carrier variables that hold no
    // offsets: the minority densities next to the junction lie far below the rounding of an offset
    // variable, where the carrier iteration steps to and fro at its last digit and never converges.
    std::optional<CarrierVariablesWithoutOffsets> exactCarriers;
    if (HasTunnelJunction(cv)) exactCarriers.emplace();
    DropCarrierOffsets(cv);
    const CarrierFormScope forms;
    ConvergenceParameters& s = cv.calcParas->convParas;
    OuterRun run(s);
    const RefinementChurnWatch churnWatch;
    AdaptiveMeshSettings(s, run.adaptiveMesh, run.meshOnlyLimit);
    if (searchingDriftingRegion || balancingFloatingRegion) run.adaptiveMesh = false;
    run.K0 = std::max(2, static_cast<int>(0.2 * s.maxiter));

    cv.iter_all = 0;
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    cv.max_dpsi = cv.max_dEFn = cv.max_dEFp = 1e30;
    run.J1 = run.J2 = cv.J_median;
    SetDampedOuterIterations(0);
    driftLevelsKept = false;
    swingRecords[0].k = swingRecords[1].k = -1;
    // Each outer iteration: the scheme, the potential's and the carriers' sub-iterations, the mesh
    // and the traps, a damping where the Gummel iterations alternate; then the mesh's cycles, the
    // limit, past K0 (or once damped) the current test, before it the test that nothing moved.
    int k = 0;
    for (;;) {
        ++k;
        cv.iter_all = k;
        const int scheme = StartOuterIteration(cv, s, k, run);
        // Only the potential's run may start from Bernoulli values a bias estimate left behind.
        if (scheme == kFullyCoupled) FormBernoulliValuesBehind(cv);
        OuterChanges changed;
        if (scheme != kFullyCoupled && PotentialSubIteration(cv, run, k, changed) == -1) return -1;
        if (scheme == kFullyCoupled) {
            const bool switching = s.couplingscheme == kGummelThenCoupled;
            if (switching && !run.switchKept) {
                KeepSwitchOverState(cv);
                run.switchKept = true;
            }
            if (CoupledSubIteration(cv, run, changed) == -1) {
                if (!switching) return -1;
                // The switch-over failed: the run goes on from the state the Gummel iterations had
                // reached, on their mesh, as the Gummel scheme, for the outer iterations it has left.
                if (!ReturnToSwitchOverState(cv)) return -1;
                run.coupledGaveUp = true;
                run.meshChangedSinceSave = true;
                ++switchOversFailed;
                if (k >= s.maxiter) break;
                continue;
            }
        } else if (CarrierSubIterations(cv, run, scheme, changed) == -1) {
            return -1;
        }
        if (scheme != kFullyCoupled) {
            if (run.adaptiveMesh) RefineOuterMesh(cv, run, k, changed);
            IterateFt(cv);
            run.trapsChanged = cv.iter_Ft > 1;
        }

        // A Gummel run stepping to and fro between two states before the current test starts goes on
        // with its outer iterations damped to its end (past that start, a run not yet damped has the
        // test's averaging of a current that swings back).
        if (scheme != kFullyCoupled && (k <= run.K0 || run.alternation.Damping()) && !balancingFloatingRegion &&
            !searchingDriftingRegion && !OuterPotentialDamped())
            run.alternation.Step(cv, k, run.lastMeshChange);
        if (run.repeatedCycles >= kRepeatedCycles) {
            run.cycling = true;
            break;
        }
        if (k >= s.maxiter) break;
        if (scheme == kGummel && searchingDriftingRegion && TrialShiftsOnPastItsLimit(cv, s, k, run)) {
            ++trialsEndedEarly;
            k = s.maxiter;
            break;
        }
        // A trial of the floating region's balance ends where nothing moves: its current is not
        // uniform by design (the jump is what the trial measures).
        if ((k > run.K0 || run.alternation.Damping()) && !(balancingFloatingRegion && !Moved(changed, run.trapsChanged))) {
            FormBernoulliValuesBehind(cv);
            if (run.lastMeshChange == k) FormCurrentTermsOfNewMesh(cv);
            if (CurrentTestEnds(cv, run, changed)) break;
            // A state that no longer changes fails the current test at every later outer iteration as
            // it does now: each makes the same state again. Where the sub-iterations moved nothing
            // (steps below their tolerances, which a creeping state can still take to convergence),
            // and the levels changed by no more than kStationaryChange, three outer iterations in a
            // row (the first may have averaged the state with the saved one), the run ends as at its
            // limit; not where a drift at the limit would be searched (the search starts from the
            // last iteration's change, however small).
            if (StationaryPastTheTest(cv, run, changed) && !SecondCarrierRunsAllowed()) {
                ++runsStationaryBeforeTheLimit;
                k = s.maxiter;
                break;
            }
            // A continuation, or a damped run, whose current stopped settling ends (not where a drift
            // at the limit would be searched).
            if ((run.coupledGaveUp || run.alternation.Damping()) && !SecondCarrierRunsAllowed() &&
                run.settling.Stalled(run.J1, CurrentTestBound(s, run.J1))) {
                run.stalledContinuation = true;
                break;
            }
            continue;
        }
        if (!Moved(changed, run.trapsChanged)) {
            run.unmoved = true;
            break;
        }
    }
    FormBernoulliValuesBehind(cv);
    if (run.stalledContinuation) {
        cv.iter_all = -1;
        return 0;
    }
    return FinishOuterIteration(cv, s, k, run.unmoved, run.cycling);
}

namespace {

// The states of StateAlternation: the levels at the end of the last two outer iterations (by
// parity), the iteration and node count of each, and the run that kept them.
struct AlternationStates {
    struct Kept {
        int k = -1;
        int N = 0;
        NodeLevels levels;
    };
    int owner = -1;
    std::array<Kept, 2> kept;
};
AlternationStates& Alternation() {
    static const std::unique_ptr<AlternationStates> states = std::make_unique<AlternationStates>();
    return *states;
}
int alternationRuns = 0;
long alternationsDamped = 0;

}  // namespace

StateAlternation::StateAlternation() : id_(++alternationRuns) {}

bool StateAlternation::Step(CalculationVariables& cv, int k, int lastMeshChange) {
    AlternationStates& r = Alternation();
    if (r.owner != id_) {
        r.owner = id_;
        r.kept[0].k = r.kept[1].k = -1;
        inARow_ = 0;
        damping_ = false;
        fraction_ = 1.0;
    }
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    AlternationStates::Kept &same = r.kept[static_cast<std::size_t>(k % 2)],
                            &last = r.kept[static_cast<std::size_t>(1 - k % 2)];
    const bool lastOnMesh = lastMeshChange <= k - 1 && last.k == k - 1 && last.N == N;
    bool damped = false;
    if (damping_ && lastOnMesh) {
        const double f = fraction_, g = 1.0 - fraction_;
        const NodeLevels& b = last.levels;
        for (int i = 0; i < N; ++i) {
            cv.psi[i] = g * b.psi[i] + f * cv.psi[i];
            cv.EFn[i] = g * b.EFn[i] + f * cv.EFn[i];
            cv.EFp[i] = g * b.EFp[i] + f * cv.EFp[i];
            CarrierVariablesFromLevels(cv, i);
        }
        update_psivar(cv);
        damped = true;
    }
    if (lastOnMesh && lastMeshChange <= k - 2 && same.k == k - 2 && same.N == N) {
        const double one = last.levels.LargestChange(cv, N), two = same.levels.LargestChange(cv, N);
        inARow_ = one > kLeastStep && two <= kShare * one ? inARow_ + 1 : 0;
        if (inARow_ >= kRepeats) {
            inARow_ = 0;
            if (!damping_) {
                damping_ = true;
                fraction_ = 0.5;
                ++alternationsDamped;
                return Step(cv, k, lastMeshChange);
            }
            // The damped iterations alternate as well: the map's slope lies below -3 there.
            fraction_ = std::max(kLeastFraction, 0.5 * fraction_);
        }
    } else {
        inARow_ = 0;
    }
    same.levels.Keep(cv, N);
    same.N = N;
    same.k = k;
    return damped;
}

long AlternationsDamped() { return alternationsDamped; }

bool CurrentSettling::Stalled(double J, double bound) {
    if (count_ == 0) {
        low_ = high_ = J;
        bound_ = bound;
    }
    low_ = std::min(low_, J);
    high_ = std::max(high_, J);
    bound_ = std::max(bound_, bound);
    if (++count_ < kWindow) return false;
    count_ = 0;
    const double spread = high_ - low_;
    const bool progress = spread < bound_ || spread < kLeastProgress * leastSpread_;
    leastSpread_ = std::min(leastSpread_, spread);
    withoutProgress_ = progress ? 0 : withoutProgress_ + 1;
    return withoutProgress_ >= kWindowsWithoutProgress;
}

SealedRegionSearch::SealedRegionSearch() : before_(sealedRegionSearch) { sealedRegionSearch = true; }
SealedRegionSearch::~SealedRegionSearch() { sealedRegionSearch = before_; }
long SolvesDriftingAtTheLimit() { return driftsAtTheLimit; }

StopOnNegligibleCurrent::StopOnNegligibleCurrent() : before_(negligibleCurrentStop) { negligibleCurrentStop = true; }
StopOnNegligibleCurrent::~StopOnNegligibleCurrent() { negligibleCurrentStop = before_; }
long SolvesStalledOnNegligibleCurrent() { return stalledOnNegligibleCurrent; }

long SwitchOversFailed() { return switchOversFailed; }
bool GummelIterationsEndedAtTheirLimit() {
    return solveHook != nullptr ? solveHook->GummelAtItsLimit() : gummelAtItsLimit;
}
long RunsEndedCycling() { return cyclingRunsEnded; }
long RunsStationaryBeforeTheLimit() { return runsStationaryBeforeTheLimit; }
long SearchTrialsEndedEarly() { return trialsEndedEarly; }
bool MeshHeldForTrials() { return balancingFloatingRegion || searchingDriftingRegion; }

void AdaptiveMeshSettings(const ConvergenceParameters& settings, bool& adaptive, int& meshOnlyLimit) {
    if (runHooks.meshSettings != nullptr) {
        runHooks.meshSettings(settings, adaptive, meshOnlyLimit);
        return;
    }
    adaptive = settings.recalculate_mesh == 1;
    meshOnlyLimit = settings.maxmeshchanges;
}
