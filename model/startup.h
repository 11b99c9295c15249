// Start-up and shut-down of the global records, and the run flags, colours and counters that the
// start-up sets.
#pragma once

#include <array>

// Run flags.
extern int QuitScriptMode;           // set by a script to end the program after the command line's script
extern int ScriptDisplayMode;
extern int BatchDisplayMode;
extern int SuppressDisplayUpdating;  // nonzero while a run keeps the display from updating
extern int MIS_mode;
extern int AllFilesFound;            // 1 when every file the problem names was found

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

// Brings every global record into its first state, loads the panels and leaves the program with
// an empty problem and the status "Set Problem". Requires the program's directories to be set and
// the program's directory to be current, and the defaults to be filled (SetDefaultValues).
// Problems met by the script and curve-fitter initialisers go to the error log only.
void Initialise();

// Closes the error log when it is open and releases the generation sets and the defect records
// of the four solver states.
void Terminate();
