// State and tables of the I-V panel's displays shared by the sweeps and the panel's redraws: the
// current-mode warning, the current modes and the curves of the recombination graph.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/simulation_record.h"

// The warning of the I-V panel's current mode about curves that the J/Jsc or J+Jsc mode does not
// draw; shown by the panel's warning button.
extern std::string J_ModeWarningText;

// The current modes of the I-V graph; any other ring value acts as IV_MODE_J.
enum IVCurrentMode : int { IV_MODE_J = 0, IV_MODE_J_OVER_JSC = 1, IV_MODE_J_PLUS_JSC = 2 };

// 1 for the two modes that need a determined Jsc.
inline int IVModeNeedsJsc(int mode) { return mode == IV_MODE_J_OVER_JSC || mode == IV_MODE_J_PLUS_JSC ? 1 : 0; }
// y[i] := J[i], J[i]/Jsc or J[i]+Jsc by the mode, its magnitude when `absolute` is nonzero.
void IVModeValues(const double* J, int n, int mode, double Jsc, int absolute, double* y);
// The y-axis title of the mode ("J (mA/cm2)", "|J/Jsc| (-)", ...).
std::string IVModeTitle(int mode, int absolute);
// The warning of a mode change over all records: missing Jsc values, extrapolated Jsc values.
std::string IVModeWarning(int missing, int extrapolated);

// One curve of the recombination graph: its check box on the I-V panel, the record's array, the
// factor that brings it to mA/cm2, its colour and the record's plot handle. The record keeps the
// five currents of factor 0.1 in A/m2.
struct RecombinationCurve {
    int toggle;
    std::vector<double> SimulationRecord::*values;
    double factor;
    int colour;
    int SimulationRecord::*handle;
};
// The nine curves in the order in which they are drawn.
extern const std::array<RecombinationCurve, 9> kRecombinationCurves;
