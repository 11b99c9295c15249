// The fixed parameter of each measurement row on the fitting set-up panel: its switch, the four
// cascading rings, the value control of the type its codes call for, the arrows of the
// illumination side, and the weights of the measurements.
#pragma once

// Left edge and right end of the strip that rings 3 and 4 of a row share, in pixels.
inline constexpr int FIXED_RING_STRIP_LEFT = 803;
inline constexpr int FIXED_RING_STRIP_RIGHT = 944;

int ChangeFixedParameter(int panel, int control, int event, void* callbackData = nullptr, int eventData1 = 0,
                         int eventData2 = 0);
int ChangeFixedParameterValue(int panel, int control, int event, void* callbackData = nullptr, int eventData1 = 0,
                              int eventData2 = 0);
int SetWeightsToUnity(int panel, int control, int event, void* callbackData = nullptr, int eventData1 = 0,
                      int eventData2 = 0);
int SetCurvefitWeight(int panel, int control, int event, void* callbackData = nullptr, int eventData1 = 0,
                      int eventData2 = 0);

// Shows the stored value of row `row` in the value control of its type.
void SetMeasurementFixedParameterValue(int row);
// Refills the four rings of the row from its stored codes and sets its `fixedtype`; 0 (nothing
// done) when its fixed parameter is off, else 1. A stored code that its ring does not offer is
// reported and replaced by the entry the ring shows, so that the panel shows what a run applies.
int PopulateCurvefitFixedParameterRings(int row);
int PopulateCurvefitFixedParameterRing1(int row);
int PopulateCurvefitFixedParameterRing2(int row, int c1);
int PopulateCurvefitFixedParameterRing3(int row, int c1, int c2);
int PopulateCurvefitFixedParameterRing4(int row, int c1, int c2, int c3);
// Selects `stored` in `ring` of row `row` at `level` (1 to 4) and gives the code to build the next
// ring from in `code`. Returns 1.
int GetAndCheckParameter(int panel, int ring, int row, int level, int& code, int stored);
// Writes the type of the codes into `type` and shows the value control of that type.
void DetermineFixedParameterType(int row, int& type, int c1, int c2, int c3, int c4);
// The file dialog of a file-name value: 1 when a file was chosen, 0 when cancelled.
int SetFixedParameterPathName(int row);
// The arrows and `fixedint` of the illumination side; the arrows hidden for any other parameter.
void SetLeftRightArrows(int row);
// Hides the arrows of all nine rows.
void HideFixedParameterArrows();

void RegisterFixedParameterCallbacks();
