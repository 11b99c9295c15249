// The run controls of the action, energy-band and AC panels and the report that closes each
// solved stage of a calculation.
#pragma once

#include <string>

#include "control/set_problem.h"
#include "model/status.h"

struct CalculationVariables;

// Writes `text` into the state lines of the energy-band panel and of the AC panel.
void WriteStateLines(const std::string& text);

// Puts the run controls into their resting state: stop and the three continue buttons dimmed,
// single-shot calculate and set-problem enabled; after a recording batch or a curve fit also the
// buttons of their results, enabled when there are results to show.
void DimAndUndimButtonsAfterCalculationsAreDone();

// The report that closes a solved stage (`stage` as the user reads it: "equilibrium", "short
// circuit", "working point"). A stage failed when the state's iteration count is -1 or the last
// solve set CONVERGENTIEFALING: the failure is reported at `failureVoltage`, the state lines say
// so, the run controls go to rest, the status becomes "calculation stopped" and the result is 0.
// Otherwise the state is shown on the energy-band panel, its state lines name `successVoltage`
// and the result is 1. Voltages are internal; the texts show them times the voltage sign. `why`, where
// given, is a last line of the failure's message (how far a last retry came).
int CheckConvergenceFailure(const std::string& stage, int dark, double failureVoltage, double successVoltage,
                            CalculationVariables* state, const std::string& why = {});
