// The curve fitter's record: its defaults, the reset of its run state before a fit, the copies of
// a fit-parameter row and of a measurement between records, the labels of the measurement types
// and the check of a set-up before its first trial. The panel side (the start-up of the fitting
// panel, its measurement rows and the start values of a reset) is in curve_fitter_panel.h.
#pragma once

#include <array>
#include <string>

#include "model/curve_fitter.h"

// Every fit-parameter row at its defaults (codes -1, `batchindex` the row's own index, stand-alone,
// no value table) and no fit parameter; the measurements, stop criteria and run state stay.
void InitialiseCurveFitParameters(CurveFitter& curvefit);
// Every measurement at its defaults and no measurement; each keeps its `fixedname`.
void InitialiseCurveFitMeasurements(CurveFitter& curvefit);
// No run yet: no iteration, no measurement, no histories, the step size `maxstepsize`.
void InitialiseCurveFitRunTime(CurveFitter& curvefit);
// The stop criteria at their defaults, every row and measurement at its defaults, no run yet.
void InitialiseCurveFitterRecord(CurveFitter& curvefit);

// Prepares the run state for a new fit: iteration 0, histories sized by the counts and `maxsteps`
// in force, all zero but iteration 0 of each fit parameter, which takes `start`; the fitter's own
// simulation record made once and filled anew for this fit.
void ResetCurveFitHistories(CurveFitter& curvefit, const std::array<double, MAX_NUM_FITPARAMETERS>& start);

// Copies fit-parameter row `fromrow` of `from` into row `torow` of `to`: bounds, start value,
// flags, batch row, group role and master, codes and name (not the list of independent
// parameters, the value table or the counts).
void CopyCurvefitParameter(CurveFitter& to, const CurveFitter& from, int torow, int fromrow);
// Copies measurement `fromrow` of `from` into measurement `torow` of `to`, its measured data as
// values of its own; the counts stay.
void CopyCurvefitMeasurement(CurveFitter& to, const CurveFitter& from, int torow, int fromrow);

// The label of a measurement type code; "none" for -1, 0 and every code outside 1 to 20.
void MeasurementTypeToLabel(int type, std::string& label);

// Checks a set-up before its first trial: every independent fit parameter has two different
// finite bounds, both positive when it varies logarithmically; `maxsteps` is 1 to 10,000 and
// `maxstepsize` above 0 and at most 1; the members of a group have equal numbers of steps, at
// least 2; every measurement has a type code of 1 to 20 and measured points. Returns 0, or -1
// with `message` naming the parameter or measurement and the rule (nothing changed).
int CheckCurveFitSetup(const CurveFitter& curvefit, std::string& message);
