// The metastable-defect mode of the cell.
#pragma once

#include "model/cell.h"

// 1 while the active cell has a metastable transition in use; the action panel's control 43 is
// visible exactly while it is 1.
extern int META_Mode;

// 1 when a layer below numberoflayers has a metastable transition in use, else 0. Reads only.
int CheckMETAMode(const CellDefinition* cell);
