// Script steps that are not built yet. Each is a small stand-in with the final name and
// signature; the issue that builds it replaces it (and removes it here).
#pragma once

#include <array>
#include <string>

struct ScriptState;

// The language description file, read from the program's directory (the current directory).
inline constexpr const char* SCRIPT_DESCRIPTION_FILE = "scriptdescription3307.txt";
// The script editor's working copy, in the script directory.
inline constexpr const char* INTERNAL_SCRIPT_FILE = "internalVELDO.script";

// Full path of the editor's working copy (set by InitialiseScriptEditor).
extern std::string uirscriptfile;

// What the load and save commands reach in subsystems that are not built yet. Stand-in: reports
// "<what> is not available yet" under `title` and returns -1; nothing is read or written.
int ScriptFileKindNotAvailable(const char* title, const std::string& what);
