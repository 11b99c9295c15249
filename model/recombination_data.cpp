#include "model/recombination_data.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"

namespace {

int Layers(const CalculationParameters& calc) { return std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS); }

}  // namespace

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
    if (cv->calcParas == nullptr) return;
    for (int i = 0; i < Layers(*cv->calcParas); ++i)
        for (int j = 0; j < MAX_NUM_METATRANSITIONS; ++j) cv->mrdata[i][j].reset();
}
