// Start-up and shut-down of the global records.
#pragma once

#include <string>
#include <vector>

#include "model/run_flags.h"

// Registers the program's pause, redraw, panel settings and displays with the calculation
// (runHooks); Initialise does it.
void RegisterRunHooks();

// Brings every global record into its first state, loads the panels and leaves the program with
// an empty problem and the status "Set Problem". Requires the program's directories to be set and
// the program's directory to be current, and the defaults to be filled (SetDefaultValues).
// Problems met by the script and curve-fitter initialisers go to the error log only.
void Initialise();

// The routines of higher libraries that start-up hands to lower ones (the curve fitter, the
// recording, the update of metastable defects, the script's results) and that are not registered:
// empty after Initialise. Initialise reports any as an internal error.
std::vector<std::string> MissingStartupHooks();

// Closes the error log when it is open and releases the generation sets and the defect records
// of the four solver states.
void Terminate();
