// Grading steps that are not built yet. Each is a small stand-in with the final name and
// signature; the grading views replace it (and remove it here).
#pragma once

struct CalculationVariables;

// The writer of the table of graded variables of a solver state: mode 0 the text window, 1 the
// open `file`. Set by the library that holds the table at start-up; without one nothing is shown
// or saved.
extern int (*gradedTableWriter)(int mode, int file, CalculationVariables* state);

// Callback of the cell panel's show and save controls of the graded variables; callback data: the
// solver state. On commit the save control asks for a ".grad" file and writes the table into it;
// when no file is chosen or it does not open, and from the show control, the table goes to the
// text window.
int ShowGradingData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
