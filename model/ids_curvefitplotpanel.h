// Control ids of the panel "Curve Fitting Results Panel" (CURVEFITPLOTPANEL), as the panel resource defines them.
#pragma once

inline constexpr int CURVEFITPLOTPANEL_ABSCISSA = 1;
inline constexpr int CURVEFITPLOTPANEL_ORDINATE = 2;
inline constexpr int CURVEFITPLOTPANEL_GRAPH = 3;
inline constexpr int CURVEFITPLOTPANEL_LEGEND = 4;
inline constexpr int CURVEFITPLOTPANEL_LOG_X = 15;
inline constexpr int CURVEFITPLOTPANEL_LOG_Y = 16;
inline constexpr int CURVEFITPLOTPANEL_SAVE = 13;
inline constexpr int CURVEFITPLOTPANEL_SHOW = 14;
inline constexpr int CURVEFITPLOTPANEL_BEST_SET = 19;
inline constexpr int CURVEFITPLOTPANEL_RETURN = 20;
