// The tunnelling switches of the cell editor's interface, contact and layer panels: each dims the
// relative tunnelling masses of its switch while the switch is off and keeps the allowed tunnel
// paths of the numerical settings in step with the user's choice.
#pragma once

// Controls of the interface panel (`ifpanelhandle`).
inline constexpr int IFPANEL_INTRABAND_TUNNELING = 3;
inline constexpr int IFPANEL_HOLE_MASS = 9;
inline constexpr int IFPANEL_ELECTRON_MASS = 13;
// Controls of the contact panel (`contactpanelhandle`).
inline constexpr int CONTACTPANEL_TUNNELING_TO_CONTACT = 15;
inline constexpr int CONTACTPANEL_ELECTRON_MASS = 26;
inline constexpr int CONTACTPANEL_HOLE_MASS = 20;
// Controls of the layer panel (`layerdefpanelhandle`): the switch, then the relative electron mass
// of pure material A, of pure material B and its grading, and the same three for the holes.
inline constexpr int LAYERDEFPANEL_TUNNELING_IN_LAYER = 25;
inline constexpr int LAYERDEFPANEL_ELECTRON_MASS_A = 85;
inline constexpr int LAYERDEFPANEL_ELECTRON_MASS_B = 75;
inline constexpr int LAYERDEFPANEL_ELECTRON_MASS_GRADING = 102;
inline constexpr int LAYERDEFPANEL_HOLE_MASS_A = 86;
inline constexpr int LAYERDEFPANEL_HOLE_MASS_B = 76;
inline constexpr int LAYERDEFPANEL_HOLE_MASS_GRADING = 93;

// Panel callbacks, acting on the commit event only; they address their panel through its global
// handle. Switching a path on allows its kind (intraband, contact, band-to-band) in the input set's
// numerical settings and moves the mode of the allowed paths from none (1) to individual (2);
// switching it off moves the mode from all (0) to individual. Always 0.
int SwitchIntrabandTunneling(int panel, int control, int event, void* data, int e1, int e2);
int SwitchContactTunneling(int panel, int control, int event, void* data, int e1, int e2);
int SwitchLayerTunneling(int panel, int control, int event, void* data, int e1, int e2);

