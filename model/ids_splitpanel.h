// Control ids of the panel "Split Layer Panel" (SPLITPANEL), as the panel resource defines them.
#pragma once

inline constexpr int SPLITPANEL_TITLE = 2;
inline constexpr int SPLITPANEL_TOTAL_UM = 3;
inline constexpr int SPLITPANEL_TOTAL_NM = 4;
inline constexpr int SPLITPANEL_LEFT_UM = 5;
inline constexpr int SPLITPANEL_RIGHT_UM = 6;
inline constexpr int SPLITPANEL_LEFT_NM = 7;
inline constexpr int SPLITPANEL_RIGHT_NM = 8;
inline constexpr int SPLITPANEL_LEFT_FRACTION = 9;
inline constexpr int SPLITPANEL_RIGHT_FRACTION = 10;
inline constexpr int SPLITPANEL_OK = 11;
