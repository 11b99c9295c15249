// Start-up and shut-down steps whose subsystems are not built yet. Each is a small stand-in with
// the final name and signature; the subsystem that owns it replaces it (and removes it here).
#pragma once

#include <string>

#include "model/panels.h"

// The panel sizes recorded for a screen, read from an open panel-size file into the panels and
// `scales`; returns the status of the last line read.
int SetPanelDimensions(int fileHandle, PanelScales& scales);

// The text appearance of all panels, text sizes scaled by the factors of `scales`.
void SetTextAppearancesAllPanels(const PanelScales& scales);

// The curve fitter's settings file. Stand-in until the fitter's reader exists: reports "Curve
// fitting settings are not available yet" and changes nothing; returns -1.
int SetCurveFittingFromFile(const std::string& path);
