// The permittivity of the N(W) analysis: the effective permittivity seen from the assumed
// junction as a function of the distance into the space-charge layer, the apparent doping from
// the slope of a Mott-Schottky plot, and the smoothing of the permittivity over a Debye length.
#pragma once

struct CalculationVariables;
struct MeshData;
struct NWAnalysisSettings;

// Rebuilds the permittivity profile of `nw` from the state's mesh and permittivities. Constant
// mode (epsilonMode 0): the node positions with constant_epsilon. Junction mode (1): the distance
// of each node from the junction (the first node of `layer` for side -1, its last node for any
// other side), walking into the layer and on to the far contact, with the series mean of the
// permittivity over that distance; all 1000 entries are written, those past the contact repeat
// the last one. An empty mesh, or in junction mode a `layer` the mesh does not hold, leaves `nw`
// unchanged.
void SetNW_Epsilon_x(NWAnalysisSettings& nw, const CalculationVariables& cv);
// The same from a mesh and its relative permittivity per node (`eps`, mesh.N values), such as the
// profiles a simulation record keeps of the cell it was made on.
void SetNW_Epsilon_x(NWAnalysisSettings& nw, const MeshData& mesh, const double* eps);

// The apparent doping (cm^-3) of a Mott-Schottky slope d(1/C^2)/dV (SI units) at the width W (um)
// of a junction at xJunction (um): -2e-6 / (q eps0 eps slope) with eps the constant permittivity
// (mode 0) or the permittivity of the mesh at the edge of the space-charge layer, smoothed when
// the settings ask (mode 1). `eps` and `netDoping` hold the relative permittivity and the net
// doping (scaled density of each node's layer) per node; thermalVoltage is kT/q in V. The
// permittivity used goes to `epsilonUsed` when given. Any other mode gives 0 and leaves
// `epsilonUsed` alone.
double ApparentDopingFromMottSchottkySlope(double slope, const NWAnalysisSettings& nw, const MeshData& mesh,
                                           const double* eps, const double* netDoping, double thermalVoltage, double W,
                                           double xJunction, double* epsilonUsed = nullptr);

// In junction mode with smoothing on: the mean of the permittivity over the nodes within one Debye
// length of the edge of the space-charge layer, weighted by exp(-2 d^2 / L^2). Otherwise, or when
// no node lies that close, `epsAtW` unchanged.
double SmoothEpsilon_x(const NWAnalysisSettings& nw, const MeshData& mesh, double epsAtW, double W, double xJunction,
                       const double* eps, const double* netDoping, double thermalVoltage);

// The Debye length (um) at node v that sets the smoothing window: from the permittivity and the
// net doping there, in the density unit of the first layer holding the node; 5e-10 um when no
// layer holds it.
double SmoothingWindowLength(const MeshData& mesh, int v, const double* eps, const double* netDoping,
                             double thermalVoltage);
