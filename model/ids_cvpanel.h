// Control ids of the panel "C-V Panel" (CVPANEL), as the panel resource defines them.
#pragma once

inline constexpr int CVPANEL_LAST_CURVE = 8;
inline constexpr int CVPANEL_REMARKS = 10;
inline constexpr int CVPANEL_WORKPOINT_RESULT_14 = 14;
inline constexpr int CVPANEL_WORKPOINT_RESULT_25 = 25;
