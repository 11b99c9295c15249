// Control ids of the panel "C-f Panel" (CFPANEL), as the panel resource defines them.
#pragma once

inline constexpr int CFPANEL_LAST_CURVE = 4;
inline constexpr int CFPANEL_REMARKS = 7;
inline constexpr int CFPANEL_WORKPOINT_RESULT_14 = 14;
inline constexpr int CFPANEL_WORKPOINT_RESULT_16 = 16;
inline constexpr int CFPANEL_CF_GRAPH = 30;
inline constexpr int CFPANEL_GF_GRAPH = 31;
inline constexpr int CFPANEL_GWF_GRAPH = 32;
inline constexpr int CFPANEL_IMPEDANCE_GRAPH = 33;
inline constexpr int CFPANEL_MEASUREMENTS = 34;
