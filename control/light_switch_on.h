// Switching the light on at the short circuit: in steps, and again with the retries of a table
// where the chosen scheme does not switch it on.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "characteristics/bias_steps.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/last_tries.h"
#include "solver/continuity_iteration.h"
#include "solver/outer_iteration.h"
#include "solver/solve_hook.h"
#include "solver/tridiagonal.h"

// Photons per joule and nanometre of wavelength: 1 / (h c).
inline constexpr double PHOTON_FLUX_FACTOR = 5.035e15;

// Where the light does not switch on at the short circuit under the chosen scheme (11, 13 or 14), it
// is switched on again from the equilibrium with the retries of kLightRetries, in their order; what
// the light switched on with is kept for the rest of the calculation, and the chosen settings are
// back at its end. The retries' work counts from the first retry on: the first try is every lit
// cell's, and a cell whose first try alone is costly is not left without any retry.
struct LightRetries {
    void Begin(ConvergenceParameters& s) {
        settings = &s;
        chosen = s.couplingscheme;
        markedBefore = MarkedCarrierRunFailures();
        driftsBefore = SolvesDriftingAtTheLimit();
        lostTiesBefore = SolvesLostTieBeforeNegativeTie();
        reversalsBefore = UndampedPotentialReversals();
        alternationsBefore = AlternationsDamped();
    }
    // After the first try: the damped potential update under the chosen scheme would repeat a first
    // try whose Gummel iterations never reversed their potential update nor damped an alternation,
    // step for step, and is left out there.
    void BeginRetries() {
        workAtStart = SolverWork();
        const bool firstTryReversed =
            UndampedPotentialReversals() > reversalsBefore || AlternationsDamped() > alternationsBefore;
        if (!firstTryReversed) MarkDamped(chosen);  // the first try stands for it
    }
    bool Retried() const { return chosen == kGummel || chosen == kFullyCoupled || chosen == kGummelThenCoupled; }
    // Only the retry being tried holds its settings.
    void Reset() {
        asChosen.reset();
        asChosenScheme = 0;
        atTheStart.reset();
        carryInTemperature = false;
        sealedRegionSearch.reset();
        dampedCalculation.reset();
        secondCarrierRuns.reset();
        coupledCalculation.reset();
        branchesUnderChosen.reset();
        oneSignElimination.reset();
    }
    // The retry runs under the Gummel scheme, whose carrier runs it needs, and where it switches the
    // light on the calculation goes on under it; a sweep's branches start under the chosen coupled
    // scheme all the same (BranchesStartUnder): the Gummel scheme's runs are the tools of the short
    // circuit's boxed carriers, and under it a lit point of such a cell can need several times the
    // work it needs under a coupled scheme. (A light that the damped update under a scheme of the
    // other family switched on goes on under that scheme: that scheme carried it.)
    void UnderTheGummelScheme() {
        if (chosen == kGummel) return;
        coupledCalculation.emplace(*settings, kGummel);
        branchesUnderChosen.emplace(chosen);
    }
    long Work() const { return SolverWork() - workAtStart; }
    // The scheme `i` of the other family that the light is switched on under, 0 where there is none:
    // under the Gummel scheme the fully coupled iteration, which carries the carriers and the
    // potential together where a region's carriers are tied to the rest only weakly; under the fully
    // coupled scheme the Gummel iterations, which carry a negligible density behind a band step on
    // which the coupled iteration can stall; under Gummel iterations before the coupling each of its
    // two parts in turn, the Gummel iterations first.
    int OtherScheme(int i) const {
        if (i == 0) return chosen == kGummel ? kFullyCoupled : kGummel;
        return i == 1 && chosen == kGummelThenCoupled ? kFullyCoupled : 0;
    }
    // The first scheme of the other family not among `dampedSchemes`, 0 where there is none.
    int NextDampedOther() const {
        for (int i = 0; OtherScheme(i) != 0; ++i)
            if (!DampedUnder(OtherScheme(i))) return OtherScheme(i);
        return 0;
    }
    bool DampedUnder(int scheme) const { return scheme > 0 && scheme < 32 && (dampedSchemes >> scheme & 1u) != 0; }
    void MarkDamped(int scheme) {
        if (scheme > 0 && scheme < 32) dampedSchemes |= 1u << scheme;
    }

    ConvergenceParameters* settings = nullptr;
    int chosen = 0;
    long markedBefore = 0, driftsBefore = 0, lostTiesBefore = 0, workAtStart = 0;
    long reversalsBefore = 0, alternationsBefore = 0;
    bool secondRuns = false, sealed = false, oneSign = false;  // whether tried
    // The schemes under which the damped potential update was tried (bit `scheme`), or needs no try
    // (see BeginRetries): each is tried once, and a light switched on as under another scheme leaves
    // out what the chosen one tried already.
    unsigned dampedSchemes = 0;
    int nextAsChosen = 0;  // the next OtherScheme to switch the light on as under
    // Whether LightAsUnderOtherFamily may be tried: not within it, nor at the start of a carry in
    // temperature (the light as under the other scheme makes its own carry).
    bool otherFamilyAsChosen = true;
    int taken = 0;
    LastTry lastTaken{};        // the last retry taken
    bool countsRescues = true;  // whether a retry that switches the light on counts as its rescue
    std::optional<CouplingSchemeFor> coupledCalculation;
    std::optional<BranchesStartUnder> branchesUnderChosen;
    std::optional<SecondCarrierRuns> secondCarrierRuns;
    std::optional<DampedOuterPotential> dampedCalculation;
    std::optional<SealedRegionSearch> sealedRegionSearch;
    std::optional<OneSignPastNegativeTies> oneSignElimination;
    bool fromAnotherTemperature = false;  // whether tried (see kContinuationStart)
    bool carryInTemperature = false;      // the retry being tried is that one
    bool temperatureAllowed = false;      // whether it may be tried (not within it, nor a metastable pass)
    // The light switched on at kContinuationStart with the retries before that one: what carried it
    // is kept as long as this record.
    std::unique_ptr<LightRetries> atTheStart;
    // The light switched on as under a scheme of the other family (LightAsUnderOtherFamily), its
    // first try and retries: what carried it is kept as long as this record.
    std::unique_ptr<LightRetries> asChosen;
    int asChosenScheme = 0;  // the scheme of the retry being tried where it is that one, else 0
    std::string why;  // where the light carried in temperature was lost, as a sentence; empty where not
};

// The short circuit of a cell that does not converge when the whole light is switched on at once:
// from the equilibrium, the light ramp on the equilibrium's mesh, then the whole light once more
// on the adaptive mesh (under Gummel iterations before the coupling, each solve under the coupled
// iteration with its fallbacks). CONVERGENTIEFALING tells the outcome.
void SwitchOnTheLightInSteps(CalculationVariables& cv, int steps, int adaptiveControl);

// Tells the program (the status line at the desktop, the log without windows) what the light
// switch-on does.
void TellLightRetry(const std::string& what);

// The retries of kLightRetries that are left, in their order, each tried with `switchOn` from the
// equilibrium, until one switches the light on or their work bound is reached (the carry in
// temperature is tried all the same). False where a step of the set-up refused the cell (it said
// why); CONVERGENTIEFALING tells the outcome.
bool RetryTheLight(CalculationVariables& cv, LightRetries& light, const std::function<void()>& switchOn);

// The generation profile under the light of the working point. Returns 0, or -1 when it cannot
// be taken from its file or model (the generation routine has said why).
int LightGeneration();
