// The definition file on the panels: loading a file into the cell, a new problem, their callbacks.
#pragma once

#include "problemfiles/definition_file.h"

// Load command of the cell panel (control 39): the file named by the callback data (a bare name
// looks in the definition directory), or one chosen in a dialog, becomes the problem. Returns 0.
int Laad_data_uit_file(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// New-problem command of the cell panel: the active cell becomes the empty problem. Returns 0.
int CreateNewProblem(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the definition-file callbacks to their names for the panel resource.
void RegisterDefinitionFileCallbacks();
