// Control ids of the panel "Graph Scaling Panel" (SCALEPANEL), as the panel resource defines them.
#pragma once

inline constexpr int SCALEPANEL_Y_MODE = 5;
inline constexpr int SCALEPANEL_Y_MAX = 7;
inline constexpr int SCALEPANEL_Y_MIN = 14;
inline constexpr int SCALEPANEL_X_MAX = 15;
inline constexpr int SCALEPANEL_X_MIN = 16;
inline constexpr int SCALEPANEL_X_MODE = 19;
inline constexpr int SCALEPANEL_LOAD = 20;
inline constexpr int SCALEPANEL_SAVE = 21;
