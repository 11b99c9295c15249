// Optical generation on the mesh: from the photon fluxes and the band absorption, or a given
// profile G(x) from a generation file or the working point's G(x) model; and the probe light of
// the QE sweep added to and taken from the bias generation.
//
// Profiles: positions in m from the left contact, generation in 1/(m3 s). On the mesh the
// generation of a node of layer i is stored scaled, G L^2 / (D N_i).
#pragma once

#include <array>
#include <vector>

#include "model/capacities.h"

struct CalculationVariables;
struct MeshData;
struct GenerationParameters;
struct WorkPoint;

// Points of a generation profile used at most.
inline constexpr int MAX_GENERATION_PROFILE_POINTS = 1000;

// The generation of a node is the mean of the generation over its box (from the middle of the
// interval on its left to the middle of the one on its right, within its layer): the box then
// receives the integral of G over it, and the sum over the mesh is the whole generation.

// Turns the generation rates at the nodes of `mesh` in G into their means over the nodes' boxes,
// the rate taken exponential between two nodes of a layer where both are positive (exact for light
// attenuated by one absorption over the interval: the photon flux entering the box minus the flux
// leaving it), linear otherwise. A node without a box keeps its value.
void GenerationBoxMeans(const MeshData& mesh, std::array<double, MAX_NUM_MESHPOINTS>& G);

// generation (per wavelength and node) = alfa x flux; G (per node) = the box mean of its sum over
// the wavelengths (GenerationBoxMeans).
void CalculateGeneration(CalculationVariables* cv, GenerationParameters* gp);

// G of every node from the profile of the working point that gp belongs to (secondwp for
// secondgeneratieparameters, else wp), interpolated linearly and 0 outside the profile, as the
// exact mean over the node's box; 0
// everywhere, without reading anything, when that point is dark. Returns 1, or 0 when no profile
// was obtained (the reason has been reported).
// A profile read from a file is kept in gp (see GivenGenerationOnNewMesh); any other outcome lets
// go of a kept one.
int CalculateGenerationFromFileOrFromModel(CalculationVariables* cv, GenerationParameters* gp);

// The same G(x) on a new mesh of the calculation under way (a refined mesh, a stored state's
// mesh): the profile the last CalculateGenerationFromFileOrFromModel read for gp is laid on it
// again without reading the file, as long as the working point still names that file with that
// attenuation; otherwise, and for a model, as CalculateGenerationFromFileOrFromModel. A new
// calculation reads its file with CalculateGenerationFromFileOrFromModel, so that it sees the file
// as it is then.
int GivenGenerationOnNewMesh(CalculationVariables* cv, GenerationParameters* gp);

// The G(x) profile kept in gp at position x (m), in 1/(m3 s): linear between its points, the first of
// two equal positions at that position, 0 outside or when none is kept.
double GivenGenerationAt(const GenerationParameters& gp, double x);

// Lets go of the profile kept in gp: the next G(x) of gp reads its file again.
void ForgetGenerationProfile(GenerationParameters* gp);

// The profile of the point's generation file, its values times the attenuation percentage / 100.
// Returns 0, or -1 after reporting a file that cannot be sized or read, holds no point, holds
// more than MAX_GENERATION_PROFILE_POINTS points or whose positions fall; the arrays are then empty.
int GetGenerationFromFile(WorkPoint point, std::vector<double>& x, std::vector<double>& G, int& count);

// The profile of the point's G(x) model, its values times the attenuation percentage / 100 as for
// a file. Returns the number of points, or -1 when the model gave none (arrays empty).
int GetGenerationFromModel(const WorkPoint& point, std::vector<double>& x, std::vector<double>& G, int& count);

// total.G = bias.G + probe.G, and back, at every node of currentCalcVars.
void AddQEGeneration(const GenerationParameters* bias, const GenerationParameters* probe, GenerationParameters* total);
void RemoveQEGeneration(const GenerationParameters* bias, const GenerationParameters* probe,
                        GenerationParameters* total);
