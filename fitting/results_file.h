// The results of the last curve fit as a table: the fit parameters with their bounds, start and
// end values and their group role, the measurements fitted, the value of every parameter and the
// chi-squares at every trial. Shown in the text window or saved as tab-separated text ("*.xls").
#pragma once

#include <string>
#include <vector>

struct CurveFitter;

// The lines of the table after the common header of result files, for the trials 0 to
// `running.iteration`.
std::vector<std::string> CurveFittingResultsLines(const CurveFitter& curvefit);

// Writes the results of `theCurveFitter`: `mode` 1 into a file chosen in a dialog, 0 into the text
// window. `file` must be -1 (an open file is not offered): any other value is returned at once.
// Before a trial has been completed it reports that there is nothing to save or show. Returns 0,
// or -1 when nothing was written.
int curvefittingresults_naar_file(int mode, int file);

// The part of a fit parameter's name before its first colon (the whole name without one).
void ParameterNameWithoutValue(std::string& dest, const std::string& name);
// The unit in a name: the text between its first "[" and the next "]", in parentheses ("(1/cm3)");
// empty without such a pair. Returns the length of the text written.
std::size_t UnitFromParameterName(std::string& dest, const std::string& name);
