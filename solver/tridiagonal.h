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

// The one failure exit of the linear solves: keeps the diagnostic text and returns -1. Nothing
// is shown.
int LUDecompositionError(const std::string& text);
// The text of the last failure of a linear solve ("" before the first).
const std::string& LastLinearSolveDiagnostic();
