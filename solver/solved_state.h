// A solved state made ready for its results: its terms, its currents, and the redraw that does both
// when the program has registered one.
#pragma once

#include "model/run_hooks.h"

struct CalculationVariables;

// The terms of a solved state brought up to date for its results: the trap occupations under
// optical capture first, then the recombination terms (not with a test solver, whose state holds
// its own).
void RefreshSolvedStateTerms(CalculationVariables* cv);

// The currents of a solved state for its results: the test solver's evaluation when one is set,
// else the current extraction in `mode`.
void ExtractSolvedStateCurrents(CalculationVariables* cv, int mode);

// Sets `LastWorkPointSimulationDate` to now, as a redraw does.
void StampWorkPointSimulationDate();

// The redraw of a solved state: the registered redraw; without one the evaluation it makes
// (RefreshSolvedStateTerms, ExtractSolvedStateCurrents with the display suppressed, and the date
// stamp).
void RedrawSolvedState(CalculationVariables* cv, int mode);
