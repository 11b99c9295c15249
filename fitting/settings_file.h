// The curve-fitting settings file ("*.scf"): the stop criteria, the fit parameters by their batch
// keywords with bounds and flags, and the measurements to fit with their files, types, weights and
// fixed parameters. A settings file is outside input: what it names that the present problem
// cannot do is reported and dropped, never half applied.
#pragma once

#include <string>

struct CurveFitter;

// The lines of the settings of `curvefit`, each ending in "\n", without comment header.
std::string CurveFittingSettingsText(const CurveFitter& curvefit);

// Writes the settings of `theCurveFitter` into the open text file `handle` (a negative handle:
// nothing), with the comment header first when `withHeader` is 1. Neither opens nor closes it.
void SaveCurveFittingSettingsInFile(int handle, int withHeader);

// Reads the settings file `path` (a bare name from the batch directory) into `theCurveFitter`
// and rebuilds the set-up panel from the present batch set-up. A missing file changes nothing
// and is not reported. Returns 0, or -1 when the file could not be read.
int SetCurveFittingFromFile(const std::string& path);

// The title of the reports of the reader.
inline constexpr const char* CF_SETTINGS_READ_TITLE = "Error whilst reading curve fitting settings from scf file";
