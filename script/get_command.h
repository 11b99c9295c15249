// The get command: a script line "get <argument> <value>" reads one quantity of the running
// program (a panel setting, a field of the active cell, a result of the last calculation, a
// recorded quantity or a loaded measured curve) into the script variables.
#pragma once

#include <string>

struct ScriptState;

// Runs one get line. A number goes to the script variable that `value` names; a curve goes to the
// two script vectors named by the first two letters of `value` (x and y when they name no slots).
// Returns 0, or -1 after a reported error; a get that finds nothing changes no script variable.
int ProcessGetCommand(const std::string& argument, const std::string& value, ScriptState* script);
