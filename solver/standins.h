// Steps of the DC solver that are not built yet. Each is a small stand-in with the final name; the
// solver replaces it (and removes it here). None gives a wrong answer for the cells the solver
// accepts now (no defects, no tunnelling, a fixed mesh).
#pragma once

struct CalculationVariables;

// Lumped electron-hole iteration. Stand-in: the electron and then the hole continuity iteration;
// `iter_u` gets the larger count (-1 when either failed). Returns 0, or -1 on failure.
int dc_Gummel_iteration_uv(CalculationVariables& cv, int* steps);

// Fully coupled iteration. Stand-in: potential, electron and hole iterations repeated until a pass
// changes nothing, at most `maxiter_psi` + 1 passes; `iter_psi` gets the pass count, -1 on failure
// or when the limit is passed. Returns 0, or -1.
int fully_coupled_iteration(CalculationVariables& cv, int* steps);

// Trap-occupation loop of the optical defect model. Stand-in: `iter_Ft` 0, returns 1 (exact
// without optical capture, which is refused for now).
int IterateFt(CalculationVariables& cv);

// Adaptive mesh refinement. Stand-in: the mesh stays; returns 0 (unchanged).
int RecalculateIntervals(CalculationVariables& cv);
