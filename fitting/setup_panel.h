// The curve-fitting set-up panel: the fit parameters taken from the batch set-up with their
// bounds, start values and lin/log variation, the measurements to fit, the stop criteria and the
// save and load of the settings file.
#pragma once

#include "model/curve_fitter.h"

struct BatchSetup;

// Rebuilds the fit parameters of `theCurveFitter` and the whole panel from `batch`: the stop
// criteria shown, one fit parameter per batch row that can be fitted (start values in the middle
// of their ranges), the notice when there is none, the measurement rows and the groups.
void UpdateCurveFitting(BatchSetup& batch);

// Shows measurement `row` as a settings file has just read it.
void ShowReadCurvefitMeasurement(int row);

int SetupCurveFitting(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int HideCurveFittingSetup(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int StartCFParameterFromActualValue(int panel, int control, int event, void* callbackData, int eventData1,
                                    int eventData2);
int IsStartValueInRange(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int LinLogToggleCurvefitParameter(int panel, int control, int event, void* callbackData, int eventData1,
                                  int eventData2);
int SetNoneActual(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SetAllActual(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CurveFitNumerical(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int AddCurveFitMeasurement(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// With callback data (a file name) no type popup is shown and the row keeps its type.
int SelectCurveFitMeasurement(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int CurveFitIllumination(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ShowCurveFitMeasurement(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int MeasurementLinLog(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SaveCurveFittingSettings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int LoadCurveFittingSettings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Saves the settings with their comment header into `path` whole or not at all ("Unable to write
// file <path>" and the old file kept). Returns 0 or -1.
int SaveCurveFittingSettingsToPath(const std::string& path);

void RegisterCurveFitSetupCallbacks();

// The action panel's button that opens the set-up.
inline constexpr int ACTIEPANEL_CURVEFIT_SETUP = 140;
