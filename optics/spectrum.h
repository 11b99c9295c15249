// The incident spectrum of a working point on its wavelength grid: the spectrum's own
// wavelengths, sorted, with the cut-off wavelengths and their midpoint inserted when the cut-off
// window is on, each wavelength carrying the power (W/m2) of its band, and the three powers the
// panels show.
#pragma once

#include <vector>

struct WorkPoint;

// Points a spectrum may hold.
inline constexpr int MAX_SPECTRUM_POINTS = 2500;
// An inserted cut-off wavelength closer than this (nm) to a spectrum wavelength is not inserted.
inline constexpr double SPECTRUM_WAVELENGTH_TOLERANCE = 0.0001;

// Builds the wavelength grid of `point` into `wavelengths` (nm) and `powers` (W/m2 per band) from
// its spectrum file, its spectrum model or, when dark, the two points 200 and 5000 nm without
// power. The spectrum is sorted by wavelength and points of equal wavelength become one point
// carrying their summed power. With the cut-off window on, the cut-off wavelengths and their
// midpoint are inserted where they lie inside the spectrum. Writes `P_spectrum` (all bands),
// `P_aftercutoff` (the part inside the window) and `P_incident` (that part behind the neutral
// density filter). Returns the number of grid points; 0 when the spectrum has no point (empty
// arrays, powers 0, the reader has reported why) or more than 2500 points (a message; arrays hold
// what was read, powers unchanged).
int bepaal_spectrum(WorkPoint* point, std::vector<double>& wavelengths, std::vector<double>& powers);

// Inserts the cut-off wavelengths into a spectrum of n points. On entry both arrays hold at least
// n + 3 entries: the spectrum (any order, distinct wavelengths) and, at n, n + 1 and n + 2, the
// short cut-off, the midpoint and the long cut-off. An inserted wavelength is kept when it lies
// strictly inside the spectrum's range and not within 0.0001 nm of a spectrum wavelength or of an
// inserted wavelength kept before; its band takes its power from the neighbours' bands, so the
// total power stays as it was. On return the first `count` entries are the grid, sorted. Below
// two spectrum points nothing is inserted.
void SpectrumInterpolation(std::vector<double>& wavelengths, std::vector<double>& powers, int n, int& count);

// The spectrum model of `point` as band powers (W/m2) over wavelengths (nm); the end points carry
// the whole interval to their neighbour. `count` becomes the number of points. Returns it, or -1
// when the model gave fewer than two points (a single point has no band; reported).
int GetSpectrumFromModel(WorkPoint* point, std::vector<double>& wavelengths, std::vector<double>& powers, int& count);
