// The I-V parameters on the I-V panel.
#pragma once

#include "characteristics/iv_parameters.h"

// The curve kinds of IVParameters.
enum IVParameterMode : int { IVPARAMETERS_MEASURED = 0, IVPARAMETERS_SIMULATED = 1, IVPARAMETERS_SCRIPT = 2 };

// The parameters of a measured curve (mode 0, `target` an `IVMeasData`), of the current
// simulation record's curve (mode 1, `target` unused) or of a script's two vectors (mode 2,
// `target` an `IVParameterSet`). Modes 0 and 1 also show the four values on the I-V panel; modes
// 1 and 2 label the efficiency by the working point's kind of light. Returns 1 when the
// parameters were computed and stored, 0 when nothing was computed (see ComputeIVParameters; also
// for n below 1, another mode or no target), with the record and the value controls unchanged.
int IVParameters(const double* V, const double* J, int n, int mode, void* target);

// Shows the parameters of the current simulation record on the I-V panel after
// SimulatedIVParameters gave `found`: the efficiency labelled by the working point's kind of
// light, the four values when they were found.
void ShowSimulatedIVParameters(int found);
