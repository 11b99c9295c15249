// What a running script shows: the script message on the energy-band and AC panels and the script
// variables.
#pragma once

#include <string>

struct ScriptState;

// Fills both script message boxes ("Executing script: ..." and two lines the run updates) and
// shows them. The path is not shown.
void TurnOnScriptMessage(const std::string& path);
// Empties and hides both script message boxes.
void TurnOffScriptMessage();
// Replaces line `line` (1 or 2) of both script message boxes.
void SetScriptMessageLine(int line, const std::string& text);

// Shows the script variables: into the open file `file` (the dump), or with no file (-1) on the
// script-variables panel while ErrorMessageMode is 0 (waiting for its continue or, from a script,
// its stop button), else as a dump through VELDOErrorMessage. Returns -1 when the stop button was
// pressed, else 0. A wait that no answer can end (a run without a display) counts as "Continue".
int ShowScriptVariables(ScriptState* script, int file, int fromButton);

// The dump text of the script variables (the lines the file and the error report share). `full`
// gives every row and the dimension line; otherwise rows in the middle of a long table are left
// out.
std::string ScriptVariablesDump(const ScriptState& script, bool withDimensions, bool full);

// Callback of a button: shows the script variables on their panel (or, while errors go to the
// log, as a dump there) with an "OK" button only, and shows the calling panel again (commit only).
int show_script_variables(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Callback of a button: saves the dump of the script variables into a file chosen in a dialog in
// the results directory (commit only). A file that cannot be opened is reported and left as it was.
int SaveScriptVariables(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The name the save dialog of the script variables proposes for the editor's script `editorName`
// (a bare name): its name without the extension and ".xls", or "*.xls" without a name.
std::string ScriptVariablesFileName(const std::string& editorName);
