// The admittance-spectroscopy panel: its analysis settings, its graph of the trap spectra of the
// simulated and measured C-f curves, and its estimates of the settings from the last calculation.
#pragma once

#include "characteristics/admittance_spectroscopy.h"

// The analysis settings as the panel holds them, read in the order of the analysis; the
// temperature-dependent and two-prefactor values only when their switch is on.
ASSettings ReadASSettings();

// Brings the linked settings in step for a change of `control` (the escape frequency and its T^2
// prefactor; with the Nt axis and the temperature-dependent built-in voltage the group E0, Vbi,
// ratio and coefficient) and dims the settings that the chosen axes do not use.
void UpdateAspanel(int panel, int control);

// Callbacks (each returns 0 unless said otherwise).
// Commit: clears the defaults flag, brings the panel in step, analyses every curve again and
// redraws the graph: the simulated curves in their C-f colour, then the shown measured C-f curves as
// black squares. Points without a finite value are not drawn. Without any simulation record only
// the panel is brought in step.
int CalculateAS(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Value changed of an axis choice: the axis titles and formats, then the analysis.
int ASaxisHasChanged(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit of the button that opens the panel: hides the two-prefactor settings, fills the estimates,
// sets the axes and analyses, shows the panel and hides `panel`.
int ASanalyse(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Commit on the panel: the estimates of the last calculation into the panel. While the defaults
// flag (control 29 dimmed) is clear, a control other than 30 sets it, fills and analyses; while it
// is set only control 30 fills, without an analysis. Returns -1 when there is no calculation set,
// or when the N(W) settings name a layer, defect or level it does not hold (nothing written; the
// analysis still runs when one was asked for).
int ASDataFromCellDefinition(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above by the names the panel resources use.
void RegisterASPanelCallbacks();
