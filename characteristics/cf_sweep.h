// The capacitance-frequency sweep at the working point: the small-signal admittance of the solved
// state over a logarithmic frequency grid, with the shunt and series corrections, and from it the
// capacitance, the conductance and the impedance of every point, stored in the current record.
#pragma once

#include <string>
#include <vector>

#include "model/simulation_record.h"

struct CalculationVariables;
struct WorkPoint;

// 1 when the last C-f sweep did not start from a converged state or a small-signal solve failed in
// it; 0 when all its points were solved.
extern int CfConvergenceFailure;

// The work arrays of one sweep, one element per requested point. In the frequency loop the
// admittance is in S/m2, the capacitance in F/m2 and the impedance in Ohm m2; after the final
// scaling the capacitance is in nF/cm2, the conductance in S/cm2 (at least 1e-12), the impedance
// in Ohm cm2 and its phase in degrees.
struct CfWorkArrays {
    std::vector<double> f_as, mho_re, mho_im, Geleidbaarheid, Capaciteit, ohm_re, ohm_im, ohm_ampl, ohm_phase;
    explicit CfWorkArrays(int n);
};

// The frequency of point i of n from `start` to `stop`: equal steps in log10 f.
double CfFrequency(double start, double stop, int i, int n);

// The admittance G + jB (S/m2) of the cell as the working point's circuit shows it: the shunt
// conductance added first when enabled, then the series resistance in series with both.
void CorrectAdmittance(const WorkPoint& point, double& G, double& B);

// The impedance 1/(G + j omega C) (Ohm m2) of a point with conductance G (S/m2) and capacitance C
// (F/m2); 0 for a point with neither.
void CfImpedance(double G, double C, double omega, double& re, double& im);

// The final scaling of the first `k` points: units for the record, the conductance bounded below
// by 1e-12 S/cm2 (the impedance keeps the value of the unbounded one), magnitude and phase.
void ScaleCfPoints(CfWorkArrays& w, int k);

// What the sweep shows on the panels; a test or a benchmark leaves them empty.
struct CfDisplay {
    // The progress text of the sweep, for both progress lines.
    void (*progress)(const std::string& text) = nullptr;
    // The record's curves of `k` points drawn from `w` (scaled), with the plot handles stored in
    // the record and the panel's last-curve label; the conductance of `w` is G/omega on return.
    void (*results)(SimulationRecord& record, CfWorkArrays& w, int k) = nullptr;
};
extern CfDisplay cfDisplay;

// The sweep over the C-f request of `requests` around the solved state `cv`. Returns 1 when the
// sweep ran: all points were solved, or a small-signal solve failed at point k and the k points
// before it were stored (the failure reported, CfConvergenceFailure 1). Returns 0 when the sweep
// did not start: the request was refused or the state had not converged (both reported, points
// done 0), or when the user stopped at a pause (no pause precedes the first point, so points done
// is then at least 1); the record then holds no C-f data. Returns 2 when the user quit at a pause.
int calccf(CalculationVariables* cv, MeasurementRequests& requests);
