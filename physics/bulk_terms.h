// The per-node bulk terms of the Poisson and continuity equations for the present solution of a
// solver state: the charge and recombination of the bulk defects, radiative and Auger
// recombination, each with its derivatives to psi, u and v.
#pragma once

#include "model/dc_terms.h"

struct CalculationVariables;
struct EnergyAxis;

// What totale_rdcbijdrage_multilevel forms: every term, or the space charge alone.
enum class BulkTermParts { kAll, kCharge };

// Fills `dc_total` (everything), `dc_SRH` (the bulk defects), `dc_radiative` and `dc_Auger` of
// the state. Returns 1, or the negative code of a defect whose terms failed (the totals are
// then incomplete). Not reentrant: its scratch records are static.
// With `kCharge` only the charge members of `dc_total` are to be read afterwards (the same bits as
// with `kAll`): the defects are formed as always (their failure included), radiative and Auger
// recombination not; `dc_SRH`, `dc_radiative`, `dc_Auger` keep what they held, and the rate
// members of `dc_total` hold the defects' rates alone.
int totale_rdcbijdrage_multilevel(CalculationVariables& cv, BulkTermParts parts = BulkTermParts::kAll);

// Adds the terms of defect `defect` of layer `layer` into `result`: those of its single energy
// point, or when `distributed` the trapezoid over the points of `axis` (the axis of its first
// level). Returns 1, or -(i + 1) when energy point i failed. Not reentrant: its scratch records
// are static. (Defined with the defect terms.)
int rdcbijdrage_distributie_multilevel(CalculationVariables& cv, int layer, int defect, const EnergyAxis& axis,
                                       int distributed, DCTerms& result);

// Radiative recombination K (np - ni^2) with its derivatives into `result` at the nodes of
// every layer. Returns the number of layers.
int rdcbijdrage_radiative(CalculationVariables& cv, DCTerms& result);
// Auger recombination (Cn n + Cp p)(np - ni^2) with its derivatives, the same way.
int rdcbijdrage_auger(CalculationVariables& cv, DCTerms& result);
