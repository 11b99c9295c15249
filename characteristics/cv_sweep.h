// The C-V sweep of a calculation: a voltage sweep with a small-signal solve at every converged
// point, giving the capacitance, the conductance, 1/C^2, the space-charge width and the apparent
// doping from the local Mott-Schottky slope; each point's direct-current values are merged into
// the I-V curve of the current simulation record.
#pragma once

#include <vector>

#include "characteristics/iv_sweep.h"
#include "model/simulation_record.h"

struct CalculationVariables;
struct NWAnalysisSettings;
struct WorkPoint;

// 1 when the C-V sweep of the present calculation was cut by a failure (and before it ran).
extern int CVConvergenceFailure;
// 1 when the starting point of the C-V sweep of the present calculation was not reached.
extern int FirstCVPointConvergenceFailure;

// The work arrays of the sweep, one element per planned point, in the order of computation.
struct CVWorkArrays : IVWorkArrays {
    std::vector<double> mho_re, mho_im, Capaciteit, Geleidbaarheid, een_op_C2, SCL_Width, schijndotering,
        x_depletion_edge, eps_eff_W, eps_eff_N, slope;
    CVWorkArrays(int n, double constantEpsilon);
};

// The admittance of a point from the medians of the small-signal current (A/m2) for a signal of
// `amplitude` thermal voltages: the shunt conductance added, then the series resistance in series
// (switches on only when 1). Y = 0 with the series resistance on stays 0; C = 0 gives 1/C^2 = 0.
struct CVAdmittance {
    double Yre = 0.0, Yim = 0.0;  // S/m2
    double C = 0.0;               // F/m2
    double oneOverC2 = 0.0;       // m4/F2
};
CVAdmittance AdmittanceFromMedians(double medianRe, double medianIm, double amplitude, double thermalVoltage,
                                   double omega_us, const WorkPoint& point);

// Merges two voltage lists (V) into one list of points: merged point k is point index[k] of list
// source[k] (1 the I-V list, 2 the C-V list). Without I-V points the C-V points in their own order;
// otherwise both lists in ascending voltage, the I-V point first at equal voltages, leaving out
// every point within 1e-5 V of the point taken before it (also in the rest of a list when the
// other is used up). `index` and `source` hold nIV + nCV entries. Returns the merged count.
int merge_IV_and_CV(int nIV, const double* ivVoltages, int nCV, const double* cvVoltages, int* index, int* source);

// The local polynomial fit of the N(W) analysis: out[i] = dy/dx at x[i] of the polynomial fitted
// over m consecutive points around i (the first m points for the first m/2 points, the last m for
// the last m/2, else centred), m = min(max(points, 2), 5), orders min(max(order, 1), min(2, m - 1))
// (edges and middle). A window whose voltages cannot carry the fit gives 0. Returns 1 when the
// slopes were computed (n > m), else 0 with `out` untouched.
int afgeleide(const double* x, const double* y, int n, const NWAnalysisSettings& settings, double* out);

// The number of points of one local fit, as afgeleide clamps the settings.
int LocalFitPoints(const NWAnalysisSettings& settings);

// The N(W) analysis and record arrays of a finished sweep of n points (work arrays in SI units,
// in voltage order): width, apparent doping, permittivities and slope when n exceeds the fit's
// points, the junction position, the mesh, permittivity and net doping profile and the thermal
// voltage of `cv`, then the display units and the nine C-V arrays of `record`. Returns 1 when the
// N(W) analysis ran.
int StoreCVResults(SimulationRecord& record, CVWorkArrays& w, int n, const CalculationVariables& cv,
                   const NWAnalysisSettings& nw);

// The sweep over the C-V request of `requests` from the live state as the start code leaves it
// (1, 6 or 7). Returns 1 when the sweep ran (complete or cut), 0 when the point count is outside
// 2 .. MAX_NUM_CALCULATION_STEPS, the frequency is not positive and finite, or the user stopped in
// a pause, 2 when the user quit in a pause.
int calccv(CalculationVariables* cv, MeasurementRequests& requests, int startCode);
