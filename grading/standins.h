// Grading steps that are not built yet. Each is a small stand-in with the final name and
// signature; the grading views replace it (and remove it here).
#pragma once

// Callback of the cell panel's show and save controls of the graded variables; callback data: the
// solver state. Stand-in until the view-grading panel exists: does nothing.
int ShowGradingData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
