// The short names of simulation records in the I-V panel's list of simulated curves, and the
// display of the I-V parameters of the record chosen there.
#pragma once

#include <string>

struct SimulationRecord;

// The short name of a record: "Batch %i: step %i/%i" for a batch run (batch parameters or a
// batch over definition files), else "CurveFit %i: step %i/%i" for a fit, else "Singleshot %i".
std::string MakeShortcurvename(const SimulationRecord& record);

// Shows the I-V parameters of `record` on the I-V panel, each value and its extrapolation
// indicator only when determined; without a record, or with nothing determined, the display is
// hidden (values and efficiency label then keep what they showed).
void VisibilitySimulatedIVParameters(const SimulationRecord* record);

// Callback of the list of simulated curves: on commit shows the list when it has items and the
// parameters of the first record whose short name is the value of the list's current item.
// Always returns 0.
int SelectSimulatedIVParameters(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the list's callback to its name for the panel resource.
void RegisterIVParameterDisplayCallbacks();
