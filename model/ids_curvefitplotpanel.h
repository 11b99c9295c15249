// Control ids of the panel "Curve Fitting Results Panel" (CURVEFITPLOTPANEL), as the panel resource defines them.
#pragma once

inline constexpr int CURVEFITPLOTPANEL_GRAPH = 3;
inline constexpr int CURVEFITPLOTPANEL_BEST_SET = 19;
