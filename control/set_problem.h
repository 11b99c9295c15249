// Committing the edited problem: the set-problem button of the action panel.
#pragma once

// The set-problem callback. On commit: reads the front reflection and transmission from the cell
// panel, hides the action panel and refreshes the edit copy from the active cell. A second event
// datum of 0 or more is the interactive form (the cell editor); a negative one the quiet form,
// which commits nothing. Both end with the batch definition-file list holding at least two entries
// (the loaded definition file), its count shown on the batch panel, the set-problem button enabled
// and the action panel shown. Returns 0.
int SetProblem(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
