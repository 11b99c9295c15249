// What a conversion of the cell into calculation units shows: the metastable mode on the action
// panel and the layers and junction of the N(W) analysis panel.
#pragma once

#include "model/cell.h"

// After parameterset2_to_1(cell): shows the metastable mode, the layer rows of the N(W) analysis
// panel and its junction, searching the junction first when N(W) has none of its own.
void ShowCellConversion(const CellDefinition& cell);
