// The working point on its two panels: the action panel holds the working point of every
// calculation, the second-working-point panel the initial state of the metastable pass. The side
// of illumination, the series and shunt resistances and the pause switch live on the action panel
// only; the reference system of the voltage lives on the cell panel.
#pragma once

#include <string>

#include "model/run_flags.h"
#include "model/workpoint.h"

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
