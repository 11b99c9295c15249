// The starting values of a working point, with the file names shown on the action panel checked
// against the data directories.
#pragma once

#include "model/workpoint.h"

// Sets the defaults and checks the three file names shown on the action panel (always the
// action panel, whichever point is initialised). Leaves numberofpoints, the three powers and
// the three reference fields as they were.
void InitialiseWorkPoint(WorkPoint* point);
