// The depletion width from a capacitance and the local Mott-Schottky fit of the N(W) analysis,
// shared by the analysis of simulated and of measured C-V curves.
#pragma once

struct NWAnalysisSettings;

// The depletion width (um) of a capacitance per area `C` (F/m2). Constant permittivity (mode 0):
// eps0 epsr / C. Otherwise the width is iterated with the permittivity at distance W from the
// junction from the settings' profile (at most 100 rounds, relaxation 0.55, until W changes by no
// more than 1e-6 um). When given, `position` receives the depletion edge (mode 0: W; otherwise
// xJunction + W for side -1, xJunction - W for any other side) and `permittivity` the relative
// permittivity used.
double SCL_WidthFrom1_C(double C, const NWAnalysisSettings& nw, double xJunction, double* position = nullptr,
                        double* permittivity = nullptr);

// The local fit of 1/C^2 against V as the settings ask for it, clamped to what the fit can hold:
// a window of 3 points (settings up to 3) or 5 (above), orders from 1 to min(2, window - 1).
struct MottSchottkyFitShape {
    int window = 3;
    int orderMiddle = 2;
    int orderEdges = 1;
};
MottSchottkyFitShape ClampedMottSchottkyFit(const NWAnalysisSettings& nw);

// The slope d(1/C^2)/dV at point i of n points (v ascending or not, y = 1/C^2 in any unit): the
// derivative at v[i] of the polynomial fitted over the window of the point (the first `window`
// points for the first half window, the last `window` points backwards for the last half window,
// else the points centred on i). Returns 1 with the slope, or 0 with slope 0 when the window
// cannot give one (fewer distinct voltages than the order plus one, a fit without a unique
// solution, a value that is not finite) or when n is not larger than the window.
int LocalMottSchottkySlope(const double* v, const double* y, int n, int i, const MottSchottkyFitShape& shape,
                           double& slope);
