// What the C-V sweep shows on the panels: the progress of a point, the stored C-V curves and the
// apparent-doping plot.
#pragma once

// After point `index` of a C-V sweep from `start` to `stop` (solver's voltages) done at `v`: at
// the first point the controls that lead to the AC panel become usable; then the progress line of
// the energy-band and AC panels, unless the display is suppressed.
void ShowCVPointStatus(int index, double start, double stop, double v);

// Removes the I-V curve with plot `handle` from the I-V graph.
void RemoveIVCurve(int handle);

// The stored C-V curve of n points in display units against the terminal voltage `v`: the AC
// panel, the C-V, Mott-Schottky and G-V graphs, the N(W) plot when `analysed` is 1, the
// illumination messages of the C-V and I-V panels.
void ShowCVResults(const double* v, const double* C, const double* mott, const double* G, int n, int analysed);

// Commit callback of the C-V panel: draws the apparent doping of every record of the result list
// that holds one, against the depletion edge for records analysed with the permittivity profile,
// else against the width.
int RedrawNWplot(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the C-V panel's doping-plot switches to RedrawNWplot by the names the panel resource uses.
void RegisterCVPanelCallbacks();
