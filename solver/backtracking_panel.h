// The popup in which the user edits the settings of the line search.
#pragma once

// Control callback of the backtracking button of the more-numerical-settings panel: shows the
// backtracking popup with the input set's five search settings; on OK switches the panel's
// backtracking toggle on and stores the five values. Returns 0.
int SetBacktrackingParameters(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callback above to its name in the panel resource; called once before the panels load.
void RegisterBacktrackingCallbacks();
