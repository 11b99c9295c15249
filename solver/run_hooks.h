// Calls from a calculation out to the program that runs it: the pause, the redraw of a solved
// state and the plot of its current densities. The program registers them once at start-up; a
// test or a benchmark leaves them empty, and a calculation then gives the same results without
// showing anything.
#pragma once

struct CalculationVariables;

struct RunHooks {
  // Waits at a pause of a calculation shown on `panel`: PAUSE_CONTINUE (1), PAUSE_STOP (0) or
  // PAUSE_QUIT (2).
  int (*pause)(int panel) = nullptr;
  // Redraws the energy-band panel from the solved state `cv` (mode as RedrawSolvedState).
  void (*redraw)(CalculationVariables* cv, int mode) = nullptr;
  // Draws the current densities of a state just extracted.
  void (*plotCurrents)(const CalculationVariables& cv) = nullptr;
};

extern RunHooks runHooks;

// Results of a pause.
inline constexpr int PAUSE_STOP = 0;
inline constexpr int PAUSE_CONTINUE = 1;
inline constexpr int PAUSE_QUIT = 2;

// A pause checkpoint of a calculation: while the action panel's pause switch is set
// (`pausestatus`), the registered pause decides; without one nobody can answer and the pause
// counts as stop. Returns PAUSE_CONTINUE when the calculation goes on.
int PauseCheckpoint(int panel);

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
