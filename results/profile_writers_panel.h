// The save and show buttons of the energy-band, small-signal, generation and layer panels that
// reach the profile writers.
#pragma once

// Energy-band panel: the save button saves the band diagram of the live state in a file, any other
// bound control shows it.
int SaveOrShowBandDiagram(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Small-signal panel: show (mode 0) and save (mode 1) of the small-signal profile.
int SaveOrShowACProfile(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Generation panel: asks which profiles to write in a popup, then saves (save button) or shows them.
// A negative eventData1 is a script's call: -1 the generation-recombination table, -2 the
// two-column generation file, into the open file eventData2. Returns 0.
int gen_naar_file(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Layer panel: shows (123) or saves (124) the absorption of the layer the panel names. Returns 1
// when the file dialog was cancelled, else 0.
int BewaarAlfa(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Registers the four callbacks under their names for the panel resource.
void RegisterProfileWriterCallbacks();
