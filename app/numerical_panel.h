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
inline constexpr int NUMERICALPANEL_OK = 69;
inline constexpr int NUMERICALPANEL_CANCEL = 5;
inline constexpr int NUMERICALPANEL_QE_MODE = 7;
inline constexpr int NUMERICALPANEL_QE_POWER = 48;
inline constexpr int NUMERICALPANEL_QE_POWER_UNIT = 20;
inline constexpr int NUMERICALPANEL_QE_PHOTONS = 51;
inline constexpr int NUMERICALPANEL_QE_PHOTONS_UNIT = 15;
inline constexpr int NUMERICALPANEL_MAXITER = 30;
inline constexpr int NUMERICALPANEL_CLAMP_PSI = 29;
inline constexpr int NUMERICALPANEL_CLAMP_N = 28;
inline constexpr int NUMERICALPANEL_CLAMP_P = 27;
inline constexpr int NUMERICALPANEL_TERMINATION_PSI = 26;
inline constexpr int NUMERICALPANEL_TERMINATION_FN = 22;
inline constexpr int NUMERICALPANEL_TERMINATION_FP = 2;
inline constexpr int NUMERICALPANEL_TERMINATION_META = 46;
inline constexpr int NUMERICALPANEL_CLAMP_META = 47;
inline constexpr int NUMERICALPANEL_USE_META_CLAMPING = 35;
inline constexpr int NUMERICALPANEL_MAXITER_META = 41;
inline constexpr int NUMERICALPANEL_TUNNEL_MASS = 33;
inline constexpr int NUMERICALPANEL_TUNNEL_PATHS_APPLY_TO = 67;
inline constexpr int NUMERICALPANEL_TUNNEL_BTOB = 55;
inline constexpr int NUMERICALPANEL_TUNNEL_IFACE = 53;
inline constexpr int NUMERICALPANEL_TUNNEL_CONTACT = 52;
inline constexpr int NUMERICALPANEL_TUNNEL_INTRABAND = 54;
inline constexpr int NUMERICALPANEL_WIDTH_TAIL = 72;
inline constexpr int NUMERICALPANEL_WIDTH_GAUSS = 50;
inline constexpr int NUMERICALPANEL_DISCRETISATIONS = 73;
inline constexpr int NUMERICALPANEL_PREVIOUS_WORKPOINT = 34;
inline constexpr int NUMERICALPANEL_RECORD_VMAX = 25;
inline constexpr int NUMERICALPANEL_RECORD_DV_MIN = 24;
inline constexpr int NUMERICALPANEL_TUNNEL_ENERGY_LIMIT = 49;
// Controls of the more numerical settings panel that the acceptance writes.
inline constexpr int MORENUMERICALPANEL_MAXITER = 20;
inline constexpr int MORENUMERICALPANEL_CLAMP_PSI = 64;
inline constexpr int MORENUMERICALPANEL_CLAMP_N = 70;
inline constexpr int MORENUMERICALPANEL_CLAMP_P = 69;
inline constexpr int MORENUMERICALPANEL_CLAMPING_MODE = 36;
inline constexpr int MORENUMERICALPANEL_CLAMP_START = 63;
inline constexpr int MORENUMERICALPANEL_CLAMP_STEPS = 62;
inline constexpr int MORENUMERICALPANEL_TERMINATION_PSI = 38;
inline constexpr int MORENUMERICALPANEL_TERMINATION_FN = 60;
inline constexpr int MORENUMERICALPANEL_TERMINATION_FP = 59;

// Limits of the number of discretisation levels of a distributed defect.
inline constexpr int MAX_DEFECT_DISCRETISATIONS = 100;
inline constexpr int MIN_DEFECT_DISCRETISATIONS = 2;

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

// The QE probe switch (control 7): marks the settings as changed; with constant photon flux (1)
// the power field is dimmed and the photon field enabled, with constant power (0) the reverse.
int ToggleQECalculationModel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Writes the settings of parameterset1 and the QE probe light into the numerical settings panel,
// brings its dimming up to date and recomputes the at-default flags.
void UpdateNumericalPanels();

// Opens the numerical settings panel as a modal popup. OK (69) writes the panel into the settings
// (the number of defect levels held within 2 to 100 with a message); Cancel (5) puts back the
// settings as they were when the panel opened and refreshes its controls. Returns 0.
int Set_Convergence_Parameters(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The set-to-defaults button: the default settings and QE probe light, shown on the panel.
int SetAllNumericalParametersToVELDODefaults(int panel, int control, int event, void* callbackData, int eventData1,
                                             int eventData2);

// The maximum-iterations control: stores its value at once into every iteration limit it sets.
int SetNumberOfIterations(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above to their names for the panel resource.
void RegisterNumericalPanelCallbacks();
