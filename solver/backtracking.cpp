#include "solver/backtracking.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "physics/bernoulli.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/matrix_kit.h"
#include "solver/outer_iteration.h"
#include "solver/poisson.h"
#include "solver/term_updates.h"

namespace {

// What a trial point writes into the state: the node variables with their derived arrays and
// the records of the largest updates, the term records and the tunnelling results. Made once and
// kept for the run, so a search allocates nothing per call.
struct TrialSnapshot {
    using PerNode = CalculationVariables::PerNode;
    using PerInterval = CalculationVariables::PerInterval;
    NodeVariables nodes;
    DCTerms dc_total, dc_SRH, dc_radiative, dc_Auger;
    InterfaceDCTerms dc_interface;
    PerInterval Jn_tunnel, Jp_tunnel, J_b2b_n, J_b2b_p;
    PerNode b2b_n_electrons, b2b_n_holes, b2b_p_electrons, b2b_p_holes;
    std::array<double, MAX_NUM_LAYERS> Jn_tunnel_right, Jn_tunnel_left, Jp_tunnel_right, Jp_tunnel_left;
    std::array<double, 2> Jn_tunnel_contact, Jp_tunnel_contact;
    int tunnelZeroEntries = 0;  // of the arrays above, as the state's mark
};

// Copies the term records and tunnelling results between a state and a snapshot, either way.
template <typename From, typename To>
void CopyTerms(const From& a, To& b) {
    b.dc_total = a.dc_total;
    b.dc_SRH = a.dc_SRH;
    b.dc_radiative = a.dc_radiative;
    b.dc_Auger = a.dc_Auger;
    b.dc_interface = a.dc_interface;
    b.Jn_tunnel = a.Jn_tunnel;
    b.Jp_tunnel = a.Jp_tunnel;
    b.J_b2b_n = a.J_b2b_n;
    b.J_b2b_p = a.J_b2b_p;
    b.b2b_n_electrons = a.b2b_n_electrons;
    b.b2b_n_holes = a.b2b_n_holes;
    b.b2b_p_electrons = a.b2b_p_electrons;
    b.b2b_p_holes = a.b2b_p_holes;
    b.Jn_tunnel_right = a.Jn_tunnel_right;
    b.Jn_tunnel_left = a.Jn_tunnel_left;
    b.Jp_tunnel_right = a.Jp_tunnel_right;
    b.Jp_tunnel_left = a.Jp_tunnel_left;
    b.Jn_tunnel_contact = a.Jn_tunnel_contact;
    b.Jp_tunnel_contact = a.Jp_tunnel_contact;
}

void Save(TrialSnapshot& s, const CalculationVariables& cv) {
    SaveNodeVariables(cv, s.nodes);
    CopyTerms(cv, s);
    s.tunnelZeroEntries = cv.tunnelZeroEntries;
}

// The state's ends of the tunnel currents are not kept: its mark holds for what both hold.
void Restore(const TrialSnapshot& s, CalculationVariables& cv) {
    RestoreNodeVariables(s.nodes, cv);
    CopyTerms(s, cv);
    cv.tunnelZeroEntries = std::min(cv.tunnelZeroEntries, s.tunnelZeroEntries);
}

// Work of the search, sized for the largest mesh once per run.
struct SearchWork {
    TrialSnapshot entry;
    std::vector<double> xstarting = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> xnew = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> EFnstarting = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> EFpstarting = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> F = std::vector<double>(MAX_NUM_MESHPOINTS);
    trimatrix J{MAX_NUM_MESHPOINTS};  // the Jacobian the tunnelling update of a carrier trial forms
};

SearchWork& Work() {
    static const std::unique_ptr<SearchWork> work = std::make_unique<SearchWork>();
    return *work;
}

// The residue of the searched variable's own equation into F; false for an unknown kind.
bool Residue(const CalculationVariables& cv, int kind, std::vector<double>& F) {
    switch (kind) {
        case BACKTRACK_PSI: calculate_dc_residue_psi(cv, F); return true;
        case BACKTRACK_ELECTRONS: calculate_dc_residue_u(cv, F); return true;
        case BACKTRACK_HOLES: calculate_dc_residue_v(cv, F); return true;
        default: return false;
    }
}

// Largest change of the variable (kT) at which the merit's slope along a step is measured.
constexpr double kSlopeProbe = 1e-6;
// Smallest slope along a step, as a fraction of a full Newton step's (-2 f0), at which the merit
// can register the fall that the sufficient-decrease test asks for at the shortest lengths.
constexpr double kMeasurableSlope = 1e-6;

}  // namespace

double HalfSumOfSquares(const double* F, int N) {
    double s = 0.0;
    for (int i = 0; i < N; ++i) s += F[i] * F[i];
    return 0.5 * s;
}

void UpdateBacktrackCalcVars(CalculationVariables& cv, const double* x, int kind) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    switch (kind) {
        case BACKTRACK_PSI:
            std::copy_n(x, N, cv.psi.begin());
            update_psivar(cv);
            UpdateAllRecombination(cv, 2);
            break;
        case BACKTRACK_ELECTRONS:
        case BACKTRACK_HOLES: {
            const bool electrons = kind == BACKTRACK_ELECTRONS;
            auto& EF = electrons ? cv.EFn : cv.EFp;
            auto& X = electrons ? cv.u : cv.v;
            const double offset = electrons ? cv.an : cv.ap;
            for (int i = 0; i < N; ++i) {
                EF[i] = x[i];
                double c = electrons ? x[i] : -x[i];
                coerce(c, -225.0, 225.0);
                X[i] = std::exp(c) - offset;
            }
            UpdateAllRecombination(cv, electrons ? -1 : 1);
            UpdateAllTunneling(cv, electrons ? CARRIER_ELECTRONS : CARRIER_HOLES, Work().J);
            break;
        }
        default: break;
    }
}

double BacktrackStepLength(const ConvergenceParameters& s, double f0, double slope, double threshold,
                           const std::function<double(double)>& merit, int* count) {
    double lambda = 1.0;
    double lambda1 = 1.0, f1 = 0.0;
    double lambda2 = 1.0, f2 = 0.0;
    double f = 1e30;
    int k = -1;
    // A merit that is not a number never ends the search through the threshold.
    while (!(f <= threshold)) {
        ++k;
        if (k > s.maxbacktracksteps) break;
        f = merit(lambda);
        if (lambda < s.backtrack_minlambda) break;
        if (f < f0 + s.backtrack_alpha * lambda * slope) break;
        lambda1 = lambda;
        f1 = f;
        double next;
        if (k == 0) {
            next = -slope / (2.0 * ((f - f0) - slope));
        } else {
            const double r1 = f1 - f0 - lambda1 * slope;
            const double r2 = f2 - f0 - lambda2 * slope;
            const double a = (r1 / lambda1 / lambda1 - r2 / lambda2 / lambda2) / (lambda1 - lambda2);
            const double b =
                (-r1 * lambda2 / lambda1 / lambda1 + r2 * lambda1 / lambda2 / lambda2) / (lambda1 - lambda2);
            if (a == 0.0) {
                next = (-slope / 2.0) / b;
            } else {
                const double d = b * b - 3.0 * a * slope;
                if (d < 0.0) {
                    if (count != nullptr) *count = 1;
                    return -2.0;
                }
                next = (-b + std::sqrt(d)) / 3.0 / a;
            }
        }
        coerce(next, s.backtrack_lowfactor * lambda1, s.backtrack_highfactor * lambda1);
        lambda2 = lambda1;
        f2 = f1;
        lambda = next;
    }
    if (count != nullptr) *count = k + 1;
    return lambda;
}

namespace {

// The search along a step whose trial point at length lambda `meritAt` writes into the state and
// evaluates; `largest` is the largest entry of the step. The state is saved first and restored at
// the end. Returns the length (1.0 for a step the search leaves whole, -2.0 when the cubic model
// has no root) and the passes started in `count`.
double SearchAlongStep(CalculationVariables& cv, double threshold, double largest,
                       const std::function<double(double)>& meritAt, int* count) {
    ConvergenceParameters& s = cv.calcParas->convParas;
    SearchWork& w = Work();
    s.recalculate_mesh = 0;  // the trial points would not survive a refinement of the mesh
    Save(w.entry, cv);
    // The merit at the entry point is taken as at every trial point, with the terms refreshed for
    // it: a caller may enter with terms of an earlier state (the fully coupled step moves the
    // potential before its carriers), and the search compares merits of one function only.
    const double f0 = meritAt(0.0);
    // The merit's derivative along the step as given. For a full Newton step of the equations whose
    // merit is taken it is -2 f0; a clamped step, a Fermi-level step made from a carrier update or
    // the carrier part of a coupled step differ from it and need not descend at all. Along a step on
    // which the merit does not fall measurably no length helps: the step is left whole.
    double slope = 0.0;
    if (largest > 0.0 && std::isfinite(largest)) {
        const double h = kSlopeProbe / largest;
        slope = (meritAt(h) - f0) / h;
    }
    double lambda = 1.0;
    if (count != nullptr) *count = 1;
    if (slope < -kMeasurableSlope * 2.0 * f0) lambda = BacktrackStepLength(s, f0, slope, threshold, meritAt, count);
    Restore(w.entry, cv);
    return lambda;
}

}  // namespace

double BacktrackingNewtonStep(double* update, CalculationVariables& cv, int kind, int* steps) {
    if (steps != nullptr) *steps = 1;
    ConvergenceParameters& s = cv.calcParas->convParas;
    if (s.usebacktracking == 0) return 1.0;

    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    int mapped;
    double* record;
    double tolerance;
    const double* x;
    switch (kind) {
        case KIND_PSI:
            mapped = BACKTRACK_PSI;
            record = &cv.max_dpsi;
            tolerance = s.termination_psi;
            x = cv.psi.data();
            break;
        case KIND_ELECTRONS:
        case BACKTRACK_ELECTRONS:
            mapped = BACKTRACK_ELECTRONS;
            record = &cv.max_dEFn;
            tolerance = s.termination_Fn;
            x = cv.EFn.data();
            break;
        case KIND_HOLES:
        case BACKTRACK_HOLES:
            mapped = BACKTRACK_HOLES;
            record = &cv.max_dEFp;
            tolerance = s.termination_Fp;
            x = cv.EFp.data();
            break;
        default: return -1.0;
    }
    SearchWork& w = Work();
    std::copy_n(x, N, w.xstarting.begin());
    auto meritAt = [&](double lambda) {
        for (int i = 0; i < N; ++i) w.xnew[i] = w.xstarting[i] + lambda * update[i];
        UpdateBacktrackCalcVars(cv, w.xnew.data(), mapped);
        Residue(cv, mapped, w.F);
        return HalfSumOfSquares(w.F.data(), N);
    };
    const double threshold = 0.5 * 0.1 * N * tolerance * tolerance;
    const double lambda = SearchAlongStep(cv, threshold, MaximumAbsoluteValue(update, N), meritAt, steps);
    if (lambda == -2.0) return lambda;
    for (int i = 0; i < N; ++i) update[i] *= lambda;
    *record *= lambda;
    return lambda;
}

double BacktrackingCoupledStep(double* dpsi, double* dEFn, double* dEFp, CalculationVariables& cv, int* steps) {
    if (steps != nullptr) *steps = 1;
    const ConvergenceParameters& s = cv.calcParas->convParas;
    if (s.usebacktracking == 0) return 1.0;

    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    SearchWork& w = Work();
    std::copy_n(cv.psi.begin(), N, w.xstarting.begin());
    std::copy_n(cv.EFn.begin(), N, w.EFnstarting.begin());
    std::copy_n(cv.EFp.begin(), N, w.EFpstarting.begin());
    // A trial point: the three variables along the step with their derived arrays, then the terms.
    auto meritAt = [&](double lambda) {
        for (int i = 0; i < N; ++i) {
            cv.psi[i] = w.xstarting[i] + lambda * dpsi[i];
            cv.EFn[i] = w.EFnstarting[i] + lambda * dEFn[i];
            cv.EFp[i] = w.EFpstarting[i] + lambda * dEFp[i];
            double c = cv.EFn[i];
            coerce(c, -225.0, 225.0);
            cv.u[i] = std::exp(c) - cv.an;
            c = -cv.EFp[i];
            coerce(c, -225.0, 225.0);
            cv.v[i] = std::exp(c) - cv.ap;
        }
        update_psivar(cv);
        UpdateAllRecombination(cv, 2);
        // The residues only: every tunnelling term once, no Jacobian.
        UpdateTunnellingTermsOnly(cv);
        double f = 0.0;
        for (const int kind : {BACKTRACK_PSI, BACKTRACK_ELECTRONS, BACKTRACK_HOLES}) {
            Residue(cv, kind, w.F);
            f += HalfSumOfSquares(w.F.data(), N);
        }
        return f;
    };
    const double threshold = 0.5 * 0.1 * N *
                             (s.termination_psi * s.termination_psi + s.termination_Fn * s.termination_Fn +
                              s.termination_Fp * s.termination_Fp);
    const double largest =
        std::max({MaximumAbsoluteValue(dpsi, N), MaximumAbsoluteValue(dEFn, N), MaximumAbsoluteValue(dEFp, N)});
    const double lambda = SearchAlongStep(cv, threshold, largest, meritAt, steps);
    if (lambda == -2.0) return lambda;
    for (int i = 0; i < N; ++i) {
        dpsi[i] *= lambda;
        dEFn[i] *= lambda;
        dEFp[i] *= lambda;
    }
    cv.max_dpsi *= lambda;
    cv.max_dEFn *= lambda;
    cv.max_dEFp *= lambda;
    return lambda;
}
