/*
 * Turns raw Newton updates into bounded steps and applies them to the carriers. An update of u or
 * v becomes a change of the quasi-Fermi level, which is limited by the clamp of the iteration,
 * optionally scaled, handed to the line search and only then added to the state. The largest
 * change left after clamping is kept in the state as max_dEFn or max_dEFp, and the convergence
 * test reads it there. The step scale and the stored-form flags are shared by all calls, so they
 * must be set before a step is made.
 */
#include "solver/clamping.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/quad_lanes.h"
#include "physics/vector_clones.h"
#include "solver/backtracking.h"
#include "solver/carrier_difference.h"

namespace {

double carrierLevelStepScale = 1.0;

// Any kind other than the potential, -1 and -10 takes the hole clamp, which covers both 1 and 10.
double FinalClamp(const ConvergenceParameters& s, int kind) {
    switch (kind) {
        case KIND_PSI: return s.clamp_psi;
        case KIND_ELECTRONS:
        case -10: return s.clamp_n;
        default: return s.clamp_p;
    }
}

}  // namespace

// Four running maxima, one per lane, then the rest one by one. The largest of magnitudes is the
// same in any order; an entry that is not a number is passed over, in a lane as in std::max.
VELDO_VECTOR_CLONES double MaximumAbsoluteValue(const double* values, int count) {
    const QuadMask sign = {1LL << 63, 1LL << 63, 1LL << 63, 1LL << 63};
    Quad lanes = Broadcast(0.0);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Masking out the sign bit gives the magnitude of all four lanes without a branch.
        const Quad x = reinterpret_cast<Quad>(reinterpret_cast<QuadMask>(Load4(values + i)) & ~sign);
        lanes = lanes < x ? x : lanes;
    }
    double largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    for (; i < count; ++i) largest = std::max(largest, std::fabs(values[i]));
    return largest;
}

// The largest magnitude four nodes at a time, then its first node.
VELDO_VECTOR_CLONES void LargestChange(const double* level, const double* before, int N, int& node, double& largest) {
    const QuadMask sign = {1LL << 63, 1LL << 63, 1LL << 63, 1LL << 63};
    Quad lanes = Broadcast(0.0);
    int i = 0;
    for (; i + 4 <= N; i += 4) {
        const Quad m = reinterpret_cast<Quad>(reinterpret_cast<QuadMask>(Load4(level + i) - Load4(before + i)) & ~sign);
        lanes = lanes < m ? m : lanes;
    }
    double M = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    for (; i < N; ++i) M = std::max(M, std::fabs(level[i] - before[i]));
    node = 0;
    largest = 0.0;
    if (!(M > 0.0)) return;
    for (i = 0; i < N; ++i) {
        const double d = level[i] - before[i];
        // Exact equality is sound here, because M is itself one of these magnitudes, formed by the
        // same subtraction.
        if (std::fabs(d) == M) {
            node = i;
            largest = d;
            return;
        }
    }
}

double ClampOfIteration(const ConvergenceParameters& s, int iteration, int kind) {
    const double final = FinalClamp(s, kind);
    // Linear ramp: from a start of 10 to a final 1 over 4 steps, iterations 0 to 4 get 10, 7.75,
    // 5.5, 3.25 and 1.
    if (iteration < s.clamp_rampsteps && s.clamp_rampsteps > 0)
        return s.clamp_start + (final - s.clamp_start) * iteration / s.clamp_rampsteps;
    return final;
}

double ApplyClamping(double* values, int count, const ConvergenceParameters& s, int iteration, int kind) {
    const double L = ClampOfIteration(s, iteration, kind);
    double M = MaximumAbsoluteValue(values, count);
    if (s.clampingmode == 0 || M <= L) return M;
    // Cutting outliers first keeps one wild node from shrinking the rest to nothing. With L = 1,
    // entries 100 and 1 become 5 and 1, which mode 1 scales to 1 and 0.2 instead of 1 and 0.01.
    if (s.clampingmode != 2 && 5.0 * L < M) {
        const double cap = 5.0 * L;
        for (int i = 0; i < count; ++i) values[i] = std::clamp(values[i], -cap, cap);
        M = cap;
    }
    switch (s.clampingmode) {
        case 1:
        case 3:
            for (int i = 0; i < count; ++i) values[i] = values[i] * L / M;
            break;
        case 2:
            for (int i = 0; i < count; ++i) values[i] = std::clamp(values[i], -L, L);
            break;
        case 4:
            // Smooth compression: an entry of size M lands on L, while small ones barely change.
            // With L = 1 and M = 5, 5 becomes 1 and 0.5 becomes about 0.36.
            for (int i = 0; i < count; ++i) values[i] = values[i] / (1.0 + std::fabs(values[i]) * (M - L) / (M * L));
            break;
        default: break;
    }
    return L;
}

double CarrierLevelChange(CalculationVariables& cv, const double* update, int kind, int iteration, double* change) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const bool electrons = kind == KIND_ELECTRONS;
    const double sign = electrons ? 1.0 : -1.0;
    const auto& EF = electrons ? cv.EFn : cv.EFp;
    double& record = electrons ? cv.max_dEFn : cv.max_dEFp;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);

    record = 0.0;
    const double g = 10.0 * ClampOfIteration(s, iteration, kind);
    const double floor = std::exp(-g);
    for (int i = 0; i < N; ++i) {
        // The ratio of the new density to the old, as exp(sign * EF) is the old one. An update
        // equal to the density gives 2, a level change of +0.69 for electrons and -0.69 for holes.
        const double m = 1.0 + update[i] * std::exp(-sign * EF[i]);
        // A ratio at or below the floor, negative ones included, has no usable logarithm and
        // counts as a fall of ten clamps.
        change[i] = m <= floor ? -sign * g : sign * std::log(m);
    }
    record = ApplyClamping(change, N, s, iteration, kind);
    return record;
}

void ApplyLevelChange(CalculationVariables& cv, const double* change, int kind) {
    const bool electrons = kind == KIND_ELECTRONS;
    const double sign = electrons ? 1.0 : -1.0;
    auto& EF = electrons ? cv.EFn : cv.EFp;
    auto& X = electrons ? cv.u : cv.v;
    const double offset = electrons ? cv.an : cv.ap;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    if (StoredCarrierForm(electrons)) {
        // The stored value leads: scaled by the factor the change stands for, it keeps its own digits.
        for (int i = 0; i < N; ++i) {
            EF[i] += change[i];
            X[i] = (X[i] + offset) * std::exp(sign * change[i]) - offset;
        }
        return;
    }
    for (int i = 0; i < N; ++i) {
        // The level moves first, since the variable is rebuilt from the new level.
        EF[i] += change[i];
        X[i] = std::exp(sign * EF[i]) - offset;
    }
}

void SetCarrierLevelStepScale(double scale) { carrierLevelStepScale = scale; }

int clamping_u_or_v(CalculationVariables& cv, const double* update, double /*clamp*/, int kind, int iteration,
                    int* steps) {
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const bool electrons = kind == KIND_ELECTRONS;
    // A reference, so that the final test sees the record as scaled below.
    const double& record = electrons ? cv.max_dEFn : cv.max_dEFp;
    const double tolerance = electrons ? s.termination_Fn : s.termination_Fp;
    // On the stack: nothing allocated per step. CarrierLevelChange writes each of the N entries read.
    std::array<double, MAX_NUM_MESHPOINTS> d;
    CarrierLevelChange(cv, update, kind, iteration, d.data());
    if (carrierLevelStepScale != 1.0) {
        const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
        for (int i = 0; i < N; ++i) d[i] *= carrierLevelStepScale;
        (electrons ? cv.max_dEFn : cv.max_dEFp) *= carrierLevelStepScale;
    }
    BacktrackingNewtonStep(d.data(), cv, kind, steps);
    ApplyLevelChange(cv, d.data(), kind);
    // The negated comparison makes a NaN record count as not converged; a plain > would end the
    // loop.
    return !(std::fabs(record) <= tolerance) ? 1 : 0;
}
