// The view-grading panel and the cell panel's show and save controls of the graded variables.
#pragma once

struct CalculationVariables;

// The graph shown last on the view-grading panel, 1 to 10; 0 before the first use.
extern int previous_grading_graph_type;

// The writer of the table of graded variables of a solver state: mode 0 the text window, 1 the
// open `file`. Set by the library that holds the table at start-up; without one nothing is shown
// or saved.
extern int (*gradedTableWriter)(int mode, int file, CalculationVariables* state);

// Callback of the cell panel's view-grading button (callback data: the solver state) and of the
// controls of the view-grading panel: on commit draws one family of graded properties of the state
// and, from the table button, writes its table into the text window.
int UpdateGradingGraph(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Callback of the cell panel's show and save controls of the graded variables; callback data: the
// solver state. The save control asks for a ".grad" file and writes the table into it whole or not
// at all; a file that cannot be written is reported and the table shown in the text window, as it
// is after a cancelled dialog and from the show control.
int ShowGradingData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Close button of the view-grading panel: hides it and shows the cell panel.
int CloseViewGrading(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

void RegisterViewGradingCallbacks();
