// Control ids of the panel "C-f Panel" (CFPANEL), as the panel resource defines them.
#pragma once

inline constexpr int CFPANEL_LAST_CURVE = 4;
inline constexpr int CFPANEL_REMARKS = 7;
inline constexpr int CFPANEL_WORKPOINT_RESULT_14 = 14;
inline constexpr int CFPANEL_WORKPOINT_RESULT_16 = 16;
