// The buttons that lead from panel to panel and act on all results: navigation between the action
// panel and the result panels, clear-all, quit, show or save, print, the initial-state working
// point and the information popup.
#pragma once

// Clears the script's plots and resets its variables. The script stands above this library, so
// the program registers the routine at start-up (MissingStartupHooks tells one that is not).
extern void (*clearScriptResults)();

struct RecordingResults;
// The recording's file writer and its forgetting, which stand above this library: registered at
// start-up. Clear-all forgets the recording, whose steps point into the result list it deletes (a
// build without the recorder, a test of a lower library, holds no recording to forget). Should the
// writer not be registered, show and save report an internal error and write nothing.
extern int (*recordingFileWriter)(int mode, int file, int type, RecordingResults* results);
extern void (*forgetRecording)(RecordingResults* results);
// The script results table, which stands above this library: registered at start-up.
extern int (*scriptResultsWriter)(int mode, int file);

// Clears every result of the result list and every result graph and dims the buttons that lead to
// results; refused while a calculation runs (commit only).
int wis_alles(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Navigation: each shows its target panel and hides the panel of the pressed button (commit only).
int show_action_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int show_eb_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int show_ac_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int show_cf_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int show_cv_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int show_iv_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int show_qe_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int show_gen_panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Asks whether to quit and ends the event loop on yes (commit only).
int stoppen(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The action panel's panel callback: closing the main window ends the event loop (not while a
// calculation runs).
int ActionPanelCallback(int panel, int event, void* callbackData, int eventData1, int eventData2);
// Shows (show buttons) or saves (save buttons) the results of the calling panel (commit only).
int bewaar(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Prints the calling panel into a PDF file chosen in a file dialog, on a white background
// (commit); a right click opens the legend of the panel's graph until its close button and then
// shows and hides the curves as marked.
int plotten(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Opens the initial-state working-point panel until its close button (commit only).
int GoToWP2Panel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Shows the information popup until its close button (commit only).
int Informatie(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The navigation buttons of `panel`: their ids in the order energy bands, generation-recombination,
// I-V, C-V, small-signal, C-f, QE (0 for the panel itself); all 0 for a panel without them.
struct NavigationButtons {
    int eb, gen, iv, cv, ac, cf, qe;
};
NavigationButtons NavigationButtonsOf(int panel);

// Makes the callbacks above known to the panel resource by their names.
void RegisterResultButtonCallbacks();
