// The numerical settings panel: its at-default bookkeeping and the adaptive-mesh switch.
#pragma once

#include "model/defaults.h"
#include "model/generation_parameters.h"

// Limits of the number of discretisation levels of a distributed defect. One level makes it a single
// level; the definition file and the calculation take one too, so every reader and writer keeps the
// same range (with a lower bound of two here, a definition of one level changed on its way through
// an all-settings file).
inline constexpr int MAX_DEFECT_DISCRETISATIONS = 100;
inline constexpr int MIN_DEFECT_DISCRETISATIONS = 1;
inline constexpr const char* TOO_FEW_DEFECT_DISCRETISATIONS =
    "The number of discretisationlevels for distributed defects should higher than 0.";

// The limits that a change of the mesh ratios by the user holds them to.
inline constexpr double MESH_MAX_RATIO_LOWEST = 1.1;
inline constexpr double MESH_MAX_RATIO_HIGHEST = 3.0;
inline constexpr double MESH_MIN_RATIO_LOWEST = 1.0;
inline constexpr double MESH_MIN_RATIO_HIGHEST = 1.3;

// True when the N(W) settings that the at-default flag covers (all but the smoothing switch and
// the permittivity profile) equal their defaults.
bool NWSettingsEqualDefaults(const NWAnalysisSettings& nw);

// Sets the three at-default flags of DefaultParameters from an exact comparison of the
// convergence block, the QE probe light and NW with their defaults, and dims the set-to-defaults
// button while the numerical settings are at their defaults.
void CheckNumericalParametersWithDefaultValues(const ConvergenceParameters& block,
                                               const GenerationParameters& generation);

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

// While the numerical settings panel is open, the settings its Cancel puts back; null otherwise.
// The more panel and the u and v popup store their own settings here as well when they are
// accepted, so that a cancel of the numerical panel keeps them.
ConvergenceParameters* NumericalPanelCancelSettings();

// The set-to-defaults button: the default settings and QE probe light, shown on the panel.
int SetAllNumericalParametersToVELDODefaults(int panel, int control, int event, void* callbackData, int eventData1,
                                             int eventData2);

// The maximum-iterations control: stores its value at once into every iteration limit it sets.
int SetNumberOfIterations(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Value change of either mesh ratio (controls 63 and 60): puts the pair in order (the minimum
// never above the maximum), then holds the maximum within 1.1 to 3.0 and the minimum within 1.0
// to 1.3. Values the program writes into the controls raise no value change and stay as they are.
// A commit only marks the settings as changed. Returns 0.
int GovernMaxMinMesh(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Binds the callbacks above to their names for the panel resource.
void RegisterNumericalPanelCallbacks();
