#include "model/recombination_data.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"

void FreeRecdataStructures(CalculationVariables* cv) {
    for (int i = 0; i < MAX_NUM_LAYERS; ++i)
        for (int j = 0; j < MAX_NUM_DEFECTS; ++j)
            for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
                std::vector<RecData>().swap(cv->rdata[i][j][k]);
                cv->nenergies[i][j][k] = 0;
            }
}

void FreeIFRecdataStructures(CalculationVariables* cv) {
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i)
        for (int j = 0; j < MAX_NUM_IFDEFECTS; ++j) {
            std::vector<IFRecData>().swap(cv->ifrdata[i][j]);
            cv->nIFenergies[i][j] = 0;
        }
}

void FreeMetaRecDataStructure(CalculationVariables* cv) {
    // Every slot, not only the layers of the state's calculation set: a state that is copied into
    // may still name a set that no longer exists.
    for (auto& layer : cv->mrdata)
        for (auto& transition : layer) transition.reset();
}
