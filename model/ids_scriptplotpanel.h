// Control ids of the panel "Script Plot Panel" (SCRIPTPLOTPANEL), as the panel resource defines them.
#pragma once

inline constexpr int SCRIPTPLOTPANEL_PLOTS = 2;
inline constexpr int SCRIPTPLOTPANEL_GRAPH = 3;
inline constexpr int SCRIPTPLOTPANEL_REDRAW = 4;
inline constexpr int SCRIPTPLOTPANEL_SAVE = 13;
inline constexpr int SCRIPTPLOTPANEL_SHOW = 14;
