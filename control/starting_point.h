// The starting point of an I-V or C-V sweep: the known state nearest to one end of the sweep,
// walked to that end, or a state inside the range from which the sweep runs both ways.
#pragma once

#include <string>

struct CalculationVariables;

// Chooses among the short-circuit state (0 V), the working-point state (the voltage of `wp`) and
// the live state `state` (its own voltage) the one nearest to an end of the request, orders
// `startVoltage` and `stopVoltage` (internal voltages) so that the sweep runs away from it, and
// walks `state` to the start voltage in the working point's number of points. Returns 1 when the
// sweep may begin at `startVoltage`; 6 or 7 when 0 V or the working-point voltage lies strictly
// inside the range (the request ascending, `state` a copy of the short-circuit or working-point
// state); 0 when the walk failed (reported, run controls to rest) or the user stopped in the
// pause; 2 when the user quit there. A live state whose last solve failed is never a start.
int CalculateStartingPoint(double& startVoltage, double& stopVoltage, CalculationVariables* state,
                           const CalculationVariables* shortCircuitState, const CalculationVariables* workingPointState,
                           const std::string& curveName);
