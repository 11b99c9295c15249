// The curve fitter on the fitting set-up panel: its start-up, the tables of the controls of its
// fit-parameter and measurement rows, the reset of a run from the start values shown there, and
// the display of a measurement row.
#pragma once

#include <array>

#include "model/curve_fitter.h"

inline constexpr int CF_PARAMETER_COLUMNS = 9;
inline constexpr int CF_MEASUREMENT_COLUMNS = 17;
// Columns of a fit-parameter row.
enum CurveFitParameterColumn : int {
    CFPAR_MIN = 4,
    CFPAR_MAX = 5,
    CFPAR_LINLOG = 6,
    CFPAR_START = 7,
    CFPAR_ACTUAL = 8
};
// Columns of a measurement row.
enum CurveFitMeasurementColumn : int {
    CFMEAS_BUTTON = 0,
    CFMEAS_SELECT = 1,
    CFMEAS_FILE = 2,
    CFMEAS_TYPE = 3,
    CFMEAS_LIGHT = 4,
    CFMEAS_SHOW = 5,
    CFMEAS_FIXED = 6,
    CFMEAS_FIXED_VALUE = 7,
    CFMEAS_FIXED_SWITCH = 12,
    CFMEAS_LINLOG = 15,
    CFMEAS_WEIGHT = 16,
};

extern const std::array<std::array<int, CF_PARAMETER_COLUMNS>, MAX_NUM_FITPARAMETERS> CurveFitParameterControls;
extern const std::array<std::array<int, CF_MEASUREMENT_COLUMNS>, MAX_NUM_FITMEASUREMENTS> CurveFitMeasurementControls;
// The colours of the groups of simultaneous parameters: blue, magenta, cyan, red.
extern const std::array<int, 4> SimultaneousGroupsColor;
// The group indicators of the panel, one in each colour.
extern const std::array<int, 4> CurveFitGroupIndicators;
// The arrows beside the integer switch of each measurement row's fixed parameter, made at start-up.
extern std::array<int, MAX_NUM_FITMEASUREMENTS> LeftArrows;
extern std::array<int, MAX_NUM_FITMEASUREMENTS> RightArrows;

// The start-up of the curve fitter: the group colours and stop criteria on the panel, the record
// at its defaults, no run (the results button of the action panel dimmed) and the arrows of the
// measurement rows.
void InitialiseCurveFitter();

// Prepares the run state of `curvefit` for a new fit, iteration 0 from the start values of the
// fit-parameter rows of the panel.
void ResetCurveFitRunTime(CurveFitter& curvefit);

// Hides the controls of measurement row `row` but its Add button; rows outside 0 to 8 are ignored.
void AddEmptyCurvefitMeasurement(int row);
// Shows `measurement` in panel row `row` (0 to 8; others are ignored).
void WriteCurvefitMeasurement(int row, const CurveFitMeasurement& measurement);
