// Newton iteration of the potential with the carrier variables held fixed: the first
// sub-iteration of every outer step and the whole solve of thermal equilibrium.
#pragma once

struct CalculationVariables;

// Solves the Poisson equation for `psi` of the state. `equilibrium` nonzero selects the
// iteration limit of the equilibrium solve. `steps` receives the summed trial count of the line
// search. Returns 0 when the iteration converged or its failure is tolerated by the settings,
// -1 when it failed. Leaves in `iter_psi` the 0-based step that converged, -1 after a failure,
// or what the settings give for an exceeded limit; `max_dpsi` holds the largest raw update of
// the last step. A failed linear solve (no finite update) keeps the last finite potential.
int dc_Gummel_iteration_psi(CalculationVariables& cv, int equilibrium, int* steps);
