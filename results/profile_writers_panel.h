// The save and show buttons of the generation and layer panels that reach the profile writers.
#pragma once

// Generation panel: asks which profiles to write in a popup, then saves (save button) or shows them.
// A negative eventData1 is a script's call: -1 the generation-recombination table, -2 the
// two-column generation file, into the open file eventData2. Returns 0.
int gen_naar_file(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Layer panel: shows (123) or saves (124) the absorption of the layer the panel names. Returns 1
// when the file dialog was cancelled, else 0.
int BewaarAlfa(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Registers the two callbacks under their names for the panel resource.
void RegisterProfileWriterCallbacks();
