// The script's files beside the program, and the refusal of a file kind whose reader or writer the
// program has not registered.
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

// The load and save commands reach the settings readers and writers through hooks that start-up
// registers; without one (a program put together without that subsystem) this reports "<what> is
// not available" under `title` and returns -1; nothing is read or written.
int ScriptFileKindNotAvailable(const char* title, const std::string& what);
