// The "more numerical settings" panel and its popup for the choice of the variables u and v: the
// coupling scheme, the three Gummel iterations, the clamp ramp, the current criteria, the trap
// occupation iteration and the references of the cell.
#pragma once

#include <string>

// The numerical settings panel's button that opens the more panel.
inline constexpr int NUMERICALPANEL_MORE = 74;

// Opens the more panel from the numerical panel (the shared values are taken from that panel's
// controls); OK (2) gives the shared values back to the numerical panel's controls and stores
// the others at once, Cancel (6) changes nothing. Returns 0.
int MoreConvergenceSettings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The scheme ring (33): titles, visible columns and groups for the scheme; scheme 13 sets the
// potential column's limit, action and solver for the fully coupled iteration. Returns 0.
int GummelCouplingScheme(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Controls of the Gummel block, the same-parameters box and controls 20, 24 and 51: couples the
// columns while the box is on, keeps the equilibrium limit at least the potential limit and
// refreshes the copies of the potential column. Returns 0.
int SameParametersForAllGummels(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The defaults button: writes the defaults into the more panel's controls (the stored settings
// change only when the panel is accepted) and reloads the u and v popup from the settings.
int SetNumericalParameters2ToDefault(int panel, int control, int event, void* callbackData, int eventData1,
                                     int eventData2);
// Shows (1) or hides (0) the reference controls of the cell panel.
void SetVisibilityChangeOfReferences(int visible);

// The ring of the u and v popup: shows the parameters and explanation the choice uses. Returns 0.
int SelectEquation_an_and_ap(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Control 4 of the more panel fills the u and v popup from the settings and shows it (not when
// the second event datum is nonzero); control 3 of the popup stores it, writes the summary into
// the more panel and closes the popup. Returns 0.
int ShowEquation_an_ap(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The summary of a choice of u and v: two or three lines, parameters in eight characters with
// four decimals.
std::string UVChoiceSummary(int choice, double alpha, double beta, double gamma);

// Binds the callbacks above to their names for the panel resource.
void RegisterMoreNumericalPanelCallbacks();
