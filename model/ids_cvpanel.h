// Control ids of the panel "C-V Panel" (CVPANEL), as the panel resource defines them.
#pragma once

// Names the controls of the C-V panel, where capacitance, conductance and doping each have an id
// for the plot and a separate one for lin/log.
inline constexpr int CVPANEL_MOTT_SCHOTTKY = 2;
inline constexpr int CVPANEL_CONDUCTANCE_V_LINLOG = 4;
inline constexpr int CVPANEL_LAST_CURVE = 8;
inline constexpr int CVPANEL_CAPACITANCE = 9;
inline constexpr int CVPANEL_REMARKS = 10;
inline constexpr int CVPANEL_CONDUCTANCE = 12;
inline constexpr int CVPANEL_DOPING = 13;
inline constexpr int CVPANEL_WORKPOINT_RESULT_14 = 14;
inline constexpr int CVPANEL_DOPING_LINLOG = 17;
inline constexpr int CVPANEL_CONDUCTANCE_LINLOG = 21;
// Differs from CVPANEL_CAPACITANCE_LINLOG (23) by one, so a slip in the name still compiles and
// selects another control.
inline constexpr int CVPANEL_CAPACITANCE_V_LINLOG = 22;
inline constexpr int CVPANEL_CAPACITANCE_LINLOG = 23;
inline constexpr int CVPANEL_WORKPOINT_RESULT_25 = 25;
inline constexpr int CVPANEL_DOPING_ORDINATE = 32;
// The abscissa follows the ordinate, 33 after 32.
inline constexpr int CVPANEL_DOPING_ABSCISSA = 33;
inline constexpr int CVPANEL_MEASUREMENTS = 34;
inline constexpr int CVPANEL_NW_ANALYSIS = 71;
