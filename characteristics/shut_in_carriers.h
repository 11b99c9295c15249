// Carriers that the light generates in a region they cannot leave. A run of layers away from both
// contacts, with no recombination of any kind in it nor at its interfaces and no tunnelling, gives
// its photo-generated holes (or electrons) no exit but thermionic emission over the band steps at its
// two ends. Over a step dE, holes at a density p are emitted at most at v_th p exp(-dE/kT) per unit
// area (v_th Nv the larger product of the two sides). Where even at p = Nv (the onset of degeneracy,
// beyond which the model's Boltzmann statistics no longer hold) both ends together carry less than
// the region generates (nor at the density the dark state already holds at the region's edge, where
// a neighbour rich in the carrier fills it beyond Nv in the dark), the cell has no steady state under
// this light within the model's
// statistics, and the iterations, chasing a quasi-Fermi level tens of kT inside the band, lose it.
#pragma once

#include <string>

struct CalculationVariables;
struct CellDefinition;

struct ShutInCarriers {
    bool found = false;
    bool holes = false;   // which carrier is shut in
    int firstLayer = -1;  // the region's layers (0 = leftmost)
    int lastLayer = -1;
    double leftStep = 0.0;  // the band step against the carrier at the region's ends, eV
    double rightStep = 0.0;
    double generated = 0.0;      // generation in the region, 1/(m2 s)
    double emittedAtMost = 0.0;  // emission over both ends at the effective density of states, 1/(m2 s)
};

// The first region of the state's cell (lit by its generation record cv.gp) whose carriers are shut
// in as above, if any; nothing is found for a cell with tunnelling, band-to-band paths or an
// insulator, or without a generation record.
ShutInCarriers FindShutInCarriers(const CalculationVariables& cv);

// Why such a cell is refused: the region's layers (by their names in `cell`), the steps, and the
// currents the light generates there and the steps carry at most (mA/cm2).
std::string ShutInCarriersMessage(const ShutInCarriers& s, const CellDefinition& cell);
