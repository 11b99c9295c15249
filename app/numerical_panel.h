// The numerical settings panel: its at-default bookkeeping and the adaptive-mesh switch.
#pragma once

#include "model/defaults.h"
#include "model/generation_parameters.h"

// Controls of the numerical settings panel.
inline constexpr int NUMERICALPANEL_RECOMBINATION_LIMIT = 16;
inline constexpr int NUMERICALPANEL_MESH_AT_GENERATION_POINTS = 18;
inline constexpr int NUMERICALPANEL_RECALCULATE_MESH = 19;
inline constexpr int NUMERICALPANEL_GENERATION_LIMIT = 59;
inline constexpr int NUMERICALPANEL_MIN_RATIO = 60;
inline constexpr int NUMERICALPANEL_MAX_MESH_CHANGES = 61;
inline constexpr int NUMERICALPANEL_MAX_RATIO = 63;
inline constexpr int NUMERICALPANEL_SET_TO_DEFAULTS = 68;

// True when the N(W) settings that the at-default flag covers (all but the smoothing switch and
// the permittivity profile) equal their defaults.
bool NWSettingsEqualDefaults(const NWAnalysisSettings& nw);

// Sets the three at-default flags of DefaultParameters from an exact comparison of the
// convergence block, the QE probe light and NW with their defaults, and dims the set-to-defaults
// button while the numerical settings are at their defaults.
void CheckNumericalParametersWithDefaultValues(const ConvergenceParameters& block, const GenerationParameters& generation);

// Commit of a numerical-panel control: the settings are no longer at their defaults; the
// set-to-defaults button is enabled. Returns 0.
int DimSetToVELDODefaultsButton(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Commit of the "recalculate mesh" switch: marks the settings as changed, stores the switch into
// parameterset1 and enables the five adaptive-mesh controls only with the adaptive mesh. Returns 0.
int ToggleRecalculateMesh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above to their names for the panel resource.
void RegisterNumericalPanelCallbacks();
