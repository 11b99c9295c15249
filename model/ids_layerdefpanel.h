// Control ids of the panel "Layer Properties Panel" (LAYERDEFPANEL), as the panel resource defines them.
#pragma once

inline constexpr int LAYERDEFPANEL_NAME = 2;
inline constexpr int LAYERDEFPANEL_FUNCTIONAL_LAYER = 121;
inline constexpr int LAYERDEFPANEL_SHOW_ABSORPTION = 123;
inline constexpr int LAYERDEFPANEL_SAVE_ABSORPTION = 124;
inline constexpr int LAYERDEFPANEL_VIEW_GRADED_ABSORPTION = 150;
inline constexpr int LAYERDEFPANEL_GRADED_ABSORPTION_TABLE = 151;
