// Analytical models: generation profiles G(x), incident spectra and absorption submodels,
// and the global table of every model with its current parameter values.
#pragma once

#include <array>
#include <string>

#include "model/capacities.h"

// Model kinds (`kind`).
enum ModelKind {
    MODELKIND_NONE = -1,
    MODELKIND_SPECTRUM = 0,
    MODELKIND_GENERATION = 1,
    MODELKIND_ABSORPTION = 2,
};

// Index ranges of the kinds in ActualModelParameters.
constexpr int FIRST_GENERATION_MODEL_INDEX = 0;   // entries 0 to 6: models 21 to 27
constexpr int FIRST_SPECTRUM_MODEL_INDEX = 7;     // entries 7 to 11: models 41, 42, 43, 45, 44
constexpr int FIRST_ABSORPTION_MODEL_INDEX = 12;  // entries 12 to 17: submodels 61 to 66

struct ModelParameters {
    int kind = -1;          // 0 spectrum, 1 generation G(x), 2 absorption submodel, -1 none
    int modelnumber = -1;   // 21-27 generation, 41-45 spectrum, 61-66 absorption
    std::string modelname;  // at most MAX_MODELNAME_LENGTH characters
    int nparameters = 1;    // parameters in use, 1 to 5
    int npointsmade = 41;   // points of the curve as last computed
    int npoints = 41;       // points on which the curve is computed
    std::array<double, MAX_MODEL_PARAMETERS> values{1.0, 1.0, 1.0, 1.0, 1.0};
    std::array<int, MAX_MODEL_PARAMETERS> bisparameter{};         // 1: the panel also shows the bis form
    std::array<std::string, MAX_MODEL_PARAMETERS> parametername;  // name, with the unit after the comma
    int inuse = 0;                                                // absorption submodel: 1 when it contributes
};

extern ModelParameters ActualModelParameters[NUMBER_OF_MODELS];

void InitialiseModel(ModelParameters* model);
void InitialiseModelParameters(void);
void InitialiseAbsorptionModelParameters(void);
