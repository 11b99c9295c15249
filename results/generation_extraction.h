// The generation profile of a state in physical units and its total generation current.
#pragma once

#include <vector>

struct CalculationVariables;
struct GenerationParameters;

// The generation rate G of `gp` at every node of the state's mesh in m^-3 s^-1 times `factor`
// (1.0 for m^-3 s^-1, 1e-6 for cm^-3 s^-1). Stores in `gp->Jgen` the total generation current,
// q times the trapezoid integral of G over the device, in mA/cm2 (independent of `factor`).
// A zero factor is refused with a message: an empty profile and Jgen 0.
std::vector<double> ExtractGeneration(const CalculationVariables* cv, GenerationParameters* gp, double factor);
