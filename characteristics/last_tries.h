// The last tries of a point: every stage the calculation tries where a solve, a walk between two
// voltages, a sweep's point or the short circuit under light would otherwise be lost, in one
// ordered table. The stages of each scope are tried in the order of the table, each only under its
// condition (`when`) and only after every earlier stage of its scope that was left has failed; what
// a stage changes holds for its try only unless it says otherwise. The code of each scope runs
// through its own stages by the ids below, and a check at compile time holds the order of each
// scope's stages to this table:
//   solve: SteadyStateSolve's fallbacks (characteristics/bias_steps.cpp, kSolveFallbacks);
//   state: RefuseAnInconsistentState (characteristics/bias_steps.cpp);
//   walk:  the retries of volgende_iv_punt (characteristics/bias_steps.cpp, kRetries);
//   sweep: calciv (characteristics/iv_sweep.cpp);
//   light: the light switch-on at the short circuit (control/light_switch_on.cpp, kLightRetries).
// Not last tries, since every point has them: the halving of a failed sub-step down to 1/16 of the
// walk's step, the start of a walk under the scheme and settings that carried the sweep's last walk,
// and the switch of scheme 14 from the coupled iteration back to Gummel iterations where the
// coupled one fails after the switch-over. A walk's retries stop after kRetryBudget times the work
// of the costliest walk its sweep solved without a retry (at least kLeastRetryWork Newton steps; a
// point's walks again from the branch start share one such bound), the light's retries after
// kLeastRetryWork; the carry in temperature has a bound of its own.
//
// Each stage counts the tries it rescued (RescueCounts): a solve, state, walk, point or short circuit
// that had failed before the stage and is solved with it. A walk's rescue is its last retry's.
#pragma once

#include <array>
#include <cstddef>

enum class LastTry : int {
    GummelBeforeTheCoupling,
    CoupledFromTheGummelSolution,
    EachCarrierClampedOnItsOwn,
    SolvedMoreFinely,
    BranchSchemeOtherEstimate,
    OtherFamilyScheme,
    OtherStartingEstimate,
    SecondCarrierRuns,
    SecondRunForEveryFailedRun,
    StopOnNegligibleCurrent,
    WalkAgainFromTheBranchStart,
    LightInSteps,
    DampedPotentialUpdate,
    DampedUpdateUnderOtherFamily,
    LightSecondCarrierRuns,
    DriftingRegionSearch,
    CarriedInTemperature,
    OneSignPastNegativeTies,
    LightAsUnderOtherFamily,
};

// Where a stage is tried.
enum class LastTryScope : int { Solve, State, Walk, Sweep, Light };

struct LastTryStage {
    LastTry id;
    LastTryScope scope;
    const char* name;     // as the progress of the calculation tells it
    const char* when;     // the condition under which it is tried
    const char* changes;  // what it changes
};

inline constexpr LastTryStage kLastTries[] = {
    // One steady-state solve under the fully coupled scheme (13); each from the solve's start.
    {LastTry::GummelBeforeTheCoupling, LastTryScope::Solve, "Gummel iterations before the coupling",
     "the solve failed, or its state disagrees with the balance of its own terms",
     "the solve made again with Gummel iterations before the coupling (scheme 12)"},
    {LastTry::CoupledFromTheGummelSolution, LastTryScope::Solve,
     "the coupled iteration from the Gummel scheme's solution",
     "that failed too, the solve is its step's last try (no smaller step is left), and those Gummel iterations "
     "did not run out as the Gummel scheme (their switch-over failed and their limit passed)",
     "Gummel iterations to their end, then the coupled iteration from their solution"},
    {LastTry::EachCarrierClampedOnItsOwn, LastTryScope::Solve, "each carrier clamped on its own",
     "that failed too, and the solve is a voltage step's last try (not a light ramp's)",
     "the coupled iteration with each carrier's update limited by its own clamp"},
    // A converged state that a sweep would refuse.
    {LastTry::SolvedMoreFinely, LastTryScope::State, "the state solved more finely",
     "a converged state's current disagrees with the balance of its own terms",
     "the state solved again from itself with tolerances 1e2, 1e4, 1e6, 1e8 times finer: under a Gummel "
     "scheme by the fully coupled iteration first, then (where that fails) under the scheme as it stands"},
    // The walk of volgende_iv_punt from the last state it kept, once its smallest sub-step failed
    // (or a sweep refused its end state); the settings a walk switched on stay with the walk and
    // with the sweep's next walks.
    {LastTry::BranchSchemeOtherEstimate, LastTryScope::Walk, "another starting estimate under the branch's scheme",
     "a scheme of the other family carried the sweep's last walk (the walk began under it): each estimate "
     "variant other than the chosen one, for a walk of at least the smallest halved step",
     "the walk made again under that scheme from that estimate"},
    {LastTry::OtherFamilyScheme, LastTryScope::Walk, "a scheme of the other family",
     "each scheme of LastResortSchemesFor(the chosen scheme) not tried yet; after the next stage where "
     "another starting estimate carried the branch's last walk that a retry carried",
     "the walk made again under that scheme (after the other estimates: from the walk's own)"},
    {LastTry::OtherStartingEstimate, LastTryScope::Walk, "another starting estimate",
     "each estimate variant other than the chosen one, for a walk of at least the smallest halved step",
     "the walk made again under the chosen scheme from that estimate"},
    {LastTry::SecondCarrierRuns, LastTryScope::Walk, "second carrier runs",
     "a failed carrier run of the walk jumped to and fro over its level or threw a level",
     "the walk made again under the chosen scheme with a second run of such a carrier run"},
    {LastTry::SecondRunForEveryFailedRun, LastTryScope::Walk, "a second run for every failed run",
     "second runs were in force, and a marked run had none only because of its bound in a row",
     "the walk made again with a second run for every marked failed run"},
    {LastTry::StopOnNegligibleCurrent, LastTryScope::Walk, "the stop on a negligible current",
     "a failed solve of the walk stalled on a state whose every current is negligible",
     "the walk made again with the outer iteration stopping on such a state"},
    // A point of a two-branch sweep that the walk from the last point lost.
    {LastTry::WalkAgainFromTheBranchStart, LastTryScope::Sweep,
     "the walk again from the branch start under the other family",
     "once a branch for each scheme of LastResortSchemesFor(the chosen scheme), in turn; while one is left, the "
     "retries of a walk from the branch's last point give way to it once that walk has cost what the branch has "
     "so far and a tenth of the bound of its retries, and go on from where they stood where it fails",
     "the walk from the branch's stored start in the sweep's steps; the branch goes on under that scheme. "
     "These walks of a point share one bound on their retries"},
    // The short circuit under light, from the equilibrium. The first try switches the whole light on
    // (with the adaptive mesh) or ramps it up (without).
    {LastTry::LightInSteps, LastTryScope::Light, "the light switched on in steps",
     "the whole light failed with the adaptive mesh (each try below as well)",
     "the light ramped up on the equilibrium's mesh, then the whole light on the adaptive mesh (under "
     "scheme 14 each under the coupled iteration with its fallbacks)"},
    {LastTry::DampedPotentialUpdate, LastTryScope::Light, "the damped potential update",
     "the first try failed, its Gummel iterations having reversed their potential update or damped an "
     "alternation (else it is that try again); the retries after it: while their work is within kLeastRetryWork",
     "the outer loop's potential update damped once it swings, under the chosen scheme"},
    {LastTry::DampedUpdateUnderOtherFamily, LastTryScope::Light,
     "the damped potential update under a scheme of the other family", "each scheme of the other family",
     "the damped update under that scheme"},
    {LastTry::LightSecondCarrierRuns, LastTryScope::Light, "second carrier runs under the Gummel scheme",
     "a failed carrier run showed a mark (as the walk's second carrier runs), and the search along a drifting "
     "region is not due (it makes them as well)",
     "the Gummel scheme with second carrier runs (a lit sweep's branches then start under the chosen scheme)"},
    {LastTry::DriftingRegionSearch, LastTryScope::Light, "the search along a drifting region",
     "a Gummel solve ended at its limit while a region drifted rigidly",
     "the Gummel scheme with second carrier runs and the wider search along the drift (a lit sweep's branches "
     "then start under the chosen scheme)"},
    {LastTry::CarriedInTemperature, LastTryScope::Light, "the short circuit carried in temperature from 300 K",
     "the cell is not at 300 K (within 0.1 K) nor in a metastable pass; also past the retries' bound",
     "the light switched on at 300 K with the tries above, the state carried to the cell's temperature in steps"},
    {LastTry::OneSignPastNegativeTies, LastTryScope::Light, "the one-sign elimination past negative ties",
     "a carrier solve's plain elimination lost a weak tie before a row whose tie is negative",
     "the light switched on with such solves taking the one-sign elimination; kept for the sweep"},
    {LastTry::LightAsUnderOtherFamily, LastTryScope::Light,
     "the light switched on as under a scheme of the other family",
     "each scheme of the other family in turn, not within this stage; while the retries' work is within "
     "kLeastRetryWork",
     "the first try and the retries above under that scheme as the chosen one, each left out where the "
     "chosen scheme made it already; kept for the sweep"},
};

inline constexpr std::size_t kLastTryCount = std::size(kLastTries);

constexpr const LastTryStage& LastTryOf(LastTry t) { return kLastTries[static_cast<std::size_t>(t)]; }
constexpr const char* LastTryName(LastTry t) { return LastTryOf(t).name; }

// Whether `stages` are stages of `scope` in the order of kLastTries (each later than the one
// before). The tables of the scopes are held to it at compile time.
template <typename Table, typename Stage>
constexpr bool InTableOrder(const Table& stages, Stage stageOf, LastTryScope scope) {
    int last = -1;
    for (const auto& s : stages) {
        const LastTry t = stageOf(s);
        if (static_cast<int>(t) <= last || LastTryOf(t).scope != scope) return false;
        last = static_cast<int>(t);
    }
    return true;
}

constexpr bool TableIsIndexed() {
    for (std::size_t i = 0; i < kLastTryCount; ++i)
        if (static_cast<std::size_t>(kLastTries[i].id) != i) return false;
    return true;
}
static_assert(TableIsIndexed(), "kLastTries lists the stages in the order of LastTry");

// Counts a try that `stage` rescued.
void CountRescue(LastTry stage);
// The rescues of each stage so far (in the order of kLastTries).
std::array<long, kLastTryCount> RescueCounts();
