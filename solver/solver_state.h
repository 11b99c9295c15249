// Making a solver state for a calculation set, and copying one.
#pragma once

#include "model/calculation_variables.h"

// Binds the state to `params` and `gen` and rebuilds its defect records; with `buildMesh` 1 it
// also builds a new mesh. With `metaPass` 0 the configuration fractions of the metastable
// transitions in use are taken from the present defect densities. Returns 0, or -1 when the
// material properties on the new mesh cannot be used (the calculation then stops).
int CreateCalculationVariables(CalculationVariables* cv, GenerationParameters* gen, CalculationParameters* params,
                               int buildMesh, int metaPass);

// Makes `dst` an independent copy of `src`: its own defect records with the occupations of
// `src`, sharing the calculation set and the generation records. `dst` keeps its own initial mesh,
// tunnelling switch, per-layer and per-contact tunnel currents and sparse lists.
void CopyCalculationVariables(CalculationVariables* dst, const CalculationVariables* src);
