// Start-up and shut-down steps whose subsystems are not built yet. Each is a small stand-in with
// the final name and signature; the subsystem that owns it replaces it (and removes it here).
#pragma once

// Loads what the command line names and runs a named script. Stand-in: loads nothing.
void ProcessCommandLine(int argc, char** argv);

// Resets the cell editor's navigator. Stand-in: no navigator yet, so nothing is open.
void InitialiseBlueButton();

// The illumination callback of the action panel and of the second working-point panel. Stand-in:
// the illumination controls are not on the panels yet, so nothing is read, dimmed or loaded.
int DimCutoffWavelength(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The shunt resistance and conductance of the action panel, which hold reciprocal values: the
// changed one (control 23 the resistance, any other the conductance) sets the other. Stand-in
// with the final behaviour until the action panel's working-point callbacks exist.
int Rsh_Gsh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Dims the series resistance unless its switch is on, and the shunt controls unless theirs is.
// Stand-in with the final behaviour until the action panel's working-point callbacks exist.
int DimSeriesresistance(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Callbacks of the action panel and of the second working-point panel that the script's action
// command calls after writing a control. Stand-ins until the action panel's rules exist: the
// control keeps what was written; nothing is derived, dimmed or shown.
// The neutral-density filter and its transmission.
int UpdateIllumination(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The start, stop, step and number of points of the four sweeps.
int UpdateNumberOfPoints(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The arrow step of a logarithmic input.
int LogarithmicIncrement(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The side of illumination.
int SideIllumination(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Shows on the energy-band and AC panels whether their display is suppressed (kind 2: a script).
// Stand-in until the result panels' busy state exists: nothing is shown.
void DimScreenUpdatingPanels(int kind);
