// Per-node coefficients of one energy point of a defect: capture and emission coefficients,
// densities and the starting occupations, in the scaled units of the calculation set.
//
// Temporary stand-in until the recombination input is built: the coefficients follow the plain
// formulas, the activation energies of metastable transitions are taken as given.
#pragma once

struct BulkRecombinationParameters;
struct CalculationVariables;
struct IFRecData;
struct InterfaceRecombinationParameters;
struct MetaRecData;
struct MetaStableDefectParameters;
struct RecData;

// One energy point E (eV, in the level's reference) of a bulk level of the calculation set.
void r_input_energie(CalculationVariables* cv, double E, BulkRecombinationParameters* level, RecData* rec);
// One energy point of an interface defect of the calculation set.
void ifr_input_energie(CalculationVariables* cv, double E, InterfaceRecombinationParameters* def, IFRecData* rec);
// One metastable transition of layer `layer`.
void mr_input_energie(CalculationVariables* cv, MetaStableDefectParameters* transition, MetaRecData* rec, int layer);
