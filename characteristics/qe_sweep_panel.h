// What the QE sweep shows on the panels: its progress text, the last-curve label and the QE plot
// of a record in the QE panel's display modes.
#pragma once

#include <string>

#include "model/simulation_record.h"

// The text in the progress lines of the energy-band and small-signal panels.
void ShowQEProgress(const std::string& text);

// Draws the first `k` points of the record's QE curve on the QE graph as the panel's quantity,
// abscissa and absolute-value selectors say, in the record's colour; the handle goes into the
// record.
void PlotQECurve(SimulationRecord& record, int k);

// Binds the display of the QE sweep to these routines and to `measurements`, the redraw of the
// loaded measurements (none: not redrawn).
void RegisterQEDisplay(void (*measurements)());
