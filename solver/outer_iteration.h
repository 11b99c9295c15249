// The outer DC iteration: drives a solver state at a fixed bias and illumination to its steady
// state through the sub-iterations of the chosen scheme, until nothing changes or, later, the
// current through the device has settled and is the same at every node.
#pragma once

#include <array>
#include <limits>

#include "model/capacities.h"
#include "solver/potential_damping.h"
#include "solver/reference_densities.h"

struct CalculationVariables;
struct ConvergenceParameters;

// The variables of every node of a state with their derived arrays and the records that go with
// them (the potential to the current test): what the outer iteration saves, restores and averages
// without copying the whole state.
struct NodeVariables {
    using PerNode = std::array<double, MAX_NUM_MESHPOINTS>;
    PerNode psi, exp_psi, exp_min_psi;
    PerNode Bern_n_plus, Bern_n_min, Bern_p_plus, Bern_p_min;
    PerNode Bern_deriv_n_plus, Bern_deriv_n_min, Bern_deriv_p_plus, Bern_deriv_p_min;
    PerNode u;
    double an = 0.0;
    PerNode v;
    double ap = 0.0;
    PerNode EFp, EFn;
    double Va = 0.0, Va_kT = 0.0, exp_Va = 0.0;
    double max_dpsi = 0.0, max_dEFn = 0.0, max_dEFp = 0.0;
    double J_median = 0.0, J_deviation = 0.0;
    int J_converged = 0;
};

void SaveNodeVariables(const CalculationVariables& cv, NodeVariables& saved);
void RestoreNodeVariables(const NodeVariables& saved, CalculationVariables& cv);

// Averages the state with `saved` in place: psi, EFn and EFp of every node halfway between the
// two, u and v from them with the state's offsets, the derived potential arrays refreshed.
void AverageDynamicVariables(const NodeVariables& saved, CalculationVariables& cv);

// The adaptive-mesh switch and the limit of consecutive mesh-only outer iterations: as the numerical
// settings panel shows them where the program registered its reader (runHooks.meshSettings), else
// from `settings`.
void AdaptiveMeshSettings(const ConvergenceParameters& settings, bool& adaptive, int& meshOnlyLimit);

// Coupling schemes of the steady-state solve: the separate (Gummel) iterations, the fully coupled
// Newton iteration, and Gummel iterations before the coupling (`maxiter_beforecoupling` of them; where
// the coupled iteration then fails, the solve goes on from the state at the switch-over with Gummel
// iterations).
inline constexpr int kGummel = 11, kFullyCoupled = 13, kGummelThenCoupled = 14;

// The schemes of the other family that a walk, a light switch-on or a working point tries in turn,
// each from the last state kept, where the chosen scheme has failed with every retry it has and the
// result would be lost: under the Gummel scheme Gummel iterations before the coupling, then the
// fully coupled iteration; under the fully coupled scheme the Gummel iterations, then Gummel
// iterations before the coupling (the Gummel scheme's own retry); under Gummel iterations before the
// coupling its two parts, the Gummel iterations, then the fully coupled iteration.
struct LastResortSchemes {
    int scheme[2] = {0, 0};
    int count = 0;
};
constexpr LastResortSchemes LastResortSchemesFor(int chosen) {
    if (chosen == kGummel) return {{kGummelThenCoupled, kFullyCoupled}, 2};
    if (chosen == kFullyCoupled) return {{kGummel, kGummelThenCoupled}, 2};
    if (chosen == kGummelThenCoupled) return {{kGummel, kFullyCoupled}, 2};
    return {};
}

// Sets the coupling scheme of `settings` for as long as it lives and puts the former one back.
class CouplingSchemeFor {
public:
    CouplingSchemeFor(ConvergenceParameters& settings, int scheme);
    ~CouplingSchemeFor();
    CouplingSchemeFor(const CouplingSchemeFor&) = delete;
    CouplingSchemeFor& operator=(const CouplingSchemeFor&) = delete;

private:
    ConvergenceParameters& settings_;
    int former_;
};

// While a `StopOnNegligibleCurrent` lives, the outer iteration also stops, once it has run long
// enough to test the current, on a state that no sub-iteration moves any more (each converges at its
// first step, the trap occupations and the mesh stay as they are) and whose current is zero to the
// absolute current tolerance of the iterations (`termination_J_abs`): every node's total current,
// and the current of the carrier balance where it applies, within a sixty-fourth of it. In a cell
// whose carriers are shut in by band steps the dark current lies tens of orders below that
// tolerance, and the node currents are the rounding of fluxes many orders larger: they scatter by
// more than the current check allows and the loop would run to its limit on a state that has long
// stopped. A state stopped so is tested afterwards like any other. For a last try only: a solve
// that converges without it runs as before.
class StopOnNegligibleCurrent {
public:
    StopOnNegligibleCurrent();
    ~StopOnNegligibleCurrent();
    StopOnNegligibleCurrent(const StopOnNegligibleCurrent&) = delete;
    StopOnNegligibleCurrent& operator=(const StopOnNegligibleCurrent&) = delete;

private:
    bool before_;
};

// The number of solves so far that met such a state, whether or not they were allowed to stop on
// it: a walk whose failed solves met none has nothing to gain from the stop.
long SolvesStalledOnNegligibleCurrent();

// While a `SealedRegionSearch` lives, the search along a drifting region that a Gummel solve under
// second carrier runs makes at its limit (a region shifted rigidly by each outer iteration, the
// shift changing nothing but the currents over its bounds) goes on to shifts of 256 kT instead of
// 64, and a trial that ends at the limit on a still state (each sub-iteration converged at its first
// step) is solved once more from there with the fully coupled iteration; the carrier variables carry
// no offsets meanwhile (CarrierVariablesWithoutOffsets). A region whose holes are shut in by band
// steps and that receives the electrons of its neighbour has no exit for them but the holes its
// neighbour injects once the region's potential has dropped by tens of kT, where the hole level
// beyond the offset has no digits left, and where the Gummel loop stops short of the uniform
// current by the level tolerance of its sub-iterations. A state so found is tested like any other.
// For the last try of a calculation that is lost otherwise.
class SealedRegionSearch {
public:
    SealedRegionSearch();
    ~SealedRegionSearch();
    SealedRegionSearch(const SealedRegionSearch&) = delete;
    SealedRegionSearch& operator=(const SealedRegionSearch&) = delete;

private:
    bool before_;
    CarrierVariablesWithoutOffsets offsets_;
};

// The number of Gummel solves so far that ended at their limit while a region drifted (the last
// outer iteration shifted a region rigidly), whether or not a search followed: a calculation whose
// failed solves met none has nothing to gain from a `SealedRegionSearch`.
long SolvesDriftingAtTheLimit();

// The number of solves so far under Gummel iterations before the coupling whose coupled iteration
// failed: each went on from the state at the switch-over with Gummel iterations, as the scheme that
// was converging.
long SwitchOversFailed();
// Whether the last run of dc_Gummel_iteration_all ended unconverged at its limit of outer iterations
// under the Gummel scheme: a plain Gummel run, or one whose switch-over to the coupled iteration
// failed and whose continuation as the Gummel scheme ran out.
bool GummelIterationsEndedAtTheirLimit();

// The number of outer iteration runs so far ended before their limit, failed, because their adaptive
// mesh and their state came back to those of two outer iterations before, ten times in a row: the
// run would only repeat the same two iterations.
long RunsEndedCycling();
// The number of outer iteration runs so far ended as at their limit, failed, because past the start
// of their current test, which their state failed, the state stopped changing (three outer iterations
// in a row that moved nothing, the levels changing by no more than their rounding): it then stays as
// it is, failing the test, up to the limit.
long RunsStationaryBeforeTheLimit();

// The number of trials of the search along a drifting region so far that ended before their limit:
// their region still shifted rigidly, by steps shrinking too slowly to fall below the potential's
// tolerance within the limit, and their last shift gave the direction the search goes on from.
long SearchTrialsEndedEarly();

// Whether a Gummel run steps to and fro between two states, and its outer iterations damped from
// then on. The Gummel map of some cells has a cycle of period two on a fixed mesh (seen: two states
// 4.5 kT apart at a few nodes, each repeated to 1e-14 kT, for the hundreds of outer iterations
// before the current test starts averaging): the map's slope at the solution between them lies
// below -1, and a state put halfway once falls back into the cycle. Each outer iteration taken by
// a fraction f of its step (the new state f of itself and 1 - f of the one before) moves a slope
// s to 1 + f (s - 1): halved, a slope down to -3 comes into (-1, 1), and the run closes in on the
// solution. A state that came back to that of two iterations before within kShare of the step
// between the last two, that step above kLeastStep (kT), on a mesh unchanged since, kRepeats
// iterations in a row, is an alternation: from it on, each iteration whose mesh is that of the one
// before is halved, and where the damped states alternate as well, the fraction is halved again,
// down to kLeastFraction. The kept states are static (a run's first step takes them over), so a
// run allocates nothing.
class StateAlternation {
public:
    static constexpr double kShare = 1e-3;
    static constexpr double kLeastStep = 1e-2;
    static constexpr int kRepeats = 2;
    static constexpr double kLeastFraction = 1.0 / 64.0;
    StateAlternation();
    // Records the state at the end of outer iteration k, the mesh last changed at outer iteration
    // `lastMeshChange`. Once an alternation was found, puts the state at the fraction of its step
    // from the one of the iteration before (levels and potential; the carrier variables and the
    // potential's arrays from them) and returns true.
    bool Step(CalculationVariables& cv, int k, int lastMeshChange);
    // Whether an alternation was found: its damped iterations may stop on small steps far from the
    // solution, so the run ends by the current test from then on.
    bool Damping() const { return damping_; }
    // The fraction of its step the next damped iteration takes (1 before an alternation).
    double Fraction() const { return fraction_; }

private:
    int id_;
    int inARow_ = 0;
    bool damping_ = false;
    double fraction_ = 1.0;
};

// The Gummel runs whose outer iterations were damped so far (see StateAlternation).
long AlternationsDamped();

// Whether an outer iteration run's current still settles. A failed switch-over goes on with Gummel
// iterations for the outer iterations left; where they do not converge from its state they run to
// the limit (seen: a current cycling with a period of 150 outer iterations, and one swinging by a
// factor 2 while the refined mesh changes at each iteration), and each retry of the point pays for
// them again. A converging run's current settles: its spread over a window of kWindow outer
// iterations falls below that of every earlier window, down to the current test's bound. A run
// whose spread stays at or above that bound and at or above kLeastProgress of its least earlier
// spread for kWindowsWithoutProgress windows in a row has stalled.
class CurrentSettling {
public:
    static constexpr int kWindow = 50;
    static constexpr int kWindowsWithoutProgress = 3;
    static constexpr double kLeastProgress = 0.99;
    // Records the current J of one outer iteration and its current test's bound; true once stalled.
    bool Stalled(double J, double bound);

private:
    double low_ = 0.0, high_ = 0.0, bound_ = 0.0;
    int count_ = 0;
    double leastSpread_ = std::numeric_limits<double>::infinity();
    int withoutProgress_ = 0;
};

// Whether the solves running now are trials of a search on the mesh of the state it started from
// (a floating region balanced, a drifting region searched): they refine no interval.
bool MeshHeldForTrials();

// After a change of the mesh between two runs of the outer iteration, the terms the current reads
// that are not carried onto the new mesh are formed for the state on it: the tunnelling currents of
// each interval (where the cell tunnels) and the recombination rates (where the current integrates
// them, variant 2). The old mesh's values sit at the new mesh's indices until the next runs form
// them, and a current test reading them would judge a current the state does not carry.
void FormCurrentTermsOfNewMesh(CalculationVariables& cv);

// Whether the cell of `cv` holds sub-cells stacked through a tunnel junction (a floating region
// between two band-to-band junctions), as its last band-to-band evaluation found it.
bool StackedThroughTunnelJunction(const CalculationVariables& cv);
// The last node on the left of the tunnel junction between two stacked sub-cells, -1 when the cell has
// no floating region between two such sub-cells.
int LastNodeLeftOfTunnelJunction(const CalculationVariables& cv);

// Solves the state at its bias. Returns 0 when the loop ended (converged: `iter_all` the number of
// outer iterations; at `maxiter`: `iter_all` -1), -1 when a sub-iteration failed (`iter_all` the
// number of the outer iteration that failed).
int dc_Gummel_iteration_all(CalculationVariables& cv);
