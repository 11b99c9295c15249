// The small-signal terms of the bulk: bulk defects, radiative and Auger recombination, gathered
// per node into one term record (ac/ac_terms.h). Row 0 of a block is the trapped charge, rows 1 and
// 2 the recombination of the electron and hole equations integrated over the node's box; columns
// the potential, the electron and the hole quasi-Fermi level.
#pragma once

struct ACTerms;
struct CalculationVariables;
struct EnergyAxis;

// Clears `terms` and adds, over the first N blocks, every bulk defect of every layer (layer by
// layer, defect by defect), then the radiative and then the Auger terms. Returns 1. The state is
// only read; the scratch records are module-level (only their first N blocks are cleared).
int totale_acr_bijdrage_multilevel(const CalculationVariables& cv, ACTerms& terms);

// The terms of one defect: a single level (distributionType 0) at its one energy point, a
// distribution as the trapezoidal sum over its energy points with the steps of `axis`. The points
// are those the defect's steady-state records were made with (DefectEnergyPoints); a distribution
// of one point counts as the single level at its energy, as in the steady state. Returns 1.
int acr_bijdrage_distributie_multilevel(const CalculationVariables& cv, int layer, int defect, const EnergyAxis& axis,
                                        int distributionType, ACTerms& terms);

// The terms of all levels of one defect at one energy point, into a cleared `terms`: the block of
// every node strictly inside the layer (DefectNodeBlock, ac/defect_ac_response.h), from the steady
// probabilities stored in the defect's records and the angular frequency `omega` of the
// small-signal state. A defect or point without records leaves the mesh's blocks zero. Returns 1.
int acr_bijdrage_een_niveau_multilevel(const CalculationVariables& cv, int layer, int defect, int energyPoint,
                                       ACTerms& terms);

// The radiative and the Auger block of every node strictly inside a layer; every other block is
// left as it was.
void acr_bijdrage_radiative(const CalculationVariables& cv, ACTerms& terms);
void acr_bijdrage_auger(const CalculationVariables& cv, ACTerms& terms);

// The energy points of the records of defect `defect` of layer `layer` (the count its first level's
// records were made with, at most 100, and no more than any level holds); 0 without records.
int DefectEnergyPoints(const CalculationVariables& cv, int layer, int defect);
