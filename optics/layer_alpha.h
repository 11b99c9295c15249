// The absorption of the layers on the mesh: the table of a pure material from its absorption file
// or model, the absorption of a composition between the two pure materials, the absorption at
// every mesh node and wavelength, and the estimate the mesh construction limits its step with.
//
// Wavelengths in nm, absorption in 1/m (1/cm where a routine says so).
#pragma once

#include "model/layer_absorption.h"

struct CalculationVariables;
struct GenerationParameters;
struct MaterialParameters;

// A wavelength above this marks an empty table slot; EMPTY_TABLE_WAVELENGTH is written for one,
// and a first wavelength above the mark asks for the source's own table.
inline constexpr double EMPTY_TABLE_MARK = 1e30;
inline constexpr double EMPTY_TABLE_WAVELENGTH = 2e30;
// Table points of a pure material described by a model.
inline constexpr int MODEL_TABLE_POINTS = 100;

// The absorption table of pure A (`which` 0) or pure B (1) in the n entries of lambda and alpha.
// A model source gives the model's own curve of n points (whatever lambda held), in 1/m, and
// keeps the tail's join point in the layer's model. A file source gives the file interpolated at
// the wavelengths of lambda, or, when lambda[0] is above EMPTY_TABLE_MARK, the file's own points
// (the first n; slots left over get EMPTY_TABLE_WAVELENGTH and 0); displayUnits 1 turns file
// values into 1/cm. Returns 0, or -1 after reporting a file that holds no data line or whose
// wavelengths fall (layer, material and file named); the arrays are then not written.
int DetermineLayerAlpha(LayerAbsorption& absorption, double* lambda, double* alpha, int n, int which, int displayUnits);

// The absorption (1/m) at composition y for the n wavelengths lambda into alphaOut: each pure
// material is taken at the wavelength that maps the alloy's anchor and cut-off onto its own, and
// the two are combined geometrically, alphaA^(1-y) alphaB^y. `material` gives the band-gap
// profile, `compositionLaw` is the law of the layer's composition profile, the tables are those
// of DetermineLayerAlpha (nA and nB points).
void InterpolateAlpha(const MaterialParameters& material, int compositionLaw, const LayerAbsorption& absorption,
                      const double* lambda, double* alphaOut, int n, const double* lambdaA, const double* alphaA,
                      int nA, const double* lambdaB, const double* alphaB, int nB, double y);

// Fills alfa_us, alfa and lambda_g of gp at every node of every layer of the state's mesh, from
// the layers of the input set. Returns 1, or -1 after reporting a layer whose absorption file
// cannot be used; gp is then left as it was.
int bepaal_alfa(CalculationVariables* cv, GenerationParameters* gp);

// The absorption on a new mesh of the calculation under way (a refined mesh, a stored state's
// mesh): as bepaal_alfa, but the rows bepaal_alfa last computed for gp are taken again for the
// nodes of their layer and composition without computing them, as long as they belong to a mesh
// (see alfaMesh) and every node finds its row; otherwise bepaal_alfa computes them all. The rows
// depend on the layers' absorption settings and files only through the calculation set-up, which
// computes them anew.
int AbsorptionRowsOnNewMesh(CalculationVariables* cv, GenerationParameters* gp);

// The absorption rows of gp for the state's present mesh: filled by bepaal_alfa unless gp already
// holds them for this mesh and wavelength grid. A calculation whose generation is given as G(x)
// leaves them unfilled; a step that wants them (a result file, a panel) asks through this. Returns
// 1, or -1 as bepaal_alfa.
int EnsureAbsorptionRows(CalculationVariables* cv, GenerationParameters* gp);

// The larger of the pure-A and pure-B absorption (1/m) of a layer of the state's calculation set
// at one wavelength; 0 when the state's generation holds no wavelengths.
double ExtractAlpha(CalculationVariables* cv, double lambda, int layer);
