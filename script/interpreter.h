// The script interpreter: runs a script file line by line and hands each line to its command.
#pragma once

#include <string>

struct ScriptState;

// Longest script line accepted; a longer line is refused.
inline constexpr int SCRIPT_LINE_LENGTH = 119;
// Script files may run each other this many levels deep below the first one.
inline constexpr int MAX_NESTED_SCRIPTS = 32;

// Runs the script file `path` (a bare name is taken from the script directory; `path` receives the
// full path) while `*continueFlag` is 1. A failed line is reported and the script goes on with the
// next one. Returns the number of failed lines of the run, those of nested runs included (0 when
// clean); a file that cannot be run counts as one failure. At its end the run restores
// `ErrorMessageMode` to its value at the start and clears `SuppressDisplayUpdating`.
int RunScriptFile(std::string& path, int* continueFlag);

// The output header of a save line: four lines naming the script file, its last modification and
// the line.
std::string ScriptOutputHeader(const std::string& scriptPath, const std::string& line);

// The loop command: "start", "stop", "maxiteration", "maxerror". `readPosition` is the file
// position after the loop line and receives the position to read on from; `loopStart` is the
// position after the last loop-start line (-1 before one); `loopCounter` is the running file's.
// Returns 0, or -1 after a reported error (nothing changed).
int ProcessLoopCommand(const std::string& argument, const std::string& value, long* readPosition, long* loopStart,
                       ScriptState* state, const std::string& line, int* loopCounter);

// The calculate command: brings the contacts in line with the outer layers and commits the action
// panel's batch (argument "batch..."), recording batch ("record...") or single-shot button with the
// second event datum -1. Returns 0, or -1 when there is no cell or the run did not give every
// result it was asked for (it ended early, or a requested sweep was cut or gave no point).
int ProcessCalculateCommand(const std::string& argument, const std::string& value, ScriptState* state,
                            const std::string& line);

// Name of the user function library in the program's directory, and its function.
inline constexpr const char* USER_FUNCTION_LIBRARY = "libRoziruri.so";
inline constexpr const char* USER_FUNCTION_NAME = "VELDOUserFunction";
// The user function: mode, the scalars of slots 0 and 1 (the six lie in a row), the six vectors,
// their lengths, the loop error and the file name.
using VELDOUserFunctionType = int (*)(int mode, double* xvalue, double* yvalue, double** vectors, int* lengths,
                                      double* looperror, char* filename);

// The rundll command: calls the user function with the script variables and stores its result in
// `status`. Returns 0, or -1 when the library or its function cannot be found (nothing changed) or
// when the function changed a vector's length or pointer (reported and undone).
int ProcessRunDLLCommand(ScriptState* state);

// Hands `command` to the system's command processor and waits for it. Returns 0.
int ProcessRunSystemCommand(const std::string& command);

// Runs the file named by the argument, a blank and the value as a nested script with the caller's
// continue flag. Returns the nested run's number of failed lines.
int ProcessRunScriptCommand(const std::string& argument, const std::string& value, int* continueFlag);
