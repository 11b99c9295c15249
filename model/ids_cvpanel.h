// Control ids of the panel "C-V Panel" (CVPANEL), as the panel resource defines them.
#pragma once

inline constexpr int CVPANEL_LAST_CURVE = 8;
inline constexpr int CVPANEL_REMARKS = 10;
inline constexpr int CVPANEL_WORKPOINT_RESULT_14 = 14;
inline constexpr int CVPANEL_WORKPOINT_RESULT_25 = 25;
inline constexpr int CVPANEL_CV_GRAPH = 30;
inline constexpr int CVPANEL_GV_GRAPH = 31;
inline constexpr int CVPANEL_MOTT_SCHOTTKY_GRAPH = 32;
inline constexpr int CVPANEL_NW_GRAPH = 33;
inline constexpr int CVPANEL_MEASUREMENTS = 34;
