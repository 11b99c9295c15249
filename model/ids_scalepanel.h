// Control ids of the panel "Graph Scaling Panel" (SCALEPANEL), as the panel resource defines them.
#pragma once

// Names the control ids of one panel, with matching sets for the x and y axes. The two sets are
// interleaved and no fixed offset leads from a y id to its x id: the names are 3 and 18, the modes
// 5 and 19.
inline constexpr int SCALEPANEL_Y_NAME = 3;
inline constexpr int SCALEPANEL_Y_LABEL = 4;
inline constexpr int SCALEPANEL_Y_MODE = 5;
inline constexpr int SCALEPANEL_Y_RANGE_LABEL = 6;
inline constexpr int SCALEPANEL_Y_MAX = 7;
inline constexpr int SCALEPANEL_OK = 8;
inline constexpr int SCALEPANEL_SMALLEST_POSITIVE = 9;
inline constexpr int SCALEPANEL_X_RANGE_LABEL = 12;
inline constexpr int SCALEPANEL_X_LABEL = 13;
inline constexpr int SCALEPANEL_Y_MIN = 14;
inline constexpr int SCALEPANEL_X_MAX = 15;
inline constexpr int SCALEPANEL_X_MIN = 16;
inline constexpr int SCALEPANEL_X_NAME = 18;
inline constexpr int SCALEPANEL_X_MODE = 19;
inline constexpr int SCALEPANEL_HEADING = 20;
inline constexpr int SCALEPANEL_GRAPH_TEXT = 21;
inline constexpr int SCALEPANEL_LOAD = 22;
inline constexpr int SCALEPANEL_SAVE = 23;
