/*
 * Puts the absorption models of a layer's two pure materials back to the default submodels and
 * switches on at most one submodel in each. The table of defaults is initialised before it is
 * copied, and each model gets its own copy, so later changes to one leave the other alone.
 */
#include "model/absorption_model.h"

#include "model/layer_absorption.h"

namespace {

// Absorption index (0 to 5) of a submodel number; a number that names no submodel
// gives the square-root law.
std::size_t SubmodelIndexOfNumber(int number) {
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k)
        if (ActualModelParameters[FIRST_ABSORPTION_MODEL_INDEX + k].modelnumber == number)
            return static_cast<std::size_t>(k);
    return 2;
}

void SetDefaultSubmodels(AbsorptionModel& model, int number) {
    for (int k = 0; k < NUMBER_OF_ABSORPTION_SUBMODELS; ++k) {
        ModelParameters& sub = model.submodels[static_cast<std::size_t>(k)];
        sub = ActualModelParameters[FIRST_ABSORPTION_MODEL_INDEX + k];
        sub.inuse = 0;
    }
    // Only -1 leaves all submodels off; any other number outside the table switches on index 2.
    if (number != -1) model.submodels[SubmodelIndexOfNumber(number)].inuse = 1;
}

}  // namespace

void SetDefaultAbsorptionModel(LayerAbsorption* absorption, int layer, int which, int model) {
    if (which == -1) return;
    InitialiseAbsorptionModelParameters();
    absorption->absorptionmodelA.layer = layer;
    absorption->absorptionmodelA.material = 0;
    absorption->absorptionmodelB.layer = layer;
    absorption->absorptionmodelB.material = 1;
    if (which == 0 || which == 2) SetDefaultSubmodels(absorption->absorptionmodelA, model);
    if (which == 1 || which == 2) SetDefaultSubmodels(absorption->absorptionmodelB, model);
}
