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

// Dims the calculate, batch, record and fit buttons while files of the problem are missing.
// Stand-in until the action panel's buttons exist: shows status 5 while AllFilesFound is 0.
void DimUnDimActionButtons();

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

// The QE probe switch of the numerical settings panel: marks the numerical settings as changed and
// enables the photon flux (switch 1) or the power (switch 0), dimming the other. Stand-in with the
// final behaviour (less the companion labels) until the numerical panel's rules exist.
int ToggleQECalculationModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
