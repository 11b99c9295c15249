// Start-up and shut-down steps whose subsystems are not built yet. Each is a small stand-in with
// the final name and signature; the subsystem that owns it replaces it (and removes it here).
#pragma once

#include <string>

// The curve fitter's settings file. Stand-in until the fitter's reader exists: reports "Curve
// fitting settings are not available yet" and changes nothing; returns -1.
int SetCurveFittingFromFile(const std::string& path);
