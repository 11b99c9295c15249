// The probe light of the QE sweep laid over the bias light: the merged wavelength grid of two
// generation sets, a power switched on and off at one wavelength, and the summed incident fluxes.
// Wavelengths are found by exact equality: every wavelength of a merged grid is a copy of one of
// its two source grids, and the probe's wavelengths are looked up with the values of its own grid.
#pragma once

struct GenerationParameters;

// The grid of `total` becomes the ascending union of the grids of `a` and `b`, each wavelength
// once; its powers and incident fluxes are sized to it and left unfilled. With both grids empty
// `total` is released and reset to the defaults.
void AddSpectra(const GenerationParameters* a, const GenerationParameters* b, GenerationParameters* total);

// Adds `power` (W/m2, may be negative) to the first entry of `gp` at `wavelength`; nothing when no
// entry lies there.
void AddPower(GenerationParameters* gp, double wavelength, double power);

// Every incident flux of `total` := the sum of the incident fluxes of all entries of `a` and of
// `b` at its wavelength.
void AddIncomingFluxes(const GenerationParameters* a, const GenerationParameters* b, GenerationParameters* total);
