// The metastable-defect mode of the cell.
#pragma once

#include <string>

#include "model/cell.h"

// 1 while the active cell has a metastable transition in use; the action panel's control 43 is
// visible exactly while it is 1.
extern int META_Mode;

// 1 when a layer below numberoflayers has a metastable transition in use, else 0. Reads only.
int CheckMETAMode(const CellDefinition* cell);

// The first enabled transition (`allowmeta` not 0) of a layer below numberoflayers that cannot be
// calculated, as a message naming layer, transition and reason, e.g. "Metastable transition 1 of
// layer 2: defect 3 has no level of kind 0/-"; empty when every one can. Besides the pair rules of
// MetaPairIsValid, each of the two linked levels must be a single-energy level.
std::string MetaTransitionProblem(const CellDefinition* cell);
