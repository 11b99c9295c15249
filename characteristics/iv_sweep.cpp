// The I-V sweep: set-up, voltage loop and the curve stored in the simulation record.
#include "characteristics/iv_sweep.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "characteristics/iv_parameters.h"
#include "characteristics/last_tries.h"
#include "characteristics/starting_points.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "model/plot_arrays.h"
#include "model/run_hooks.h"
#include "model/status.h"
#include "model/workpoint.h"
#include "solver/current_balance.h"
#include "solver/continuity.h"
#include "solver/outer_iteration.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "solver/solver_state.h"
#include "ui/format.h"
#include "ui/ui.h"

int IVConvergenceFailure = 1;
int FirstIVPointConvergenceFailure = 1;
double IVFailureVoltage = 0.0;

namespace {

// 1 when the action panel's option "stop after Voc" is on.
int StopAfterVocIsOn() {
    int on = 0;
    ui::GetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC, on);
    return on == 1 ? 1 : 0;
}

// A voltage of the solver as the result file shows it (a zero without a sign).
double Shown(double V) { return V * zonnecel.signV + 0.0; }

// Reports the point at `failedAt` that did not converge, the voltage `cutAt` from which its branch
// stepped to it and, when the other branch is still to come, the voltage it starts from.
void ReportIVConvergenceFailure(double failedAt, double cutAt, bool otherBranchFollows, double otherBranchFrom) {
    std::string text =
        ui::Format("%s<Convergence failure at V = %f[p6] Volt.\nI(V) calculation cut at V = %f[p6] Volt.",
                   Shown(failedAt), Shown(cutAt));
    if (otherBranchFollows)
        text += ui::Format("%s<\nThe I(V) calculation goes on with the other branch, from V = %f[p6] Volt.",
                           Shown(otherBranchFrom));
    if (const std::string refused = RefusedStateSentence(6); !refused.empty()) text += "\n" + refused;
    VELDOErrorMessage("While calculating I(V) ...", text);
}

}  // namespace

IVWorkArrays::IVWorkArrays(int n)
    : v_as(n),
      v_cell(n),
      i_as(n),
      dcstroom(n),
      ifrdcstroom(n),
      recdcstroom(n),
      left_contact_minority_current(n),
      right_contact_minority_current(n),
      recSRH(n),
      recRadiative(n),
      recAuger(n),
      TotalRec(n),
      TotalGen(n) {}

std::array<double, MAX_NUM_LAYERS> CurrentFactors(int layers) {
    std::array<double, MAX_NUM_LAYERS> f{};
    const int L = std::clamp(layers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < L; ++l) f[l] = SWEEP_CHARGE * schaal.diffusion * schaal.density[l] / schaal.length;
    return f;
}

IVPointValues ExtractIVPoint(const CalculationVariables& cv, double vcell,
                             const std::array<double, MAX_NUM_LAYERS>& stroomfactor) {
    IVPointValues r;
    const CalculationParameters& calc = *cv.calcParas;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    if (N < 2 || L < 1) return r;

    // The state's current as the extraction of its current densities left it: the median of `j_tot`,
    // or at the rounding floor of the node currents the current of the carrier balance.
    r.current = cv.J_median;
    if (wp.shuntconductance == 1) r.current += 0.1 * wp.Gsh * vcell;
    r.terminalVoltage = wp.seriesresistance == 1 ? vcell + 10.0 * wp.Rs * r.current : vcell;

    for (int j = 0; j + 1 < L; ++j)
        r.interfaceRec +=
            SWEEP_CHARGE * schaal.velocity *
            (schaal.density[j] * cv.dc_interface.Un_left[j] + schaal.density[j + 1] * cv.dc_interface.Un_right[j]);

    r.leftMinorityIsHoles = calc.dopingTypeLeft[0] == -1 ? 1 : 0;
    r.leftMinority = r.leftMinorityIsHoles ? -j_p[0] : j_n[0];
    r.rightMinorityIsElectrons = calc.dopingTypeRight[L - 1] == 1 ? 1 : 0;
    r.rightMinority = r.rightMinorityIsElectrons ? -j_n[N - 1] : j_p[N - 1];
    // What crosses the contacts' surfaces, where the boundary rows hold nothing else: the current
    // of the first and last intervals also carries the net generation of the contact nodes' half
    // boxes, which the recombination and generation columns count already.
    // A test solver's states carry their own currents.
    const bool ownTerms = solveHook == nullptr;
    if (ownTerms && cv.tunneling_active == 0 && !IsMISModeAllowed(calc)) {
        const ContactSurfaceCurrents contacts = MinoritySurfaceCurrents(cv);
        if (contacts.valid == 1 && std::isfinite(contacts.left) && std::isfinite(contacts.right)) {
            r.leftMinority = contacts.left;
            r.rightMinority = contacts.right;
        }
    }

    // The rates over the boxes of the nodes as the continuity equations weigh them, so that the
    // columns add up to the current the state carries (a rate that rises steeply towards a layer's
    // end node is not the same under another rule).
    for (int c = 0; c < L; ++c) {
        const double f = stroomfactor[c];
        r.bulkRec += LayerRateIntegral(cv, cv.dc_total.rec, c) * f;
        r.SRH += LayerRateIntegral(cv, cv.dc_SRH.rec, c) * f;
        r.radiative += LayerRateIntegral(cv, cv.dc_radiative.rec, c) * f;
        r.Auger += LayerRateIntegral(cv, cv.dc_Auger.rec, c) * f;
        r.generation += 0.1 * LayerGenerationIntegral(cv, c) * f;
    }
    if (!ownTerms) {
        const GenerationParameters* gp = cv.gp != nullptr ? cv.gp : cv.gpBias;
        r.generation = gp != nullptr ? gp->Jgen : 0.0;
    }
    return r;
}

void StoreIVPoint(IVWorkArrays& w, int i, const IVPointValues& p) {
    w.dcstroom[i] = p.current;
    w.v_as[i] = p.terminalVoltage;
    w.ifrdcstroom[i] = p.interfaceRec;
    w.left_contact_minority_current[i] = p.leftMinority;
    w.right_contact_minority_current[i] = p.rightMinority;
    w.recdcstroom[i] = p.bulkRec;
    w.recSRH[i] = p.SRH;
    w.recRadiative[i] = p.radiative;
    w.recAuger[i] = p.Auger;
    w.TotalGen[i] = p.generation;
}

namespace {

// The record's twelve I-V arrays from the k computed points of n; the work arrays are turned into
// displayed voltages and currents and the components into mA/cm2 on the way.
void StoreInRecord(SimulationRecord& record, IVWorkArrays& w, int n, int k) {
    record.requests[REQUEST_IV].npoints = n;
    for (int i = 0; i < k; ++i) {
        w.v_as[i] *= zonnecel.signV;
        w.dcstroom[i] *= zonnecel.signJ;
        w.TotalRec[i] = 0.1 * w.recdcstroom[i] + 0.1 * w.ifrdcstroom[i] + w.left_contact_minority_current[i] +
                        w.right_contact_minority_current[i];
    }
    CopyCurveToRecord(record, w, k, n);
    ScaleComponentsForDisplay(w, k);
}

}  // namespace

void SortCurveByVoltage(IVWorkArrays& w, int k) {
    for (int a = 0; a + 1 < k; ++a)
        for (int b = a + 1; b < k; ++b)
            if (w.v_as[b] < w.v_as[a]) {
                std::swap(w.v_as[a], w.v_as[b]);
                std::swap(w.v_cell[a], w.v_cell[b]);
                for (const CurveComponent& c : kCurveComponents) std::swap((w.*c.work)[a], (w.*c.work)[b]);
            }
}

void CopyCurveToRecord(SimulationRecord& record, const IVWorkArrays& w, int k, int size) {
    const std::size_t length = static_cast<std::size_t>(std::max(size, k));
    record.iv_as.assign(length, 0.0);
    record.rec_v_as.assign(length, 0.0);
    for (const CurveComponent& c : kCurveComponents) (record.*c.record).assign(length, 0.0);
    for (int i = 0; i < k; ++i) {
        record.iv_as[i] = w.v_as[i];
        record.rec_v_as[i] = w.v_as[i];
        for (const CurveComponent& c : kCurveComponents) (record.*c.record)[i] = (w.*c.work)[i];
    }
}

void ScaleComponentsForDisplay(IVWorkArrays& w, int k) {
    for (int i = 0; i < k; ++i) {
        w.ifrdcstroom[i] *= 0.1;
        w.recdcstroom[i] *= 0.1;
        w.recSRH[i] *= 0.1;
        w.recRadiative[i] *= 0.1;
        w.recAuger[i] *= 0.1;
    }
}

namespace {
int branchStartScheme = 0;  // see BranchesStartUnder
}  // namespace

BranchesStartUnder::BranchesStartUnder(int scheme) : before_(branchStartScheme) { branchStartScheme = scheme; }
BranchesStartUnder::~BranchesStartUnder() { branchStartScheme = before_; }

int calciv(CalculationVariables* cv, MeasurementRequests& requests, int startCode) {
    MeasurementRequest& request = requests[REQUEST_IV];
    int restart = -1;
    int n = request.npoints;
    if (n > MAX_NUM_CALCULATION_STEPS) {
        ui::MessagePopup("I-V sweep not calculated",
                         ui::Format("%s<There are more than MAX_NUM_CALCULATION_STEPS = %i I(V) points to calculate",
                                    MAX_NUM_CALCULATION_STEPS));
        return 0;
    }
    if (n < 1) {
        ui::MessagePopup("I-V sweep not calculated",
                         ui::Format("%s<Cannot calculate %i I(V) points: at least 1 point is needed", n));
        return 0;
    }

    IVWorkArrays w(n);
    SchemeOfLastWalk lastWalk;  // the scheme that carried the branch's last walk
    // A branch's walks start under the scheme BranchesStartUnder names, where it is another one.
    const auto startUnderItsScheme = [&]() {
        if (branchStartScheme != 0 && branchStartScheme != cv->calcParas->convParas.couplingscheme)
            lastWalk.scheme = branchStartScheme;
    };
    startUnderItsScheme();
    IVConvergenceFailure = 0;
    request.ndone = 0;
    const double step = n > 1 ? (request.stop - request.start) / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i) w.v_cell[i] = i * step + request.start;
    const std::array<double, MAX_NUM_LAYERS> stroomfactor = CurrentFactors(cv->calcParas->numberoflayers);

    // A sweep from a stored state runs upward from the known voltage, then downward from it.
    const bool twoBranches = startCode == START_FROM_SHORT_CIRCUIT || startCode == START_FROM_WORKING_POINT;
    const double known = startCode == START_FROM_SHORT_CIRCUIT ? 0.0 : wp.V;
    const CalculationVariables* stored = startCode == START_FROM_SHORT_CIRCUIT ? &kortsluitcv : &werkpuntcv;
    // Where the state came from before the first point: where a failing first point cuts the sweep.
    const double cameFrom = twoBranches ? known : request.start;
    long branchWorkFrom = SolverWork();  // the work when the branch began
    if (twoBranches) {
        ReorderVoltagesAroundStartVoltage(w.v_cell.data(), n, known, restart);
        ReturnToAKnownStartingPoint(cv, stored, 1);
        volgende_iv_punt(cv, known, w.v_cell[0], 2);
    }

    // The scheme of the other family that a branch goes on under once it has carried a point that
    // the chosen scheme lost (see below), and the next of them to try; the chosen one is back at the
    // next branch.
    const LastResortSchemes otherSchemes = LastResortSchemesFor(cv->calcParas->convParas.couplingscheme);
    std::optional<CouplingSchemeFor> otherFamily;
    int nextOther = 0;
    // A point is kept only when its state agrees with the balance of its own terms: the walk to it
    // has judged its end so (and gone on with its retries where it was refused), unless there was
    // no walk.
    const auto checkSolvedPoint = [&]() {
        if (CONVERGENTIEFALING != 0) return;
        ui::ProcessDrawEvents();
        if (WalkEndJudged()) return;
        RedrawSolvedState(cv, 0);
        RefuseAnInconsistentState(cv);
    };

    // Points of a first branch that a convergence failure cut short: planned, but not computed.
    int lost = 0;
    int i = 0;
    while (i < n) {
        if (const int answer = PauseCheckpoint(ebpanelhandle); answer != PAUSE_CONTINUE) return answer;
        StatusMessage(STATUS_CALCULATING);
        if (runHooks.sweepPoint != nullptr) runHooks.sweepPoint(request.start, request.stop, w.v_cell[i]);
        ForgetRefusedState();
        const bool branchStart = twoBranches && i == restart;
        if (branchStart) {
            branchWorkFrom = SolverWork();
            lastWalk.Forget();
            otherFamily.reset();
            nextOther = 0;
            ReturnToAKnownStartingPoint(cv, stored, 1);
            lastWalk.Forget();
            startUnderItsScheme();
            volgende_iv_punt(cv, known, w.v_cell[i], 2);
        } else if (i > 0) {
            // While a walk again from the branch start is left, the walk's retries give way to it
            // once they have cost what the branch has so far: many retries from the last point
            // that fail can cost many times what the walk again costs to carry the point. Not where
            // the last point is the branch start itself: the walk again would be this walk.
            if (twoBranches && nextOther < otherSchemes.count && std::fabs(w.v_cell[i - 1] - known) >= 1e-9)
                lastWalk.giveWayAfter = SolverWork() - branchWorkFrom;
            volgende_iv_punt(cv, w.v_cell[i - 1], w.v_cell[i], 2);
            lastWalk.giveWayAfter = -1;
        }
        checkSolvedPoint();
        // Where the retries gave way, the state they went back to is set aside, with what the
        // branch's walks had learnt, for the retries to go on from should the walks again fail.
        const SchemeOfLastWalk::SetAside setAside = lastWalk.setAside;
        lastWalk.setAside = {};
        static CalculationVariables setAsideState;  // the failure path only; too large for the stack
        WalkMemory setAsideMemory;
        int setAsideFamily = 0;
        if (setAside.made) {
            CopyCalculationVariables(&setAsideState, cv);
            setAsideMemory = lastWalk.Remembered();
            setAsideFamily = otherFamily.has_value() ? cv->calcParas->convParas.couplingscheme : 0;
        }
        // A point that the walk from the last point lost under every scheme is walked to once more
        // from the branch's stored start, in the sweep's own steps, under the first scheme of the
        // other family, and the branch goes on under it; where that walk, or a later one of the
        // branch, loses a point too, so under the next scheme of the other family. Where hardly any
        // current fixes a region's level (a pocket shut in by band steps), a state one iteration
        // converged on can lie out of the other's reach, while the other carries the whole branch
        // from the start. Only a point that would cut the sweep gets here, so the sweeps that
        // complete are unchanged; a point so solved is checked like any other. The sweep's stage of
        // kLastTries. These walks share one bound on their retries (a walk's): each makes its own
        // steps, but takes retries only while they together are within it.
        lastWalk.retryWorkFrom = SolverWork();
        while (CONVERGENTIEFALING == 1 && twoBranches && nextOther < otherSchemes.count) {
            TellRetry(LastTryName(LastTry::WalkAgainFromTheBranchStart), w.v_cell[i]);
            ReturnToAKnownStartingPoint(cv, stored, 1);
            lastWalk.Forget();
            otherFamily.reset();
            otherFamily.emplace(cv->calcParas->convParas, otherSchemes.scheme[nextOther++]);
            const double walked = std::fabs(w.v_cell[i] - known);
            const int steps = std::fabs(step) > 0.0 ? static_cast<int>(std::lround(walked / std::fabs(step))) + 1 : 2;
            volgende_iv_punt(cv, known, w.v_cell[i], std::max(steps, 2));
            checkSolvedPoint();
            if (CONVERGENTIEFALING == 0) CountRescue(LastTry::WalkAgainFromTheBranchStart);
        }
        // Those retries go on where every walk again failed too: the walk from the state set aside
        // is made anew under the branch's memory as it was, its retries within the bound they
        // had (the work before they gave way counted against it).
        if (CONVERGENTIEFALING == 1 && setAside.made) {
            TellRetry("the retries set aside go on", w.v_cell[i]);
            ReturnToAKnownStartingPoint(cv, &setAsideState, 1);
            lastWalk.Recall(setAsideMemory);
            otherFamily.reset();
            if (setAsideFamily != 0) otherFamily.emplace(cv->calcParas->convParas, setAsideFamily);
            lastWalk.retryWorkFrom = SolverWork() - setAside.work;
            volgende_iv_punt(cv, setAside.from, w.v_cell[i], 2);
            checkSolvedPoint();
        }
        lastWalk.retryWorkFrom = -1;
        if (CONVERGENTIEFALING == 1) {
            IVConvergenceFailure = 1;
            IVFailureVoltage = w.v_cell[i];
            const bool firstBranch = twoBranches && i < restart;
            const double from = branchStart || i == 0 ? cameFrom : w.v_cell[i - 1];
            ReportIVConvergenceFailure(w.v_cell[i], from, firstBranch, known);
            ui::ProcessDrawEvents();
            if (!firstBranch) break;
            // The rest of the first branch is given up: the second branch moves up to point i, which
            // then starts it from the stored state.
            const int dropped = restart - i;
            for (int c = restart; c < n; ++c) w.v_cell[c - dropped] = w.v_cell[c];
            n -= dropped;
            lost += dropped;
            restart = i;
            continue;
        }
        request.ndone = i + 1;
        const IVPointValues p = ExtractIVPoint(*cv, w.v_cell[i], stroomfactor);
        StoreIVPoint(w, i, p);
        if (runHooks.minorityLabels != nullptr)
            runHooks.minorityLabels(p.leftMinorityIsHoles, p.rightMinorityIsElectrons);
        // Stop after Voc: the point after a change of sign of the current ends its branch.
        if (StopAfterVocIsOn() == 1 && i > 0 && i != restart && w.dcstroom[i] * w.dcstroom[i - 1] < 0.0) {
            if (i < restart) {
                for (int c = restart; c < n; ++c) w.v_cell[i + 1 + c - restart] = w.v_cell[c];
                n -= restart - i - 1;
                restart = i + 1;
            } else {
                n = i + 1;
            }
        }
        ++i;
    }
    otherFamily.reset();

    const int k = request.ndone;
    if (twoBranches) SortCurveByVoltage(w, k);
    if (pointer_naar_huidige != nullptr) {
        StoreInRecord(*pointer_naar_huidige, w, n + lost, k);
        const int found = SimulatedIVParameters(w.v_as.data(), w.dcstroom.data(), k, OpenCircuitVoltageBound(*cv));
        if (runHooks.ivResults != nullptr) runHooks.ivResults(w, k, found);
    }
    ui::ProcessDrawEvents();
    return 1;
}
