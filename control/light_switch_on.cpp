#include "control/light_switch_on.h"

#include "control/calculate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "ac/small_signal.h"
#include "characteristics/bias_steps.h"
#include "characteristics/bias_steps_panel.h"
#include "characteristics/cell_conversion_panel.h"
#include "characteristics/cf_sweep.h"
#include "characteristics/cv_sweep.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/last_tries.h"
#include "characteristics/qe_sweep.h"
#include "characteristics/starting_points.h"
#include "control/metastable_pass.h"
#include "control/pause.h"
#include "control/requests.h"
#include "control/run_controls.h"
#include "control/starting_point.h"
#include "control/workpoint_panel.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/ids_qepanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/profile.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "model/simulation_record.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/ideal_current.h"
#include "optics/layer_alpha.h"
#include "optics/optical_capture.h"
#include "optics/spectrum.h"
#include "physics/bernoulli.h"
#include "results/generation_extraction.h"
#include "solver/continuity_iteration.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/reference_densities.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "solver/solver_state.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

// The generation profile under the light of the working point. Returns 0, or -1 when it cannot
// be taken from its file or model (the generation routine has said why).
int LightGeneration() {
    GenerationParameters& gp = generatieparameters;
    if (wp.generationspecified == 0) {
        CalculateIncomingFluxes(&currentCalcVars, &gp, PHOTON_FLUX_FACTOR, 0);
        CalculateGenerationOfLight(&currentCalcVars, &gp, 0);
    } else if (CalculateGenerationFromFileOrFromModel(&currentCalcVars, &gp) == 0) {
        return -1;
    }
    ExtractGeneration(&currentCalcVars, &gp, 1.0);
    return 0;
}

// The short circuit of a cell that does not converge when the whole light is switched on at once:
// from the equilibrium, the light ramp on the equilibrium's mesh, then the whole light once more
// on the adaptive mesh (under Gummel iterations before the coupling, each solve under the coupled
// iteration with its fallbacks). CONVERGENTIEFALING tells the outcome.
void SwitchOnTheLightInSteps(CalculationVariables& cv, int steps, int adaptiveControl) {
    ReturnToAKnownStartingPoint(&cv, &evenwichtcv, 1);
    if (cv.gp == nullptr) {
        CONVERGENTIEFALING = 1;
        return;
    }
    // Each step of the ramp, and the whole light after it, starts from a state solved a little
    // away: under Gummel iterations before the coupling, those first iterations would leave it before
    // the coupled iteration starts. The steps take the coupled iteration at once, whose solve falls
    // back on the Gummel iterations before the coupling where it fails.
    std::optional<CouplingSchemeFor> fromTheLastState;
    if (cv.calcParas->convParas.couplingscheme == kGummelThenCoupled)
        fromTheLastState.emplace(cv.calcParas->convParas, kFullyCoupled);
    int& adaptive = cv.calcParas->convParas.recalculate_mesh;
    const int kept = adaptive;
    adaptive = 0;
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
    RampUpTheLight(&cv, std::max(steps, 2));
    adaptive = kept;
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, adaptiveControl);
    if (CONVERGENTIEFALING == 0) onder_belichting(&cv);
    if (CONVERGENTIEFALING == 0) CountRescue(LastTry::LightInSteps);
}


// The light is switched on at this temperature, and the state carried to the cell's temperature in
// steps of at most kTemperatureStep, each halved on failure down to kSmallestTemperatureStep.
constexpr double kContinuationStart = 300.0;      // K
constexpr double kTemperatureStep = 4.0;          // K
constexpr double kSmallestTemperatureStep = 0.1;  // K

struct LightRetry {
    LastTry stage;
    bool (*left)(const LightRetries& l);
    void (*take)(LightRetries& l);
};

// Whether the search along a drifting region is due: a Gummel solve since the light's first try
// ended at its limit while a region drifted rigidly, and the search has not been made.
static bool DriftSearchDue(const LightRetries& l) { return !l.sealed && SolvesDriftingAtTheLimit() > l.driftsBefore; }

// First the light is switched on under the chosen scheme with the outer loop's potential update
// damped once it swings, then so under each scheme of the other family: where the light moves a
// large defect charge (a compensated absorber) the potential follows the carriers so strongly that
// the Gummel loop swings between two states for good, under the Gummel scheme itself and in the
// Gummel iterations that the coupled schemes fall back on. The damping starts only after the outer
// loop's first iterations, so a solve that converges without it converges as before (and a first
// try whose Gummel iterations never reversed their potential update, nor damped an alternation,
// would run again step for step: the damped update under the chosen scheme is left out there), and
// a scheme of the other family is tried here with the damped update only, its plain try coming
// last of all (a compensated absorber behind a large band offset fails the plain coupled iteration
// only after hundreds of thousands of Newton steps; the damped coupled scheme carried it under each
// chosen scheme). Where these fail too, under the Gummel scheme with second carrier runs (and without the
// damping): the holes of a region boxed between band steps have no exit but their recombination,
// and their run can jump by its clamp to and fro over the level that balances it at one node
// without end; only where a failed run showed such a mark. Last, where a Gummel solve ended at its limit while a
// region drifted rigidly, with second carrier runs and the wider search along the drift: a region
// whose holes are shut in by band steps and that receives the electrons of its neighbour balances
// them only with holes its neighbour injects once the region's potential has dropped by tens of kT.
// Where such a drift was met before the second carrier runs are due, the search comes in their place:
// it makes the same second runs under the same scheme, and the second runs alone, whose Gummel
// solves end at their limit on that drift again, spent the retries' bound before the search in
// cells that only the search carries. Both run under the Gummel scheme for its carrier runs; where
// they switch the light on, the lit sweep's branches start under the chosen coupled scheme all the
// same (LightRetries::UnderTheGummelScheme).
// Last, for a cell away from room temperature (and not in a metastable pass), the light switched on
// at 300 K with the first try and these retries, and the state carried from there to the cell's
// temperature in steps: where a barrier that the carriers pass by their thermal energy grows
// steeply as the cell cools, the iterations lose the state that the light makes from the
// equilibrium, but not from a state nearby. After it, where a carrier solve met a region shut in
// between two band steps whose plain update carries the rounding of the residues beyond a step (see
// OneSignPastNegativeTies), the light switched on with the one-sign elimination in such solves, kept
// for the sweep: the holes of an absorber between two layers whose valence bands lie eV below its own
// have no exit but their recombination, and their level runs away by the clamp at every step of the
// plain update. Last of all, the light switched on as under each scheme of the other family, with
// that scheme's own first try and retries (see SwitchOnAsUnderAnotherScheme): the retries above run
// under the chosen scheme or the Gummel scheme, and a cell whose light only the other family carries
// (under the Gummel scheme: the coupled iteration with the one-sign elimination, or carried in
// temperature) had none of them. These are the light's stages of kLastTries
// (characteristics/last_tries.h) after the first, in its order.
constexpr LightRetry kLightRetries[] = {
    {LastTry::DampedPotentialUpdate, [](const LightRetries& l) { return !l.DampedUnder(l.chosen); },
     [](LightRetries& l) {
         l.MarkDamped(l.chosen);
         l.dampedCalculation.emplace();
     }},
    {LastTry::DampedUpdateUnderOtherFamily, [](const LightRetries& l) { return l.NextDampedOther() != 0; },
     [](LightRetries& l) {
         const int scheme = l.NextDampedOther();
         l.MarkDamped(scheme);
         l.coupledCalculation.emplace(*l.settings, scheme);
         l.dampedCalculation.emplace();
     }},
    {LastTry::LightSecondCarrierRuns,
     [](const LightRetries& l) {
         return !l.secondRuns && MarkedCarrierRunFailures() > l.markedBefore && !DriftSearchDue(l);
     },
     [](LightRetries& l) {
         l.secondRuns = true;
         l.UnderTheGummelScheme();
         l.secondCarrierRuns.emplace();
     }},
    {LastTry::DriftingRegionSearch,
     [](const LightRetries& l) { return DriftSearchDue(l); },
     [](LightRetries& l) {
         l.sealed = true;
         l.UnderTheGummelScheme();
         l.secondCarrierRuns.emplace();
         l.sealedRegionSearch.emplace();
     }},
    {LastTry::CarriedInTemperature,
     [](const LightRetries& l) {
         return l.temperatureAllowed && !l.fromAnotherTemperature &&
                std::fabs(wp.T - kContinuationStart) >= kSmallestTemperatureStep;
     },
     [](LightRetries& l) {
         l.fromAnotherTemperature = true;
         l.carryInTemperature = true;
     }},
    {LastTry::OneSignPastNegativeTies,
     [](const LightRetries& l) { return !l.oneSign && SolvesLostTieBeforeNegativeTie() > l.lostTiesBefore; },
     [](LightRetries& l) {
         l.oneSign = true;
         l.oneSignElimination.emplace();
     }},
    {LastTry::LightAsUnderOtherFamily,
     [](const LightRetries& l) { return l.otherFamilyAsChosen && l.OtherScheme(l.nextAsChosen) != 0; },
     [](LightRetries& l) { l.asChosenScheme = l.OtherScheme(l.nextAsChosen++); }},
};

static_assert(InTableOrder(kLightRetries, [](const LightRetry& r) { return r.stage; }, LastTryScope::Light));
// The carry in temperature among kLightRetries: the one-sign elimination past negative ties and the
// light as under a scheme of the other family follow it.
constexpr std::size_t kCarriedInTemperature = std::size(kLightRetries) - 3;
static_assert(kLightRetries[kCarriedInTemperature].stage == LastTry::CarriedInTemperature);

// Tells the program (the status line at the desktop, the log without windows) what the light
// switch-on does.
void TellLightRetry(const std::string& what) {
    if (runHooks.pointRetry != nullptr) runHooks.pointRetry("short circuit, light switched on: " + what);
}

// Puts the calculation set at temperature T, the settings in use kept (a retry's scheme), and the
// state `cv`, solved at the thermal voltage kTBefore, on it: on the same mesh, the potential and
// the quasi-Fermi levels keep their values in volts, the contacts take theirs at T; the defect
// records and the absorption are made for T, and the generation is the dark one. False where a
// step refused the set at T (it said why).
static bool PutTheCellAtTemperature(CalculationVariables& cv, double T, double kTBefore) {
    GenerationParameters& gp = generatieparameters;
    const ConvergenceParameters settings = parameterset3.convParas;
    wp.T = T;
    const int done = parameterset1_to_3(&parameterset1, &parameterset3, T, gp.lambda.data(), gp.nlambda);
    parameterset3.convParas = settings;
    if (done != 0 || Full_x_Dependence(cv) != 0) return false;
    CreateCalculationVariables(&cv, &gp, &parameterset3, 0, 0);
    cv.gp = &gp;
    cv.gpBias = &gp;
    if (Full_x_Dependence(cv) != 0) return false;
    if (wp.generationspecified != 0) {
        gp.G.fill(0.0);
    } else {
        if (bepaal_alfa(&cv, &gp) < 0) return false;
        CalculateIncomingFluxes(&cv, &gp, 0.0, 0);
        CalculateGenerationOfLight(&cv, &gp, Generation_Mode);
    }
    const CalculationParameters& calc = parameterset3;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const double r = kTBefore / calc.kT;
    cv.Va_kT = cv.Va / calc.kTq;
    cv.exp_Va = std::exp(cv.Va_kT);
    Set_an_And_ap(cv, cv.an, cv.ap);
    for (int i = 0; i < N; ++i) {
        cv.psi[i] *= r;
        cv.EFn[i] *= r;
        cv.EFp[i] *= r;
        cv.u[i] = std::exp(cv.EFn[i]) - cv.an;
        cv.v[i] = std::exp(-cv.EFp[i]) - cv.ap;
    }
    if (N > 0) {
        cv.psi[0] = 0.0;
        cv.psi[N - 1] = (calc.Fi_m_left - calc.Fi_m_right - cv.Va) / calc.kT;
    }
    update_psivar(cv);
    return true;
}

// The light switched on at kContinuationStart, from the equilibrium there, with its first try and
// the retries before this one, and the state carried from there to the cell's temperature in steps
// (each from the last state solved, halved where it fails) while the steps' work stays within the
// bound of a failing point's retries. The cell's equilibrium and its calculation set are those of
// its temperature at the end. CONVERGENTIEFALING tells the outcome; where the light is not carried,
// `light.why` says how far it came. False where a step of the set-up refused the cell at its own
// temperature (it said why).
static bool CarryTheLightInTemperature(CalculationVariables& cv, LightRetries& light, const std::function<void()>& switchOn) {
    const double target = wp.T;
    const double kTTarget = cv.calcParas->kT;
    const auto equilibriumThere = std::make_unique<CalculationVariables>();
    CopyCalculationVariables(equilibriumThere.get(), &evenwichtcv);
    double at = kContinuationStart;
    std::string& why = light.why;
    why.clear();
    if (!PutTheCellAtTemperature(cv, at, kTTarget)) {
        why = ui::Format("The cell cannot be calculated at %f[p1] K.", at);
    } else {
        equilibrium(cv);
        if (CONVERGENTIEFALING == 1) {
            why = ui::Format("The equilibrium at %f[p1] K did not converge.", at);
        } else {
            CopyCalculationVariables(&evenwichtcv, &cv);
            light.atTheStart = std::make_unique<LightRetries>();
            LightRetries& start = *light.atTheStart;
            start.Begin(*light.settings);
            start.countsRescues = false;  // a rescue of this stage, not of the short circuit
            start.otherFamilyAsChosen = false;
            if (LightGeneration() != 0) {
                why = ui::Format("The light cannot be calculated at %f[p1] K.", at);
            } else {
                switchOn();
                start.BeginRetries();
                if (!RetryTheLight(cv, start, switchOn))
                    why = ui::Format("The cell cannot be calculated at %f[p1] K.", at);
                else if (CONVERGENTIEFALING == 1)
                    why = ui::Format(
                        "Nor does the light switch on at %f[p1] K, where its carrying in temperature starts.", at);
            }
        }
    }
    if (why.empty()) {
        const long workAtStart = SolverWork();
        const auto kept = std::make_unique<CalculationVariables>();
        CopyCalculationVariables(kept.get(), &cv);
        double step = kTemperatureStep;
        // Each step starts from the state solved a little away: under Gummel iterations before the
        // coupling, those first iterations leave that state before the coupled iteration starts.
        std::optional<CouplingSchemeFor> fromTheLastState;
        if (light.chosen == kGummelThenCoupled) fromTheLastState.emplace(*light.settings, kFullyCoupled);
        while (at != target) {
            if (SolverWork() - workAtStart > kLeastRetryWork) {
                why = ui::Format("Carried from %f[p1] K to %f[p2] K, it was given up there after %i Newton steps.",
                                 kContinuationStart, at, SolverWork() - workAtStart);
                break;
            }
            const double next = std::fabs(target - at) <= step ? target : at + (target > at ? step : -step);
            CopyCalculationVariables(&cv, kept.get());
            if (!PutTheCellAtTemperature(cv, next, ThermalVoltage(at)) || LightGeneration() != 0) {
                why = ui::Format("The cell cannot be calculated at %f[p2] K.", next);
                break;
            }
            TellLightRetry(ui::Format("carried in temperature to %f[p2] K", next));
            CONVERGENTIEFALING = 0;
            onder_belichting(&cv);
            if (CONVERGENTIEFALING == 0) {
                at = next;
                CopyCalculationVariables(kept.get(), &cv);
                step = std::min(2.0 * step, kTemperatureStep);
                continue;
            }
            step *= 0.5;
            if (step < kSmallestTemperatureStep) {
                why = ui::Format(
                    "Carried from %f[p1] K, the short circuit under light is lost between %f[p2] K and %f[p2] K: "
                    "no state is found within %f[p2] K of the last one.",
                    kContinuationStart, at, next, 2.0 * step);
                break;
            }
        }
    }
    CopyCalculationVariables(&evenwichtcv, equilibriumThere.get());
    if (!why.empty()) {
        CopyCalculationVariables(&cv, &evenwichtcv);
        if (!PutTheCellAtTemperature(cv, target, kTTarget) || LightGeneration() != 0) return false;
        CONVERGENTIEFALING = 1;
        return true;
    }
    RedrawSolvedState(&cv, 0);
    RefuseAnInconsistentState(&cv);
    if (CONVERGENTIEFALING == 1) {
        why = ui::Format("Carried from %f[p1] K, the short circuit under light was refused at %f[p2] K.",
                         kContinuationStart, target);
        TellLightRetry("a state whose current disagrees with the balance of its own terms, refused");
    }
    return true;
}

// The light switched on as under the scheme `light.asChosenScheme` of the other family, from the
// equilibrium: that scheme's first try, then its retries as if it were the chosen one (the carry in
// temperature and the one-sign elimination under it among them), with a bound of their own; each
// retry that depends on no scheme, or that the chosen scheme made already under the same scheme, is
// left out. Where a cell's carriers cross a barrier that only one family's iterations carry, the
// other family's own first try, or its carry in temperature or one-sign elimination, switches the
// light on where the chosen scheme's retries (each under the chosen scheme or the Gummel scheme)
// could not. False where a step of the set-up refused the cell (it said why).
static bool SwitchOnAsUnderAnotherScheme(CalculationVariables& cv, LightRetries& light,
                                         const std::function<void()>& switchOn) {
    light.coupledCalculation.emplace(*light.settings, light.asChosenScheme);
    light.asChosen = std::make_unique<LightRetries>();
    LightRetries& other = *light.asChosen;
    other.Begin(*light.settings);
    other.otherFamilyAsChosen = false;
    other.countsRescues = false;  // a rescue of this stage, not of the short circuit
    other.temperatureAllowed = light.temperatureAllowed;
    other.dampedSchemes = light.dampedSchemes;
    other.secondRuns = light.secondRuns;  // under the Gummel scheme whatever the chosen one
    other.sealed = light.sealed;
    switchOn();
    other.BeginRetries();
    const bool done = RetryTheLight(cv, other, switchOn);
    if (!other.why.empty()) light.why = other.why;
    return done;
}

// The retries of kLightRetries in their order, each from the equilibrium with the whole light again
// (a ramp that gave up left the generation at the fraction of its last try), while their work (since
// the first retry) stays within the bound of a failing point's retries; the continuation in
// temperature, which has a bound of its own, is tried where it is left all the same (the retry after
// it is not). False where a step of the
// set-up refused the cell (it said why); CONVERGENTIEFALING tells the outcome.
bool RetryTheLight(CalculationVariables& cv, LightRetries& light, const std::function<void()>& switchOn) {
    bool givenUp = false;
    for (std::size_t stage = 0; CONVERGENTIEFALING == 1 && light.Retried();) {
        while (stage < std::size(kLightRetries) && !kLightRetries[stage].left(light)) ++stage;
        if (stage == std::size(kLightRetries)) break;
        if (light.Work() > kLeastRetryWork && stage != kCarriedInTemperature) {
            if (!givenUp)
                TellLightRetry(ui::Format("retries given up after %i Newton steps (the bound: %i)", light.Work(),
                                          kLeastRetryWork));
            givenUp = true;
            if (stage > kCarriedInTemperature) break;
            stage = kCarriedInTemperature;
            continue;
        }
        light.Reset();
        CopyCalculationVariables(&cv, &evenwichtcv);
        if (LightGeneration() != 0) return false;
        if (Full_x_Dependence(cv) != 0) return false;
        kLightRetries[stage].take(light);
        ++light.taken;
        light.lastTaken = kLightRetries[stage].stage;
        TellLightRetry(ui::Format("retry %i, %s", light.taken, LastTryName(kLightRetries[stage].stage)));
        CONVERGENTIEFALING = 0;
        if (light.asChosenScheme != 0) {
            if (!SwitchOnAsUnderAnotherScheme(cv, light, switchOn)) return false;
        } else if (!light.carryInTemperature) {
            switchOn();
        } else if (!CarryTheLightInTemperature(cv, light, switchOn)) {
            return false;
        }
    }
    if (CONVERGENTIEFALING == 0 && light.taken > 0 && light.countsRescues) CountRescue(light.lastTaken);
    return true;
}
