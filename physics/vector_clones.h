// The twice-compiled hot loops' attribute (model/vector_clones.h, shared with the grading).
#pragma once

#include "model/vector_clones.h"
