// The script commands that treat the script vectors as a whole: "extract" cuts one layer out of a
// profile over the cell, "clear" resets the script variables, the results, the script graph or the
// action panel's requests.
#pragma once

#include <string>

struct ScriptState;

// "extract layer<k>" with the letters of the position and property vectors (targets then sources,
// or in place): both targets receive the layer's part, the positions counted from the layer's
// first mesh point. Failures are reported and change nothing (-1).
int ProcessExtractCommand(const std::string& argument, const std::string& value, ScriptState* script);

// "clear scriptvariables[.all|.allbutfirst2|3|.allbutlast2|3]", "clear simulations", "clear plot",
// "clear scriptgraph", "clear action" and "clear all". An unknown argument is reported (-1).
int ProcessClearScriptCommand(const std::string& argument, ScriptState* script);
