// The N(W) analysis panel: how the apparent doping profile of a C-V curve is read (a constant
// permittivity or the permittivity seen from a junction, the side of the space-charge layer, the
// local fit), and for the admittance analysis of C-f curves the layer, defect, level and carrier.
#pragma once

#include "model/cell.h"
#include "model/defaults.h"

// The junction search of `cell` into `nw` (SearchJunctionAndSCLSide), then the layer table of the
// panel marked with the choice: every table control black, then the chosen side's permittivity
// and, in junction mode, its side button and the layer name red. The column headings stay as they
// are.
void VELDOSearchOfJunctionAndSCLSide(const CellDefinition* cell, NWAnalysisSettings* nw);

// Callbacks of the panel (commit only; each returns 0).
// The mode switch: on, constant permittivity; off, junction mode, which searches the junction of
// the active cell when the chosen layer is none of its layers and else marks the stored choice.
int SetEpsilonModeForNW(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The constant-permittivity field: the value into NW and the table unmarked.
int SetEpsilonForNW(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The smoothing switch of the junction mode.
int SmoothEpsilon(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Opens the panel as a modal popup filled from NW, waits for its close button, then rebuilds the
// effective permittivity from the live state, recalculates the stored N(W) profiles as the scope
// field asks, redraws the N(W) graph and reads the fit settings back (and, opened from the
// admittance-spectroscopy panel, the defect, level and carrier).
int NWAnalysis(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// A side button of the layer table chooses that side of that layer; the layer, defect, level and
// carrier controls of the defect group set the layer, defect, level and carrier; any other control
// only unmarks the table.
int SelectLayerAndSideForNW(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The junction-search button: the search on the active cell.
int VELDOJunctionSearch(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above by the names the panel resource uses.
void RegisterNWPanelCallbacks();
