// The scalar tridiagonal solves of the Newton steps: elimination in node order without pivoting,
// after every row is scaled by its largest entry (its right-hand side included).
#pragma once

#include <string>
#include <vector>

#include "solver/matrix_kit.h"

struct CalculationVariables;

// Solves J delta = F for the potential, with the interface coefficients `extra` of
// calculate_dc_jacobian_psi. J, `extra` and F are left scaled. Returns 0, or -1 (through
// LUDecompositionError) on a zero pivot or when a pivot or an entry of the solution is not a
// finite number; `delta` is then not to be used.
int calculate_dc_delta_psi(const CalculationVariables& cv, trimatrix& J, std::vector<double>& extra,
                           std::vector<double>& F, std::vector<double>& delta);

// The same for one carrier variable: a plain tridiagonal system over the N nodes of the mesh. A
// right-hand side of exactly zero gives the zero update without elimination.
int calculate_dc_delta_u_or_v(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F,
                              std::vector<double>& delta);

// Where the two eliminations of a carrier solve part (a region tied to the rest of the cell below
// the rounding of its rows) and the one-sign solution's largest update is more than a thousand
// times the plain one's, the region's level rests on nothing above rounding. By default the
// one-sign solution is taken; with the rule on, the plain (smaller) one is, and the step limits
// carry the level. `UndeterminedLevelSeen` tells whether a solve met such a region since it was
// last cleared.
void SetSmallerUpdateForUndeterminedLevel(bool on);
bool UndeterminedLevelSeen();
void ClearUndeterminedLevelSeen();

// While a `OneSignPastNegativeTies` lives, a carrier solve whose one-sign elimination stops at a
// row with a negative tie (an interface level past a large band step), after the plain elimination
// has lost a weak tie on a row before it, takes the one-sign form with such rows taken as the last
// tries of the solve take them (outweighed by the eliminated rows, else tied to nothing: an
// approximate Jacobian, the residue exact). A carrier shut in between two band steps is tied to
// the rest only by couplings many orders below its own: the plain update then carries the rounding
// of the residues beyond the step (a minority level tens of kT from zero has residues of many
// units) into the region as a net flux, and its level runs away by the clamp at every step.
// Without it such a solve stands as it is. `SolvesLostTieBeforeNegativeTie` counts the solves that
// met the case, whether or not the form was on.
class OneSignPastNegativeTies {
public:
    OneSignPastNegativeTies();
    ~OneSignPastNegativeTies();
    OneSignPastNegativeTies(const OneSignPastNegativeTies&) = delete;
    OneSignPastNegativeTies& operator=(const OneSignPastNegativeTies&) = delete;

private:
    bool before_;
};
long SolvesLostTieBeforeNegativeTie();

// Index of the first of N entries that is not a finite number, or -1.
int FirstNonFinite(const double* x, int N);
// The first of the first N rows whose plain pivot differs from the one-sign one by more than 1e-6
// of it, where the plain elimination has lost a weak tie; or -1 (a pivot that is not a number
// differs from none).
int FirstLostTie(const double* plain, const double* tied, int N);

// The one failure exit of the linear solves: keeps the diagnostic text and returns -1. Nothing
// is shown.
int LUDecompositionError(const std::string& text);
// The text of the last failure of a linear solve ("" before the first).
const std::string& LastLinearSolveDiagnostic();
