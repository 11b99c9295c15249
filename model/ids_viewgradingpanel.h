// Control ids of the panel "View Grading Panel" (VIEWGRADINGPANEL), as the panel resource defines them.
#pragma once

// Names the control ids of one panel. The values run from 2 to 23 without a gap, so a new control
// needs a number outside that range, or a renumbering here and in the resource together. Nothing
// in the numbering separates plot selections from other controls: the graph is 2, the table 20 and
// the close button 23, so a loop over the range has to leave those out itself.
inline constexpr int VIEWGRADINGPANEL_GRAPH = 2;
inline constexpr int VIEWGRADINGPANEL_COMPOSITION = 3;
inline constexpr int VIEWGRADINGPANEL_ENERGIES = 4;
inline constexpr int VIEWGRADINGPANEL_BAND_GAP = 5;
inline constexpr int VIEWGRADINGPANEL_AFFINITY = 6;
inline constexpr int VIEWGRADINGPANEL_AFFINITY_OFFSET = 7;
inline constexpr int VIEWGRADINGPANEL_DENSITIES = 8;
inline constexpr int VIEWGRADINGPANEL_DOPINGS = 9;
inline constexpr int VIEWGRADINGPANEL_STATES = 10;
inline constexpr int VIEWGRADINGPANEL_DEFECTS = 11;
inline constexpr int VIEWGRADINGPANEL_DENSITY_MINIMUM = 12;
inline constexpr int VIEWGRADINGPANEL_MOBILITIES = 13;
inline constexpr int VIEWGRADINGPANEL_PERMITTIVITY = 14;
inline constexpr int VIEWGRADINGPANEL_MASSES = 15;
inline constexpr int VIEWGRADINGPANEL_RADIATIVE = 16;
inline constexpr int VIEWGRADINGPANEL_AUGER = 17;
inline constexpr int VIEWGRADINGPANEL_THERMAL_VELOCITIES = 18;
inline constexpr int VIEWGRADINGPANEL_ABSORPTION = 19;
inline constexpr int VIEWGRADINGPANEL_TABLE = 20;
inline constexpr int VIEWGRADINGPANEL_UNIT = 21;
inline constexpr int VIEWGRADINGPANEL_LOG = 22;
inline constexpr int VIEWGRADINGPANEL_CLOSE = 23;
