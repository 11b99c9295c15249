// The four-lane values of the terms' hot loops (model/quad_lanes.h, shared with the grading).
#pragma once

#include "model/quad_lanes.h"
