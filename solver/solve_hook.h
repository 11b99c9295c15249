// A replacement of the DC solves and of the evaluation of a solved state, for tests that run the
// calculation's control code (stepping, sweeps, stages) on a cell with a known current law. The
// program never sets it; while it is null every solve is the real one.
#pragma once

struct CalculationVariables;

class SolveHook {
public:
    virtual ~SolveHook() = default;
    // In place of the potential iteration: the same arguments, result and counters.
    virtual int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) = 0;
    // In place of the complete steady-state solve: the same result and `iter_all`.
    virtual int SteadyStateSolve(CalculationVariables& cv) = 0;
    // Whether that solve was Gummel iterations that ended, unconverged, at their limit.
    virtual bool GummelAtItsLimit() const { return false; }
    // In place of the terms of a solved state and its current extraction: fills the state's
    // recombination terms, the current-density arrays and the state's total current.
    virtual void EvaluateSolvedState(CalculationVariables& cv) = 0;
};

// The hook in force; null in the program.
extern SolveHook* solveHook;
