// The set command: a script line "set <argument> <value>" changes one setting of the running
// program: error handling and output lists, quitting after a script, display updating, the
// resistances of the working point, the front reflection, the side of illumination, the QE probe
// light, the N(W), C-f and mesh settings, a script variable or a field of the cell definition.
// Every handler reads and checks its whole line before it changes anything: a refused line
// changes nothing.
#pragma once

#include <string>

#include "app/numerical_panel.h"

struct ScriptState;

// Dispatches one set line by the first part of its argument. `line` is the script line as read
// (quoted in messages). Returns 0, or -1 after a reported error.
int ProcessSetCommand(const std::string& argument, const std::string& value, ScriptState* script,
                      const std::string& line);

// "external": the series resistance ("Rs"), shunt resistance ("Rsh") or shunt conductance ("Gsh")
// of the action panel, switched on; the value must be above 0.
int ProcessSetExternalCommand(const std::string& part2, const std::string& value, ScriptState* script,
                              const std::string& line);
// "internal": the front reflection ("reflection") or transmission ("transmission"), 0 < v <= 1;
// the other becomes 1 - v.
int ProcessSetInternalCommand(const std::string& part2, const std::string& value, ScriptState* script,
                              const std::string& line);
// "qe": the QE probe light at constant photon flux ("photonflux", photons per cm2 and s) or
// constant power ("photonpower", mW/cm2), or only the switch ("constant_photonflux",
// "constant_photonpower").
int ProcessSetQECommand(const std::string& part2, const std::string& value, ScriptState* script,
                        const std::string& line);
// "numerical": the N(W) analysis ("CV-analysis"), the admittance analysis ("Cf-analysis") and the
// adaptive mesh ("recalculate_mesh").
int ProcessSetNumericalCommand(const std::string& part2, const std::string& part3, const std::string& part4,
                               const std::string& value, ScriptState* script, const std::string& line);
// "scriptvariable": a member of the script variables named by part 2 (and part 3 for the file
// name).
int ProcessSetScriptvariableCommand(const std::string& part2, const std::string& part3, const std::string& value,
                                    ScriptState* script, const std::string& line);
