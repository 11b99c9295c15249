// The absorption of a layer: a composition grading between pure material A (y = 0)
// and pure material B (y = 1), each taken from an absorption file or a model.
#pragma once

#include <string>

#include "model/absorption_model.h"
#include "model/profile.h"

struct LayerAbsorption {
    Profile absorptiongrading;        // quantity 30; pure values are cut-off wavelengths in nm
    double traditionalA_pureA = 1e7;  // A of pure A, 1/(m sqrt(eV))
    double traditionalB_pureA = 0.0;  // B of pure A, sqrt(eV)/m
    double traditionalA_pureB = 1e7;  // A of pure B
    double traditionalB_pureB = 0.0;  // B of pure B
    int absorptionsourceA = 0;        // 0 model, 1 file
    int absorptionsourceB = 0;
    std::string absorptionfileA;       // absorption file of pure A
    std::string absorptionfileB;       // absorption file of pure B
    AbsorptionModel absorptionmodelA;  // model of pure A (material 0)
    AbsorptionModel absorptionmodelB;  // model of pure B (material 1)
};

// Copies a layer's absorption: the grading profile (factor 1), the traditional coefficients, both
// sources, both file names and both models.
void CopyAbsorption(LayerAbsorption& dest, const LayerAbsorption& src);
