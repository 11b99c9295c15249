#include "solver/potential_damping.h"

#include <algorithm>
#include <array>

#include "model/capacities.h"
#include "model/calculation_variables.h"
#include "physics/bernoulli.h"

namespace {

// The damping of the outer potential update (see DampedOuterPotential): whether it is on, the
// potential before the Poisson sub-iteration and the change that sub-iteration asked for last.
bool outerPotentialDamped = false;
int dampedOuterIterations = 0;
std::array<double, MAX_NUM_MESHPOINTS> psiBeforeUpdate{}, lastPsiChange{};
constexpr double kSmallestDamping = 1.0 / 64.0;
double dampingFraction = 1.0;  // kept from solve to solve while the damping is on
long undampedPotentialReversals = 0;  // see UndampedPotentialReversals

// Whether the update the Poisson sub-iteration just made to `psiBeforeUpdate` reverses the direction
// of the one before (`haveLast`: whether `lastPsiChange` holds it); keeps the update as the last.
bool PotentialUpdateReverses(const CalculationVariables& cv, bool& haveLast) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    double turn = 0.0;
    for (int i = 0; i < N; ++i) {
        const double d = cv.psi[i] - psiBeforeUpdate[i];
        turn += d * lastPsiChange[i];
        lastPsiChange[i] = d;
    }
    const bool reverses = haveLast && turn < 0.0;
    haveLast = true;
    return reverses;
}

// Damps the update the Poisson sub-iteration just made to `psiBeforeUpdate`.
void DampPotentialUpdate(CalculationVariables& cv, double& fraction, bool& haveLast) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    if (PotentialUpdateReverses(cv, haveLast)) fraction = std::max(kSmallestDamping, 0.5 * fraction);
    if (fraction < 1.0) {
        for (int i = 0; i < N; ++i) cv.psi[i] = psiBeforeUpdate[i] + fraction * lastPsiChange[i];
        update_psivar(cv);
        ++dampedOuterIterations;
    }
}

}  // namespace

DampedOuterPotential::DampedOuterPotential() : before_(outerPotentialDamped) {
    outerPotentialDamped = true;
    dampingFraction = 1.0;
}
DampedOuterPotential::~DampedOuterPotential() { outerPotentialDamped = before_; }
bool OuterPotentialDamped() { return outerPotentialDamped; }
int DampedOuterIterations() { return dampedOuterIterations; }
long UndampedPotentialReversals() { return undampedPotentialReversals; }

void KeepPotentialBeforeUpdate(const CalculationVariables& cv) {
    std::copy_n(cv.psi.begin(), std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS), psiBeforeUpdate.begin());
}

void DampOrWatchPotentialUpdate(CalculationVariables& cv, bool& haveLast) {
    if (outerPotentialDamped)
        DampPotentialUpdate(cv, dampingFraction, haveLast);
    else if (PotentialUpdateReverses(cv, haveLast))
        ++undampedPotentialReversals;
}

void SetDampedOuterIterations(int n) { dampedOuterIterations = n; }
