// Fit parameters that vary together. A batch row can be marked simultaneous: it then takes the
// step of the row before it. The fit parameters taken from the rows of one such group form a
// group of the curve fitter: its first member, the master, is searched, and the others, its
// slaves, take the values that their own batch variation has where the master's has the master's
// value. This file holds the analysis that finds the groups, the rule for a slave's value, the
// writers of trial values into the run history and the command core that writes the best trial of
// the last run into the problem.
#pragma once

struct BatchSetup;
struct CurveFitter;

// Finds the groups of `curvefit`'s fit parameters among the rows of `batch` and fills
// `simultaneous`, `master`, `independent`, `nindependent` and the value tables. A group whose
// leading batch row is not itself a fit parameter has no master: its members are searched on
// their own. Does nothing when there is no fit parameter. Returns the number of groups.
int SetSimultaneousPropertiesOfCurvefitParameters(CurveFitter& curvefit, const BatchSetup& batch);

// The number of the group of fit parameter p (0 for the group of the lowest master), or -1 when p
// is in no group.
int CurveFitGroupOf(const CurveFitter& curvefit, int p);

// The value of `slave` that belongs to the value `value` of `master`: the interpolation in the
// value tables of both, each on its own scale (linear or logarithmic). 0.0 when the two batch rows
// have different numbers of steps or fewer than 2.
double AdaptSlaveParameterValueToMasterParameterValue(const CurveFitter& curvefit, const BatchSetup& batch, int slave,
                                                      int master, double value);
// The same on `theCurveFitter` and `theBatch`.
double AdaptSlaveParameterValueToMasterParameterValue(int slave, int master, double value);

// Trial `toiteration` of independent parameter p := its value at `fromiteration` moved by
// `increment` in normalised units (not clamped into the range); a master's slaves follow. Nothing
// for a slave.
void IncrementIndependentParameterWithItsSlaves(CurveFitter& curvefit, int p, int fromiteration, double increment,
                                                int toiteration);
// Trial `iteration` of p := `value`; for a master every member of its group, the master too,
// takes the value that belongs to `value` in its table. Nothing for a slave.
void ReplaceCFRunningParameterAndAllItsSlaves(CurveFitter& curvefit, int p, int iteration, double value);

// The iteration of the last run with the lowest total chi-square among the trials that were run
// completely (the earliest of equal totals; the last complete trial when no total is below 1e99),
// or -1 when no trial was completed.
int BestCurveFitIteration(const CurveFitter& curvefit);
// Writes the values of the best complete trial into the problem through the batch setter, one fit
// parameter after the other. Returns the iteration written, or -1 (nothing written) when there is
// none.
int WriteBestParameterSet(const CurveFitter& curvefit);
