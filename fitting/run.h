// The curve-fitting run: trial after trial the search proposes a parameter set, the run writes it
// into the problem, simulates every fitted measurement with its own characteristic, light and
// fixed parameter, and compares each simulated curve with its measured one by a chi-square. The
// weighted mean of these is the trial's total, which the search uses to choose the next trial.
#pragma once

#include <string>
#include <vector>

struct CurveFitter;

// What the run needs of the routines above the fitting code: the two chi-squares of a measured
// curve (xm, ym, nm) against a simulated one (xc, yc, nc). The program registers them at start-up;
// without them every chi-square counts as not computable.
struct FitRunServices {
    double (*chiSquare)(const double* xm, const double* ym, int nm, const double* xc, const double* yc,
                        int nc) = nullptr;
    double (*chiSquareLog)(const double* xm, const double* ym, int nm, const double* xc, const double* yc,
                           int nc) = nullptr;
};
extern FitRunServices fitRunServices;

// Where the time of the last run went, per trial (seconds, steady clock): its calculations, and
// the run's own work (the search, the writes into the problem and the panels, the saved and
// restored states of fixed parameters, the curve comparisons). One entry per trial run, the trial
// under way at a stop included; the stop tests after the last trial count as its own work.
struct FitRunTimes {
    std::vector<double> calculation, own;
};
extern FitRunTimes lastFitRunTimes;

// The chi-square given to a measurement that could not be compared in a trial.
inline constexpr double CF_CHISQ_NOT_COMPUTED = 1e30;

// Runs the fit on `curvefit` (the run state reset beforehand, iteration 0 holding the start
// values). Returns 0 when the run ended by itself (a stop criterion, the last trial, or nothing to
// fit or a set-up refused before trial 0) and -1 when the user stopped it: SHIFT held after a
// measurement and the stop confirmed, or a pause of a calculation answered stop or quit. After a
// stop `running.iteration` is the trial under way, whose total is the weighted sum gathered so
// far; `running.lastcomplete` is always the last trial whose every measurement was run.
int DoCurveFittingCalculations(CurveFitter* curvefit);

// The run-status text of measurement `m` of trial `i`.
std::string CurveFitStatusText(const CurveFitter& curvefit, int i, int m);

// The simulated curve of a measurement type in the newest simulation record (see the table in
// run.cpp); false when the type has none.
struct SimulationRecord;
bool SimulatedCurveOfType(const SimulationRecord& rec, int type, const double*& x, const double*& y, int& n,
                          std::vector<double>& scratch);
