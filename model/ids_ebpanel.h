// Control ids of the panel "Energy Bands Panel" (EBPANEL), as the panel resource defines them.
#pragma once

// Names the controls of the energy bands panel: status texts, the four plots with their legends
// and switches, and the buttons to continue, show, save and record. Several names recur on ACPANEL
// with other numbers, such as STATUS, 4 here and 8 there.
inline constexpr int EBPANEL_STATUS = 4;
inline constexpr int EBPANEL_ILLUMINATION = 5;
inline constexpr int EBPANEL_SCRIPT_MESSAGE = 6;
inline constexpr int EBPANEL_REMARKS = 8;
inline constexpr int EBPANEL_POINT_STATUS = 9;
inline constexpr int EBPANEL_CURRENTS = 10;
inline constexpr int EBPANEL_ABSOLUTE_J = 16;
inline constexpr int EBPANEL_ALL_ENERGY_POINTS = 19;
inline constexpr int EBPANEL_BATCH_STEP = 21;
inline constexpr int EBPANEL_BANDS = 22;
inline constexpr int EBPANEL_DENSITIES = 24;
inline constexpr int EBPANEL_OCCUPATIONS = 25;
inline constexpr int EBPANEL_TRAP_COLOURING = 26;
inline constexpr int EBPANEL_OCCUPATION_MODE = 27;
inline constexpr int EBPANEL_OCCUPATION_ELECTRONS = 28;
inline constexpr int EBPANEL_OCCUPATION_LEGEND = 29;
inline constexpr int EBPANEL_BAND_LEGEND = 30;
inline constexpr int EBPANEL_CONTINUE = 33;
// The lin/log ids do not follow the plot ids in step: occupations go from 25 to 37, densities from
// 24 to 48, currents from 10 to 49.
inline constexpr int EBPANEL_OCCUPATION_LINLOG = 37;
inline constexpr int EBPANEL_JN_TUNNEL_LABEL = 38;
inline constexpr int EBPANEL_JP_TUNNEL_LABEL = 39;
inline constexpr int EBPANEL_RECORDRESULTS = 42;
inline constexpr int EBPANEL_WORKPOINT_RESULT_43 = 43;
inline constexpr int EBPANEL_DENSITIES_LINLOG = 48;
inline constexpr int EBPANEL_CURRENTS_LINLOG = 49;
inline constexpr int EBPANEL_SAVE = 51;
inline constexpr int EBPANEL_SHOW = 32;
// Declared last although its number is among the lowest.
inline constexpr int EBPANEL_POSITION_SCALE = 7;
