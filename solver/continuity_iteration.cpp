#include "solver/continuity_iteration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/run_flags.h"
#include "solver/carrier_difference.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/envelope_solve.h"
#include "solver/matrix_kit.h"
#include "solver/solver_counters.h"
#include "solver/sparse_elements.h"
#include "solver/term_updates.h"
#include "solver/tridiagonal.h"
#include "ui/format.h"

int calculate_dc_delta_u_or_v_sparse(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F,
                                     const OffBandElements& offBand, std::vector<double>& delta) {
    // Without off-band elements the system is the band alone: the plain solve, to the last bit.
    if (offBand.count == 0) return calculate_dc_delta_u_or_v(cv, J, F, delta);
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    // A residue of exactly zero has the zero update, as in the plain solve.
    if (N > 0 && std::all_of(F.begin(), F.begin() + N, [](double f) { return f == 0.0; })) {
        std::fill_n(delta.begin(), N, 0.0);
        return 0;
    }
    // The direct envelope factorisation: exact where the Krylov iteration of the block schemes
    // stops at its tolerance, and several times faster for a scalar band.
    static EnvelopeWork work;
    return SolveEnvelope(J, F, offBand, delta, N, work);
}

namespace {

// True when the unclamped change `change` (below the clamp) equals one of the last changes kept in
// `recent`: an iteration whose largest change comes back to the bit has entered a cycle. The change
// is kept.
bool Cycling(std::array<double, 8>& recent, double change, double clamp) {
    if (!(change > 0.0 && change < clamp)) return false;
    if (std::find(recent.begin(), recent.end(), change) != recent.end()) return true;
    std::rotate(recent.rbegin(), recent.rbegin() + 1, recent.rend());
    recent[0] = change;
    return false;
}

// Number of the last steps of a failed run that each reverse, at its node, the largest level change
// of the step before, from which on the run counts as a cycle about a root between two levels.
constexpr int kCycleReversals = 20;

// Reversals in a row after which a run without bracketing ends at once, failed, as at its step
// limit: its largest change has jumped to and fro at one node this many steps, and such a run was
// never seen to leave the cycle (runs of cells whose walks fail so were seen reversing 880 to 990
// of their 1000 steps, ending at the limit after all). The end keeps the mark of the cycle for the
// second runs.
constexpr int kEndlessReversals = 10 * kCycleReversals;

// Reversals in a row after which such a run ends already where, failed, it is made again as a second
// run (see SecondCarrierRuns) and its last kCycleReversals steps each jumped by the whole clamp: a
// jump over a root that the unclamped step overshoots every time, which the further steps of the
// run only repeat (such runs were seen jumping so to their 200th reversal, each ending at it), and
// which the second run, halving its steps at each reversal, closes in on. A run whose swing lies
// below the clamp may be shrinking slowly (one closed in on its root after 169 reversals in a row),
// and a run that is not made again keeps every step up to kEndlessReversals.
constexpr int kSteadyCycleReversals = 2 * kCycleReversals;
// The share by which a step's largest change may fall short of the clamp and count as clamped: the
// rounding of the scaling that brings it to the clamp.
constexpr double kClampShare = 1e-9;

// Second runs of a carrier made one after the other, without a first run of it that converged in
// between, beyond which a failed run is not made again: where the outer iteration keeps bringing the
// carrier back to a state its first run cannot solve, the second runs do not carry the state, and the
// iteration's own retries take over as before.
constexpr int kSecondRunsInARow = 3;

// Whether a failed carrier run may be made once more (see SecondCarrierRuns), and whether beyond
// kSecondRunsInARow.
bool secondRunsAllowed = false;
bool secondRunsInEveryRun = false;
// Failed carrier runs with a mark (see MarkedCarrierRunFailures), and those of them refused a second
// run by kSecondRunsInARow alone (see SecondCarrierRunsRefusedInARow).
long markedFailures = 0;
long refusedInARow = 0;

// The reversals among a run's last steps, a step counting as one where it reverses, at its node, the
// largest level change of the step before. Where the clamped steps swing to and fro over a flat
// region the largest change moves from node to node, so that no node reverses many times in a row;
// most of the last steps reversing the one before is the same mark of a run jumping over a root.
class ReversalWindow {
public:
    void Clear() {
        flags_.fill(false);
        count_ = 0;
        next_ = 0;
    }
    void Record(bool reversed) {
        count_ += static_cast<int>(reversed) - static_cast<int>(flags_[next_]);
        flags_[next_] = reversed;
        next_ = (next_ + 1) % kSteps;
    }
    bool Marks() const { return count_ >= kMarked; }

private:
    static constexpr int kSteps = 40, kMarked = 20;
    std::array<bool, kSteps> flags_{};
    int count_ = 0, next_ = 0;
};
ReversalWindow reversalWindow;  // of the last run

// One Newton run of a carrier's continuity equation; `sparseCount` receives the number of sparse
// elements of its last step and `reversals` the number of the last steps that reversed, at its
// node, the largest level change of the step before. With `bracketing`, a step that reverses it
// halves the level steps that follow, and a step in the same direction lets them grow again by half
// up to the full step: where the clamped Newton steps jump to and fro over a root, the level closes
// in on it as a bisection does. `madeAgain`: whether the run, failed with a cycle, is made again so
// (it then ends on a jump by the clamp sooner, kSteadyCycleReversals).
int CarrierNewtonRun(CalculationVariables& cv, int kind, int* steps, int* sparseCount, int* reversals,
                     bool bracketing, bool madeAgain) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const bool electrons = kind == KIND_ELECTRONS;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int K = electrons ? s.maxiter_n : s.maxiter_p;
    const int failureMode = electrons ? s.exceed_n : s.exceed_p;
    const int sparseMode = electrons ? s.sparsesolver_n : s.sparsesolver_p;
    const double damping = electrons ? s.damping_n : s.damping_p;
    const double clamp = electrons ? s.clamp_n : s.clamp_p;
    int& record = electrons ? cv.iter_u : cv.iter_v;
    // The MIS mode leaves tunnelling out, as the tunnelling update itself does, whether or not the
    // cell has its insulator: the update then fills no Jacobian, and the plain one is formed here.
    const bool mis = MIS_mode == 1;

    // The run's work, kept from the run before.
    RunWork work(N);
    std::vector<double>& R = work.residue();
    std::vector<double>& D = work.update();
    trimatrix& J = work.matrix();
    OffBandElements offBand;  // kept over the steps of the iteration
    record = 0;
    if (steps != nullptr) *steps = 0;
    int result = 0;
    int k = 0;
    int S = 0;
    std::array<double, 8> recent{};  // the last unclamped changes
    // The levels before the step.
    static std::array<double, MAX_NUM_MESHPOINTS> before;
    const auto& level = electrons ? cv.EFn : cv.EFp;
    int lastNode = -1;
    double lastChange = 0.0, scale = 1.0;
    int clampedReversals = 0;  // the last steps in a row that reversed by the whole clamp (where madeAgain)
    *reversals = 0;
    reversalWindow.Clear();
    for (;;) {
        if (UpdateAllRecombination(cv, kind) < 0) {
            k = -1;
            result = -1;
            break;
        }
        // The residue with the Jacobian, in one pass.
        if (!mis) {
            S = UpdateAllTunneling(cv, electrons ? CARRIER_ELECTRONS : CARRIER_HOLES, J, &offBand, &R);
        } else {
            S = 0;
            if (electrons)
                calculate_dc_jacobian_and_residue_u(cv, J, R);
            else
                calculate_dc_jacobian_and_residue_v(cv, J, R);
        }
        ++solverCounters.gummelSteps;
        const bool sparse = !mis && (sparseMode == 3 || (sparseMode == 1 && S > 0));
        const int solved =
            sparse ? calculate_dc_delta_u_or_v_sparse(cv, J, R, offBand, D) : calculate_dc_delta_u_or_v(cv, J, R, D);
        if (solved == -1) {
            k = -1;
            result = -1;
            break;
        }
        ScaleEntries(D.data(), damping, N);
        int trials = 0;
        std::copy_n(level.begin(), N, before.begin());
        if (bracketing) SetCarrierLevelStepScale(scale);
        const int c = clamping_u_or_v(cv, D.data(), clamp, kind, k, &trials);
        SetCarrierLevelStepScale(1.0);
        if (steps != nullptr) *steps += trials;
        {
            int node = 0;
            double largest = 0.0;
            LargestChange(level.data(), before.data(), N, node, largest);
            const bool reversed = lastNode >= 0 && (level[lastNode] - before[lastNode]) * lastChange < 0.0;
            *reversals = reversed ? *reversals + 1 : 0;
            // Counted only where it can end the run, to keep the clamp out of every other step.
            const bool clamped =
                madeAgain && reversed && std::fabs(largest) >= (1.0 - kClampShare) * ClampOfIteration(s, k, kind);
            clampedReversals = clamped ? clampedReversals + 1 : 0;
            reversalWindow.Record(reversed);
            if (bracketing) scale = reversed ? 0.5 * scale : std::min(1.0, 1.5 * scale);
            lastNode = node;
            lastChange = largest;
        }
        if (c == 0) break;
        ++k;
        // A cycle that does not end: the rest of the steps would only repeat it.
        const bool steadyCycle = *reversals >= kSteadyCycleReversals && clampedReversals >= kCycleReversals;
        if (!bracketing && (*reversals >= kEndlessReversals || steadyCycle) && failureMode != 3 && failureMode != 4)
            k = K + 1;
        const double change = electrons ? cv.max_dEFn : cv.max_dEFp;
        if (StoredCarrierFormAllowed() && !StoredCarrierForm(electrons) &&
            Cycling(recent, change, ClampOfIteration(s, k - 1, kind))) {
            // The level leading, the iteration has come back to a change it made before, a cycle it
            // cannot leave: the rest in the stored form, which the steady-state solve keeps for this
            // carrier from here on.
            SetStoredCarrierForm(electrons, true);
        }
        if (k > K) {
            if (failureMode != 3 && failureMode != 4) {
                result = -1;
                cv.iter_all = -1;
            }
            break;
        }
    }
    record = k;
    *sparseCount = S;
    return result;
}

// The message of a run that reached its step limit.
void ReportStepLimit(const CalculationVariables& cv, int kind, int S) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const bool electrons = kind == KIND_ELECTRONS;
    const int K = electrons ? s.maxiter_n : s.maxiter_p;
    const int failureMode = electrons ? s.exceed_n : s.exceed_p;
    if ((electrons ? cv.iter_u : cv.iter_v) <= K || (failureMode != 1 && failureMode != 3)) return;
    const std::string text = ui::Format(
        "Max no of iterations exceeded during Gummel-calculation of variable %s\n%s%f[e2p2w10]\nIteration "
        "count: %i\n"
        "Number of sparse elements: %i",
        electrons ? "'u' (function of electron density)" : "'v' (function of hole density)",
        electrons ? "Max. dEFn: " : "Max. dEFp: ", electrons ? cv.max_dEFn : cv.max_dEFp, K, S);
    VELDOErrorMessage(electrons ? "Electron density did not converge" : "Hole density did not converge", text);
}

}  // namespace

int dc_Gummel_iteration_u_or_v(CalculationVariables& cv, int kind, int* steps) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const bool electrons = kind == KIND_ELECTRONS;
    // The carrier's state at entry, for the second run.
    static std::array<double, MAX_NUM_MESHPOINTS> variable, level;
    auto& x = electrons ? cv.u : cv.v;
    auto& ef = electrons ? cv.EFn : cv.EFp;
    std::copy_n(x.begin(), N, variable.begin());
    std::copy_n(ef.begin(), N, level.begin());
    const int iterAll = cv.iter_all;
    ClearUndeterminedLevelSeen();
    static std::array<int, 2> inARow{};
    int& secondRuns = inARow[electrons ? 0 : 1];
    const bool bounded = secondRuns >= kSecondRunsInARow && !secondRunsInEveryRun;
    int S = 0, reversals = 0;
    const int result = CarrierNewtonRun(cv, kind, steps, &S, &reversals, false, secondRunsAllowed && !bounded);
    const bool undetermined = UndeterminedLevelSeen(),
               cycle = reversals >= kCycleReversals || (result != 0 && reversalWindow.Marks());
    if (result == 0) secondRuns = 0;
    const bool marked = result != 0 && (undetermined || cycle);
    if (marked) ++markedFailures;
    if (marked && secondRunsAllowed && cv.mesh.N == N && bounded) ++refusedInARow;
    if (!marked || !secondRunsAllowed || cv.mesh.N != N || bounded) {
        ReportStepLimit(cv, kind, S);
        return result;
    }
    // The run failed on a region whose level its rows fix only to rounding (a minority held between
    // band steps, pushed by the field away from its only ties), where the one-sign elimination's
    // update rests on ties of zero and throws the level by orders of magnitude at every step; or its
    // clamped steps jumped to and fro over a root at one node (a minority boxed between band steps
    // whose level only its recombination fixes). The run is made again from its entry state, taking
    // the plain solution where the first was met and closing in on the root where the second was;
    // the state is judged by the same tests, and a run of the outer iteration counts as converged
    // only where a carrier run converges at its first step, so neither changes what is accepted.
    cv.iter_all = iterAll;
    std::copy_n(variable.begin(), N, x.begin());
    std::copy_n(level.begin(), N, ef.begin());
    ++secondRuns;
    SetSmallerUpdateForUndeterminedLevel(undetermined);
    int more = 0;
    const int again = CarrierNewtonRun(cv, kind, &more, &S, &reversals, cycle, false);
    SetSmallerUpdateForUndeterminedLevel(false);
    if (steps != nullptr) *steps += more;
    ReportStepLimit(cv, kind, S);
    return again;
}

SecondCarrierRuns::SecondCarrierRuns(bool everyRun)
    : before_(secondRunsAllowed), everyRunBefore_(secondRunsInEveryRun) {
    secondRunsAllowed = true;
    secondRunsInEveryRun = everyRun;
}
SecondCarrierRuns::~SecondCarrierRuns() {
    secondRunsAllowed = before_;
    secondRunsInEveryRun = everyRunBefore_;
}
bool SecondCarrierRunsAllowed() { return secondRunsAllowed; }

long MarkedCarrierRunFailures() { return markedFailures; }
long SecondCarrierRunsRefusedInARow() { return refusedInARow; }
