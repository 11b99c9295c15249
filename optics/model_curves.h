// The curves of the analytical models: a spectrum model as a power spectrum over wavelength
// (W/cm2/nm over nm), a generation model as G(x) over the position from the left contact
// (1/cm3/s over um), an absorption model as the absorption coefficient over wavelength (1/cm
// over nm); and the derived quantities the model panel can show instead.
#pragma once

#include <vector>

#include "model/models.h"

// Photons per joule at a wavelength of 1 nm.
inline constexpr double PHOTONS_PER_JOULE_NM = 5.035e15;
// Planck's second radiation constant hc/k in nm K as the models use it.
inline constexpr double PLANCK_C2 = 14362667.953667955;

// Computes the curve of `model` on its requested number of points (`npoints`, n). x and y are
// given room for n values (grown with zeros when shorter; never shrunk); `npointsmade` becomes
// the number of points kept (at most n), which the caller cuts the arrays to. A spectrum or
// generation record whose number is no model of its kind leaves everything unchanged. Points
// below x = 0 are dropped (one point at 0 is interpolated where the curve crosses it). A model
// that cannot be computed (too few points, a non-positive width, temperature or band width) is
// reported and keeps no point.
void CalculateBasicModelXY(ModelParameters* model, std::vector<double>& x, std::vector<double>& y);

// The parts of CalculateBasicModelXY by kind; each fills x[0..n-1], y[0..n-1] (room given) and
// returns false when the model cannot be computed (after reporting why).
bool CalculateSpectrumModelXY(const ModelParameters& model, double* x, double* y, int n);
bool CalculateGenerationModelXY(const ModelParameters& model, double* x, double* y, int n);
bool CalculateAbsorptionModelXY(double* x, double* y, int n);

// The total thickness (um) of the active cell the generation models are placed in: the sum of
// its layer thicknesses; 2 um, with a note on the model panel, when it has no layer.
double GenerationModelCellThickness();

// How far exponential and gaussian generation profiles reach: the widths of tail-like and of
// gaussian energy distributions of the numerical settings of the input set (7 and 6 by default).
double ModelWidthOfTails();
double ModelWidthOfGaussians();

// Item codes of the quantities that can be shown from a model curve.
enum ModelCurveQuantityCode {
    MODELAXIS_WAVELENGTH = 1,
    MODELAXIS_PHOTON_ENERGY = 2,
    MODELAXIS_POSITION_UM = 11,
    MODELAXIS_POSITION_NM = 12,
    MODELAXIS_POWER_SPECTRUM = 101,
    MODELAXIS_PHOTONFLUX_SPECTRUM = 102,
    MODELAXIS_CUMULATIVE_POWER = 103,
    MODELAXIS_CUMULATIVE_PHOTONFLUX = 104,
    MODELAXIS_GENERATION = 111,
    MODELAXIS_CUMULATIVE_GENERATION_LR = 112,
    MODELAXIS_CUMULATIVE_GENERATION_RL = 113,
    MODELAXIS_LIGHT_CURRENT_LR = 114,
    MODELAXIS_LIGHT_CURRENT_RL = 115,
    MODELAXIS_ALPHA_PER_CM = 121,
    MODELAXIS_ALPHA_PER_M = 122,
};

// The quantity `code` of the first n kept points of a curve; zeros for a code without a rule.
std::vector<double> ModelCurveQuantity(int code, const double* x, const double* y, int n);

// One curve of the model panels: the basic curve (x, y) and the quantities shown on the axes.
struct ModelCurve {
    std::vector<double> x, y, xs, ys;
};
// Computes the model's curve on `requested` points (which become both its point counts before the
// computation; `npointsmade` the number kept) and the abscissa `xCode` and ordinate `yCode` of it.
// The vectors of `curve` are reused.
void ComputeModelCurve(ModelParameters* model, int requested, int xCode, int yCode, ModelCurve& curve);
