/*
 * Defines the flags, colours and counters the program shares; they start at zero or empty, so a
 * colour reads as black until it is assigned.
 */
#include "model/run_flags.h"

int QuitScriptMode = 0;
int ScriptDisplayMode = 0;
int BatchDisplayMode = 0;
int SuppressDisplayUpdating = 0;
int MIS_mode = 0;
int AllFilesFound = 0;

std::array<int, NUMBER_OF_PLOT_COLOURS> kleur{};
int WARNING_COLOR = 0;
int VERY_LT_GRAY = 0;
int LT_LT_GRAY = 0;

int kl = 0;
int kleurindex = 0;
int gradingcolorindex = 0;
int SingleShotSimulationNumber = 0;
int BatchSimulationNumber = 0;
int CurveFitSimulationNumber = 0;

std::string LastWorkPointSimulationDate;
int pausestatus = 0;
