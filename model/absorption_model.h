// The absorption of one pure material as the sum of its enabled absorption submodels.
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/models.h"

struct LayerAbsorption;

struct AbsorptionModel {
    int layer = 0;     // index of the layer that owns the model
    int material = 0;  // 0 pure material A (y = 0), 1 pure material B (y = 1)
    double Eg = 0.0;   // band gap of this pure material, eV
    std::array<ModelParameters, NUMBER_OF_ABSORPTION_SUBMODELS> submodels;  // models 61 to 66 in order
};

// Resets the absorption models of a layer: `which` -1 nothing, 0 model A, 1 model B,
// 2 both; `model` the submodel number put in use, or -1 for none.
void SetDefaultAbsorptionModel(LayerAbsorption* absorption, int layer, int which, int model);
