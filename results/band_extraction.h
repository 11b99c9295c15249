// Band diagram, trap levels and carrier and charge densities of a solved state, for the
// energy-band panel.
#pragma once

struct CalculationVariables;

// Fills the band edges, quasi-Fermi levels, trap levels, metastable transition energies and the
// level tables of EBplots from the state, draws them on the band graph unless display updating is
// suppressed, and replaces the two items of the trap-level legend.
void extraheer_bandenschema(CalculationVariables* cv);
// Fills the electron, hole and space-charge densities of EBplots (cm^-3; the space charge as its
// magnitude, at a layer's first and last node the value of the inner neighbour) and draws them
// unless display updating is suppressed.
void extraheer_concentraties(CalculationVariables* cv);
