// The layer panel's side of the absorption of a state.
#pragma once

struct CalculationVariables;

// Panel step after the absorption is known: the layer panel's grading controls are undimmed and
// the cell panel's grading-data controls shown, bound to the state.
void ShowGradingControls(CalculationVariables* cv);
