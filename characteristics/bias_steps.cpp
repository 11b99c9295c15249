#include "characteristics/bias_steps.h"
#include "characteristics/bias_estimates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "characteristics/equilibrium.h"
#include "characteristics/last_tries.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/diagnostics.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/run_hooks.h"
#include "physics/bernoulli.h"
#include "physics/intraband_tunnelling.h"
#include "solver/continuity_iteration.h"
#include "solver/coupled_iteration.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/reference_densities.h"
#include "solver/solved_state.h"
#include "solver/solver_counters.h"
#include "solver/solver_state.h"
#include "ui/format.h"

namespace {

// The memory of the sweep under way, if any.
SchemeOfLastWalk* rememberedScheme = nullptr;

// The schemes a walk tries in turn, each with its own halvings: the chosen scheme, then the other
// family's. Where the sweep's last walk was carried only by one of the other family's, that one
// comes first, then the chosen scheme, then the rest.
struct WalkSchemes {
    int scheme[3] = {0, 0, 0};
    int count = 0;
};
WalkSchemes WalkSchemesFor(int chosen, int remembered) {
    const LastResortSchemes other = LastResortSchemesFor(chosen);
    const bool known = remembered != 0 &&
                       std::find(other.scheme, other.scheme + other.count, remembered) != other.scheme + other.count;
    WalkSchemes w;
    w.scheme[w.count++] = known ? remembered : chosen;
    if (known) w.scheme[w.count++] = chosen;
    for (int i = 0; i < other.count; ++i)
        if (!known || other.scheme[i] != remembered) w.scheme[w.count++] = other.scheme[i];
    return w;
}

constexpr double kSameVoltage = 1e-9;  // V

// A walk's retries stop once the walk has done more than kRetryBudget times the work of the
// costliest walk its sweep solved without a retry, or kRetryBudget times kLeastWalkWork
// (kLeastRetryWork) where the sweep has none yet (or no sweep is under way).
constexpr long kRetryBudget = 100;
constexpr long kLeastWalkWork = kLeastRetryWork / kRetryBudget;
// The share of that bound after which a walk's retries may give way to the walks again from the
// branch start (WalkRetries::GiveWay).
constexpr long kGiveWayShare = 10;
// A voltage sub-step that fails is halved at most this often before the walk gives up; a sub-step
// below 0.1 mV (a solve again at the same voltage) is not halved.
constexpr int kStepHalvings = 4;
constexpr double kSmallestHalvedStep = 1e-4;  // V

int Nodes(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

bool Failed(const CalculationVariables& cv, int result) { return cv.iter_all == -1 || result == -1; }

// What a retry starts from again when a solve fails: the potential, the carrier variables and the
// quasi-Fermi levels of every node, the bias and the mesh they lie on. Two fixed buffers, the voltage
// step's and the fully coupled solve's inside it: where the solve converges (the normal path) a step
// copies a few arrays of the mesh's length and allocates nothing.
struct KeptSolution {
    int N = 0;
    std::array<int, MAX_NUM_LAYERS> firstPoint{}, lastPoint{};
    std::array<double, MAX_NUM_MESHPOINTS> x{}, psi{}, u{}, v{}, EFn{}, EFp{};
    double Va = 0.0, an = 0.0, ap = 0.0;
    int iter_all = 0, iter_psi = 0, iter_u = 0, iter_v = 0;
};
enum KeptSlot { KEPT_STEP = 0, KEPT_SOLVE = 1 };

const KeptSolution& Keep(const CalculationVariables& cv, KeptSlot slot) {
    static std::array<KeptSolution, 2> kept;
    KeptSolution& k = kept[slot];
    k.N = Nodes(cv);
    k.firstPoint = cv.mesh.firstPoint;
    k.lastPoint = cv.mesh.lastPoint;
    std::copy_n(cv.mesh.x.begin(), k.N, k.x.begin());
    std::copy_n(cv.psi.begin(), k.N, k.psi.begin());
    std::copy_n(cv.u.begin(), k.N, k.u.begin());
    std::copy_n(cv.v.begin(), k.N, k.v.begin());
    std::copy_n(cv.EFn.begin(), k.N, k.EFn.begin());
    std::copy_n(cv.EFp.begin(), k.N, k.EFp.begin());
    k.Va = cv.Va;
    k.an = cv.an;
    k.ap = cv.ap;
    k.iter_all = cv.iter_all;
    k.iter_psi = cv.iter_psi;
    k.iter_u = cv.iter_u;
    k.iter_v = cv.iter_v;
    return k;
}

bool SameMesh(const CalculationVariables& cv, const KeptSolution& k) {
    return cv.mesh.N == k.N && std::equal(k.x.begin(), k.x.begin() + k.N, cv.mesh.x.begin());
}

// Puts the mesh of `k` back in place of the one a failed solve has refined, the state carried onto
// it as a refinement carries it (material properties, occupations, generation). False when it does
// not fit.
bool ReturnToKeptMesh(CalculationVariables& cv, const KeptSolution& k) {
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (k.N < 2 || L == 0) return false;
    static MeshData earlier;  // the failure path only; too large for the stack
    earlier = MeshData{};
    earlier.N = k.N;
    earlier.numberOfLayers = L;
    for (int l = 0; l < L; ++l) {
        earlier.firstPoint[l] = k.firstPoint[l];
        earlier.lastPoint[l] = k.lastPoint[l];
        earlier.pointsInLayer[l] = k.lastPoint[l] - k.firstPoint[l] + 1;
    }
    std::copy_n(k.x.begin(), k.N, earlier.x.begin());
    for (int i = 0; i + 1 < k.N; ++i) earlier.h[i] = k.x[i + 1] - k.x[i];
    return ReturnToMesh(cv, earlier) == 1;
}

// Puts back what was kept before a failed solve, on the mesh it was kept on: a mesh the failed
// solve has refined is first put back. False when that cannot be done, and the failure stands.
bool GoBack(CalculationVariables& cv, const KeptSolution& k) {
    if (!SameMesh(cv, k) && !ReturnToKeptMesh(cv, k)) return false;
    std::copy_n(k.psi.begin(), k.N, cv.psi.begin());
    std::copy_n(k.u.begin(), k.N, cv.u.begin());
    std::copy_n(k.v.begin(), k.N, cv.v.begin());
    std::copy_n(k.EFn.begin(), k.N, cv.EFn.begin());
    std::copy_n(k.EFp.begin(), k.N, cv.EFp.begin());
    SetVoltage(cv, k.Va);
    cv.an = k.an;
    cv.ap = k.ap;
    cv.iter_all = k.iter_all;
    cv.iter_psi = k.iter_psi;
    cv.iter_u = k.iter_u;
    cv.iter_v = k.iter_v;
    update_psivar(cv);
    return true;
}

// Whether a solved state's current agrees with the balance of its own terms; the current records
// of the state are left as the solve left them.
bool ConsistentState(CalculationVariables& cv) {
    const double median = cv.J_median, deviation = cv.J_deviation;
    const int converged = cv.J_converged;
    ExtractSolvedStateCurrents(&cv, -2);
    const bool consistent = SolvedStateIsConsistent(cv) == 1;
    cv.J_median = median;
    cv.J_deviation = deviation;
    cv.J_converged = converged;
    return consistent;
}

// The fallbacks of one steady-state solve under the fully coupled scheme, in their order: a solve
// that fails, or that ends on a state whose current disagrees with the balance of its own terms (a
// state the sweep would refuse), is made once more from the same start with Gummel iterations
// before the coupling (the Newton iteration of the coupled system converges only close to the
// solution). When that fails as well and nothing else will be tried (`lastResort`: no smaller
// step), the Gummel iterations are run to their end and the coupled iteration starts from their
// solution: the point is the coupled scheme's only when its own iteration converges there, so that
// it converges wherever the Gummel scheme does. Where that fails too and the point is lost otherwise
// (`ownClampsLast`: a voltage step's last try, not a working point that a light ramp may still
// reach), the coupled iteration is made once more from the same start with each carrier limited by
// its own clamp rather than by the one step factor (which a negligible density behind a band step
// can cut to nothing at every step). Each starts from the state the solve started from. These are
// the solve's stages of kLastTries (characteristics/last_tries.h), in its order.
struct SolveFallback {
    LastTry stage;
    bool (*left)(bool lastResort, bool ownClampsLast);
    int (*solve)(CalculationVariables& cv, ConvergenceParameters& s);
};

constexpr SolveFallback kSolveFallbacks[] = {
    {LastTry::GummelBeforeTheCoupling, [](bool, bool) { return true; },
     [](CalculationVariables& cv, ConvergenceParameters& s) {
         s.couplingscheme = kGummelThenCoupled;
         const int r = dc_Gummel_iteration_all(cv);
         s.couplingscheme = kFullyCoupled;
         return r;
     }},
    {LastTry::CoupledFromTheGummelSolution, [](bool lastResort, bool) { return lastResort; },
     [](CalculationVariables& cv, ConvergenceParameters& s) {
         s.couplingscheme = kGummel;
         int r = dc_Gummel_iteration_all(cv);
         s.couplingscheme = kFullyCoupled;
         if (!Failed(cv, r)) r = dc_Gummel_iteration_all(cv);
         return r;
     }},
    {LastTry::EachCarrierClampedOnItsOwn, [](bool, bool ownClampsLast) { return ownClampsLast; },
     [](CalculationVariables& cv, ConvergenceParameters&) {
         const CarriersClampedOnTheirOwn own;
         return dc_Gummel_iteration_all(cv);
     }},
};
static_assert(InTableOrder(kSolveFallbacks, [](const SolveFallback& f) { return f.stage; }, LastTryScope::Solve));

// The solve's own try: the coupled iteration from the solve's start. Returns as
// dc_Gummel_iteration_all; `needed` whether the fallbacks are: it failed, or its state disagrees with
// the balance of its own terms.
int CoupledTry(CalculationVariables& cv, bool& needed) {
    const int r = dc_Gummel_iteration_all(cv);
    needed = Failed(cv, r) || !ConsistentState(cv);
    return r;
}

// One steady-state solve at the state's bias, under the fully coupled scheme with the fallbacks of
// kSolveFallbacks that are left. With a `memory` (the walk of a sweep's branch under the fully
// coupled scheme as the chosen one) whose coupled iteration has failed where the Gummel iterations
// before the coupling carried the solve (SchemeOfLastWalk::GummelFirst), the solve tries these
// first and its own coupled try next, the rest in their order: the same tries, the one that carried
// the last solves first. Where the coupled iteration is a last try of a Gummel scheme, whose
// iterations failed, it keeps its order. Returns as dc_Gummel_iteration_all.
int SteadyStateSolve(CalculationVariables& cv, bool lastResort, bool ownClampsLast,
                     SchemeOfLastWalk::GummelFirst* memory = nullptr,
                     SchemeOfLastWalk::GummelFirst* ownClampsMemory = nullptr) {
    ConvergenceParameters& s = cv.calcParas->convParas;
    if (s.couplingscheme != kFullyCoupled) return dc_Gummel_iteration_all(cv);
    FormBernoulliValuesBehind(cv);
    const KeptSolution& kept = Keep(cv, KEPT_SOLVE);
    const SolveFallback& gummel = kSolveFallbacks[0];
    static_assert(kSolveFallbacks[0].stage == LastTry::GummelBeforeTheCoupling);
    const SolveFallback& ownClamps = kSolveFallbacks[std::size(kSolveFallbacks) - 1];
    static_assert(kSolveFallbacks[std::size(kSolveFallbacks) - 1].stage == LastTry::EachCarrierClampedOnItsOwn);
    const long workAtStart = SolverWork();
    int r = 0;
    bool needed = true;
    // Whether the Gummel iterations before the coupling failed their switch-over and went on as the
    // Gummel scheme to their limit: the coupled iteration from the Gummel scheme's solution would
    // then make the same Gummel iterations from the same start (one more) and reach no solution to
    // go on from; it is left out.
    bool gummelAtItsLimit = false;
    const auto solveBy = [&](const SolveFallback& stage) {
        r = stage.solve(cv, s);
        if (&stage == &gummel) gummelAtItsLimit = GummelIterationsEndedAtTheirLimit();
    };
    // The stage that carried the branch's last solves, tried first: its result where it converges,
    // or where the kept state cannot be put back after it.
    const auto takenFirst = [&](const SolveFallback& stage, SchemeOfLastWalk::GummelFirst& m) -> std::optional<int> {
        const long before = SolverWork();
        solveBy(stage);
        if (!Failed(cv, r)) {
            m.CarriedFirst(SolverWork() - before);
            return r;
        }
        // It no longer carries the branch: the usual order comes first again (else a stage that
        // fails at every solve would be tried first at each, its count never running down).
        m.FailedFirst();
        if (!GoBack(cv, kept)) return r;
        return std::nullopt;
    };
    // Each carrier clamped on its own, then the Gummel iterations, where they carried the branch's
    // last solves: not tried again among the fallbacks.
    const bool ownClampsTried = ownClampsMemory != nullptr && ownClampsMemory->Due();
    if (ownClampsTried)
        if (const std::optional<int> done = takenFirst(ownClamps, *ownClampsMemory)) return *done;
    const bool gummelTried = memory != nullptr && memory->Due();
    if (gummelTried)
        if (const std::optional<int> done = takenFirst(gummel, *memory)) return *done;
    r = CoupledTry(cv, needed);
    // The coupled iteration converges (again): the branch's solves start with it.
    if (!needed)
        for (SchemeOfLastWalk::GummelFirst* m : {memory, ownClampsMemory})
            if (m != nullptr && m->on) m->UsualOrderConverged();
    bool first = true;
    for (const SolveFallback& fallback : kSolveFallbacks) {
        if (!needed) break;
        if (&fallback == &gummel && gummelTried) continue;
        if (&fallback == &ownClamps && ownClampsTried) continue;
        const bool left = fallback.left(lastResort, ownClampsLast);
        if (!left) continue;
        if (fallback.stage == LastTry::CoupledFromTheGummelSolution && gummelAtItsLimit) continue;
        if (!GoBack(cv, kept)) {
            // Where the first cannot start from the kept state, the solve's own result stands.
            if (first) return r;
            continue;
        }
        first = false;
        const long failedWork = SolverWork() - workAtStart;
        solveBy(fallback);
        needed = Failed(cv, r);
        if (needed) continue;
        CountRescue(fallback.stage);
        // The coupled iteration failed where the Gummel iterations before it, or each carrier
        // clamped on its own, carried the solve: the branch's next solves start with that.
        if (&fallback == &gummel && memory != nullptr) memory->Carried(failedWork);
        if (&fallback == &ownClamps && ownClampsMemory != nullptr) ownClampsMemory->Carried(failedWork);
    }
    return r;
}

}  // namespace

void WalkMemory::GummelFirst::Carried(long failedWork) {
    interval = interval > 0 ? std::min(2 * interval, kMostGummelFirst) : kLeastGummelFirst;
    on = true;
    left = interval;
    failedBefore = failedWork;
    carriedSince = 0;
    failedOnce = false;
}

void WalkMemory::GummelFirst::CarriedFirst(long work) {
    if (left > 0) --left;
    carriedSince += work;
    failedOnce = false;
}

void WalkMemory::GummelFirst::FailedFirst() {
    if (!failedOnce && Due()) {
        failedOnce = true;
        return;
    }
    failedOnce = false;
    left = 0;
    failedBefore = 0;
}

long SolverWork() { return solverCounters.newtonSteps + solverCounters.gummelSteps; }

SchemeOfLastWalk::SchemeOfLastWalk() : outer_(rememberedScheme) { rememberedScheme = this; }
SchemeOfLastWalk::~SchemeOfLastWalk() { rememberedScheme = outer_; }

namespace {

int SolveAtTheBias(CalculationVariables* state, WalkMemory::GummelFirst* memory) {
    CalculationVariables& cv = *state;
    if (cv.iter_all == -1) {
        CONVERGENTIEFALING = 1;
        return -1;
    }
    if (!TunnelMassesUsable(cv, "Working point not calculated")) {
        CONVERGENTIEFALING = 1;
        return -1;
    }
    CONVERGENTIEFALING = 0;
    const int r = SteadyStateSolve(cv, true, false, memory);
    if (Failed(cv, r)) CONVERGENTIEFALING = 1;
    if (runHooks.solvedStateControls != nullptr) runHooks.solvedStateControls();
    return 0;
}

}  // namespace

int onder_belichting(CalculationVariables* cv) { return SolveAtTheBias(cv, nullptr); }

int SolveInSeries(CalculationVariables* cv, WalkMemory::GummelFirst& memory) { return SolveAtTheBias(cv, &memory); }

namespace {

// The starting estimate a walk begins from: the one that carried the sweep's last walk.
int RememberedEstimate() {
    return rememberedScheme != nullptr && rememberedScheme->estimate >= 0 ? rememberedScheme->estimate
                                                                          : versieschatting;
}

// What a walk has tried to get past a point where it would be cut, and what it tries next: the
// scheme it runs under, its starting estimate and the settings of the outer iteration it has
// switched on, each with the count of the failures that call for it when the walk began. Made when
// the walk begins, under the settings the sweep's last walk kept (`rememberedScheme`).
struct WalkRetries {
    explicit WalkRetries(ConvergenceParameters& s)
        : settings(s),
          chosen(s.couplingscheme),
          schemes(WalkSchemesFor(chosen, rememberedScheme != nullptr ? rememberedScheme->scheme : 0)),
          otherEstimates(OtherEstimatesThan(RememberedEstimate())),
          estimate(RememberedEstimate()),
          workAtStart(SolverWork()),
          budgetFrom(rememberedScheme != nullptr && rememberedScheme->retryWorkFrom >= 0
                         ? rememberedScheme->retryWorkFrom
                         : workAtStart),
          budget(kRetryBudget *
                 std::max(rememberedScheme != nullptr ? rememberedScheme->solvedWalkWork : 0L, kLeastWalkWork)) {
        markedBefore = MarkedCarrierRunFailures();
        refusedBefore = SecondCarrierRunsRefusedInARow();
        if (rememberedScheme != nullptr && rememberedScheme->secondRuns) {
            inEveryRun = rememberedScheme->secondRunsInEveryRun;
            secondRuns.emplace(inEveryRun);
        }
        stalledBefore = SolvesStalledOnNegligibleCurrent();
        if (rememberedScheme != nullptr && rememberedScheme->negligibleCurrentStop) negligibleStop.emplace();
    }

    std::optional<CouplingSchemeFor> coupled;  // a scheme other than the chosen one
    ConvergenceParameters& settings;
    const int chosen;  // the chosen coupling scheme
    const WalkSchemes schemes;
    int nextScheme = 1;  // the next of `schemes` to try
    const OtherEstimates otherEstimates;
    int nextEstimate = 0;        // the next of `otherEstimates` to try under the chosen scheme
    int nextBranchEstimate = 0;  // and under the scheme the walk began with
    int estimate;          // the starting estimate of the walk's steps
    const int ownEstimate = estimate;  // the one it began with
    // Whether its other estimates under the chosen scheme come before the schemes of the other
    // family (WalkMemory::estimatesBeforeSchemes).
    const bool estimatesFirst = rememberedScheme != nullptr && rememberedScheme->estimatesBeforeSchemes;
    std::optional<SecondCarrierRuns> secondRuns;
    bool inEveryRun = false;  // whether `secondRuns` has no bound in a row
    long markedBefore = 0, refusedBefore = 0;
    std::optional<StopOnNegligibleCurrent> negligibleStop;
    long stalledBefore = 0;
    const long workAtStart;  // SolverWork() when the walk began
    const long budgetFrom;   // the SolverWork() from which the bound counts
    const long budget;       // the work after which its retries stop
    int taken = 0;           // the retries taken so far
    LastTry lastTaken{};     // the last of them
    // The halvings of the sweep's step that the walk's first try starts from (its retries start from
    // the whole step), and the most that the try since its last retry needed.
    const int startHalvings =
        rememberedScheme != nullptr ? std::clamp(rememberedScheme->startHalvings, 0, kStepHalvings - 1) : 0;
    int halvingsNeeded = startHalvings;
    bool halvedToALastTry = false;  // whether a sub-step of those tries converged only as a last try
    long failedWork = 0;            // the work of the sub-steps of those tries that failed

    // Whether a scheme of the other family carried the sweep's last walk: the walk began under it.
    bool BranchUnderOtherFamily() const { return schemes.scheme[0] != chosen; }
    // Whether another starting estimate is left for the walk to V that goes back to `keptAt`.
    bool OtherEstimateLeft(double V, double keptAt) const {
        return nextEstimate < otherEstimates.count && std::fabs(V - keptAt) >= kSmallestHalvedStep;
    }
    long Work() const { return SolverWork() - workAtStart; }
    // The work counted against the bound: the walk's own, or that of the walks again from the branch
    // start where they share one (SchemeOfLastWalk::retryWorkFrom).
    long BudgetWork() const { return SolverWork() - budgetFrom; }
    bool OverBudget() const { return BudgetWork() > budget; }
    // Whether its retries give way to the walks again from the branch start: once the walk has
    // cost what the sweep asks (giveWayAfter) and a tenth of the bound of its retries, within which
    // retries that carry a point mostly do. A walk again moves the rest of the branch to a scheme
    // of the other family, and a branch that its chosen scheme carries with a few retries at a point
    // is best left with it.
    const long giveWayAfter = rememberedScheme != nullptr ? rememberedScheme->giveWayAfter : -1;
    bool GiveWay() const { return giveWayAfter >= 0 && Work() > std::max(giveWayAfter, budget / kGiveWayShare); }
};

}  // namespace

void TellRetry(const std::string& what, double V) {
    if (runHooks.pointRetry == nullptr) return;
    runHooks.pointRetry(ui::Format("V = %f[p4] Volt: %s", ShownVoltage(V, 4), what.c_str()));
}

namespace {

// Tells that the walk's retries to V stop at their bound.
void TellRetriesGivenUp(const WalkRetries& retries, double V) {
    TellRetry(
        ui::Format("retries given up after %i Newton steps (the bound: %i)", retries.BudgetWork(), retries.budget), V);
}

// The walk's retries give way (WalkRetries::GiveWay): the walk goes back to the state it kept, at
// `keptAt`, and says so to its sweep. False: the walk ends failed.
bool GiveWay(CalculationVariables& cv, const WalkRetries& retries, const KeptSolution& kept, double keptAt, double V) {
    if (!GoBack(cv, kept)) return false;
    FormBernoulliValuesBehind(cv);
    rememberedScheme->setAside = {true, keptAt, retries.Work()};
    TellRetry(
        ui::Format("retries set aside after %i Newton steps for the walk again from the branch start", retries.Work()),
        V);
    return false;
}

// A walk that would be cut goes on from the last state it kept under the schemes of the other
// family in turn, its steps made anew, and the chosen scheme is back when the walk ends: near flat
// band under high injection the Gummel iterations stall where the coupled iteration converges
// (under the Gummel scheme first Gummel iterations before the coupling, then the coupled iteration
// alone, whose own first iterations may swing where the coupling would converge), and the coupled
// iteration can stall on a negligible density behind a band step that the Gummel iterations carry.
// Only a walk that would be cut gets here, so the walks that converge are unchanged; a point solved
// so is checked like any other.
// Where a scheme of the other family carried the sweep's last walk, the walk began under it, and
// before the other schemes it is made again under that scheme from the starting estimates of the
// other variants in turn: a branch that one scheme carries goes on under it, and what the branch
// lacks at a point is more often another estimate than the chosen scheme that failed before it.
// Where the other schemes fail as well, the walk is made once more under the chosen scheme from the
// starting estimates of the other variants in turn. Where such an estimate carried the last walk that
// a retry carried, the other estimates come before the other schemes (and these then start from the
// walk's own estimate), until a scheme of the other family carries a walk again. The estimate that
// moves every level with the bias in proportion to the distance from the left contact also moves the
// holes of a region shut in behind a large valence-band step, whose level is tied to the left
// contact's electrons by recombination; the hole iteration can then cycle for good between two
// levels of the negligible holes in the depleted zone beyond the step. The estimates that move the
// electron level alone leave them where they are. A walk of less than the smallest halved step (a
// solve again at the same voltage) starts from the same state whichever the estimate and tries none.
// Where every estimate fails as well, the walk is made a last time under the chosen scheme from its
// own estimate with second carrier runs: a minority boxed between band steps can make a carrier run
// jump by its clamp to and fro over the level its recombination fixes, or throw a level that its rows
// fix only to rounding, at every step. Only there, and only where a failed run of the walk showed one
// of these marks, since a second run that succeeds may lead the outer iteration elsewhere than the
// failed run would have; the sweep's next walks keep them.
// Where the walk fails with second runs as well and a failed run with a mark was not made again only
// because its carrier had had its second runs in a row, the walk is made once more with a second run
// for every failed run with a mark: the outer iteration can bring a minority boxed between band steps
// back, at each of its iterations, to a state whose first run jumps to and fro over its level, and
// each of these runs needs its own second run. The sweep's next walks keep that too.
// Last of all, where a failed solve of the walk met a state that no sub-iteration moved any more and
// whose every current was negligible (a blocked cell in the dark, its node currents the rounding of
// fluxes many orders larger, which no current check can pass), the walk is made once more under the
// chosen scheme from its own estimate with the outer iteration stopping on such a state; the sweep's
// next walks keep it.
// These are the walk's stages of kLastTries (characteristics/last_tries.h), in its order.
struct Retry {
    LastTry stage;
    // Whether it is left for a walk to V that would be cut and goes back to `keptAt`.
    bool (*left)(const WalkRetries& r, double V, double keptAt);
    void (*take)(WalkRetries& r);
};

// The chosen scheme again, from the walk's own estimate.
void ChosenSchemeOwnEstimate(WalkRetries& r) {
    r.coupled.reset();
    r.estimate = versieschatting;
}

constexpr Retry kRetries[] = {
    {LastTry::BranchSchemeOtherEstimate,
     [](const WalkRetries& r, double V, double keptAt) {
         return r.BranchUnderOtherFamily() && r.nextBranchEstimate < r.otherEstimates.count &&
                std::fabs(V - keptAt) >= kSmallestHalvedStep;
     },
     [](WalkRetries& r) {
         r.coupled.emplace(r.settings, r.schemes.scheme[0]);
         r.estimate = r.otherEstimates.variant[r.nextBranchEstimate++];
     }},
    {LastTry::OtherFamilyScheme,
     [](const WalkRetries& r, double V, double keptAt) {
         return r.nextScheme < r.schemes.count && !(r.estimatesFirst && r.OtherEstimateLeft(V, keptAt));
     },
     [](WalkRetries& r) {
         r.coupled.emplace(r.settings, r.schemes.scheme[r.nextScheme++]);
         if (r.estimatesFirst) r.estimate = r.ownEstimate;  // after the other estimates: the walk's own
     }},
    {LastTry::OtherStartingEstimate,
     [](const WalkRetries& r, double V, double keptAt) { return r.OtherEstimateLeft(V, keptAt); },
     [](WalkRetries& r) {
         r.coupled.reset();  // the chosen scheme
         r.estimate = r.otherEstimates.variant[r.nextEstimate++];
     }},
    {LastTry::SecondCarrierRuns,
     [](const WalkRetries& r, double, double) {
         return !r.secondRuns.has_value() && MarkedCarrierRunFailures() > r.markedBefore;
     },
     [](WalkRetries& r) {
         ChosenSchemeOwnEstimate(r);
         r.secondRuns.emplace();
     }},
    {LastTry::SecondRunForEveryFailedRun,
     [](const WalkRetries& r, double, double) {
         return r.secondRuns.has_value() && !r.inEveryRun && SecondCarrierRunsRefusedInARow() > r.refusedBefore;
     },
     [](WalkRetries& r) {
         ChosenSchemeOwnEstimate(r);
         r.inEveryRun = true;
         r.secondRuns.emplace(true);
     }},
    {LastTry::StopOnNegligibleCurrent,
     [](const WalkRetries& r, double, double) {
         return !r.negligibleStop.has_value() && SolvesStalledOnNegligibleCurrent() > r.stalledBefore;
     },
     [](WalkRetries& r) {
         ChosenSchemeOwnEstimate(r);
         r.negligibleStop.emplace();
     }},
};
static_assert(InTableOrder(kRetries, [](const Retry& r) { return r.stage; }, LastTryScope::Walk));

// Whether the state as it stands is the end of a walk that judged it as its sweep does.
bool endJudged = false;

// The end of a walk of a sweep is judged as the sweep judges its points (RefuseAnInconsistentState):
// false where the state is refused, and the walk goes on with its retries as after a failed solve
// (CONVERGENTIEFALING is left 0; the refusal is remembered for the message of a cut sweep).
bool EndStateKept(CalculationVariables& cv) {
    RedrawSolvedState(&cv, 0);
    RefuseAnInconsistentState(&cv);
    if (CONVERGENTIEFALING == 0) {
        endJudged = true;
        return true;
    }
    CONVERGENTIEFALING = 0;
    return false;
}

// The walk from `from` to the point V in sub-steps of `step` (the plan's step; the first try from
// the halved step a sweep's last walks converged with, SchemeOfLastWalk::startHalvings): a sub-step
// that fails goes back to where it started and is made in halves, down to 1/16 of the step; the
// halves that converge are kept. Where even the last half fails, or the walk ends (`judgeEnd`) on a
// state its sweep refuses, the walk goes back to the state it kept and tries the first retry left
// (`kRetries`). Returns false where none is left: the walk is cut. `from` is where the walk stands;
// `wentBack` whether it has gone back for a retry.
bool WalkToPoint(CalculationVariables& cv, WalkRetries& retries, double V, double step, double& from, bool& wentBack,
                 bool judgeEnd) {
    // The first try's sub-steps start from the step the branch's last walks converged with.
    double h = std::ldexp(step, -retries.startHalvings);
    int halvings = retries.startHalvings;
    const KeptSolution* kept = nullptr;
    double keptAt = from;  // the voltage of the walk at which `kept` was taken
    while (std::fabs(V - from) >= kSameVoltage) {
        const double to = std::fabs(V - from) <= std::fabs(h) + kSameVoltage ? V : from + h;
        if (halvings < kStepHalvings) {
            kept = &Keep(cv, KEPT_STEP);
            keptAt = from;
        }
        // Untouched sub-steps take the step of the plan as it stands (no rounding of a difference).
        EstimateBeforeSolve(&cv, retries.estimate, to, halvings == 0 && !wentBack ? step : to - from);
        // A retry that has used up the walk's budget ends the walk.
        if (wentBack && retries.OverBudget()) {
            FormBernoulliValuesBehind(cv);
            TellRetriesGivenUp(retries, V);
            return false;
        }
        if (wentBack && retries.GiveWay()) return GiveWay(cv, retries, *kept, keptAt, V);
        // The last try of a sub-step: the last halving, or a step that is not halved any more.
        const bool lastTry = halvings == kStepHalvings || std::fabs(to - from) < kSmallestHalvedStep;
        const bool coupledChosen = retries.chosen == kFullyCoupled && rememberedScheme != nullptr;
        const long workBefore = SolverWork();
        const int r = SteadyStateSolve(cv, lastTry, lastTry, coupledChosen ? &rememberedScheme->gummelFirst : nullptr,
                                       rememberedScheme != nullptr ? &rememberedScheme->ownClampsFirst : nullptr);
        if (Failed(cv, r)) retries.failedWork += SolverWork() - workBefore;
        // A refused end state is not made again in halves: the solves converged.
        bool refused = false;
        if (!Failed(cv, r)) {
            if (!judgeEnd || std::fabs(V - to) >= kSameVoltage || EndStateKept(cv)) {
                // A last try may owe its state to fallbacks that only a last try has: its step is
                // no measure of the step that converges.
                if (lastTry)
                    retries.halvedToALastTry = halvings > retries.startHalvings;
                else
                    retries.halvingsNeeded = std::max(retries.halvingsNeeded, halvings);
                from = to;
                continue;
            }
            refused = true;
        }
        if (refused || halvings == kStepHalvings || kept == nullptr || std::fabs(to - from) < kSmallestHalvedStep ||
            !GoBack(cv, *kept)) {
            const Retry* next = nullptr;
            for (const Retry& retry : kRetries)
                if (retry.left(retries, V, keptAt)) {
                    next = &retry;
                    break;
                }
            if (kept == nullptr || next == nullptr) return false;
            if (retries.OverBudget()) {
                TellRetriesGivenUp(retries, V);
                return false;
            }
            if (retries.GiveWay()) return GiveWay(cv, retries, *kept, keptAt, V);
            if (!GoBack(cv, *kept)) return false;
            next->take(retries);
            ++retries.taken;
            retries.lastTaken = next->stage;
            TellRetry(ui::Format("retry %i, %s", retries.taken, LastTryName(next->stage)), V);
            wentBack = true;
            from = keptAt;
            h = step;
            halvings = 0;
            retries.halvingsNeeded = 0;
            retries.halvedToALastTry = false;
            retries.failedWork = 0;
            continue;
        }
        h = 0.5 * (to - from);
        ++halvings;
    }
    return true;
}

// A scheme of the other family that carried the walk starts the sweep's next walk; where the
// chosen scheme carried it, the next walk starts under the chosen scheme again; so the estimate. The settings of the
// outer iteration the walk switched on are kept as well.
void RememberWalk(const WalkRetries& r) {
    if (rememberedScheme == nullptr) return;
    rememberedScheme->scheme = r.settings.couplingscheme == r.chosen ? 0 : r.settings.couplingscheme;
    rememberedScheme->secondRuns = r.secondRuns.has_value();
    rememberedScheme->secondRunsInEveryRun = r.secondRuns.has_value() && r.inEveryRun;
    rememberedScheme->negligibleCurrentStop = r.negligibleStop.has_value();
    rememberedScheme->estimate = r.estimate == versieschatting ? -1 : r.estimate;
    // Which of the two last carried a walk that a retry carried: the other estimates, or a scheme of the other family.
    if (r.taken > 0 && (r.lastTaken == LastTry::OtherStartingEstimate || r.lastTaken == LastTry::OtherFamilyScheme))
        rememberedScheme->estimatesBeforeSchemes = r.lastTaken == LastTry::OtherStartingEstimate;
    // A walk that needed a shorter step than it started from, or that a retry carried: the next ones
    // start from the step that converged; once the walks from it have done as much work as the failed
    // tries that shortened it, the next ones try twice as long a step.
    SchemeOfLastWalk& m = *rememberedScheme;
    if (r.taken > 0 || r.halvingsNeeded > r.startHalvings) {
        m.startHalvings = std::min(r.halvingsNeeded, kStepHalvings - 1);
        m.failedLongerStep = r.failedWork;
        m.walkedShorter = 0;
    } else if (m.startHalvings > 0 && !r.halvedToALastTry) {
        m.walkedShorter += r.Work();
        if (m.walkedShorter >= m.failedLongerStep) {
            --m.startHalvings;
            m.walkedShorter = 0;
        }
    }
    if (r.taken == 0) rememberedScheme->solvedWalkWork = std::max(rememberedScheme->solvedWalkWork, r.Work());
}

}  // namespace

void volgende_iv_punt(CalculationVariables* state, double V1, double V2, int n) {
    CalculationVariables& cv = *state;
    WalkRetries retries(cv.calcParas->convParas);
    endJudged = false;
    if (cv.iter_all == -1) {
        CONVERGENTIEFALING = 1;
        return;
    }
    CONVERGENTIEFALING = 0;
    if (std::fabs(V2 - V1) < kSameVoltage) return;
    if (retries.schemes.scheme[0] != retries.chosen)
        retries.coupled.emplace(retries.settings, retries.schemes.scheme[0]);
    // One point or fewer between two different voltages: one step, straight to V2.
    const int points = std::max(n, 2);
    const double step = (V2 - V1) / (points - 1);
    double from = V1;
    bool wentBack = false;
    for (int i = 1; i <= points - 1; ++i) {
        const double V = V1 + (V2 - V1) * i / (points - 1);
        // Within a sweep, the walk's end is judged as the sweep judges its points.
        const bool judgeEnd = rememberedScheme != nullptr && i == points - 1;
        if (!WalkToPoint(cv, retries, V, step, from, wentBack, judgeEnd)) {
            CONVERGENTIEFALING = 1;
            return;
        }
    }
    if (retries.taken > 0) CountRescue(retries.lastTaken);
    RememberWalk(retries);
}

namespace {

// The tolerances of the convergence settings made `f` times finer while it lives.
class FinerTolerances {
public:
    FinerTolerances(ConvergenceParameters& s, double f)
        : s_(s), psi_(s.termination_psi), Fn_(s.termination_Fn), Fp_(s.termination_Fp),
          Jabs_(s.termination_J_abs), Jrel_(s.termination_J_rel) {
        s.termination_psi = f * psi_;
        s.termination_Fn = f * Fn_;
        s.termination_Fp = f * Fp_;
        s.termination_J_abs = f * Jabs_;
        s.termination_J_rel = f * Jrel_;
    }
    ~FinerTolerances() {
        s_.termination_psi = psi_;
        s_.termination_Fn = Fn_;
        s_.termination_Fp = Fp_;
        s_.termination_J_abs = Jabs_;
        s_.termination_J_rel = Jrel_;
    }
    FinerTolerances(const FinerTolerances&) = delete;
    FinerTolerances& operator=(const FinerTolerances&) = delete;

private:
    ConvergenceParameters& s_;
    const double psi_, Fn_, Fp_, Jabs_, Jrel_;
};

constexpr std::array<double, 4> kFiner = {1e-2, 1e-4, 1e-6, 1e-8};

// The solves of SolveMoreFinely in turn, each with `solve` from the state the last one left, until
// one fails or the state agrees with the balance of its own terms.
enum class FinerSolves { Failed, Converged, Consistent };
template <class Solve>
FinerSolves SolvedFinelyBy(CalculationVariables& cv, Solve solve) {
    for (const double f : kFiner) {
        int r = 0;
        {
            const FinerTolerances finer(cv.calcParas->convParas, f);
            r = solve();
        }
        if (Failed(cv, r)) return FinerSolves::Failed;
        RefreshSolvedStateTerms(&cv);
        if (ConsistentState(cv)) return FinerSolves::Consistent;
    }
    return FinerSolves::Converged;
}

}  // namespace

bool SolveMoreFinely(CalculationVariables* state) {
    CalculationVariables& cv = *state;
    // A state that stopped on changes of a thousandth of kT holds its recombination to about a
    // thousandth: where generation and recombination nearly cancel (a small photocurrent of a cell
    // whose carriers recombine where they are generated) that is tens of percent of its current.
    // The tolerances are made finer in steps of a hundred, each solve starting from the last, until
    // the state agrees with the balance of its own terms.
    // Under a Gummel scheme the fully coupled iteration makes these solves first: a state that the
    // Gummel loop left with its sub-iterations still (each step below its tolerance) but its current
    // not yet uniform is most often one whose region creeps by a shift that each outer iteration
    // makes smaller, which finer Gummel tolerances follow over their whole limit of outer iterations
    // (and the search along a drifting region after it), while the coupled iteration, which moves
    // the carriers and the potential at once, takes the last step in a few. Where it fails, or ends
    // on a state that still disagrees, the state is put back and solved under the scheme as it stands.
    ConvergenceParameters& s = cv.calcParas->convParas;
    if (s.couplingscheme != kFullyCoupled) {
        const KeptSolution& refused = Keep(cv, KEPT_SOLVE);
        FinerSolves coupled = FinerSolves::Failed;
        {
            const CouplingSchemeFor scheme(s, kFullyCoupled);
            coupled = SolvedFinelyBy(cv, [&] { return dc_Gummel_iteration_all(cv); });
        }
        if (coupled == FinerSolves::Consistent) {
            CONVERGENTIEFALING = 0;
            return true;
        }
        if (!GoBack(cv, refused)) {
            CONVERGENTIEFALING = 1;
            return false;
        }
    }
    const bool solved = SolvedFinelyBy(cv, [&] { return SteadyStateSolve(cv, true, true); }) != FinerSolves::Failed;
    CONVERGENTIEFALING = solved ? 0 : 1;
    return solved;
}

namespace {

// The last refusal of RefuseAnInconsistentState since ForgetRefusedState.
struct Refusal {
    bool made = false;
    double V = 0.0;  // the solver's voltage of the refused state
    std::string why;
};
Refusal lastRefusal;

}  // namespace

void RefuseAnInconsistentState(CalculationVariables* cv) {
    if (CONVERGENTIEFALING != 0) return;
    // Formed only for a state that is refused (or solved more finely): empty for a consistent one.
    const std::string found = InconsistencyOfSolvedState(*cv);
    if (found.empty()) return;
    const double V = cv->Va;
    const bool finer = SolveMoreFinely(cv);
    if (finer) RedrawSolvedState(cv, 0);
    const std::string still = finer ? InconsistencyOfSolvedState(*cv) : std::string();
    if (finer && still.empty()) CountRescue(LastTry::SolvedMoreFinely);
    if (!finer || !still.empty()) {
        CONVERGENTIEFALING = 1;
        cv->iter_all = -1;
        lastRefusal.made = true;
        lastRefusal.V = V;
        lastRefusal.why = finer ? still + ", also when solved more finely"
                                : found + "; solved more finely, it did not converge";
    }
}

void ForgetRefusedState() {
    lastRefusal = Refusal{};
    endJudged = false;
}

bool WalkEndJudged() { return endJudged; }

std::string RefusedStateSentence(int digits) {
    if (!lastRefusal.made) return {};
    return ui::Format("%s<The last state found, at V = %f[p*] Volt, was refused: %s.", digits,
                      lastRefusal.V * zonnecel.signV + 0.0, lastRefusal.why);
}
