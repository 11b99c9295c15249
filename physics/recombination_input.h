// Per-node coefficients of one energy point of a defect: capture and emission coefficients,
// densities and the starting occupations, in the scaled units of the calculation set. Energies
// are converted to eV above the valence-band edge of the node (bulk) or of the layer left of the
// interface (interface defects).
#pragma once

#include <array>
#include <cstdint>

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
// 3 hole capture, 4 hole emission) of `transition` from the others, for capture process `process`
// (0: two like carriers, else one electron and one hole), the transition level from the electron pair
// (`fromElectrons` 1) or the hole pair, with band gap `Eg` (eV). Writes only that energy; `which`
// outside 0 to 4 changes nothing. A `referencelevel` other than 0 and 2 counts as 1 (above mid-gap).
void RecalculateActivationEnergy(MetaStableDefectParameters* transition, int process, int which, int fromElectrons,
                                 double Eg);

// Derives every flagged energy of `transition` in turn: the transition level first (from the hole pair
// when an electron energy is derived too, else from the electron pair), then EC, EE, HC, HE.
void DeriveActivationEnergies(MetaStableDefectParameters* transition, double Eg);

// The transition level above the valence-band edge (eV) of `transition` with band gap `Eg`.
double TransitionLevelAboveEV(const MetaStableDefectParameters& transition, double Eg);

// The selector code (0 to 7) of the two derived energies and the flags `Eactderived`: direction 1 sets
// the flags from `*code` (outside 0 to 7 counts as 0), any other direction the code from the flags.
void interpretEactgiven(int* code, std::array<std::int8_t, 5>& flags, int direction);
