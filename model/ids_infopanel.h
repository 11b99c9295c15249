// Control ids of the panel "Information Panel" (INFOPANEL), as the panel resource defines them.
#pragma once

inline constexpr int INFOPANEL_VERSION = 3;
inline constexpr int INFOPANEL_CLOSE = 2;
inline constexpr int INFOPANEL_RECORD_PANEL_SIZES = 4;
