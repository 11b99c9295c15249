// The complex block-tridiagonal solve of the small-signal system.
#pragma once

#include "ac/ac_terms.h"

struct CalculationVariables;

// Solves the system that calculate_ac_jacobian left in a, b, c, d and R (ac/ac_terms.h) by block
// elimination, layer by layer, carrying every interface block d through DELTA, and leaves the
// solution in KLEIN_X at nodes 0 .. N-1 of the state's mesh. b, c, d and R are normalised in
// place, so every solve needs a fresh assembly; a stays as assembled. Returns 0, or -1 when a
// block to invert was singular (determinant exactly 0 or not finite: the platform beeps for an
// exact 0 and the elimination goes on with the inverse of the block's diagonal) or an entry of the
// solution is not finite: KLEIN_X is then no solution. Allocates nothing.
int calculate_small_signal_ac_delta_phiuv(const CalculationVariables& cv);

// After a successful solve, the solution of the same system for another right-hand side `r` (nodes
// 0 .. N-1) into `x`, by the elimination that solve left (S, ALFA_1, GAMMA, DELTA and the
// normalised b). Uses no other storage of the system; allocates nothing.
void SolveEliminatedAgain(const CalculationVariables& cv, const acsystem::Vectors& r, acsystem::Vectors& x);
