// The working point on its two panels: the action panel holds the working point of every
// calculation, the second-working-point panel the initial state of the metastable pass. The side
// of illumination, the series and shunt resistances and the pause switch live on the action panel
// only; the reference system of the voltage lives on the cell panel.
#pragma once

#include <string>

#include "model/workpoint.h"

// Set from the action panel's pause switch by every reading of a working point; the pause
// checkpoints of a calculation test it.
extern int pausestatus;

// Controls of the action panel.
inline constexpr int ACTIEPANEL_TEMPERATURE = 65;
inline constexpr int ACTIEPANEL_VOLTAGE = 117;
inline constexpr int ACTIEPANEL_NUMBEROFPOINTS = 116;
inline constexpr int ACTIEPANEL_FREQUENCY = 118;
inline constexpr int ACTIEPANEL_ND = 25;
inline constexpr int ACTIEPANEL_TRANSMISSION = 93;
inline constexpr int ACTIEPANEL_DARKSWITCH = 36;
inline constexpr int ACTIEPANEL_ILLUMINATEDFROM = 26;
inline constexpr int ACTIEPANEL_P_SPECTRUM = 88;
inline constexpr int ACTIEPANEL_P_AFTERCUTOFF = 90;
inline constexpr int ACTIEPANEL_P_INCIDENT = 91;
inline constexpr int ACTIEPANEL_CUTOFF = 29;
inline constexpr int ACTIEPANEL_SHORTLAMBDA = 89;
inline constexpr int ACTIEPANEL_LONGLAMBDA = 86;
inline constexpr int ACTIEPANEL_PAUSE = 9;
inline constexpr int ACTIEPANEL_RS_ON = 115;
inline constexpr int ACTIEPANEL_RS = 24;
inline constexpr int ACTIEPANEL_GSH_ON = 2;
inline constexpr int ACTIEPANEL_RSH = 23;
inline constexpr int ACTIEPANEL_GSH = 22;
inline constexpr int ACTIEPANEL_GENERATIONSPECIFIED = 35;
inline constexpr int ACTIEPANEL_ATTENUATION = 120;
inline constexpr int ACTIEPANEL_IDEALCURRENT = 66;
inline constexpr int ACTIEPANEL_SPECTRUMFROMFILE = 33;
inline constexpr int ACTIEPANEL_GENERATIONFROMFILE = 34;

// Controls of the second-working-point panel.
inline constexpr int SECONDWPPANEL_TEMPERATURE = 19;
inline constexpr int SECONDWPPANEL_VOLTAGE = 20;
inline constexpr int SECONDWPPANEL_NUMBEROFPOINTS = 18;
inline constexpr int SECONDWPPANEL_ND = 21;
inline constexpr int SECONDWPPANEL_TRANSMISSION = 26;
inline constexpr int SECONDWPPANEL_DARKSWITCH = 6;
inline constexpr int SECONDWPPANEL_CUTOFF = 3;
inline constexpr int SECONDWPPANEL_SHORTLAMBDA = 23;
inline constexpr int SECONDWPPANEL_LONGLAMBDA = 27;
inline constexpr int SECONDWPPANEL_P_SPECTRUM = 22;
inline constexpr int SECONDWPPANEL_P_AFTERCUTOFF = 25;
inline constexpr int SECONDWPPANEL_P_INCIDENT = 24;
inline constexpr int SECONDWPPANEL_GENERATIONSPECIFIED = 31;
inline constexpr int SECONDWPPANEL_ATTENUATION = 29;
inline constexpr int SECONDWPPANEL_IDEALCURRENT = 28;
inline constexpr int SECONDWPPANEL_SPECTRUMFROMFILE = 30;
inline constexpr int SECONDWPPANEL_GENERATIONFROMFILE = 32;
inline constexpr int SECONDWPPANEL_SPECTRUMFILE = 7;
inline constexpr int SECONDWPPANEL_GENERATIONFILE = 16;

// Controls of the cell panel. The reference controls (3, 4 and their caption 30) are shown and
// hidden together.
inline constexpr int CELLPANEL_REFERENCESYSTEM = 3;
inline constexpr int CELLPANEL_VAPPLIEDTO = 4;
inline constexpr int CELLPANEL_REFERENCES = 30;
inline constexpr int CELLPANEL_ILLUMINATEDFROM = 5;
inline constexpr int CELLPANEL_TFRONT = 8;
inline constexpr int CELLPANEL_RFRONT = 9;

// Which panel a working point is read from or written to.
inline constexpr int WORKPOINT_SECOND_PANEL = 0;
inline constexpr int WORKPOINT_ACTION_PANEL = 1;

// The working point on a panel: `panel` 1 the action panel, any other value the second-working-
// point panel. Units are converted (Ohm cm2 to Ohm m2, S/cm2 to S/m2), the cut-offs repaired on the
// panel before they are read, the models filled in from the model table, and the voltage turned
// into the internal sign convention. Sets `pausestatus`; reading the action panel also sets the
// display signs of `zonnecel` from the reference controls of the cell panel.
WorkPoint ReadWorkPoint(int panel);

// Shows `record` on a panel (1 the action panel with the shared settings and the cell panel's
// reference, side and front-optics controls; any other value the second-working-point panel) and
// copies its file fields into `wp` or `secondwp`.
void WriteWorkPoint(WorkPoint record, int panel);

// Shows a file name in a file box of a panel (a text box gets its whole text replaced).
void ShowFile(int panel, int control, const std::string& path);

// Repairs the cut-off wavelengths of a working-point panel in place: negative values become 1.0,
// the pair is put in ascending order unless `mode` is 2, and two values closer than 1e-4 nm get
// the long one 1.0 nm above the short one. Any other panel is left alone.
void CheckCutoffWavelengths(int panelHandle, int mode);
