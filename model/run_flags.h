// The run flags, plot colours and simulation counters of the program, set at start-up.
#pragma once

#include <array>
#include <string>

// Run flags.
extern int QuitScriptMode;  // set by a script to end the program after the command line's script
extern int ScriptDisplayMode;
extern int BatchDisplayMode;
extern int SuppressDisplayUpdating;  // nonzero while a run keeps the display from updating
extern int MIS_mode;
extern int AllFilesFound;  // 1 when every file the problem names was found

// A colour as red, green and blue bytes, red most significant.
constexpr int MakeColour(int red, int green, int blue) { return (red << 16) | (green << 8) | blue; }

// The plot colours, indexed by curve number.
inline constexpr int NUMBER_OF_PLOT_COLOURS = 16;
extern std::array<int, NUMBER_OF_PLOT_COLOURS> kleur;
extern int WARNING_COLOR;
extern int VERY_LT_GRAY;
extern int LT_LT_GRAY;

// Next colour index of simulated curves and of grading curves; simulation counters of the three
// run modes.
extern int kleurindex;
// Colour of the curves of the simulation under way.
extern int kl;
extern int gradingcolorindex;
extern int SingleShotSimulationNumber;
extern int BatchSimulationNumber;
extern int CurveFitSimulationNumber;

// Date and time of the last redraw of the energy-band panel ("5-7-2026 at 9:05:07"); the header of
// a working-point calculation shows it.
extern std::string LastWorkPointSimulationDate;

// Set from the action panel's pause switch by every reading of a working point; the pause
// checkpoints of a calculation test it.
extern int pausestatus;
