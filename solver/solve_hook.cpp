/*
 * Defines the one shared hook pointer, null until something sets it.
 */
#include "solver/solve_hook.h"

SolveHook* solveHook = nullptr;
