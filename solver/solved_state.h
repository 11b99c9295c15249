// A solved state made ready for its results: its terms, its currents, and the redraw that does both
// when the program has registered one.
#pragma once

#include <string>

#include "model/run_hooks.h"

struct CalculationVariables;

// The terms of a solved state brought up to date for its results: the trap occupations under
// optical capture first, then the recombination terms (not with a test solver, whose state holds
// its own).
void RefreshSolvedStateTerms(CalculationVariables* cv);

// The currents of a solved state for its results: the test solver's evaluation when one is set,
// else the current extraction in `mode`, its current taken from the balance where only the balance
// and the nodes of fine fluxes resolve it (TakeTheBalanceWhereTheNodesAgreeWithIt).
void ExtractSolvedStateCurrents(CalculationVariables* cv, int mode);

// 1 when the current of a solved state, `J_median` as its extraction left it, agrees with the
// balance of its recombination, generation, interface and contact terms (BalanceCurrent), with
// either carrier's interface terms, within the tolerance of the current check on the net current
// (`currentcheck_rel` times the larger of the current and the balance, at least `currentcheck_abs`
// and, where the node currents are uniform (`J_converged`), the iterations' `termination_J_abs`),
// widened only by the rounding of the balance's parts and by the scatter of the node currents
// (where these were not found uniform within their precision, by a thousandth of the current at
// most); also when the balance does not apply to the state or a test solver gives the states. The gross terms do not set the tolerance: where they cancel to a
// small net current, a thousandth of them can be all of it. Every layer of the last extraction must
// also carry that current, within the same tolerance, the scatter of its own node currents and a
// few hundred rounding units of its fluxes (LayerCurrentOffset): the balance does not see a current
// lost between the contacts. A state with tunnelling terms (no balance applies) is held to the test
// of its layers alone. 0 otherwise: the state is not a solution of its own equations and its current
// is not to be trusted.
int SolvedStateIsConsistent(const CalculationVariables& cv);

// Why SolvedStateIsConsistent finds the state `cv` inconsistent, as a clause for a message (the
// state's current and the balance it disagrees with, or the offset of a layer that carries a current
// of its own, in mA/cm2); empty when it finds it consistent. Touches nothing.
std::string InconsistencyOfSolvedState(const CalculationVariables& cv);

// Sets `LastWorkPointSimulationDate` to now, as a redraw does.
void StampWorkPointSimulationDate();

// The redraw of a solved state: the registered redraw; without one the evaluation it makes
// (RefreshSolvedStateTerms, ExtractSolvedStateCurrents with the display suppressed, and the date
// stamp).
void RedrawSolvedState(CalculationVariables* cv, int mode);
