// Permittivities of the N(W) analysis at a distance W from the junction: the effective
// permittivity from the settings' profile, the local permittivity of a mesh at the edge of the
// space-charge layer.
#pragma once

struct MeshData;
struct NWAnalysisSettings;

// The table look-up of a permittivity at x over n entries with non-decreasing abscissae d: the
// first value below 0, the last at or beyond the last abscissa, else linear between the highest
// entry at or below x and the next one (the one after that when the next repeats its abscissa);
// the value of the entry at or below x when the two still share their abscissa.
double WhichEpsilonEffectiveAtCalculatedW(double x, int n, const double* d, const double* v);

// The permittivity at the edge of the space-charge layer W (um) from the junction: constant_epsilon
// in mode 0; else `profile` (one value per node of `mesh`) at the first node of `layer` + W for
// side -1, at its last node - W for any other side, by the table look-up over the node positions
// (in ln of the values when `logarithmic` is 1 and both values are positive). A `layer` the mesh
// does not hold gives constant_epsilon.
double WhichEpsilonAtCalculatedW(const NWAnalysisSettings& nw, const MeshData& mesh, double W, const double* profile,
                                 int logarithmic);
