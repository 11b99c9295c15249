// Start-up and shut-down steps whose subsystems are not built yet. Each is a small stand-in with
// the final name and signature; the subsystem that owns it replaces it (and removes it here).
#pragma once

// Set by a script to end the program after the command line's script; 0 after Initialise.
extern int QuitScriptMode;

// First state of every global record and panel. Stand-in: the version texts, the panel set and
// the run flags only.
void Initialise();

// Loads what the command line names and runs a named script. Stand-in: loads nothing.
void ProcessCommandLine(int argc, char** argv);

// Releases the run-time data. Stand-in: nothing is held yet.
void Terminate();

// Resets the cell editor's navigator. Stand-in: no navigator yet, so nothing is open.
void InitialiseBlueButton();
