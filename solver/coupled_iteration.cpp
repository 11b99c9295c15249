#include "solver/coupled_iteration.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/run_flags.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "physics/intraband_tunnelling.h"
#include "solver/backtracking.h"
#include "solver/block_tridiagonal.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/cross_derivatives.h"
#include "solver/matrix_kit.h"
#include "solver/mesh_refinement.h"
#include "solver/off_band_solve.h"
#include "solver/outer_iteration.h"
#include "solver/poisson.h"
#include "solver/solver_counters.h"
#include "solver/sparse_elements.h"
#include "solver/term_updates.h"
#include "solver/trap_loop.h"
#include "ui/format.h"

namespace {

// Work of the coupled iterations, sized once for the largest mesh: a refinement during the
// fully coupled iteration changes N without reallocating anything.
struct CoupledWork {
    trimatrix Jpsi{MAX_NUM_MESHPOINTS};
    trimatrix Ju{MAX_NUM_MESHPOINTS};
    trimatrix Jv{MAX_NUM_MESHPOINTS};
    std::vector<double> Vif = std::vector<double>(MAX_NUM_LAYERS);
    std::vector<double> Rpsi = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> Ru = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> Rv = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> d = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> dEFn = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> dEFp = std::vector<double>(MAX_NUM_MESHPOINTS);
    uv_trimatrix T2{MAX_NUM_MESHPOINTS};
    uv_row R2{MAX_NUM_MESHPOINTS};
    uv_row D2{MAX_NUM_MESHPOINTS};
    Phiuv_trimatrix T3{MAX_NUM_MESHPOINTS};
    row_of_3x3_matrices I = row_of_3x3_matrices(MAX_NUM_LAYERS);
    Phiuv_row R3{MAX_NUM_MESHPOINTS};
    Phiuv_row D3{MAX_NUM_MESHPOINTS};
    ContinuityRows rowsN;  // what the cross derivatives take over from the continuity rows
    ContinuityRows rowsP;
    OffBandElements offBandN;  // the tunnelling elements off the bands, kept between steps
    OffBandElements offBandP;
    OffBandElements none;  // the elements of a carrier left out of the solve
};

// Carrier step of a Slotboom variable X (X = u + an or v + ap, density = X e^(+-psi)) whose
// linear Newton step is dX, when the potential moves by dpsi (sign folded in for holes): the
// linear relative density change dX/X + dpsi is applied as a logarithm, i.e. the density is
// multiplied by 1 + dX/X + dpsi and the variable by that over e^(dpsi). Equal to dX to first order,
// zero when dX and dpsi are. A density change at or below -100% empties X (the clamping limits it).
double SlotboomStepThroughDensity(double dX, double X, double dpsi) {
    if (!(X > 0.0) || !std::isfinite(dpsi)) return dX;
    const double m = 1.0 + dX / X + dpsi;
    if (!(m > 0.0)) return -X;
    return X * (m * std::exp(-dpsi) - 1.0);
}

// Pairs of doubles, each lane computed as the same operation on a double computes it.
typedef double Pair __attribute__((vector_size(16)));

// Whether the step factor leaves the carriers to their own clamps (see CarriersClampedOnTheirOwn).
bool carriersOnTheirOwn = false;

// Largest factor <= 1 for a Newton step of the coupled system (potential, u, v) that keeps the
// potential step within T and the linearised change of each density, dX/X +- dpsi, within a factor
// e^(+-T). Applied to all three variables alike, so a step that would empty a density where the
// potential moves is shortened as a whole instead of being clamped variable by variable; while the
// carriers are left to their own clamps, only the potential step sets it.
// `keepsHalf` tells, from the same quotients dX/X, whether the whole undamped step leaves at least
// half of every Slotboom variable (as CarrierStepKeepsHalf below with no damping).
double CoupledStepFactor(const CalculationVariables& cv, const Phiuv_row& D, int N, double T, bool& keepsHalf) {
    const double lo = std::exp(-T);
    const double hi = std::exp(T);
    double f = 1.0;
    auto limit = [&](double a) {
        if (1.0 + a < lo) f = std::min(f, (1.0 - lo) / -a);
        if (1.0 + a > hi) f = std::min(f, (hi - 1.0) / a);
    };
    keepsHalf = true;
    for (int i = 0; i < N; ++i) {
        const double dpsi = D.row[i][0];
        if (std::fabs(dpsi) > T) f = std::min(f, T / std::fabs(dpsi));
        const double X = cv.u[i] + cv.an;
        const double Y = cv.v[i] + cv.ap;
        // Both quotients in one division (each lane as a division of doubles); a lane whose
        // variable is not positive is not used.
        const Pair quotients = Pair{D.row[i][1], D.row[i][2]} / Pair{X > 0.0 ? X : 1.0, Y > 0.0 ? Y : 1.0};
        if (X > 0.0) {
            const double q = quotients[0];
            if (!carriersOnTheirOwn) limit(q + dpsi);
            keepsHalf = keepsHalf && 1.0 + q >= 0.5;
        } else {
            keepsHalf = false;
        }
        if (Y > 0.0) {
            const double q = quotients[1];
            if (!carriersOnTheirOwn) limit(q - dpsi);
            keepsHalf = keepsHalf && 1.0 + q >= 0.5;
        } else {
            keepsHalf = false;
        }
    }
    return f;
}

// A step factor below this means that the linearised change of some density exceeds the clamp a
// millionfold: the linear model holds nowhere near the Newton step, and the potential moves by a
// millionth of its update. Runs of such steps do occur on the way to a solution: a chalcogenide cell
// lit from its dark state takes about eighty in a row, while the densities of a negligible minority
// catch up by the clamp per step, and then converges. A stalled iteration shows no end to them; this
// many in a row, well beyond such a run, end it as a failure still far short of the step limit.
constexpr double kStalledStepFactor = 1e-6;
constexpr int kStalledSteps = 200;

// True when the linear carrier step leaves at least half of every Slotboom variable (u + an,
// v + ap) at every node. Such a step is taken as it stands: near the solution the plain Newton
// step converges fastest, while the step through the density only pays where the linear step
// would empty a variable.
bool CarrierStepKeepsHalf(const CalculationVariables& cv, const Phiuv_row& D, int N, double dampingN, double dampingP) {
    for (int i = 0; i < N; ++i) {
        const double X = cv.u[i] + cv.an;
        const double Y = cv.v[i] + cv.ap;
        if (!(X > 0.0) || !(1.0 + D.row[i][1] * dampingN / X >= 0.5)) return false;
        if (!(Y > 0.0) || !(1.0 + D.row[i][2] * dampingP / Y >= 0.5)) return false;
    }
    return true;
}

// Whether the last coupled step took intraband or contact tunnelling elements.
bool intrabandTunnellingInStep = false;
// Whether the last coupled iteration refined the mesh.
bool meshRefinedInIteration = false;

CoupledWork& Work() {
    static const std::unique_ptr<CoupledWork> work = std::make_unique<CoupledWork>();
    return *work;
}

int NodeCount(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

// The terms of one Newton step: recombination and, outside the MIS mode, tunnelling. Returns -1
// when the recombination update failed, else 0.
int RefreshTerms(CalculationVariables& cv) {
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    if (totale_rdcbijdrage_multilevel(cv) == -1) return -1;
    totale_ifrdcbijdrage(cv);
    if (MIS_mode != 1) {
        CarrierTunnelling(cv, 1, &cv.sparse_n);
        CarrierTunnelling(cv, 0, &cv.sparse_p);
        BandToBandTunneling(cv);
    }
    return 0;
}

// Outside the MIS mode, moves the band elements of the sparse lists into the carrier Jacobians.
// Returns the count of the remaining hole elements (0 in the MIS mode). `rowsFormed`: w.rowsN and
// w.rowsP hold the row weights of the present state.
int TransferSparseElements(CalculationVariables& cv, CoupledWork& w, bool rowsFormed) {
    if (MIS_mode == 1) return 0;
    intrabandTunnellingInStep = cv.sparse_n.row >= 0 || cv.sparse_p.row >= 0;
    ScaleTransferAndCompleteSparseElements(cv, -1, w.Ju, &cv.sparse_n, &w.offBandN,
                                           rowsFormed ? w.rowsN.weight.data() : nullptr);
    return ScaleTransferAndCompleteSparseElements(cv, +1, w.Jv, &cv.sparse_p, &w.offBandP,
                                                  rowsFormed ? w.rowsP.weight.data() : nullptr);
}

// Whether a carrier's off-band elements enter the linear solve: outside the MIS mode, when there are
// any and the carrier's sparse mode is 1 or 3.
bool SolvesWithOffBand(const OffBandElements& off, int mode) {
    return off.count > 0 && (mode == 1 || mode == 3) && MIS_mode != 1;
}

// The linear solve of a fully coupled step: the block band alone, or with the off-band tunnelling
// elements of the carriers whose sparse mode takes them.
int SolveCoupledStep(CalculationVariables& cv, CoupledWork& w) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const bool n = SolvesWithOffBand(w.offBandN, s.sparsesolver_n);
    const bool p = SolvesWithOffBand(w.offBandP, s.sparsesolver_p);
    if (!n && !p) return calculate_dc_delta_phiuv(cv, w.T3, w.I, w.R3, w.D3);
    return SolveCoupledWithOffBand(w.T3, w.I, w.R3, n ? w.offBandN : w.none, p ? w.offBandP : w.none, w.D3, cv.mesh);
}

// The same for the lumped electron-hole step.
int SolveLumpedStep(CalculationVariables& cv, CoupledWork& w) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const bool n = SolvesWithOffBand(w.offBandN, s.sparsesolver_n);
    const bool p = SolvesWithOffBand(w.offBandP, s.sparsesolver_p);
    if (!n && !p) return calculate_dc_delta_uv(cv, w.T2, w.R2, w.D2);
    return SolveLumpedWithOffBand(w.T2, w.R2, n ? w.offBandN : w.none, p ? w.offBandP : w.none, w.D2, cv.mesh.N);
}

// The coupled system of the present iterate: the 3x3 blocks from the three scalar Jacobians and
// the cross derivatives, the interface blocks and the residues. Returns the count of the sparse
// elements left off the band.
int AssembleCoupled(CalculationVariables& cv, CoupledWork& w) {
    calculate_dc_system_psi(cv, w.Jpsi, w.Vif, w.Rpsi);
    calculate_dc_system_uv(cv, w.Ju, w.Ru, w.rowsN, w.Jv, w.Rv, w.rowsP);
    const int S = TransferSparseElements(cv, w, true);
    const int N = NodeCount(cv);
    const int M = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    CoupledBlocks3x3(cv, w.Jpsi, w.Ju, w.Jv, w.T3, w.rowsN, w.rowsP);
    for (int i = 0; i < N; ++i) w.R3.row[i] = {w.Rpsi[i], w.Ru[i], w.Rv[i]};
    for (int j = 0; j < M; ++j) {
        w.I[j] = matrix_3x3{};
        if (j < M - 1) w.I[j][0][0] = w.Vif[j];
    }
    AddInterfaceCarrierDerivatives3x3(cv, w.I);
    return S;
}

// The limit of one coupled step: the factor applied to the whole Newton step, and whether the
// iteration has stalled.
struct CoupledLimit {
    double factor = 1.0;
    bool stalled = false;
    bool keepsHalf = false;  // the whole undamped step leaves half of every Slotboom variable
};

// One factor for the whole step: the potential and the two densities move together. A run of
// steps that the factor cuts to almost nothing marks a stalled iteration (counted in `stalledSteps`);
// the step that shows it is not applied.
CoupledLimit LimitCoupledStep(const CalculationVariables& cv, CoupledWork& w, int k, int& stalledSteps) {
    const int N = NodeCount(cv);
    CoupledLimit limit;
    limit.factor =
        CoupledStepFactor(cv, w.D3, N, ClampOfIteration(cv.calcParas->convParas, k, KIND_PSI), limit.keepsHalf);
    stalledSteps = limit.factor < kStalledStepFactor ? stalledSteps + 1 : 0;
    limit.stalled = stalledSteps >= kStalledSteps;
    if (!limit.stalled && limit.factor < 1.0)
        for (int i = 0; i < N; ++i)
            for (int c = 0; c < 3; ++c) w.D3.row[i][c] *= limit.factor;
    return limit;
}

// Applies the (limited) step of the potential and of both quasi-Fermi levels: damped, clamped,
// the carrier steps as the Slotboom variables or through the densities, shortened together by
// the line search when it is on. Returns true when all three changes are within their
// tolerances and the line search took the whole step.
bool ApplyCoupledStep(CalculationVariables& cv, CoupledWork& w, const CoupledLimit& limit, int k, int* steps) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const int N = NodeCount(cv);
    // A whole undamped step was tested when its factor was found (dX * 1 / X is dX / X exactly).
    const bool undamped = limit.factor == 1.0 && s.damping_n == 1.0 && s.damping_p == 1.0;
    const bool plainCarrierStep =
        undamped ? limit.keepsHalf : CarrierStepKeepsHalf(cv, w.D3, N, s.damping_n, s.damping_p);
    for (int i = 0; i < N; ++i) w.d[i] = w.D3.row[i][0] * s.damping_psi;
    cv.max_dpsi = ApplyClamping(w.d.data(), N, s, k, KIND_PSI);
    const bool psiConverged = cv.max_dpsi < s.termination_psi;
    // The linear Slotboom update du ~ -(u+an) dpsi, where the density barely moves but the
    // potential does, nearly empties u. When the step takes more than half of a variable somewhere,
    // apply the carrier step to the density instead: the same first-order step, consistent with the
    // potential step actually applied. Otherwise the Newton step is taken as it stands.
    // The residues are spent: they take the carrier updates.
    for (int i = 0; i < N; ++i) {
        w.Ru[i] =
            (plainCarrierStep ? w.D3.row[i][1] : SlotboomStepThroughDensity(w.D3.row[i][1], cv.u[i] + cv.an, w.d[i])) *
            s.damping_n;
        w.Rv[i] =
            (plainCarrierStep ? w.D3.row[i][2] : SlotboomStepThroughDensity(w.D3.row[i][2], cv.v[i] + cv.ap, -w.d[i])) *
            s.damping_p;
    }
    CarrierLevelChange(cv, w.Ru.data(), KIND_ELECTRONS, k, w.dEFn.data());
    CarrierLevelChange(cv, w.Rv.data(), KIND_HOLES, k, w.dEFp.data());
    // The line search shortens the three changes together: a carrier shortened alone leaves the
    // coupled direction. A shortened step never ends the iteration.
    const double lambda = BacktrackingCoupledStep(w.d.data(), w.dEFn.data(), w.dEFp.data(), cv, steps);
    for (int i = 0; i < N; ++i) cv.psi[i] += w.d[i];
    update_psivar(cv);
    ApplyLevelChange(cv, w.dEFn.data(), KIND_ELECTRONS);
    ApplyLevelChange(cv, w.dEFp.data(), KIND_HOLES);
    const bool whole = !(lambda > 0.0 && lambda < 1.0);
    return whole && psiConverged && std::fabs(cv.max_dEFn) <= s.termination_Fn &&
           std::fabs(cv.max_dEFp) <= s.termination_Fp;
}

// The records of an ended iteration: the same count for the three variables.
int Ended(CalculationVariables& cv, int k, int result) {
    cv.iter_psi = k;
    cv.iter_u = k;
    cv.iter_v = k;
    return result;
}

// What the settings say at a passed limit: the result, with the records set by the caller.
int AtTheLimit(int mode, int K, int& k, const char* title, const std::string& text) {
    if (mode == 1 || mode == 3) VELDOErrorMessage(title, text);
    if (mode == 3 || mode == 4) {
        k = K + 1;
        return 0;
    }
    k = -1;
    return -1;
}

std::string Exponent(double v) { return ui::Format("%f[w10p2e2]", v); }

// The end of a fully coupled iteration whose limit K has passed, by the failure mode; S is the count
// of the sparse elements of the last step.
int CoupledLimitPassed(CalculationVariables& cv, int mode, int K, int S) {
    int records = K + 1;
    const int result =
        AtTheLimit(mode, K, records, "Coupled solution did not converge",
                   "Max no of iterations exceeded during fully coupled calculation of variables psi, u and v\n" +
                       ui::Format("Iteration count: %i\nmaximum psi : ", K) + Exponent(cv.max_dpsi) +
                       "\nmaximum dEFn: " + Exponent(cv.max_dEFn) + "\nmaximum dEFp: " + Exponent(cv.max_dEFp) +
                       ui::Format("\nNumber of sparse elements: %i", S));
    return Ended(cv, records, result);
}

}  // namespace

SolverCounters solverCounters;

int dc_Gummel_iteration_uv(CalculationVariables& cv, int* steps) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const int K = s.maxiter_n;
    CoupledWork& w = Work();
    cv.iter_u = 0;
    if (steps != nullptr) *steps = 0;
    int result = 0;
    int k = 0;
    int S = 0;
    for (;;) {
        if (RefreshTerms(cv) < 0) {
            k = -1;
            result = -1;
            break;
        }
        calculate_dc_jacobian_u(cv, w.Ju);
        calculate_dc_jacobian_v(cv, w.Jv);
        S = TransferSparseElements(cv, w, false);
        const int N = NodeCount(cv);
        for (int i = 0; i < N; ++i) {
            w.T2.diagonal[i] = {{{w.Ju[i][1], 0.0}, {0.0, w.Jv[i][1]}}};
            w.T2.lower[i] = {{{w.Ju[i][0], 0.0}, {0.0, w.Jv[i][0]}}};
            w.T2.upper[i] = {{{w.Ju[i][2], 0.0}, {0.0, w.Jv[i][2]}}};
        }
        AddCrossDerivativesToJacobian2x2(cv, w.T2);
        calculate_dc_residue_u(cv, w.Ru);
        calculate_dc_residue_v(cv, w.Rv);
        for (int i = 0; i < N; ++i) w.R2.row[i] = {w.Ru[i], w.Rv[i]};
        if (SolveLumpedStep(cv, w) == -1) {
            k = -1;
            result = -1;
            break;
        }
        ++solverCounters.newtonSteps;
        int trials = 0;
        for (int i = 0; i < N; ++i) w.d[i] = w.D2.row[i][0] * s.damping_n;
        const int cu = clamping_u_or_v(cv, w.d.data(), s.clamp_n, KIND_ELECTRONS, k, &trials);
        if (steps != nullptr) *steps += trials;
        for (int i = 0; i < N; ++i) w.d[i] = w.D2.row[i][1] * s.damping_p;
        const int cvv = clamping_u_or_v(cv, w.d.data(), s.clamp_p, KIND_HOLES, k, &trials);
        if (steps != nullptr) *steps += trials;
        if (cu == 0 && cvv == 0) break;
        ++k;
        if (k > K) {
            result = AtTheLimit(
                s.exceed_n, K, k, "Carrier densities did not converge",
                "Max no of iterations exceeded during Gummel-calculation of variables u and v (lumped)\n" +
                    ui::Format("Iteration count: %i\nmaximum dEFn: ", K) + Exponent(cv.max_dEFn) +
                    "\nmaximum dEFp: " + Exponent(cv.max_dEFp) + ui::Format("\nNumber of sparse elements: %i", S));
            break;
        }
    }
    cv.iter_u = k;
    cv.iter_v = k;
    return result;
}

bool CoupledStepHadIntrabandTunnelling() { return intrabandTunnellingInStep; }
bool CoupledIterationRefinedTheMesh() { return meshRefinedInIteration; }

CarriersClampedOnTheirOwn::CarriersClampedOnTheirOwn() : before_(carriersOnTheirOwn) { carriersOnTheirOwn = true; }
CarriersClampedOnTheirOwn::~CarriersClampedOnTheirOwn() { carriersOnTheirOwn = before_; }
bool CarriersAreClampedOnTheirOwn() { return carriersOnTheirOwn; }

int fully_coupled_iteration(CalculationVariables& cv, int* steps) {
    ConvergenceParameters& s = cv.calcParas->convParas;
    bool refine = false;
    int meshOnlyLimit = 0;
    AdaptiveMeshSettings(s, refine, meshOnlyLimit);
    if (MeshHeldForTrials()) refine = false;
    const int K = s.maxiter_psi;
    CoupledWork& w = Work();
    cv.iter_psi = 0;
    intrabandTunnellingInStep = false;
    meshRefinedInIteration = false;
    int stalledSteps = 0;
    // x += f dx, where J dx = R (the residues) and f <= 1 keeps the whole step within the clamp.
    for (int k = 0;; ++k) {
        if (RefreshTerms(cv) < 0) return Ended(cv, -1, -1);
        const int S = AssembleCoupled(cv, w);  // blocks, interface blocks, residues
        if (SolveCoupledStep(cv, w) == -1) return Ended(cv, -1, -1);
        ++solverCounters.newtonSteps;
        const CoupledLimit limit = LimitCoupledStep(cv, w, k, stalledSteps);
        if (limit.stalled) return Ended(cv, -1, -1);
        const bool converged = ApplyCoupledStep(cv, w, limit, k, steps);  // psi, EFn and EFp together
        if (converged && limit.factor == 1.0) return Ended(cv, k, 0);
        cv.iter_psi = k + 1;
        if (refine) {
            const int refined = RecalculateIntervals(cv);
            if (refined == -1) issueMeshWarning = 0;
            if (refined == 1) meshRefinedInIteration = true;
        }
        IterateFt(cv);
        if (k + 1 > K) return CoupledLimitPassed(cv, s.exceed_psi, K, S);
    }
}
