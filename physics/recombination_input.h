// Per-node coefficients of one energy point of a defect: capture and emission coefficients,
// densities and the starting occupations, in the scaled units of the calculation set. Energies
// are converted to eV above the valence-band edge of the node (bulk) or of the layer left of the
// interface (interface defects).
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
// One metastable transition of layer `layer`: capture coefficients, the activation energies at
// every node (the flagged ones derived with the node's band gap) and the starting fractions.
void mr_input_energie(CalculationVariables* cv, MetaStableDefectParameters* transition, MetaRecData* rec, int layer);

// Derives activation energy `which` (0 transition level, 1 electron capture, 2 electron emission,
// 3 hole capture, 4 hole emission) of `transition` from the others, for capture process `process`,
// from the electron pair (`fromElectrons` 1) or the hole pair, with band gap `Eg` (eV).
//
// Temporary stand-in until the metastable defects are built: leaves the energies as given.
void RecalculateActivationEnergy(MetaStableDefectParameters* transition, int process, int which, int fromElectrons,
                                 double Eg);
