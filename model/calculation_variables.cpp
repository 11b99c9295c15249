#include "model/calculation_variables.h"

#include <algorithm>

#include "model/calculation_parameters.h"

CalculationVariables currentCalcVars;
CalculationVariables evenwichtcv;
CalculationVariables kortsluitcv;
CalculationVariables werkpuntcv;

// Iteration counters to zero; the state refers to the given generation and calculation records.
void ResetCountersAndLinks(CalculationVariables* cv, GenerationParameters* gen, CalculationParameters* params) {
    cv->iter_all = 0;
    cv->iter_psi = 0;
    cv->iter_u = 0;
    cv->iter_v = 0;
    cv->iter_Ft = 0;
    cv->gpBias = gen;
    cv->calcParas = params;
    cv->gpProbe = nullptr;
    cv->gp = nullptr;
}

void InitialiseCalculationVariables(CalculationVariables* cv) {
    ResetCountersAndLinks(cv, nullptr, nullptr);
    ClearSparseList(&cv->sparse_n);
    ClearSparseList(&cv->sparse_p);
    for (auto& layer : cv->nenergies)
        for (auto& defect : layer) defect.fill(0);
    for (auto& iface : cv->nIFenergies) iface.fill(0);
    FreeRecdataStructures(cv);
    FreeIFRecdataStructures(cv);
}
