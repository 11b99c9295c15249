// Start-up steps of the measured-data and curve-fitting subsystem that are not built yet. Each is a
// small stand-in with the final name and signature; the subsystem replaces it (and removes it here).
#pragma once

// The curve fitter's defaults and its panel. Stand-in: no curve fitter yet.
void InitialiseCurveFitter();
