// Steps of the calculation that the I-V sweep calls and that are not built yet. Each is a small
// stand-in with the final name and signature; the subsystem that builds it replaces it (and
// removes it here).
#pragma once

struct CalculationVariables;

// Stand-in until the biased steady state exists: the solve of a state at its bias voltage. With
// the solver's test hook set the hook solves; without it the state is marked not converged
// (`iter_all` -1, result -1).
int dc_Gummel_iteration_all(CalculationVariables& cv);

// Stand-in until the biased steady state exists: the estimate of the state at voltage V after a
// step dV; here only the bias members take the new voltage.
void volgende_schatting(CalculationVariables* cv, double V, double dV);

// Stand-in until the biased steady state exists: steps the state from V1 to V2 in n - 1 equal
// sub-steps (one step straight to V2 when n is below 2), each an estimate and a solve. Writes
// CONVERGENTIEFALING: 1 when the state had failed already or a sub-step failed, else 0. Nothing
// is solved when V1 and V2 lie less than 1e-9 V apart.
void volgende_iv_punt(CalculationVariables* cv, double V1, double V2, int n);

// Stand-in until the biased steady state exists: solves the state at its own bias under its
// generation. Writes CONVERGENTIEFALING: 1 when the solve failed (iteration count -1 or result
// -1), else 0.
void onder_belichting(CalculationVariables* cv);
