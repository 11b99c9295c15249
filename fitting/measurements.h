// Measured curves: the reading of measurement files, the measurement records and their list, the
// copy of a curve for the curve fitter and the apparent doping of a measured C-V curve. Nothing
// here touches a panel control except through the display hooks below.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/measurement.h"

// ---------------------------------------------------------------------------------------------
// The file format: origin of a file, header lines, column units and data lines
// ---------------------------------------------------------------------------------------------

// The origins of a measurement file, from its first line.
enum MeasurementOrigin : int { ORIGIN_VELDO = 0, ORIGIN_MIA = 1, ORIGIN_SPECTRUM = 2, ORIGIN_OTHER = 3 };

// Longest part of the first line and of every other line that is examined.
inline constexpr int MEAS_FIRST_LINE_LENGTH = 100;
inline constexpr int MEAS_LINE_LENGTH = 255;
// Columns of a data line.
inline constexpr int MEAS_COLUMNS = 5;

// Reads the first line of the open file (ui file handle; at most 100 characters examined) and gives
// the origin: "VELDO", else "MIA", else "SPECTRUM" anywhere in any case, else ORIGIN_OTHER.
int bepaal_filetype(int file);
// 1 when two numbers can be read one after the other from the start of the line.
int CanBeData(const std::string& line);
// 1 for a cell-area line; the area (cm2) is replaced when the line holds a number.
int IsArea(std::string line, double& area);
// 1 for a "units" line; the factors of the columns it names are replaced.
int IsUnits(const std::string& line, int type, double* factors);
// 1 when a power line gave a number; the power (W/m2) is replaced.
int IsIncomingPower(std::string line, double& power);
// 1 when the line marks a dark measurement.
int IsDark(const std::string& line, int origin);
int IsTemperature(const std::string& line, double& temperature);
int IsMeasurementFrequency(const std::string& line, double& frequency);
int IsBiasVoltage(const std::string& line, double& bias);
// Removes the first occurrence of `text` (any case) from `line`: 1, or 0 when it is not there.
int CutAwayFromString(std::string& line, const std::string& text);
// The default column factors of the files of this program and of other set-ups, and of "MIA"
// files; a type outside 0 to 3 leaves them unchanged.
void VELDOUnits(int type, double* factors);
void MIAUnits(int type, double* factors);
// The factor of a unit word by its first character ("mV" 1e-3, "nF" 1e-9, "%" 1e-2, ...).
double decimal_prefix(const std::string& word);
// Reads on until `line` holds a data line and gives its length (> 0), or a negative value at the
// end of the file or on a read error. `lineNumber` counts the lines read.
int ReadDataLine(int file, std::string& line, int maxLength, int origin, int& lineNumber);

// The numbers that can be read one after the other from the start of `text` (at most `max`),
// scanned in the "C" locale whatever the program's locale.
int ScanNumbers(const std::string& text, double* values, int max);

// ---------------------------------------------------------------------------------------------
// Records and the list
// ---------------------------------------------------------------------------------------------

// Reads the file at `path` into the zeroed `measurement` of `type` (0 QE, 1 I-V, 2 C-V, 3 C-f).
// Mode 5 for the panels and scripts; 100 + 100 x fitted type + slot for the curve fitter, whose
// slot then receives the curve as well. Returns 1 when points were read, -1 otherwise (a file that
// cannot be opened, holds no data line or a value that cannot be trusted: reported, nothing of it
// kept, the record without points and unchecked).
int ConstructMeasurementListItem(const std::string& path, Measurement* measurement, int mode, int type);

// The actions of InsertMeasurementsInStack.
enum MeasurementListAction : int {
    MEAS_REPLACE = 4,
    MEAS_MOVE_DOWN = 5,
    MEAS_MOVE_UP = 9,
    MEAS_ADD_AFTER = 10,
    MEAS_ADD_BEFORE = 11,
    MEAS_DELETE = 12
};
// The display mode of the panels: refill the manage panel's list after the change.
inline constexpr int MEAS_DISPLAY_LIST = 5;

// Changes the list that begins at `head` at the element `position` steps along it by `action`,
// reading `files` (for the adds and replace) with `mode` and `type`, then renumbers the list and,
// for mode 5, refills the manage panel's list for `type`. Always 0. When `loaded` is given it
// receives the number of files that gave points.
int InsertMeasurementsInStack(Measurement* head, const std::vector<std::string>& files, int position, int action,
                              int mode, int type, int* loaded = nullptr);

// Deletes the plots of the record and releases its data record: no points, unchecked.
void clearMeasurementData(Measurement* record);
// Marks the plots of every measurement not plotted and every measurement unchecked; they stay
// loaded.
void UnplotAllMeasurements(Measurement* head);
// The element whose listindex is `listindex`, or none.
Measurement* FindMeasurement(Measurement* head, int listindex);

// The plots of measurements are the panels' business: the program registers these at start-up;
// without them (tests, benchmarks) nothing is drawn or refilled.
struct MeasurementDisplayHooks {
    void (*deletePlots)(Measurement& record) = nullptr;  // removes the record's plots from its graphs
    void (*fillList)(int type) = nullptr;                // refills the manage panel's list for a type
    int (*measuredDopingSwitch)() = nullptr;             // 1: measured C-V curves get their N(W)
};
extern MeasurementDisplayHooks measurementDisplayHooks;

// ---------------------------------------------------------------------------------------------
// The curve fitter and the apparent doping
// ---------------------------------------------------------------------------------------------

// Asks for a measurement file of `type` for the curve fitter's slot `code` (100 + 100 x fitted
// type + slot) and loads it at the front of the list. Returns 1 when an existing file was chosen
// and gave points (its path then in `path`), else 0 with `path`, the list's curve for that slot
// and the fitter's row unchanged (a cancelled dialog, a file that could not be loaded).
int KiesCurveFitMeting(int type, std::string& path, int code);
// The file dialog of KiesCurveFitMeting; registered by its panel code. Returns 1 with a chosen
// existing file in `path`, 0 otherwise.
extern int (*selectCurveFitMeasurementFile)(int type, std::string& path);

// The depletion width and apparent doping of every point of a measured C-V curve from its
// capacitance and the local slope of its Mott-Schottky plot, with the N(W) settings `NW` and, for
// the permittivity at the width, the current calculation state. Returns the number of points, or
// -1 (W and Napp as read) without C-V data, with no more points than one fit window, or in the
// junction permittivity mode when the junction layer names no layer of the current mesh (reported).
int calcAppDopingMeasurement(Measurement* record);
