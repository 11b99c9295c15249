// Thermal equilibrium of a solver state: the first estimate at zero bias and the Poisson solve
// with one flat Fermi level through the cell.
#pragma once

#include <string>

struct CalculationParameters;
struct CalculationVariables;
struct InputParameters;

// 1 when the last equilibrium, fixed-bias solve or voltage stepping failed or was refused.
extern int CONVERGENTIEFALING;
// 1 when the equilibrium of the present calculation did not converge.
extern int EquilibriumConvergenceFailure;

// The first estimate at 0 V: bias members zero, an and ap for zero bias, psi linear in position
// from 0 at the left contact to the work-function difference of the contacts at the right, both
// quasi-Fermi levels flat at 0.
void eerste_schatting(CalculationVariables& cv);

// Solves the state in thermal equilibrium from the first estimate with the Poisson equation alone,
// on the adaptive mesh (when it is on) refined by the rule of a biased solve and solved again until
// the mesh stays: a small-signal sweep at 0 V starts from this state, and its band bending and
// defect occupations must be resolved as those of any biased state.
// The outcome is in `iter_all` (-1 on failure) and in the two flags above. A cell with terms the
// solver does not calculate yet is refused with a message and marked failed.
void equilibrium(CalculationVariables& cv);

// The refinement of a solved equilibrium, as `equilibrium` makes it: the number of mesh changes, 0
// when the adaptive mesh is off or nothing changed, -1 when the state was lost (it then holds a
// failed solve).
int RefineEquilibrium(CalculationVariables& cv);

// The kinds of terms of the cell that the solver does not calculate yet, as a sentence ("Tunnelling
// is not calculated yet"), or empty when there are none. The switches
// of tunnelling are read from `input`, everything else from `calc`.
std::string TermsNotCalculatedYet(const CalculationParameters& calc, const InputParameters& input);
