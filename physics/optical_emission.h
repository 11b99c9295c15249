// Optical emission rates of the defect levels: the photon flux at every node times the level's
// optical capture cross sections, summed over the wavelengths.
#pragma once

struct CalculationVariables;
struct RecData;

// Overwrites `g_n_max` and `g_p_max` of `rec` at every node of its layer with the sums over the
// wavelengths w0 .. w0 + m - 1 of the flux times the electron and the hole cross section; a
// wavelength outside a table, or beyond the flux rows of the state's generation, adds nothing.
void CalculateGnpMax(CalculationVariables& cv, int m, int w0, RecData& rec);
