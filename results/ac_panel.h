// The AC panel: its redraw from ACplots.
#pragma once

// Commit callback of the AC panel's quantity rings: redraws the four graphs from ACplots, each
// column as its quantity ring says (0 to 5: currents, potentials or charge densities, as
// amplitude and phase or as real and imaginary part), and stores the plot handles in
// ACplots.plothandles (top-left graph 0-3, bottom-left 4-7, top-right 8-11, bottom-right 12-15; 0
// for a curve not drawn). Other events and other panels change nothing. Returns 0.
int RedrawACPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Registers RedrawACPanel by name for the panel resource.
void RegisterACPanelCallbacks();
