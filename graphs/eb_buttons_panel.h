// The display options of the energy-band and generation-recombination panels that redraw them.
#pragma once

// The absolute-value switch of the current-density graph: redraws Jn, Jp, the tunnelling currents
// and Jtot from the copies kept at the last redraw, as stored or as magnitudes (commit only).
int AbsoluteJx(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Redraws the energy-band panel from the present state (commit only).
int Redraw_EB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The occupation options, present on both panels: the changed option is copied to its twin on the
// other panel, then both panels are redrawn from the present state (commit only).
int Redraw_ft(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Makes the callbacks above known to the panel resource by their names.
void RegisterEBButtonCallbacks();
