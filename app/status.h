// The dimming of the action panel's calculation buttons by the state of the problem.
#pragma once

#include "model/status.h"

// Enables or dims the calculate buttons of the action panel from the state of the problem, the
// batch, the recorder and the curve fitter; shows or hides the MIS controls; sets the status.
void DimUnDimActionButtons();
