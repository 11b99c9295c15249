// Start-up steps of the script subsystem that are not built yet. Each is a small stand-in with the
// final name and signature; the script subsystem replaces it (and removes it here).
#pragma once

// The script variables. Stand-in: the record comes with the script interpreter.
struct ScriptState {};
extern ScriptState theScript;

// The language description file, read from the program's directory (the current directory).
inline constexpr const char* SCRIPT_DESCRIPTION_FILE = "scriptdescription3307.txt";

// Resets the script variables. Stand-in: there are none yet.
void InitialiseScriptVariables(ScriptState* script);

// Prepares the script editor: creates its internal script file and builds its tables from the
// language description file, reporting a description file that cannot be opened. Stand-in: does
// nothing; nothing uses the editor's tables or its script file yet.
void InitialiseScriptEditor();
